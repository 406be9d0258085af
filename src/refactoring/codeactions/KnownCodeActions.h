// The 40 known code actions: their names, kinds, descriptions and the
// .editorconfig keys under which a document's conventions configure them.
#pragma once

#include "protocol/CodeActionInfo.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorvale::php::refactoring::codeactions {

using ::quorvale::languageserver::protocol::CodeActionInfo;
using ::quorvale::languageserver::protocol::CodeActionType;

/// One row of the catalogue; the description is empty when there is none.
struct KnownCodeActionRow {
    std::u16string_view Id;
    CodeActionType Type;
    std::u16string_view Description;
};

enum class KnownAction : int32_t {
    SortUses, RemoveUnusedUses, SortAndRemoveUnusedUses, FixClassNameCasing, ImportClass, FQN_Class,
    SimplifyClassName, ImportFunction, FQN_Function, ImportConstant, ImportAll, ExtractFunction, ExtractConstant,
    ExtractConstantAndReplace, ShortArraySyntax, ToStringInterpolation, ToStringCast, SimplifyWithNullSafe,
    SimplifyWithShortTernaryOperator, SimplifyWithNullCoalescingOperator, AddConstType, ReplaceWithStrictNullEqual,
    ReplaceWithConst, ReplaceWithJsonValidate, ReplaceWithSwitch, ReplaceWithSimpleNamespace, ReplaceWithArrowFn,
    ReplaceWithCallableSyntax, ReplaceWithSpread, RemoveParentheses, ReplaceWithClassPseudoConst, SwitchToMatch,
    SimplifyWithCompoundAssign, SimplifyWithIncDec, ReplaceWithConditionalExpression, RemoveRedundantClosingTag,
    ReplaceShorthandOpeningTag, UppercaseMagicConstant, LowercaseClassPseudoConst, ImplementMethodOverride,
};

inline constexpr std::size_t KnownActionCount = 40;

namespace detail {
inline constexpr auto Q = CodeActionType::QuickFix;
inline constexpr auto U = CodeActionType::OrganizeUses;
inline constexpr auto R = CodeActionType::Refactor;
inline constexpr auto X = CodeActionType::RefactorExtract;
inline constexpr auto I = CodeActionType::RefactorInline;
} // namespace detail

/// The catalogue as written, in table order.
inline constexpr std::array<KnownCodeActionRow, KnownActionCount> KnownCodeActionRows = {{
    {u"SortUses", detail::U, u""},
    {u"RemoveUnusedUses", detail::U, u""},
    {u"SortAndRemoveUnusedUses", detail::U, u""},
    {u"FixClassNameCasing", detail::Q, u"Fix the letter casing of class name so it matches its original declaration."},
    {u"ImportClass", detail::Q,
     u"Add corresponding 'use FQN;' at the top of the namespace scope and simplify name if possible."},
    {u"FQN_Class", detail::Q, u"Makes the class name fully qualified."},
    {u"SimplifyClassName", detail::Q, u"The class name can be simplified using existing 'use' statement."},
    {u"ImportFunction", detail::Q,
     u"Add corresponding 'use function FQN;' at the top of the namespace scope and simplify name if possible."},
    {u"FQN_Function", detail::Q, u"Makes the function name fully qualified."},
    {u"ImportConstant", detail::Q,
     u"Add corresponding 'use const FQN;' at the top of the namespace scope and simplify name if possible."},
    {u"ImportAll", detail::Q,
     u"Adds corresponding 'use' statements for all the qualified names in the selection, and simplifies the "
     u"names, if possible."},
    {u"ExtractFunction", detail::X, u""},
    {u"ExtractConstant", detail::X, u"Add constant declaration."},
    {u"ExtractConstantAndReplace", detail::X,
     u"Add constant declaration and replace all occurences of the extracted value within current scope."},
    {u"ShortArraySyntax", detail::R, u"Use the new and simpler array syntax."},
    {u"ToStringInterpolation", detail::R, u""},
    {u"ToStringCast", detail::R, u""},
    {u"SimplifyWithNullSafe", detail::R, u""},
    {u"SimplifyWithShortTernaryOperator", detail::I, u""},
    {u"SimplifyWithNullCoalescingOperator", detail::R, u""},
    {u"AddConstType", detail::I, u""},
    {u"ReplaceWithStrictNullEqual", detail::I, u""},
    {u"ReplaceWithConst", detail::I, u""},
    {u"ReplaceWithJsonValidate", detail::I, u""},
    {u"ReplaceWithSwitch", detail::R, u""},
    {u"ReplaceWithSimpleNamespace", detail::I, u""},
    {u"ReplaceWithArrowFn", detail::I, u""},
    {u"ReplaceWithCallableSyntax", detail::I, u""},
    {u"ReplaceWithSpread", detail::I, u"Replace merge function with the new array spread operator."},
    {u"RemoveParentheses", detail::Q, u""},
    {u"ReplaceWithClassPseudoConst", detail::R, u""},
    {u"SwitchToMatch", detail::R, u""},
    {u"SimplifyWithCompoundAssign", detail::I, u""},
    {u"SimplifyWithIncDec", detail::I, u""},
    {u"ReplaceWithConditionalExpression", detail::I, u""},
    {u"RemoveRedundantClosingTag", detail::I,
     u"If there is only PHP code in the file, the closing tag should be omitted. Otherwise the whitespace after "
     u"the tag may be unintentionally rendered to the output. This is required for example in PER code style."},
    {u"ReplaceShorthandOpeningTag", detail::I, u"It is not recommended to use shorthand syntax."},
    {u"UppercaseMagicConstant", detail::I,
     u"The PHP native __*__ magic constants should be written in uppercase when used."},
    {u"LowercaseClassPseudoConst", detail::I,
     u"When using the ::class constant for class name resolution, the class keyword should be in lowercase"},
    {u"ImplementMethodOverride", detail::I, u"Adds a method override default implementation."},
}};

/// An action's name and its convention key, as views into the catalogue,
/// which lives for the whole process.
struct KnownCodeActionName {
    std::u16string_view Id;
    std::u16string_view ConventionName;
};

class KnownCodeActions {
public:
    KnownCodeActions() = delete;

    /// The entry of one action, made once (thread-safe) for the process.
    static const CodeActionInfo& Get(KnownAction action);
    /// All 40 in table order.
    static std::span<const CodeActionInfo> All();
    /// Names and convention keys of all 40, in table order.
    static std::span<const KnownCodeActionName> Names();

    /// The entry named `id`, ignoring ASCII letter case; null when none.
    static const CodeActionInfo* Find(std::u16string_view id);

    /// "php_" followed by the name in snake case.
    static std::u16string ConventionName(std::u16string_view name);
};

/// Identity of a known action is its `Id` (ordinal).
bool SameAction(const CodeActionInfo& a, const CodeActionInfo& b) noexcept;
/// The hash of the `Id`; 0 without one.
std::size_t ActionHash(const CodeActionInfo& info) noexcept;

} // namespace quorvale::php::refactoring::codeactions
