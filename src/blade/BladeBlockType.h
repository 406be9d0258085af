// Kinds of projection blocks. The numbers are fixed.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvale::php::blade {

enum class BladeBlockType : int32_t {
    PHP = 0,     // PHP text to be parsed
    String = 1,  // literal text, not projected
    Comment = 2, // a Blade comment
    Keyword = 3, // the "@name" of a directive
    Use = 4,     // an "@use" import
};

std::u16string_view BladeBlockTypeName(BladeBlockType type) noexcept;

} // namespace quorvale::php::blade
