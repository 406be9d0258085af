// Small text tests shared by the doc-comment readers.
#pragma once

#include "text/Unicode.h"

#include <string_view>

namespace quorvale::php::doccomments {

using text::EqualsIgnoreAsciiCase;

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
