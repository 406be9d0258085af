// Which members a query over a type declaration collects.
#pragma once

#include "text/EnumFlags.h"

#include <cstdint>

namespace quorvale::php::nodes {

enum class MemberQueryFlags : int32_t {
    None = 0,
    /// Members declared in the type itself.
    Declared = 1,
    /// Members declared by the type's doc comment (@method, @property).
    PhpDoc = 2,
    /// Members taken from the traits the type uses.
    Traits = 4,
    /// Members added by extensions (enum methods, frameworks).
    Extensions = 8,
    All = 15,
};
QV_ENUM_FLAGS(MemberQueryFlags)

} // namespace quorvale::php::nodes
