// The colouring class of a token.
#pragma once

#include <cstdint>

namespace quorvale::php::syntax {

/// `LineComment` and `Text` exist for other producers of categories; the
/// token classification never returns them.
enum class TokenCategory : int32_t {
    Comment = 0,
    Delimiter = 1,
    Identifier = 2,
    Keyword = 3,
    LineComment = 4,
    Number = 5,
    Operator = 6,
    String = 7,
    Text = 8,
    Unknown = 9,
    WhiteSpace = 10,
    Variable = 11,
    ScriptTags = 12,
    StringCode = 13,
    Html = 14,
};

} // namespace quorvale::php::syntax
