/*
 * Answers setting queries from the ij_php_* texts of a document's conventions and passes the
 * remaining ones to an optional parent source. A query by name is first resolved to a definition,
 * a query by definition goes in directly, and both meet in Lookup. Lookup finds the setting's rule
 * through an index keyed by ordinal, fetches the text under the rule's key and lets TryReadValue
 * turn it into a typed value. The rule table is constant and the index is built once, so instances
 * share both and hold just their two pointers.
 */
#include "formatter/settings/IntelliJFormatSettings.h"

#include "formatter/settings/FormatSettingsProvider.h"
#include "formatter/settings/KnownSettings.h"
#include "formatter/settings/SettingConverters.h"
#include "project/InvariantText.h"

#include <array>

namespace quorvale::php::formatter::settings {

namespace {

using Transform = IntelliJFormatSettings::Transform;
using Rule = IntelliJFormatSettings::Rule;

// Row order is free, but a setting may own one row only, since the index keeps a single row number
// per ordinal. Keys may repeat: ij_php_blank_lines_around_class feeds both BlankLinesBeforeClass
// and BlankLinesAfterClass. The transform has to suit the setting's value type, because the word
// transforms build their value without looking at that type. An empty key stops compilation, as
// the throw in the rule's constructor cannot run in a constant expression.
constexpr Rule RuleTable[] = {
    {&KnownSettings::AlignConsecutiveAssignments, {u"ij_php_align_assignments"}},
    {&KnownSettings::AlignConstants, {u"ij_php_align_class_constants"}},
    {&KnownSettings::AlignEnumCases, {u"ij_php_align_enum_cases"}},
    {&KnownSettings::AlignMatchArmBodies, {u"ij_php_align_match_arm_bodies"}},
    {&KnownSettings::ArrayInitializersAlignKeyValuePairs, {u"ij_php_align_key_value_pairs"}},
    {&KnownSettings::OpenBraceOnNewLineForAnonymousClasses,
     {u"ij_php_anonymous_brace_style", Transform::BraceStyle}}, // the IDE writes brace-style words here too
    {&KnownSettings::ArrayInitializersNewLineBeforeFirstElement,
     {u"ij_php_array_initializer_new_line_after_left_brace"}},
    {&KnownSettings::ArrayInitializersNewLineAfterLastElement, {u"ij_php_array_initializer_right_brace_on_new_line"}},
    {&KnownSettings::ArrayInitializersWrap, {u"ij_php_array_initializer_wrap", Transform::WrapWords}},
    {&KnownSettings::OpenBraceOnNewLineForBlocks, {u"ij_php_block_brace_style", Transform::BraceStyle}},
    {&KnownSettings::CallParametersNewLineAfterLeftParen, {u"ij_php_call_parameters_new_line_after_left_paren"}},
    {&KnownSettings::CallParametersNewLineBeforeRightParen, {u"ij_php_call_parameters_right_paren_on_new_line"}},
    {&KnownSettings::CallParametersWrap, {u"ij_php_call_parameters_wrap", Transform::WrapWords}},
    {&KnownSettings::CatchOnNewLine, {u"ij_php_catch_on_new_line"}},
    {&KnownSettings::OpenBraceOnNewLineForTypes, {u"ij_php_class_brace_style", Transform::BraceStyle}},
    {&KnownSettings::AddCommaAfterLastCallParameter, {u"ij_php_comma_after_last_argument"}},
    {&KnownSettings::AddCommaAfterLastArrayElement, {u"ij_php_comma_after_last_array_element"}},
    {&KnownSettings::AddCommaAfterLastDeclParameter, {u"ij_php_comma_after_last_parameter"}},
    {&KnownSettings::SpaceAroundConcatenation, {u"ij_php_concat_spaces"}},
    {&KnownSettings::ElseOnNewLine, {u"ij_php_else_on_new_line"}},
    {&KnownSettings::ImplementsListWrap, {u"ij_php_extends_list_wrap", Transform::WrapWords}},
    {&KnownSettings::FinallyOnNewLine, {u"ij_php_finally_on_new_line"}},
    {&KnownSettings::ForStatementNewLineAfterLeftParen, {u"ij_php_for_statement_new_line_after_left_paren"}},
    {&KnownSettings::ForStatementNewLineBeforeRightParen, {u"ij_php_for_statement_right_paren_on_new_line"}},
    {&KnownSettings::ForStatementWrap, {u"ij_php_for_statement_wrap", Transform::WrapWords}},
    {&KnownSettings::GroupUseWrap, {u"ij_php_group_use_wrap", Transform::WrapWords}},
    {&KnownSettings::IfStatementNewLineAfterLeftParen, {u"ij_php_if_lparen_on_next_line"}},
    {&KnownSettings::IfStatementNewLineBeforeRightParen, {u"ij_php_if_rparen_on_next_line"}},
    {&KnownSettings::KeepControlStatementsOnOneLine, {u"ij_php_keep_control_statement_in_one_line"}},
    {&KnownSettings::DeclKeepRightParenAndOpenBraceOnOneLine, {u"ij_php_keep_rparen_and_lbrace_on_one_line"}},
    {&KnownSettings::KeepClassesOnOneLine, {u"ij_php_keep_simple_classes_in_one_line"}},
    {&KnownSettings::KeepFunctionsOnOneLine, {u"ij_php_keep_simple_methods_in_one_line"}},
    {&KnownSettings::OpenBraceOnNewLineForLambdas, {u"ij_php_lambda_brace_style", Transform::BraceStyle}},
    {&KnownSettings::OpenBraceOnNewLineForFunctions, {u"ij_php_method_brace_style", Transform::BraceStyle}},
    {&KnownSettings::ChainedMethodCallsWrap, {u"ij_php_method_call_chain_wrap", Transform::WrapWords}},
    {&KnownSettings::DeclParametersNewLineAfterLeftParen, {u"ij_php_method_parameters_new_line_after_left_paren"}},
    {&KnownSettings::DeclParametersNewLineBeforeRightParen, {u"ij_php_method_parameters_right_paren_on_new_line"}},
    {&KnownSettings::DeclParametersWrap, {u"ij_php_method_parameters_wrap", Transform::WrapWords}},
    {&KnownSettings::ChainedMethodCallsSemicolonOnNewLine, {u"ij_php_multiline_chained_calls_semicolon_on_new_line"}},
    {&KnownSettings::OpenBraceOnNewLineForNamespaces, {u"ij_php_namespace_brace_style", Transform::BraceStyle}},
    {&KnownSettings::SpaceAfterCast, {u"ij_php_space_after_type_cast"}},
    {&KnownSettings::SpaceBeforeUnaryNot, {u"ij_php_space_before_unary_not"}},
    {&KnownSettings::SpaceAfterUnaryNot, {u"ij_php_space_after_unary_not"}},
    {&KnownSettings::SpaceBeforeColonInReturnType, {u"ij_php_space_before_colon_in_return_type"}},
    {&KnownSettings::SpaceBeforeParenthesesInControlStatements, {u"ij_php_space_before_catch_parentheses"}},
    {&KnownSettings::SpaceBeforeParenthesesInCalls, {u"ij_php_space_before_method_call_parentheses"}},
    {&KnownSettings::SpaceBeforeParenthesesInDeclarations, {u"ij_php_space_before_method_parentheses"}},
    {&KnownSettings::SpaceBeforeParenthesesInArrowFunctions, {u"ij_php_space_before_short_closure_left_parenthesis"}},
    {&KnownSettings::SpaceWithinBracketsAroundExpression, {u"ij_php_spaces_around_var_within_brackets"}},
    {&KnownSettings::SpaceWithinArrayInitilizersParens, {u"ij_php_spaces_within_array_initializer_braces"}},
    {&KnownSettings::SpaceWithinBrackets, {u"ij_php_spaces_within_brackets"}},
    {&KnownSettings::SpaceWithinCatchParens, {u"ij_php_spaces_within_catch_parentheses"}},
    {&KnownSettings::SpaceWithinForParens, {u"ij_php_spaces_within_for_parentheses"}},
    {&KnownSettings::SpaceWithinIfParens, {u"ij_php_spaces_within_if_parentheses"}},
    {&KnownSettings::SpaceWithinCallParens, {u"ij_php_spaces_within_method_call_parentheses"}},
    {&KnownSettings::SpaceWithinDeclParens, {u"ij_php_spaces_within_method_parentheses"}},
    {&KnownSettings::SpaceWithinExpressionParens, {u"ij_php_spaces_within_parentheses"}},
    {&KnownSettings::SpaceWithinWhileParens, {u"ij_php_spaces_within_while_parentheses"}},
    {&KnownSettings::BooleanConstantCasing,
     {u"ij_php_upper_case_boolean_const", Transform::CasingWords}}, // the IDE writes true or false
    {&KnownSettings::NullConstantCasing,
     {u"ij_php_upper_case_null_const", Transform::CasingWords}}, // the IDE writes true or false
    {&KnownSettings::ImportSorting, {u"ij_php_import_sorting", Transform::SortingWords}},
    {&KnownSettings::MaxBlankLines, {u"ij_php_keep_blank_lines_in_code"}},
    {&KnownSettings::BlankLinesBeforeNamespace, {u"ij_php_blank_lines_before_package"}},
    {&KnownSettings::BlankLinesAfterNamespace, {u"ij_php_blank_lines_after_package"}},
    {&KnownSettings::BlankLinesBeforeUseStatements, {u"ij_php_blank_lines_before_imports"}},
    {&KnownSettings::BlankLinesAfterUseStatements, {u"ij_php_blank_lines_after_imports"}},
    {&KnownSettings::BlankLinesBeforeClass, {u"ij_php_blank_lines_around_class"}},
    {&KnownSettings::BlankLinesAfterClass, {u"ij_php_blank_lines_around_class"}},
    {&KnownSettings::BlankLinesBeforeClassBody, {u"ij_php_blank_lines_after_class_header"}},
    {&KnownSettings::BlankLinesAfterClassBody, {u"ij_php_blank_lines_before_class_end"}},
    {&KnownSettings::BlankLinesBeforeMethod, {u"ij_php_blank_lines_around_method"}},
    {&KnownSettings::BlankLinesAfterMethod, {u"ij_php_blank_lines_around_method"}},
    {&KnownSettings::BlankLinesBeforeMethodBody, {u"ij_php_blank_lines_before_method_body"}},
    {&KnownSettings::BlankLinesAfterFunction, {u"ij_php_blank_lines_after_function"}},
};
// Pins the row count, so adding or dropping a row means changing this number and the count in the
// header's comment on Rules().
static_assert(std::size(RuleTable) == 74);

// One accepted spelling and the number it stands for: an enumerator's value in the wrap and
// sorting lists, 0 or 1 in the brace list.
struct Word {
    std::u16string_view Text;
    int32_t Value;
};

// The first row doubles as the fallback of LookUp, so Off has to stay on top. Values come from the
// enumerators and follow them if they are renumbered.
constexpr Word WrapWords[] = {{u"off", static_cast<int32_t>(Wrap::Off)},
                              {u"normal", static_cast<int32_t>(Wrap::Normal)},
                              {u"on_every_item", static_cast<int32_t>(Wrap::OnEveryItem)},
                              {u"always", static_cast<int32_t>(Wrap::Always)}};
// Two spellings lead to Off. The first row is also what an unlisted word yields.
constexpr Word SortingWords[] = {{u"off", static_cast<int32_t>(UseSorting::Off)},
                                 {u"dont_sort", static_cast<int32_t>(UseSorting::Off)},
                                 {u"alphabetic", static_cast<int32_t>(UseSorting::Alphabetic)},
                                 {u"by_length", static_cast<int32_t>(UseSorting::ByLength)}};
// 1 means the brace goes on a new line. An unlisted word falls back to the first row, which is 0
// and so keeps the brace on the line.
constexpr Word BraceWords[] = {
    {u"end_of_line", 0}, {u"next_line", 1}, {u"next_line_if_wrapped", 1}, {u"gnu", 1}, {u"whitesmiths", 1}};

// An unlisted word gives the first word's value.
template <std::size_t N>
int32_t LookUp(const Word (&words)[N], std::u16string_view text) noexcept {
    // Case is ignored and the first match wins: "Next_Line" finds next_line and gives 1.
    for (const Word& word : words)
        if (utils::EqualsIgnoreCase(word.Text, text))
            return word.Value;
    // There is no failure result: "sometimes" looked up in WrapWords gives the value of Wrap::Off.
    // An array has at least one element, so the first row exists.
    return words[0].Value;
}

// Rule index by setting ordinal; -1 for settings without a rule.
const std::array<int16_t, KnownSettings::Count>& RuleIndex() {
    // Built on the first call and kept for the life of the program. The language makes this
    // initialization happen once even with several threads, and later calls just read.
    static const auto index = [] {
        std::array<int16_t, KnownSettings::Count> all;
        // Has to run before the loop: the array starts uninitialized, and 0 could not mark a
        // missing rule because it is a valid row.
        all.fill(-1);
        // Row 0 names AlignConsecutiveAssignments with ordinal 47, so slot 47 becomes 0. TabSize,
        // ordinal 1, is in no row and its slot stays -1.
        for (std::size_t i = 0; i < std::size(RuleTable); ++i)
            all[static_cast<std::size_t>(RuleTable[i].Setting->Ordinal())] = static_cast<int16_t>(i);
        return all;
    }();
    return index;
}

} // namespace

// The span views the constant table itself, so it stays valid for the whole run and the caller
// owns nothing.
std::span<const Rule> IntelliJFormatSettings::Rules() noexcept {
    return RuleTable;
}

// Finds the rule by ordinal in constant time, without comparing names. The pointer leads into the
// constant table and must not be freed.
const IntelliJFormatSettings::IntelliJRuleMeta*
IntelliJFormatSettings::TryGetRule(const IFormatSettingDefinition& setting) noexcept {
    // The ordinal must lie between 0 and KnownSettings::Count - 1, as the array access does not
    // check it.
    const int16_t index = RuleIndex()[static_cast<std::size_t>(setting.Ordinal())];
    return index < 0 ? nullptr : &RuleTable[index].Meta;
}

IntelliJFormatSettings::IntelliJFormatSettings(std::shared_ptr<editorconfig::IConventionContext> conventions,
                                               std::shared_ptr<IFormatSettings> parent)
    : conventions_(std::move(conventions)), parent_(std::move(parent)) {
    // Tests the member and not the parameter, which is empty once it has been moved from. A null
    // parent is accepted: queries that get no answer here then end in false.
    if (!conventions_)
        throw ArgumentNullException("conventions");
}

// The wrap, sorting and brace transforms succeed for every text because LookUp has a fallback; the
// casing transform and the plain converter can fail.
bool IntelliJFormatSettings::TryReadValue(const IFormatSettingDefinition& setting, const IntelliJRuleMeta& rule,
                                          std::u16string_view text, SettingValue& value) {
    // The trimmed word serves the comparisons below; the converter calls are handed the text as it
    // came.
    const std::u16string_view word = utils::Trim(text);
    switch (rule.TransformKind) {
    case Transform::WrapWords:
        // The value carries its enumeration tag along with the number: "on_every_item" becomes
        // Wrap with OnEveryItem.
        value = EnumValue{FormatValueType::Wrap, LookUp(WrapWords, word)};
        return true;
    case Transform::SortingWords:
        value = EnumValue{FormatValueType::UseSorting, LookUp(SortingWords, word)};
        return true;
    case Transform::BraceStyle:
        // The comparison makes the result a bool, the type of the settings with this transform.
        // "gnu" gives 1 and so true, "end_of_line" gives 0 and so false.
        value = LookUp(BraceWords, word) != 0;
        return true;
    case Transform::CasingWords:
        // The key asks whether constants are upper case, so its true and false have to be mapped
        // to casings before the converter is tried.
        if (utils::EqualsIgnoreCase(word, u"true")) {
            value = EnumValue{FormatValueType::Casing, static_cast<int32_t>(Casing::Uppercase)};
            return true;
        }
        if (utils::EqualsIgnoreCase(word, u"false")) {
            value = EnumValue{FormatValueType::Casing, static_cast<int32_t>(Casing::Lowercase)};
            return true;
        }
        // Other text is taken as a member name such as "Keep", which true and false cannot
        // express.
        return SettingConverters::TryConvert(setting.Type(), text, value);
    default:
        // Rows without a transform belong to bool and optional int settings, and the setting's own
        // type picks the conversion.
        return SettingConverters::TryConvert(setting.Type(), text, value);
    }
}

// Shared by both queries. A null setting means the name matched no definition; there is no rule to
// try then, and the parent is asked by name.
bool IntelliJFormatSettings::Lookup(const IFormatSettingDefinition* setting, std::u16string_view name,
                                    SettingValue& value) {
    if (setting != nullptr) {
        if (const IntelliJRuleMeta* rule = TryGetRule(*setting)) {
            // Found without text and found with empty text both count as not set, so the query
            // goes on to the parent.
            std::optional<std::u16string> text;
            if (conventions_->TryGetConvention(rule->IjName, text) && text && !text->empty())
                return TryReadValue(*setting, *rule, *text, value);
        }
    }
    if (!parent_)
        return false;
    // The parent is asked by definition when the spelling is the same, which lets it skip a name
    // lookup. If the definition was found under another spelling, such as tabsize for TabSize, the
    // caller's name is passed on unchanged.
    return setting != nullptr && setting->Name() == name ? parent_->TryGetSettingValue(*setting, value)
                                                         : parent_->TryGetSettingValue(name, value);
}

bool IntelliJFormatSettings::TryGetSettingValue(std::u16string_view name, SettingValue& value) {
    return Lookup(FormatSettingsProvider::FindDefinition(name), name, value);
}

bool IntelliJFormatSettings::TryGetSettingValue(const IFormatSettingDefinition& setting, SettingValue& value) {
    // The name comes from the definition itself, so a query that reaches the parent is passed on
    // by definition too.
    return Lookup(&setting, setting.Name(), value);
}

// Does not reach the parent either: removing through this source throws even where the parent
// could do it.
bool IntelliJFormatSettings::RemoveSettingValue(std::u16string_view) {
    throw NotSupportedException();
}

// The inherited overload that takes a definition calls this one and therefore throws as well.
void IntelliJFormatSettings::SetSettingValue(std::u16string_view, SettingValue) {
    throw NotSupportedException();
}

// The conventions have no part in this. Without a parent, or with one that has no code-action
// side, nothing is recommended.
bool IntelliJFormatSettings::IsRecommendedCodeAction(std::u16string_view name) {
    IFormatCodeActions* parentActions = parent_ ? parent_->CodeActions() : nullptr;
    return parentActions != nullptr && parentActions->IsRecommendedCodeAction(name);
}

} // namespace quorvale::php::formatter::settings
