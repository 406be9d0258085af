/*
 * Converts between UTF-8 and UTF-16, putting U+FFFD in place of malformed input. DecodeOne alone
 * judges UTF-8: AppendUtf8ToUtf16 replaces each -1 it returns and IsValidUtf8 stops at the first,
 * so both agree on what is malformed. The Append functions add to the caller's string, and the
 * functions returning a new string wrap them.
 */
#include "text/Utf.h"

#include <cstdint>

namespace quorvale::text {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Decodes one scalar value at `i`; returns the code point or -1 for a
// malformed sequence, and advances `i` past what was consumed. A malformed
// sequence consumes its maximal valid prefix (at least one byte), as the
// Unicode "best practice" for U+FFFD substitution says.
int32_t DecodeOne(std::string_view s, std::size_t& i) noexcept {
    auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int need;
    int32_t cp;
    // These bounds are narrowed for the second byte only. E0 and F0 raise `lo` to shut out
    // overlong forms, ED lowers `hi` against surrogates, and F4 lowers it against values above
    // U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0)
            lo = 0xA0;
        else if (b0 == 0xED)
            hi = 0x9F; // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0)
            lo = 0x90;
        else if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        // Reached by stray continuation bytes, by C0 and C1, which could only start overlong
        // forms, and by F5 and above. One byte is consumed so that the caller's loop moves on.
        ++i;
        return -1;
    }
    ++i;
    for (int k = 0; k < need; ++k) {
        if (i >= s.size())
            return -1;
        auto b = static_cast<unsigned char>(s[i]);
        // The offending byte is not consumed, so the next call starts on it: E2 82 41 gives one
        // U+FFFD and then "A".
        if (b < lo || b > hi)
            return -1;
        lo = 0x80;
        hi = 0xBF;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
        ++i;
    }
    return cp;
}

} // namespace

void AppendUtf8ToUtf16(std::u16string& out, std::string_view s) {
    // Enough for the whole input, because no sequence gives more units than it has bytes; four
    // bytes give two units.
    out.reserve(out.size() + s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        // Source text is mostly ASCII: widen whole runs at once, in a loop the
        // compiler vectorises, instead of appending unit by unit.
        std::size_t run = i;
        while (run < s.size() && static_cast<unsigned char>(s[run]) < 0x80)
            ++run;
        if (run > i) {
            std::size_t at = out.size();
            out.resize(at + (run - i));
            char16_t* to = out.data() + at;
            for (std::size_t k = i; k < run; ++k)
                *to++ = static_cast<unsigned char>(s[k]);
            i = run;
            continue;
        }
        int32_t cp = DecodeOne(s, i);
        AppendCodePoint(out, cp < 0 ? char32_t{kReplacement} : static_cast<char32_t>(cp));
    }
}

void AppendCodePoint(std::u16string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        out.push_back(kReplacement);
    } else if (cp >= 0x10000) {
        // The remaining 20 bits are split ten and ten: U+1F600 leaves 0xF600, which gives D83D and
        // DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    AppendUtf8ToUtf16(out, utf8);
    return out;
}

void AppendUtf16ToUtf8(std::string& out, std::u16string_view s) {
    // A lower bound only: non-ASCII text takes more bytes than units, and the string then grows as
    // needed.
    out.reserve(out.size() + s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        uint32_t c = s[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // The bounds test comes before the look at the next unit, so a high surrogate at the end
        // falls through to the replacement below.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            // Skips the low half, which is already part of `c`.
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    AppendUtf16ToUtf8(out, utf16);
    return out;
}

bool IsValidUtf8(std::string_view s) noexcept {
    std::size_t i = 0;
    while (i < s.size()) {
        if (DecodeOne(s, i) < 0)
            return false;
    }
    return true;
}

// The input must be ASCII: where char is signed, a byte of 0x80 or above would widen to a unit
// such as 0xFF80.
std::u16string AsciiToUtf16(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

} // namespace quorvale::text
