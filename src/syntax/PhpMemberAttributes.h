// The flag word of modifiers and class-like kinds of a declaration.
#pragma once

#include "text/EnumFlags.h"

#include <cstdint>

namespace quorvale::php::syntax {

/// The two low bits are the visibility (0 public, 1 private, 2 protected).
/// Signed, so it widens with its sign wherever it is passed as a 32-bit number.
enum class PhpMemberAttributes : int16_t {
    Public = 0,
    Private = 1,
    Protected = 2,
    ReadOnly = 4,
    Static = 8,
    Abstract = 0x20,
    Final = 0x40,
    Interface = 0x80,
    Trait = 0x100,
    PromotedProperty = 0x200, // constructor parameter with property modifiers
    Enum = 0x400,
    PublicSet = 0x1000,
    PrivateSet = 0x2000,
    ProtectedSet = 0x4000,
};
QV_ENUM_FLAGS(PhpMemberAttributes)

struct PhpMemberAttributesExtensions {
    static constexpr bool IsEnum(PhpMemberAttributes attributes) noexcept {
        return (static_cast<int16_t>(attributes) & 0x400) != 0;
    }
};

} // namespace quorvale::php::syntax
