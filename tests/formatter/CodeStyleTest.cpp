/*
 * Checks what a code style preset adds when X::With lays it over a settings source. A table
 * compares nine presets setting by setting over an empty source, and a second test covers layering
 * over a filled source, recommended code actions and style numbers that must be rejected. Values
 * are read back through X::GetSettingValue, which answers with the definition's default when
 * nothing is set, so the tests ask IsSet wherever "not set" has to be told from "set to the
 * default". The last test ties the name of each preset action to its rule key.
 */
#include "formatter/settings/CodeActionName.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/FormatSettings.h"
#include "formatter/settings/KnownSettings.h"
#include "nodes/StringExtension.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

using namespace quorvale::php::formatter::settings;
using X = FormatSettingExtensions2;
using K = KnownSettings;

namespace {

// Nothing is set here, so whatever reads as set after X::With comes from the preset. Each call
// makes a new object, which keeps one check from changing the source of another.
std::shared_ptr<IFormatSettings> Empty() {
    return std::make_shared<FormatSettings>();
}

// Only the returned flag matters; the value is dropped. Reading the value alone could not show
// whether a preset set it or the default answered.
bool IsSet(IFormatSettings& settings, const IFormatSettingDefinition& setting) {
    SettingValue value;
    return settings.TryGetSettingValue(setting, value);
}

} // namespace

