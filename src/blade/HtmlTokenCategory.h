// Coarse categories of the HTML scanner's tokens. The numbers are fixed:
// callers (formatter, PHP-region finder) compare them.
#pragma once

#include <cstdint>

namespace quorvale::php::blade {

enum class HtmlTokenCategory : int32_t {
    Comment = 1,
    AttributeName = 4,
    AttributeValue = 5,
    TagName = 6,
    TagOpen = 8,
    TagClose = 9,
    EndTagOpen = 10,
    Text = 11,
    Invalid = 12,
    CData = 13,
    Equals = 14,
    WhiteSpace = 15,
};

} // namespace quorvale::php::blade
