// The kinds of magic constants ("__LINE__", "__CLASS__" ...).
#pragma once

#include <cstdint>

namespace quorvale::php::syntax::ast {

/// Kept apart from the node so that token facts can name it without the tree;
/// the magic-constant node refers to it as its `Types`.
enum class PseudoConstUseTypes : int32_t {
    Line = 0,
    File = 1,
    Class = 2,
    Trait = 3,
    Function = 4,
    Method = 5,
    Property = 6,
    Namespace = 7,
    Dir = 8,
};

} // namespace quorvale::php::syntax::ast
