// Where the HTML scanner stands between two tokens. The numbers are fixed:
// callers test `InTag` and `Comment`.
#pragma once

#include <cstdint>

namespace quorvale::php::blade {

enum class HtmlScanState : int32_t {
    Content = 0,
    InTag = 1,
    TagName = 2,
    Comment = 3,
    AttributeValueStart = 4,
    DoubleQuotedValue = 5,
    SingleQuotedValue = 6,
    // The next three are the stored forms of InTag, AttributeValueStart and
    // DoubleQuotedValue inside the start tag of a script or style element.
    ScriptInTag = 7,
    ScriptAttributeValueStart = 8,
    ScriptDoubleQuotedValue = 9,
    ScriptBody = 10,
    EndTagName = 12,
    CData = 13,
    AfterAttributeName = 14,
    UnquotedValue = 15,
};

} // namespace quorvale::php::blade
