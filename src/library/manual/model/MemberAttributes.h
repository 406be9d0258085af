// Modifier and kind bits of a manual entry, held in 32 bits.
#pragma once

#include "text/EnumFlags.h"

#include <cstdint>

namespace quorvale::php::manual::model {

/// No bit set: a public, non-static, concrete member and, for a type, a class.
enum class MemberAttributes : std::int32_t {
    None = 0,
    Protected = 1,
    Private = 2,
    Final = 4,
    Abstract = 8,
    Static = 16,
    IsClass = 64,
    IsInterface = 128,
    IsTrait = 256,
    IsEnum = 512,
    TypeKind = 960,
    IsProperty = 2048,
    IsConstant = 4096,
    IsReadOnly = 8192,
    IsInternal = 16384,
    IsIgnored = 32768,
    IsFromDocBlock = 65536,
};
QV_ENUM_FLAGS(MemberAttributes)

/// True when `value` has any of the bits of `flags`.
constexpr bool HasAny(MemberAttributes value, MemberAttributes flags) {
    return (value & flags) != MemberAttributes::None;
}

} // namespace quorvale::php::manual::model
