/*
 * Builds stacks of settings sources and translates new-line and rule names. Each With overload
 * puts a source on top of the given one and returns the new top, so calls can be chained. A code
 * style becomes a FormatSettings layer filled first from the table of common rows and then by a
 * switch holding what is particular to the style. PER is the exception: it is a second layer on
 * top of a PSR12 layer. The functions keep no state between calls; the tables are constant.
 */
#include "formatter/settings/FormatSettingExtensions2.h"

#include "formatter/settings/CodeActionName.h"
#include "formatter/settings/EditorConfigFormatSettings.h"
#include "formatter/settings/FormatSettings.h"
#include "formatter/settings/KnownSettings.h"
#include "formatter/settings/MergedFormatSettings.h"
#include "nodes/StringExtension.h"
#include "project/InvariantText.h"
#include "text/Exceptions.h"

namespace quorvale::php::formatter::settings {

namespace {

using ::php::kestrune::language::nodes::StringExtension;

struct NewLineName {
    std::u16string_view Text;
    NewLineType Type;
};

// Lists both the real control characters and their written forms: "\r\n" here is two characters,
// "\\r\\n" is four. The whole text has to match an entry, so the order of entries does not matter.
constexpr NewLineName NewLineNames[] = {
    {u"r", NewLineType::CR},      {u"`r", NewLineType::CR},       {u"\r", NewLineType::CR},
    {u"\\r", NewLineType::CR},    {u"cr", NewLineType::CR},       {u"n", NewLineType::LF},
    {u"`n", NewLineType::LF},     {u"\n", NewLineType::LF},       {u"\\n", NewLineType::LF},
    {u"lf", NewLineType::LF},     {u"rn", NewLineType::CRLF},     {u"`r`n", NewLineType::CRLF},
    {u"\r\n", NewLineType::CRLF}, {u"\\r\\n", NewLineType::CRLF}, {u"crlf", NewLineType::CRLF},
};

// The brace, new-line and general values of the styles Vantorix to Joomla,
// one column per style in enumeration order; -1: the style leaves it alone.
struct StyleRow {
    const IFormatSettingDefinition* Setting;
    // Index 0 is Vantorix and index 8 is Joomla. A new style placed between them needs a value in
    // every row at the matching position.
    int8_t Values[9];
};

// Narrowed to fit the table's int8_t cells. A value used there must not be negative, or
// ApplyTableRows would skip it as "leave alone".
constexpr int8_t Leave = static_cast<int8_t>(MultilineExpression::Leave);
constexpr int8_t Indent = static_cast<int8_t>(MultilineExpression::Indent);

constexpr StyleRow StyleRows[] = {
    {&KnownSettings::MultilineExprsIndent, {Leave, Indent, Indent, Indent, Indent, Indent, Indent, Indent, Indent}},
    {&KnownSettings::IndentHtmlByPhpBlocks, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {&KnownSettings::OpenBraceOnNewLineForNamespaces, {1, 0, 0, 1, 0, 0, 0, 0, 0}},
    {&KnownSettings::OpenBraceOnNewLineForBlocks, {1, 0, 0, 1, 0, 0, 0, 0, 1}},
    {&KnownSettings::OpenBraceOnNewLineForTypes, {1, 1, 0, 1, 0, 1, 1, 0, 1}},
    {&KnownSettings::OpenBraceOnNewLineForFunctions, {1, 1, 0, 1, 0, 1, 1, 0, 1}},
    {&KnownSettings::OpenBraceOnNewLineForLambdas, {1, 0, 0, 1, 0, 0, 0, 0, 0}},
    {&KnownSettings::OpenBraceOnNewLineForAnonymousClasses, {1, 0, 0, 1, 0, 0, 1, 0, 0}},
    {&KnownSettings::ElseOnNewLine, {-1, 0, 0, 1, 0, 0, 0, 1, 1}},
    {&KnownSettings::CatchOnNewLine, {-1, 0, 0, 1, 0, 0, 0, 1, 1}},
    {&KnownSettings::FinallyOnNewLine, {-1, 0, 0, 1, 0, 0, 0, 1, 1}},
    {&KnownSettings::SpaceAfterCast, {0, 1, 1, 1, 1, 1, 1, 1, 1}},
    {&KnownSettings::OffsetPhpBlocks, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
};

// Fixes T to bool, so the calls below need no template argument and cannot store another type by
// mistake.
void Set(FormatSettings& layer, const FormatSettingDefinition<bool>& setting, bool value) {
    FormatSettingExtensions2::SetSettingValue(layer, setting, value);
}

// Records the action twice under different keys: the recommendation under its name, the severity
// under its .editorconfig rule key.
void Recommend(FormatSettings& layer, const CodeActionName& action) {
    layer.SetRecommendedCodeAction(action.Name, true);
    layer.SetCodeActionSeverity(action.RuleKey, u"error");
}

// Valid for Vantorix to Joomla only, as the column is not checked. Laravel, for instance, is 7 - 1
// = column 6, which turns OpenBraceOnNewLineForAnonymousClasses on. PER would be column 9, one
// past the end.
void ApplyTableRows(FormatSettings& layer, CodeStyle style) {
    const int column = static_cast<int>(style) - static_cast<int>(CodeStyle::Vantorix);
    for (const StyleRow& row : StyleRows) {
        const int8_t value = row.Values[column];
        // Skipping leaves the setting unset in this layer, which differs from storing false.
        // Vantorix does this for ElseOnNewLine, CatchOnNewLine and FinallyOnNewLine.
        if (value < 0)
            continue;
        // The stored type has to be the setting's own, because typed reads fall back to the
        // default on a mismatch. The cell is therefore turned into a bool, or into an enum value
        // tagged with the setting's type.
        if (row.Setting->Type() == FormatValueType::Bool)
            layer.SetSettingValue(*row.Setting, value != 0);
        else
            layer.SetSettingValue(*row.Setting, EnumValue{row.Setting->Type(), value});
    }
}

void ApplyWrappingOnEveryItem(FormatSettings& layer) {
    // Two loops are needed because the definitions have different value types, Wrap here and bool
    // below, and one braced list can only hold pointers of a single type.
    for (const auto* setting :
         {&KnownSettings::ArrayInitializersWrap, &KnownSettings::CallParametersWrap, &KnownSettings::DeclParametersWrap,
          &KnownSettings::ForStatementWrap, &KnownSettings::ImplementsListWrap, &KnownSettings::GroupUseWrap})
        FormatSettingExtensions2::SetSettingValue(layer, *setting, Wrap::OnEveryItem);
    for (const auto* setting :
         {&KnownSettings::ArrayInitializersNewLineBeforeFirstElement,
          &KnownSettings::ArrayInitializersNewLineAfterLastElement, &KnownSettings::CallParametersNewLineAfterLeftParen,
          &KnownSettings::CallParametersNewLineBeforeRightParen, &KnownSettings::DeclParametersNewLineAfterLeftParen,
          &KnownSettings::DeclParametersNewLineBeforeRightParen, &KnownSettings::ForStatementNewLineAfterLeftParen,
          &KnownSettings::ForStatementNewLineBeforeRightParen, &KnownSettings::IfStatementNewLineAfterLeftParen,
          &KnownSettings::IfStatementNewLineBeforeRightParen, &KnownSettings::WhileStatementNewLineAfterLeftParen,
          &KnownSettings::WhileStatementNewLineBeforeRightParen, &KnownSettings::SwitchStatementNewLineAfterLeftParen,
          &KnownSettings::SwitchStatementNewLineBeforeRightParen, &KnownSettings::NewLineAfterImplements,
          &KnownSettings::GroupUseNewLineBeforeFirstDeclaration})
        Set(layer, *setting, true);
}

// Vantorix, PSR2, Allman and KaR have no case of their own and end up with the table rows alone.
void ApplyStyle(FormatSettings& layer, CodeStyle style) {
    ApplyTableRows(layer, style);
    switch (style) {
    case CodeStyle::WordPress:
        Set(layer, KnownSettings::InsertSpaces, false);
        for (const auto* setting :
             {&KnownSettings::SpaceAfterUnaryNot, &KnownSettings::SpaceAroundConcatenation,
              &KnownSettings::SpaceWithinArrayInitilizersParens, &KnownSettings::SpaceWithinCallParens,
              &KnownSettings::SpaceWithinDeclParens, &KnownSettings::SpaceWithinForeachParens,
              &KnownSettings::SpaceWithinForParens, &KnownSettings::SpaceWithinIfParens,
              &KnownSettings::SpaceWithinSwitchParens, &KnownSettings::SpaceWithinWhileParens,
              &KnownSettings::SpaceWithinExpressionParens, &KnownSettings::SpaceWithinBracketsAroundExpression,
              &KnownSettings::SpaceBeforeColonInControlStatements})
            Set(layer, *setting, true);
        // A separate setting from SpaceWithinBracketsAroundExpression, which the loop above turns
        // on.
        Set(layer, KnownSettings::SpaceWithinBrackets, false);
        for (const auto& action :
             {codeactions::ReplaceShorthandOpeningTag, codeactions::UppercaseMagicConstant,
              codeactions::LowercaseClassPseudoConst, codeactions::ReplaceWithSimpleNamespace, codeactions::SortUses})
            Recommend(layer, action);
        break;
    // The two styles share their wrapping and differ only through the table, for instance in
    // OpenBraceOnNewLineForBlocks: 0 for PSR12, 1 for Joomla.
    case CodeStyle::PSR12:
    case CodeStyle::Joomla:
        ApplyWrappingOnEveryItem(layer);
        break;
    case CodeStyle::Laravel:
        Set(layer, KnownSettings::SpaceAfterUnaryNot, true);
        Set(layer, KnownSettings::SpaceBeforeColonInControlStatements, true);
        Set(layer, KnownSettings::SpaceBeforeParenthesesInArrowFunctions, true);
        Set(layer, KnownSettings::SpaceBeforeColonInReturnType, false);
        Set(layer, KnownSettings::SpaceAroundConcatenation, false);
        break;
    case CodeStyle::Drupal:
        FormatSettingExtensions2::SetSettingValue(layer, KnownSettings::TabSize, 2);
        Set(layer, KnownSettings::InsertSpaces, true);
        Set(layer, KnownSettings::EndWithNewLine, true);
        FormatSettingExtensions2::SetSettingValue(layer, KnownSettings::BooleanConstantCasing, Casing::Uppercase);
        FormatSettingExtensions2::SetSettingValue(layer, KnownSettings::NullConstantCasing, Casing::Uppercase);
        break;
    default:
        break;
    }
}

// Holds only what PER adds; braces and wrapping come from the PSR12 layer that With puts beneath
// it.
void ApplyPer(FormatSettings& layer) {
    for (const auto* setting :
         {&KnownSettings::DeclCompactEmptyBody, &KnownSettings::AddCommaAfterLastArrayElement,
          &KnownSettings::AddCommaAfterLastCallParameter, &KnownSettings::AddCommaAfterLastClosureUse,
          &KnownSettings::AddCommaAfterLastDeclParameter, &KnownSettings::InlineHeredoc, &KnownSettings::IndentHeredoc})
        Set(layer, *setting, true);
    // The value is spelled OptionalInt(1) because T is deduced from the definition and the value
    // alike, and a plain 1 would deduce int.
    for (const auto* setting : {&KnownSettings::BlankLinesBeforeClass, &KnownSettings::BlankLinesBeforeNamespace,
                                &KnownSettings::BlankLinesBetweenUseTypes, &KnownSettings::BlankLinesAfterNamespace,
                                &KnownSettings::BlankLinesAfterOpenTag})
        FormatSettingExtensions2::SetSettingValue(layer, *setting, OptionalInt(1));
    Recommend(layer, codeactions::RemoveRedundantClosingTag);
    Recommend(layer, codeactions::ShortArraySyntax);
}

} // namespace

// The upper source is the first argument of MergedFormatSettings, so swapping the two would
// reverse which one wins. The result is never null, unlike that of the style overload.
std::shared_ptr<IFormatSettings> FormatSettingExtensions2::With(std::shared_ptr<IFormatSettings> settings,
                                                                std::shared_ptr<IFormatSettings> other) {
    if (other)
        return settings ? std::make_shared<MergedFormatSettings>(std::move(other), std::move(settings)) : other;
    if (settings)
        return settings;
    return std::make_shared<FormatSettings>();
}

std::shared_ptr<IFormatSettings> FormatSettingExtensions2::With(std::shared_ptr<IFormatSettings> settings,
                                                                CodeStyle style) {
    // Null `settings` come back as null here, since no layer is created.
    if (style == CodeStyle::Off)
        return settings;
    // Keeps the table column in range for the code below. Count itself, 11, is rejected.
    if (style < CodeStyle::Off || style >= CodeStyle::Count)
        throw ArgumentOutOfRangeException("style");
    // The PSR12 layer is built first and becomes the parent of the PER layer, giving PER over
    // PSR12 over `settings`. Values set in ApplyPer therefore sit above the PSR12 ones.
    if (style == CodeStyle::PER) {
        auto psr12 = With(std::move(settings), CodeStyle::PSR12);
        auto layer = std::make_shared<FormatSettings>(std::move(psr12));
        ApplyPer(*layer);
        return layer;
    }
    auto layer = std::make_shared<FormatSettings>(std::move(settings));
    ApplyStyle(*layer, style);
    return layer;
}

std::shared_ptr<IFormatSettings>
FormatSettingExtensions2::With(std::shared_ptr<IFormatSettings> settings,
                               std::shared_ptr<editorconfig::IConventionContext> conventions) {
    if (conventions)
        return std::make_shared<EditorConfigFormatSettings>(std::move(conventions), std::move(settings));
    return std::make_shared<FormatSettings>(std::move(settings), true);
}

// The view refers to a string literal, so it stays valid after the settings are gone. When NewLine
// is not set, the definition's default decides the result.
std::optional<std::u16string_view> FormatSettingExtensions2::NewLineString(IFormatSettings* settings) {
    if (settings == nullptr)
        return std::nullopt;
    std::u16string_view text;
    if (TryGetNewLineString(GetSettingValue(*settings, KnownSettings::NewLine), text))
        return text;
    return std::nullopt;
}

bool FormatSettingExtensions2::TryGetNewLineString(NewLineType type, std::u16string_view& text) noexcept {
    switch (type) {
    case NewLineType::CR:
        text = u"\r";
        return true;
    case NewLineType::LF:
        text = u"\n";
        return true;
    case NewLineType::CRLF:
        text = u"\r\n";
        return true;
    default:
        // Clears the output, so a caller that ignores the result sees an empty view and not an
        // older text.
        text = {};
        return false;
    }
}

// Leaves `type` unassigned when nothing matches; callers must test the result before reading it.
bool FormatSettingExtensions2::TryGetNewLineType(std::u16string_view text, NewLineType& type) noexcept {
    for (const NewLineName& name : NewLineNames)
        if (utils::EqualsIgnoreCase(name.Text, text)) {
            type = name.Type;
            return true;
        }
    return false;
}

// An unknown text returns before the write, so the stored NewLine stays as it was.
bool FormatSettingExtensions2::TrySetNewLineString(IFormatSettings& settings, std::u16string_view text) {
    NewLineType type;
    if (!TryGetNewLineType(text, type))
        return false;
    SetSettingValue(settings, KnownSettings::NewLine, type);
    return true;
}

// The group alone decides the form. A General setting named TabSize would give "tabSize"; one of
// another group named ElseOnNewLine would give "php_format_else_on_new_line".
std::u16string FormatSettingExtensions2::EditorConfigRuleName(const IFormatSettingDefinition& setting) {
    if (setting.Group() == FormatSettingGroup::General)
        return StringExtension::ToLowerFirstChar(setting.Name());
    return StringExtension::AdjustIdentifier(u"php_format", setting.Name(),
                                             StringExtension::NamingConvention::snake_case);
}

// Compares the whole value, so "Force" matches, while "error" or a text with extra words does not.
bool FormatSettingExtensions2::IsCodeActionRecommended(std::u16string_view value) noexcept {
    return utils::EqualsIgnoreCase(value, u"force") || utils::EqualsIgnoreCase(value, u"autofix");
}

} // namespace quorvale::php::formatter::settings