TEST(CodeStyle, BraceTable) {
    // Columns: Vantorix, PSR2, WordPress, Allman, KaR, PSR12, Laravel, Drupal, Joomla; -1 not set.
    struct Row {
        const FormatSettingDefinition<bool>& setting;
        // An int and not a bool, because -1 is a third state: the preset leaves the setting alone.
        int values[9];
    } rows[] = {
        {K::IndentHtmlByPhpBlocks, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {K::OpenBraceOnNewLineForNamespaces, {1, 0, 0, 1, 0, 0, 0, 0, 0}},
        {K::OpenBraceOnNewLineForBlocks, {1, 0, 0, 1, 0, 0, 0, 0, 1}},
        {K::OpenBraceOnNewLineForTypes, {1, 1, 0, 1, 0, 1, 1, 0, 1}},
        {K::OpenBraceOnNewLineForFunctions, {1, 1, 0, 1, 0, 1, 1, 0, 1}},
        {K::OpenBraceOnNewLineForLambdas, {1, 0, 0, 1, 0, 0, 0, 0, 0}},
        {K::OpenBraceOnNewLineForAnonymousClasses, {1, 0, 0, 1, 0, 0, 1, 0, 0}},
        {K::ElseOnNewLine, {-1, 0, 0, 1, 0, 0, 0, 1, 1}},
        {K::CatchOnNewLine, {-1, 0, 0, 1, 0, 0, 0, 1, 1}},
        {K::FinallyOnNewLine, {-1, 0, 0, 1, 0, 0, 0, 1, 1}},
        {K::SpaceAfterCast, {0, 1, 1, 1, 1, 1, 1, 1, 1}},
        {K::OffsetPhpBlocks, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    // The loop number is both the CodeStyle value and, less one, the column: style 3 is WordPress
    // and reads values[2]. The columns must therefore stay in the order of the enum's numbers.
    for (int style = 1; style <= 9; ++style) {
        auto settings = X::With(Empty(), static_cast<CodeStyle>(style));
        EXPECT_EQ(X::GetSettingValue(*settings, K::MultilineExprsIndent),
                  style == 1 ? MultilineExpression::Leave : MultilineExpression::Indent);
        for (const auto& row : rows) {
            const int expected = row.values[style - 1];
            // A cell of -1 is checked twice: the setting must not be set, and reading it must give
            // the default. The second check alone would also pass if the preset set the default
            // value itself.
            EXPECT_EQ(IsSet(*settings, row.setting), expected >= 0) << style << " " << row.setting.Name().size();
            EXPECT_EQ(X::GetSettingValue(*settings, row.setting),
                      expected < 0 ? row.setting.DefaultValue() : expected == 1)
                << "style " << style << " setting #" << row.setting.Ordinal() + 1;
        }
    }
}

TEST(CodeStyle, EdgeCases) {
    // PER over an empty source: PSR12 below, PER's own layer above.
    auto per = X::With(Empty(), CodeStyle::PER);
    EXPECT_TRUE(X::GetSettingValue(*per, K::OpenBraceOnNewLineForFunctions));
    EXPECT_TRUE(X::GetSettingValue(*per, K::DeclCompactEmptyBody));
    EXPECT_EQ(X::GetSettingValue(*per, K::CallParametersWrap), Wrap::OnEveryItem);
    EXPECT_EQ(X::GetSettingValue(*per, K::BlankLinesAfterOpenTag), OptionalInt(1));
    EXPECT_TRUE(X::GetSettingValue(*per, K::IndentHeredoc));
    EXPECT_TRUE(per->CodeActions()->IsRecommendedCodeAction(u"ShortArraySyntax"));
    EXPECT_TRUE(per->CodeActions()->IsRecommendedCodeAction(u"RemoveRedundantClosingTag"));
    EXPECT_FALSE(per->CodeActions()->IsRecommendedCodeAction(u"SortUses"));
    // The severity is asked of the concrete class, hence the cast; the assertion ends the test
    // before a null pointer could be used. The severity goes by the rule key
    // "php_short_array_syntax", whereas the recommendations above go by the action name
    // "ShortArraySyntax".
    auto* perLayer = dynamic_cast<FormatSettings*>(per.get());
    ASSERT_NE(perLayer, nullptr);
    EXPECT_EQ(perLayer->TryGetCodeActionSeverity(u"php_short_array_syntax"), u"error");

    // K&R: every brace setting false, the anonymous classes' too.
    auto kar = X::With(Empty(), CodeStyle::KaR);
    for (const auto* brace : {&K::OpenBraceOnNewLineForNamespaces, &K::OpenBraceOnNewLineForBlocks,
                              &K::OpenBraceOnNewLineForTypes, &K::OpenBraceOnNewLineForFunctions,
                              &K::OpenBraceOnNewLineForLambdas, &K::OpenBraceOnNewLineForAnonymousClasses})
        EXPECT_FALSE(X::GetSettingValue(*kar, *brace));

    // Vantorix leaves else, catch and finally to what lies below.
    auto below = std::make_shared<FormatSettings>();
    // Set to the opposite of the default, so that the false read below can come only from this
    // source. The else and finally settings are set in neither layer and read as true, their
    // default.
    X::SetSettingValue(*below, K::CatchOnNewLine, false);
    auto vantorix = X::With(below, CodeStyle::Vantorix);
    EXPECT_TRUE(X::GetSettingValue(*vantorix, K::ElseOnNewLine));
    EXPECT_FALSE(X::GetSettingValue(*vantorix, K::CatchOnNewLine));
    EXPECT_TRUE(X::GetSettingValue(*vantorix, K::FinallyOnNewLine));

    // Off is the very object.
    EXPECT_EQ(X::With(below, CodeStyle::Off), below);

    // WordPress (style 3) recommends SortUses, not ShortArraySyntax unless a lower source does.
    auto wordpress = X::With(Empty(), static_cast<CodeStyle>(3));
    EXPECT_TRUE(wordpress->CodeActions()->IsRecommendedCodeAction(u"SortUses"));
    EXPECT_FALSE(wordpress->CodeActions()->IsRecommendedCodeAction(u"ShortArraySyntax"));
    // The recommendation is made before the preset is laid over it and must show through, since
    // WordPress itself says nothing about this action.
    auto recommending = std::make_shared<FormatSettings>();
    recommending->SetRecommendedCodeAction(u"ShortArraySyntax", true);
    EXPECT_TRUE(
        X::With(recommending, CodeStyle::WordPress)->CodeActions()->IsRecommendedCodeAction(u"ShortArraySyntax"));
    EXPECT_FALSE(X::GetSettingValue(*wordpress, K::InsertSpaces));
    EXPECT_TRUE(X::GetSettingValue(*wordpress, K::SpaceWithinCallParens));
    EXPECT_FALSE(X::GetSettingValue(*wordpress, K::SpaceWithinBrackets));

    // From here on single values are sampled that the brace table does not hold.
    auto drupal = X::With(Empty(), CodeStyle::Drupal);
    EXPECT_EQ(X::GetSettingValue(*drupal, K::TabSize), 2);
    EXPECT_EQ(X::GetSettingValue(*drupal, K::NullConstantCasing), Casing::Uppercase);
    auto laravel = X::With(Empty(), CodeStyle::Laravel);
    EXPECT_FALSE(X::GetSettingValue(*laravel, K::SpaceAroundConcatenation));
    EXPECT_TRUE(X::GetSettingValue(*laravel, K::SpaceBeforeParenthesesInArrowFunctions));
    auto joomla = X::With(Empty(), CodeStyle::Joomla);
    EXPECT_EQ(X::GetSettingValue(*joomla, K::GroupUseWrap), Wrap::OnEveryItem);
    EXPECT_TRUE(X::GetSettingValue(*joomla, K::SwitchStatementNewLineBeforeRightParen));
    auto psr2 = X::With(Empty(), CodeStyle::PSR2);
    // Must be unset and not merely equal to the default; PER, in contrast, sets the same setting
    // to OnEveryItem.
    EXPECT_FALSE(IsSet(*psr2, K::CallParametersWrap));

    // Numbers that name no style must throw and not quietly act as Off or as some other preset.
    for (int bad : {-1, 11, 12})
        EXPECT_THROW(X::With(Empty(), static_cast<CodeStyle>(bad)), quorvale::ArgumentOutOfRangeException);
    EXPECT_EQ(CodeStyle::Default, CodeStyle::PSR12);
}

TEST(CodeStyle, ActionRuleKeysAreSnakeCaseNames) {
    using ::php::kestrune::language::nodes::StringExtension;
    // Walks the whole list, so an action added to it is checked without a change here.
    // ShortArraySyntax, for example, has to carry the key php_short_array_syntax.
    for (const auto& action : codeactions::PresetActions)
        EXPECT_EQ(action.RuleKey, StringExtension::AdjustIdentifier(u"php", action.Name,
                                                                    StringExtension::NamingConvention::snake_case));
}
