/*
 * Replaces whole words, encodes UTF-16 text to a byte stream and measures leading blanks. The
 * replacement edits a copy, searching onward from the last match, while the encoder feeds one ICU
 * converter piece by piece through a reused buffer. The methods share no state.
 */
#include "text/StringExtensions.h"

#include "text/Exceptions.h"
#include "text/Unicode.h"

#include <unicode/ucnv.h>

#include <memory>
#include <vector>

namespace quorvale::text {

std::u16string StringExtensions::ReplaceWord(std::u16string_view text, std::u16string_view word,
                                             std::u16string_view replacement, std::u16string_view delimiters) {
    // An empty word matches wherever the search stands, so a failed whole-word test would never
    // move it forward.
    if (word.empty())
        throw ArgumentException("word");
    std::u16string result(text);
    auto isDelimiter = [&](char16_t c) { return delimiters.find(c) != std::u16string_view::npos; };
    std::size_t position = 0;
    while (position < result.size()) {
        std::size_t k = result.find(word, position);
        if (k == std::u16string::npos)
            break;
        std::size_t after = k + word.size();
        bool whole = (k == 0 || isDelimiter(result[k - 1])) && (after == result.size() || isDelimiter(result[after]));
        if (whole) {
            result.replace(k, word.size(), replacement);
            // Resuming behind the replacement keeps inserted text from being matched again, so
            // replacing "a" by "a a" comes to an end.
            position = k + replacement.size();
        } else {
            position = after;
        }
    }
    return result;
}

int64_t StringExtensions::Write(std::ostream& stream, std::u16string_view text, const std::string& encoding) {
    constexpr std::size_t PieceLength = 128;
    UErrorCode status = U_ZERO_ERROR;
    // One converter serves all the pieces, so its state carries over from one to the next; the
    // pointer closes it on a throw too.
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(encoding.c_str(), &status), &ucnv_close);
    if (U_FAILURE(status) || !converter)
        throw ArgumentException("encoding");
    // Sized for the worst case of a full piece, so one conversion call per piece is enough.
    std::vector<char> buffer(UCNV_GET_MAX_BYTES_FOR_STRING(PieceLength, ucnv_getMaxCharSize(converter.get())));

    int64_t total = 0;
    std::size_t offset = 0;
    while (offset < text.size()) {
        std::size_t length = std::min(PieceLength, text.size() - offset);
        // Keep a surrogate pair in one piece.
        if (offset + length < text.size() && length > 1 && text[offset + length - 1] >= 0xD800 &&
            text[offset + length - 1] <= 0xDBFF)
            --length;
        const UChar* source = reinterpret_cast<const UChar*>(text.data() + offset);
        const UChar* sourceEnd = source + length;
        char* target = buffer.data();
        // Only the final piece flushes the converter: 300 units without surrogates go as 128, 128
        // and 44, and pending state is written out with the 44.
        bool last = offset + length == text.size();
        status = U_ZERO_ERROR;
        ucnv_fromUnicode(converter.get(), &target, buffer.data() + buffer.size(), &source, sourceEnd, nullptr, last,
                         &status);
        if (U_FAILURE(status))
            throw ArgumentException("text", "The text cannot be encoded.");
        auto produced = static_cast<std::size_t>(target - buffer.data());
        if (produced == 0)
            break;
        stream.write(buffer.data(), static_cast<std::streamsize>(produced));
        total += static_cast<int64_t>(produced);
        offset += length;
    }
    return total;
}

std::u16string_view StringExtensions::GetWhitespaceSpan(std::u16string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    // A view on the caller's text, empty when the first character is not blank.
    return text.substr(0, i);
}

} // namespace quorvale::text
