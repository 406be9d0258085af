// The value types of formatting settings: bool, int, optional int and the
// seven enumerations of the settings model, with each enumeration's member
// names for the text converters.
#pragma once

#include "formatter/settings/Casing.h"
#include "formatter/settings/CodeStyle.h"
#include "formatter/settings/FormatSettingGroup.h"
#include "formatter/settings/MultilineExpression.h"
#include "formatter/settings/NewLineType.h"
#include "formatter/settings/UseSorting.h"
#include "formatter/settings/Wrap.h"
#include "nodes/EnumTypeInfo.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace quorvale::php::formatter::settings {

using OptionalInt = std::optional<int32_t>;

// Type tags shared by definitions, stored values and text converters. Order carries meaning: the
// three plain kinds come first and every tag from MultilineExpression on is an enumeration, so one
// comparison tells them apart and one subtraction gives the row in EnumInfos. A new enumeration
// needs a tag at the end, a member table, a row in the same position and a ValueTypeOf
// specialization; a plain kind has to go before MultilineExpression.
enum class FormatValueType : uint8_t {
    Bool,
    Int,
    OptionalInt,
    MultilineExpression,
    NewLineType,
    UseSorting,
    Wrap,
    Casing,
    CodeStyle,
    FormatSettingGroup,
};

namespace detail {

using ::php::kestrune::language::nodes::EnumMemberInfo;
using ::php::kestrune::language::nodes::EnumTypeInfo;

// Names and numbers are written out by hand here, so a change to an enumerator in its own header
// has to be repeated in the matching table.
inline constexpr EnumMemberInfo MultilineExpressionMembers[] = {
    {u"None", 0}, {u"Leave", 1}, {u"Indent", 2}, {u"NewIndent", 3}};
inline constexpr EnumMemberInfo NewLineTypeMembers[] = {{u"Inherit", 0}, {u"CR", 1}, {u"LF", 2}, {u"CRLF", 3}};
inline constexpr EnumMemberInfo UseSortingMembers[] = {{u"Off", 0}, {u"Alphabetic", 1}, {u"ByLength", 2}};
inline constexpr EnumMemberInfo WrapMembers[] = {{u"Off", 0}, {u"Normal", 1}, {u"OnEveryItem", 2}, {u"Always", 3}};
inline constexpr EnumMemberInfo CasingMembers[] = {{u"Uppercase", 0}, {u"Lowercase", 1}, {u"Keep", 2}};
// Two names share a number: PSR12 and Default are both 6. Count is listed as a name of its own
// with 11, one past PER.
inline constexpr EnumMemberInfo CodeStyleMembers[] = {
    {u"Off", 0},     {u"Vantorix", 1}, {u"PSR2", 2},   {u"WordPress", 3}, {u"Allman", 4}, {u"KaR", 5},    {u"PSR12", 6},
    {u"Laravel", 7}, {u"Drupal", 8},   {u"Joomla", 9}, {u"PER", 10},      {u"Count", 11}, {u"Default", 6}};
inline constexpr EnumMemberInfo FormatSettingGroupMembers[] = {
    {u"General", 0},  {u"Indentation", 1}, {u"Spacing", 2},   {u"NewLines", 3},
    {u"Wrapping", 4}, {u"Conversions", 5}, {u"BlankLines", 6}};

// Rows follow the tag order from MultilineExpression on. Wrap is tag 6 and MultilineExpression tag
// 3, so Wrap is found at 6 - 3 = row 3.
inline constexpr EnumTypeInfo EnumInfos[] = {{u"MultilineExpression", MultilineExpressionMembers},
                                             {u"NewLineType", NewLineTypeMembers},
                                             {u"UseSorting", UseSortingMembers},
                                             {u"Wrap", WrapMembers},
                                             {u"Casing", CasingMembers},
                                             {u"CodeStyle", CodeStyleMembers},
                                             {u"FormatSettingGroup", FormatSettingGroupMembers}};

} // namespace detail

constexpr bool IsEnumeration(FormatValueType type) noexcept {
    // Holds just as long as no plain kind is placed after MultilineExpression.
    return type >= FormatValueType::MultilineExpression;
}

/// The member table of an enumeration type; null for bool, int and optional int.
constexpr const ::php::kestrune::language::nodes::EnumTypeInfo* EnumInfoOf(FormatValueType type) noexcept {
    // The test has to come before the subtraction: Bool would otherwise give 0 - 3 = -3 as an
    // index.
    return IsEnumeration(type)
               ? &detail::EnumInfos[static_cast<int>(type) - static_cast<int>(FormatValueType::MultilineExpression)]
               : nullptr;
}

/// The name of the type, as definitions print it.
constexpr std::u16string_view NameOf(FormatValueType type) noexcept {
    // The three plain kinds have no row in EnumInfos, so their names are spelled here.
    switch (type) {
    case FormatValueType::Bool:
        return u"Boolean";
    case FormatValueType::Int:
        return u"Int32";
    case FormatValueType::OptionalInt:
        return u"Nullable<Int32>";
    default:
        // Dereferencing is valid because the cases above take out each tag for which EnumInfoOf
        // returns null.
        return EnumInfoOf(type)->Name;
    }
}

/// The type id of a C++ value type.
template <class T>
struct ValueTypeOf;
// The primary template is declared without a body, so a C++ type that has no specialization, such
// as int64_t, fails to compile instead of getting a wrong tag.
template <>
struct ValueTypeOf<bool> : std::integral_constant<FormatValueType, FormatValueType::Bool> {};
template <>
struct ValueTypeOf<int32_t> : std::integral_constant<FormatValueType, FormatValueType::Int> {};
// Matches std::optional<int32_t> itself, as OptionalInt is an alias and not a type of its own.
template <>
struct ValueTypeOf<OptionalInt> : std::integral_constant<FormatValueType, FormatValueType::OptionalInt> {};
template <>
struct ValueTypeOf<MultilineExpression>
    : std::integral_constant<FormatValueType, FormatValueType::MultilineExpression> {};
template <>
struct ValueTypeOf<NewLineType> : std::integral_constant<FormatValueType, FormatValueType::NewLineType> {};
template <>
struct ValueTypeOf<UseSorting> : std::integral_constant<FormatValueType, FormatValueType::UseSorting> {};
template <>
struct ValueTypeOf<Wrap> : std::integral_constant<FormatValueType, FormatValueType::Wrap> {};
template <>
struct ValueTypeOf<Casing> : std::integral_constant<FormatValueType, FormatValueType::Casing> {};
template <>
struct ValueTypeOf<CodeStyle> : std::integral_constant<FormatValueType, FormatValueType::CodeStyle> {};
template <>
struct ValueTypeOf<FormatSettingGroup> : std::integral_constant<FormatValueType, FormatValueType::FormatSettingGroup> {
};

template <class T>
inline constexpr FormatValueType ValueTypeOfV = ValueTypeOf<T>::value;

} // namespace quorvale::php::formatter::settings
