// The kind of a declaration modifier keyword.
#pragma once

#include <cstdint>

namespace quorvale::php::syntax {

enum class ModifierKind : int32_t {
    None = 0,
    Inheritance = 1,   // final, abstract
    Visibility = 2,    // public, private, protected
    SetVisibility = 3, // public(set), protected(set), private(set)
    Storage = 4,       // static, readonly
};

} // namespace quorvale::php::syntax
