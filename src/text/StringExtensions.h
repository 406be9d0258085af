// Text helpers of the text namespace.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace quorvale::text {

class StringExtensions {
public:
    /// Replaces every whole-word occurrence of `word` (exact search) by
    /// `replacement`; a word is whole when it is bounded by the text's ends or
    /// by characters of `delimiters`. An empty `word` fails naming "word".
    static std::u16string ReplaceWord(std::u16string_view text, std::u16string_view word,
                                      std::u16string_view replacement, std::u16string_view delimiters);
    /// Writes `text` in the encoding named `encoding` (an ICU converter name
    /// such as "UTF-8" or "windows-1252") and returns the bytes written. Encodes
    /// in pieces of at most 128 code units through one buffer, never splitting
    /// a surrogate pair. An unknown encoding fails naming "encoding".
    static int64_t Write(std::ostream& stream, std::u16string_view text, const std::string& encoding);
    /// The leading run of tabs and spaces (only these two).
    static std::u16string_view GetWhitespaceSpan(std::u16string_view text) noexcept;
};

} // namespace quorvale::text
