// What a converter knows of an enumeration: its name and its members, so that
// member names can be read without reflection.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace php::kestrune::language::nodes {

struct EnumMemberInfo {
    std::u16string_view Name;
    int32_t Value = 0;
};

/// Defined once per enumeration (a `constexpr` object); converters and values
/// refer to it by address.
struct EnumTypeInfo {
    std::u16string_view Name;
    std::span<const EnumMemberInfo> Members;
};

/// A member value together with the enumeration it belongs to.
struct EnumValue {
    const EnumTypeInfo* Type = nullptr;
    int32_t Value = 0;
    friend bool operator==(const EnumValue&, const EnumValue&) = default;
};

} // namespace php::kestrune::language::nodes
