// A code action as the settings know it: its name and its .editorconfig rule
// key ("php_" and the name in snake case). The seven actions the code styles
// recommend are listed here until the refactoring area's catalogue exists.
#pragma once

#include <array>
#include <string_view>

namespace quorvale::php::formatter::settings {

struct CodeActionName {
    std::u16string_view Name;
    std::u16string_view RuleKey;
};

namespace codeactions {

inline constexpr CodeActionName ReplaceShorthandOpeningTag{u"ReplaceShorthandOpeningTag",
                                                           u"php_replace_shorthand_opening_tag"};
inline constexpr CodeActionName UppercaseMagicConstant{u"UppercaseMagicConstant", u"php_uppercase_magic_constant"};
inline constexpr CodeActionName LowercaseClassPseudoConst{u"LowercaseClassPseudoConst",
                                                          u"php_lowercase_class_pseudo_const"};
inline constexpr CodeActionName ReplaceWithSimpleNamespace{u"ReplaceWithSimpleNamespace",
                                                           u"php_replace_with_simple_namespace"};
inline constexpr CodeActionName SortUses{u"SortUses", u"php_sort_uses"};
inline constexpr CodeActionName RemoveRedundantClosingTag{u"RemoveRedundantClosingTag",
                                                          u"php_remove_redundant_closing_tag"};
inline constexpr CodeActionName ShortArraySyntax{u"ShortArraySyntax", u"php_short_array_syntax"};

inline constexpr std::array<CodeActionName, 7> PresetActions = {
    ReplaceShorthandOpeningTag, UppercaseMagicConstant, LowercaseClassPseudoConst, ReplaceWithSimpleNamespace, SortUses,
    RemoveRedundantClosingTag,  ShortArraySyntax};

} // namespace codeactions

} // namespace quorvale::php::formatter::settings
