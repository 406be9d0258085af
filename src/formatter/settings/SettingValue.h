// One stored setting value: a bool, an int, an optional int or an enumeration
// member, or the stored null (std::monostate) that lets reads fall through to
// the parent source.
#pragma once

#include "formatter/settings/FormatValueType.h"

#include <cstdint>
#include <optional>
#include <type_traits>
#include <variant>

namespace quorvale::php::formatter::settings {

/// A member of one of the settings enumerations.
struct EnumValue {
    FormatValueType Enum = FormatValueType::MultilineExpression;
    int32_t Value = 0;
    friend constexpr bool operator==(const EnumValue&, const EnumValue&) = default;
};

using SettingValue = std::variant<std::monostate, bool, int32_t, OptionalInt, EnumValue>;

constexpr bool IsNull(const SettingValue& value) noexcept {
    return std::holds_alternative<std::monostate>(value);
}

/// The stored form of a typed value; an optional int without a value is the
/// stored null.
template <class T>
constexpr SettingValue ToSettingValue(const T& value) noexcept {
    if constexpr (std::is_enum_v<T>)
        return EnumValue{ValueTypeOfV<T>, static_cast<int32_t>(value)};
    else if constexpr (std::is_same_v<T, OptionalInt>)
        return value ? SettingValue(value) : SettingValue();
    else
        return SettingValue(value);
}

/// The value read as T when its type is exactly T (an optional int also
/// accepts a plain int); nothing otherwise, so an int stored for an
/// enumeration is no value of it.
template <class T>
constexpr std::optional<T> FromSettingValue(const SettingValue& value) noexcept {
    if constexpr (std::is_enum_v<T>) {
        if (auto* e = std::get_if<EnumValue>(&value); e && e->Enum == ValueTypeOfV<T>)
            return static_cast<T>(e->Value);
        return std::nullopt;
    } else if constexpr (std::is_same_v<T, OptionalInt>) {
        if (auto* o = std::get_if<OptionalInt>(&value))
            return *o;
        if (auto* i = std::get_if<int32_t>(&value))
            return OptionalInt(*i);
        return std::nullopt;
    } else {
        if (auto* v = std::get_if<T>(&value))
            return *v;
        return std::nullopt;
    }
}

} // namespace quorvale::php::formatter::settings
