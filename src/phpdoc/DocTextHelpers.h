// Small text tests shared by the doc-comment readers.
#pragma once

#include "text/Unicode.h"

#include <string_view>

namespace quorvale::php::doccomments {

/// Equal after mapping ASCII upper-case letters of `text` to lower case;
/// `lower` is written in lower case.
inline bool EqualsAsciiIgnoreCase(std::u16string_view text, std::u16string_view lower) noexcept {
    if (text.size() != lower.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != lower[i])
            return false;
    }
    return true;
}

/// True for the empty text too.
inline bool IsWhiteSpaceOnly(std::u16string_view text) noexcept {
    for (char16_t c : text)
        if (!text::IsWhiteSpace(c))
            return false;
    return true;
}

inline std::u16string_view TrimEndWhiteSpace(std::u16string_view text) noexcept {
    while (!text.empty() && text::IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace quorvale::php::doccomments
