// Kinds of Blade tokens. The numbers are fixed; `EOL` doubles as "no closer
// expected".
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvale::php::blade {

enum class BladeTokenType : int32_t {
    EOL = 0,
    HTML = 1,
    Tag = 2,
    At = 3,
    Attribute = 4,
    TextOpen = 8,
    TextClose = 9,
    EscapedTextOpen = 16,
    EscapedTextClose = 17,
    RawTextOpen = 32,
    RawTextClose = 33,
    ContentTextOpen = 64,
    ContentTextClose = 9,
    CommentOpen = 128,
    CommentClose = 129,
    PhpOpen = 256,
    PhpClose = 259,
};

/// The enumeration name of a type ("TextClose" for 9), or empty.
std::u16string_view BladeTokenTypeName(BladeTokenType type) noexcept;

} // namespace quorvale::php::blade
