/*
 * Parses and prints dotted version numbers. TryParse trims blanks and reads two to four pieces;
 * parts not given keep the struct's -1, which ToString takes as the sign to leave them out.
 */
#include "text/Version.h"

#include "text/Utf.h"

#include <vector>

namespace quorvale::text {

std::optional<Version> Version::TryParse(std::u16string_view text) {
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    std::vector<int32_t> parts;
    std::size_t pos = 0;
    while (true) {
        std::size_t dot = text.find(u'.', pos);
        std::u16string_view piece = text.substr(pos, dot == std::u16string_view::npos ? text.npos : dot - pos);
        // An empty piece rejects "", "8." and "8..4"; the count is tested before the piece is
        // stored, so a fifth one fails.
        if (piece.empty() || parts.size() == 4)
            return std::nullopt;
        int64_t value = 0;
        for (char16_t c : piece) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c - u'0');
            // Testing after each digit keeps the 64-bit value from overflowing, however long the
            // piece is.
            if (value > INT32_MAX)
                return std::nullopt;
        }
        parts.push_back(static_cast<int32_t>(value));
        if (dot == std::u16string_view::npos)
            break;
        pos = dot + 1;
    }
    if (parts.size() < 2)
        return std::nullopt;
    Version version{parts[0], parts[1]};
    if (parts.size() > 2)
        version.Build = parts[2];
    if (parts.size() > 3)
        version.Revision = parts[3];
    return version;
}

std::u16string Version::ToString() const {
    std::string digits = std::to_string(Major) + "." + std::to_string(Minor);
    if (Build >= 0)
        digits += "." + std::to_string(Build);
    // Revision needs Build as well, since printing it alone would put it in the third place.
    if (Build >= 0 && Revision >= 0)
        digits += "." + std::to_string(Revision);
    return AsciiToUtf16(digits);
}

} // namespace quorvale::text
