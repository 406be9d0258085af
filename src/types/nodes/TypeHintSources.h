// Where a routine may take the type of its return value or a parameter from.
#pragma once

#include "text/EnumFlags.h"

#include <cstdint>

namespace quorvale::php::nodes {

enum class TypeHintSources : int32_t {
    None = 0,
    /// The type hint declared in the code.
    TypeHint = 1,
    /// The type of the doc comment.
    PhpDoc = 2,
    /// The type analysis inferred.
    Inferred = 8,
};
QV_ENUM_FLAGS(TypeHintSources)

} // namespace quorvale::php::nodes
