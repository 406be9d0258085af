/*
 * Holds the table of formatter settings against a written-out list and then checks the names and
 * metadata that go with it. Describe renders a definition as one line of six fields, with Member
 * and DefaultText supplying the enum names and the default, and the first test compares these
 * lines with Expected by position, so order matters as much as content. The later tests cover the
 * rule names, the distinctness of names, and the lookup and texts of FormatSettingsProvider. A new
 * setting needs its row in Expected at its place in the table, and one in the General group also
 * changes a count in the rule-name test.
 */
#include "formatter/settings/KnownSettings.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/FormatSettingsProvider.h"
#include "nodes/StringExtension.h"
#include "project/InvariantText.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unordered_set>

using namespace quorvale::php::formatter::settings;
using quorvale::php::syntax::LanguageFeatures;
using quorvale::text::Utf16ToUtf8;

namespace {

// Finds the name of an enum value by a linear search through the members of its type. The type has
// to be one that EnumInfoOf knows, since the result is used without a test. A value without a
// member gives "?", which matches no row of Expected, so the row fails with a readable text.
std::string Member(FormatValueType type, int32_t value) {
    for (const auto& member : EnumInfoOf(type)->Members)
        if (member.Value == value)
            return Utf16ToUtf8(member.Name);
    return "?";
}

// Renders the stored default as the third column of Expected. TabSize holds an int and gives "4",
// ElseOnNewLine a bool and gives "true", and NewLine an enum value, which is looked up by its own
// type and gives "Inherit".
std::string DefaultText(const IFormatSettingDefinition& setting) {
    const SettingValue& value = setting.DefaultSettingValue();
    // get_if matches the exact alternative held, so a bool is never taken for a number and the
    // order of these tests doesn't matter.
    if (auto* b = std::get_if<bool>(&value))
        return *b ? "true" : "false";
    if (auto* i = std::get_if<int32_t>(&value))
        return std::to_string(*i);
    if (auto* e = std::get_if<EnumValue>(&value))
        return Member(e->Enum, e->Value);
    return "-"; // an optional int without a value is stored as null
}

// Builds the row for one setting, its fields parted by single spaces in the column order of
// Expected. IndentHeredoc, for instance, becomes "IndentHeredoc Boolean false Wrapping shown 7.3".
// A changed default, group, visibility or language level therefore shows up as a text difference
// in that row.
std::string Describe(const IFormatSettingDefinition& setting) {
    // "-" stands for a setting that needs no language level. A level other than the two named
    // below gives "?", so a definition that starts to use one fails its row until it gets a text
    // here.
    std::string features = "-";
    if (setting.Features() == LanguageFeatures::PhpLevel73)
        features = "7.3";
    else if (setting.Features() == LanguageFeatures::PhpLevel80)
        features = "8.0";
    else if (setting.Features())
        features = "?";
    // The group is an enum as well, so its name comes from the same lookup as the enum defaults.
    return Utf16ToUtf8(setting.Name()) + " " + Utf16ToUtf8(NameOf(setting.Type())) + " " + DefaultText(setting) + " " +
           Member(FormatValueType::FormatSettingGroup, static_cast<int32_t>(setting.Group())) + " " +
           (setting.Browsable() ? "shown" : "hidden") + " " + features;
}

// Name, value type, default, group, shown or hidden, language level needed.
const char* const Expected[] = {
    "MultilineExprsIndent MultilineExpression Indent General hidden -",
    "TabSize Int32 4 General hidden -",
    "IndentSize Int32 4 General hidden -",
    "InsertSpaces Boolean true General hidden -",
    "NewLine NewLineType Inherit NewLines hidden -",
    "MaxLineLength Int32 80 Wrapping hidden -",
    "ImportSorting UseSorting Off Conversions shown -",
    "ImportSortingCaseSensitive Boolean false Conversions shown -",
    "IndentBraces Boolean false Indentation shown -",
    "OpenBraceOnNewLineForFunctions Boolean true NewLines shown -",
    "OpenBraceOnNewLineForLambdas Boolean false NewLines shown -",
    "OpenBraceOnNewLineForAnonymousClasses Boolean false NewLines shown -",
    "OpenBraceOnNewLineForTypes Boolean true NewLines shown -",
    "OpenBraceOnNewLineForNamespaces Boolean false NewLines shown -",
    "OpenBraceOnNewLineForBlocks Boolean false NewLines shown -",
    "ElseOnNewLine Boolean true NewLines shown -",
    "CatchOnNewLine Boolean true NewLines shown -",
    "FinallyOnNewLine Boolean true NewLines shown -",
    "EndWithNewLine Boolean false NewLines shown -",
    "OffsetPhpBlocks Boolean true General hidden -",
    "IndentHtmlByPhpBlocks Boolean true General hidden -",
    "SpaceAfterCast Boolean true Spacing shown -",
    "SpaceWithinCallParens Boolean false Spacing shown -",
    "SpaceWithinDeclParens Boolean false Spacing shown -",
    "SpaceWithinArrayInitilizersParens Boolean false Spacing shown -",
    "SpaceWithinIfParens Boolean false Spacing shown -",
    "SpaceWithinWhileParens Boolean false Spacing shown -",
    "SpaceWithinForParens Boolean false Spacing shown -",
    "SpaceWithinForeachParens Boolean false Spacing shown -",
    "SpaceWithinSwitchParens Boolean false Spacing shown -",
    "SpaceWithinCatchParens Boolean false Spacing shown -",
    "SpaceWithinBrackets Boolean false Spacing shown -",
    "SpaceWithinBracketsAroundExpression Boolean false Spacing shown -",
    "SpaceWithinExpressionParens Boolean false Spacing shown -",
    "SpaceBeforeUnaryNot Boolean false Spacing shown -",
    "SpaceAfterUnaryNot Boolean false Spacing shown -",
    "SpaceAroundConcatenation Boolean true Spacing shown -",
    "SpaceBeforeParenthesesInArrowFunctions Boolean false Spacing shown -",
    "SpaceBeforeParenthesesInControlStatements Boolean true Spacing shown -",
    "SpaceBeforeParenthesesInCalls Boolean false Spacing shown -",
    "SpaceBeforeParenthesesInDeclarations Boolean false Spacing shown -",
    "SpaceBeforeColonInControlStatements Boolean false Spacing shown -",
    "SpaceBeforeColonInReturnType Boolean false Spacing shown -",
    "ArrayInitializersWrap Wrap Off Wrapping shown -",
    "ArrayInitializersNewLineBeforeFirstElement Boolean true Wrapping shown -",
    "ArrayInitializersNewLineAfterLastElement Boolean true Wrapping shown -",
    "ArrayInitializersAlignKeyValuePairs Boolean false Wrapping shown -",
    "AlignConsecutiveAssignments Boolean false Wrapping shown -",
    "AlignProperties Boolean false Wrapping shown -",
    "AlignConstants Boolean false Wrapping shown -",
    "AlignEnumCases Boolean false Wrapping shown -",
    "AlignMatchArmBodies Boolean false Wrapping shown -",
    "CallParametersWrap Wrap Off Wrapping shown -",
    "CallParametersNewLineAfterLeftParen Boolean true Wrapping shown -",
    "CallParametersNewLineBeforeRightParen Boolean true Wrapping shown -",
    "DeclParametersWrap Wrap Off Wrapping shown -",
    "DeclParametersNewLineAfterLeftParen Boolean true Wrapping shown -",
    "DeclParametersNewLineBeforeRightParen Boolean true Wrapping shown -",
    "DeclKeepRightParenAndOpenBraceOnOneLine Boolean true Wrapping shown -",
    "DeclCompactEmptyBody Boolean false Wrapping shown -",
    "WhileStatementNewLineAfterLeftParen Boolean false Wrapping shown -",
    "WhileStatementNewLineBeforeRightParen Boolean false Wrapping shown -",
    "ForStatementWrap Wrap Off Wrapping shown -",
    "ForStatementNewLineAfterLeftParen Boolean true Wrapping shown -",
    "ForStatementNewLineBeforeRightParen Boolean true Wrapping shown -",
    "IfStatementNewLineAfterLeftParen Boolean false Wrapping shown -",
    "IfStatementNewLineBeforeRightParen Boolean false Wrapping shown -",
    "ImplementsListWrap Wrap Off Wrapping shown -",
    "NewLineAfterImplements Boolean true Wrapping shown -",
    "SwitchStatementNewLineAfterLeftParen Boolean false Wrapping shown -",
    "SwitchStatementNewLineBeforeRightParen Boolean false Wrapping shown -",
    "GroupUseWrap Wrap Off Wrapping shown -",
    "GroupUseNewLineBeforeFirstDeclaration Boolean false Wrapping shown -",
    "KeepControlStatementsOnOneLine Boolean false Wrapping shown -",
    "KeepFunctionsOnOneLine Boolean false Wrapping shown -",
    "KeepClassesOnOneLine Boolean false Wrapping shown -",
    "LeaveSingleLineBlock Boolean true Wrapping hidden -",
    "InlineHeredoc Boolean false Wrapping shown -",
    "MultilineClosureArrowOnNewLine Boolean false Wrapping hidden -",
    "IndentHeredoc Boolean false Wrapping shown 7.3",
    "ChainedMethodCallsWrap Wrap Off Wrapping shown -",
    "ChainedMethodCallsSemicolonOnNewLine Boolean false Wrapping shown -",
    "AddCommaAfterLastArrayElement Boolean false Conversions shown -",
    "AddCommaAfterLastClosureUse Boolean false Conversions hidden 8.0",
    "AddCommaAfterLastCallParameter Boolean false Conversions shown 7.3",
    "AddCommaAfterLastDeclParameter Boolean false Conversions shown 8.0",
    "BooleanConstantCasing Casing Keep Conversions shown -",
    "NullConstantCasing Casing Keep Conversions shown -",
    "MaxBlankLines Nullable<Int32> - BlankLines shown -",
    "BlankLinesBeforeNamespace Nullable<Int32> - BlankLines shown -",
    "BlankLinesAfterNamespace Nullable<Int32> - BlankLines shown -",
    "BlankLinesBeforeUseStatements Nullable<Int32> - BlankLines shown -",
    "BlankLinesAfterUseStatements Nullable<Int32> - BlankLines shown -",
    "BlankLinesBeforeFunction Nullable<Int32> - BlankLines shown -",
    "BlankLinesBeforeFunctionBody Nullable<Int32> - BlankLines shown -",
    "BlankLinesAfterFunction Nullable<Int32> - BlankLines shown -",
    "BlankLinesBeforeMethod Nullable<Int32> - BlankLines shown -",
    "BlankLinesBeforeMethodBody Nullable<Int32> - BlankLines shown -",
    "BlankLinesAfterMethod Nullable<Int32> - BlankLines shown -",
    "BlankLinesBeforeClass Nullable<Int32> - BlankLines shown -",
    "BlankLinesBeforeClassBody Nullable<Int32> - BlankLines shown -",
    "BlankLinesAfterClassBody Nullable<Int32> - BlankLines shown -",
    "BlankLinesAfterClass Nullable<Int32> - BlankLines shown -",
    "BlankLinesAfterOpenTag Nullable<Int32> - BlankLines shown -",
    "BlankLinesBetweenUseTypes Nullable<Int32> - BlankLines shown -",
    "BlankLinesBeforeReturnStatement Nullable<Int32> - BlankLines shown -",
    "BlankLinesAroundProperty Nullable<Int32> - BlankLines shown -",
    "BlankLinesAroundClassConstant Nullable<Int32> - BlankLines shown -",
    "BlankLinesAroundEnumCase Nullable<Int32> - BlankLines shown -",
};

} // namespace

TEST(KnownSettings, EveryDefinitionInTableOrder) {
    // Has to stop the test on a difference: the loop reads Expected with indexes that run up to
    // the table's count, and a shorter list would be read past its end.
    ASSERT_EQ(std::size(Expected), KnownSettings::Count);
    for (std::size_t i = 0; i < KnownSettings::Count; ++i) {
        // The message counts rows from 1, so "row 3" is index 2, IndentSize.
        EXPECT_EQ(Describe(*KnownSettings::All[i]), Expected[i]) << "row " << i + 1;
        // A setting's ordinal is its index in All. Placing a new setting in the middle moves the
        // ordinals of those behind it, and both the table and Expected have to follow.
        EXPECT_EQ(KnownSettings::All[i]->Ordinal(), static_cast<int32_t>(i));
    }
    // Seen through the typed definition, a missing default is nullopt and an enum default is the
    // enum value itself; the rows above saw only the stored form. The texts below show that
    // ToString uses the name of the value type, so an enum setting prints its enum's name.
    EXPECT_EQ(KnownSettings::MaxBlankLines.DefaultValue(), std::nullopt);
    EXPECT_EQ(KnownSettings::NewLine.DefaultValue(), NewLineType::Inherit);
    EXPECT_EQ(Utf16ToUtf8(KnownSettings::TabSize.ToString()), "TabSize (Int32)");
    EXPECT_EQ(Utf16ToUtf8(KnownSettings::ArrayInitializersWrap.ToString()), "ArrayInitializersWrap (Wrap)");
}

// Outside the General group the rule is "php_format_" plus the setting's name with its capitals
// turned into lower-case words joined by underscores: ElseOnNewLine gives
// php_format_else_on_new_line. The spelling is taken over letter by letter, so a renamed setting
// also changes the key that users write in their configuration.
TEST(KnownSettings, RuleNames) {
    struct Row {
        // A reference to the common base, so settings with different value types fit into one
        // table without being copied.
        const IFormatSettingDefinition& setting;
        std::u16string_view rule;
    } rows[] = {
        {KnownSettings::OpenBraceOnNewLineForFunctions, u"php_format_open_brace_on_new_line_for_functions"},
        {KnownSettings::SpaceWithinArrayInitilizersParens, u"php_format_space_within_array_initilizers_parens"},
        {KnownSettings::ElseOnNewLine, u"php_format_else_on_new_line"},
        {KnownSettings::MaxBlankLines, u"php_format_max_blank_lines"},
        {KnownSettings::NewLine, u"php_format_new_line"},
        {KnownSettings::BlankLinesAfterOpenTag, u"php_format_blank_lines_after_open_tag"},
        // The six General settings keep their name, first letter lower-cased.
        {KnownSettings::MultilineExprsIndent, u"multilineExprsIndent"},
        {KnownSettings::TabSize, u"tabSize"},
        {KnownSettings::IndentSize, u"indentSize"},
        {KnownSettings::InsertSpaces, u"insertSpaces"},
        {KnownSettings::OffsetPhpBlocks, u"offsetPhpBlocks"},
        {KnownSettings::IndentHtmlByPhpBlocks, u"indentHtmlByPhpBlocks"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(FormatSettingExtensions2::EditorConfigRuleName(row.setting), row.rule)
            << Utf16ToUtf8(row.setting.Name());
        // The metadata offers the rule name as well; both ways of asking have to give the same
        // text.
        EXPECT_EQ(FormatSettingsProvider::GetMetadata(row.setting).EditorConfigRuleName(), row.rule);
    }
    // Backs up the six rows above: a setting that joins the General group takes the lower-camel
    // form of the name, and this count then asks for its row.
    int general = 0;
    for (const auto* setting : KnownSettings::All)
        general += setting->Group() == FormatSettingGroup::General;
    EXPECT_EQ(general, 6);
}

TEST(KnownSettings, NamesAreDistinct) {
    // Compares without regard to case, because the metadata lookup by name ignores case too: two
    // names that differ only in capitals could not be told apart there. The set stores views, so
    // it relies on the text behind Name() living as long as the set.
    std::unordered_set<std::u16string_view, quorvale::utils::IgnoreCaseHash, quorvale::utils::IgnoreCaseEqual> names;
    std::set<std::u16string> rules;
    std::set<std::u16string> options;
    for (const auto* setting : KnownSettings::All) {
        // insert reports false in second when the key was there already, so the failure names the
        // later of two equal settings.
        EXPECT_TRUE(names.insert(setting->Name()).second) << Utf16ToUtf8(setting->Name());
        // Distinct names don't guarantee distinct rules, since the conversion drops the capitals
        // and adds underscores, so the results are checked as well.
        EXPECT_TRUE(rules.insert(FormatSettingExtensions2::EditorConfigRuleName(*setting)).second);
        // The editor option "php.format.rules." + the name with its first letter lower-cased.
        auto option =
            u"php.format.rules." + ::php::kestrune::language::nodes::StringExtension::ToLowerFirstChar(setting->Name());
        EXPECT_TRUE(options.insert(option).second);
    }
    // Ties the loop to the table: as many different rules as there are settings, so none was
    // passed over.
    EXPECT_EQ(rules.size(), KnownSettings::Count);
    EXPECT_EQ(options.count(u"php.format.rules.tabSize"), 1u);
}

TEST(KnownSettings, Metadata) {
    // Written in lower case on purpose: the lookup has to find the setting whatever the capitals.
    const auto* functions = FormatSettingsProvider::TryGetMetadata(u"openbraceonnewlineforfunctions");
    ASSERT_NE(functions, nullptr);
    // Compares addresses, not contents: the metadata has to refer to the definition in
    // KnownSettings itself.
    EXPECT_EQ(&functions->Definition(), &KnownSettings::OpenBraceOnNewLineForFunctions);
    EXPECT_EQ(functions->DisplayName(), u"Open brace on a new line for functions");
    EXPECT_EQ(functions->Description(), u"Place open brace `{` on a new line for methods, functions and constructors.");
    EXPECT_EQ(functions->Category(), u"New line options for braces");
    EXPECT_EQ(functions->CodePreviews().size(), 2u);
    // The text form joins name, group and category; the category keeps its spaces and isn't
    // quoted.
    EXPECT_EQ(Utf16ToUtf8(functions->ToString()),
              "OpenBraceOnNewLineForFunctions {group: NewLines, category: New line options for braces}");
    const auto& blank = FormatSettingsProvider::GetMetadata(KnownSettings::MaxBlankLines);
    EXPECT_EQ(blank.DisplayName(), u"Maximum blank lines in code");
    EXPECT_EQ(blank.Description(), u"Defines the maximum number of consecutive blank lines allowed in the code.");
    EXPECT_EQ(FormatSettingsProvider::GetMetadata(KnownSettings::BlankLinesAfterOpenTag).Description(),
              u"Defines the number of blank lines after a open tag, except when the close tag is on the same line.");
    // Display names need not be unique: both settings are called "Wrap", and the category, checked
    // for one of them below, tells them apart.
    for (const auto* wrap : {&KnownSettings::CallParametersWrap, &KnownSettings::DeclParametersWrap})
        EXPECT_EQ(FormatSettingsProvider::GetMetadata(*wrap).DisplayName(), u"Wrap");
    EXPECT_EQ(FormatSettingsProvider::GetMetadata(KnownSettings::CallParametersWrap).Category(), u"Call parameters");
    // A hidden setting has no display name at all, which is nullopt and not an empty text.
    EXPECT_EQ(FormatSettingsProvider::GetMetadata(KnownSettings::TabSize).DisplayName(), std::nullopt);
    EXPECT_FALSE(FormatSettingsProvider::GetMetadata(KnownSettings::TabSize).Browsable());
    // Applies the rule to the whole list: a description is required even for hidden settings,
    // while a display name is present exactly when the setting is browsable. Showing a hidden
    // setting therefore means giving it a display name as well.
    for (const auto& metadata : FormatSettingsProvider::All()) {
        EXPECT_FALSE(metadata.Description().empty()) << Utf16ToUtf8(metadata.Name());
        EXPECT_EQ(metadata.DisplayName().has_value(), metadata.Browsable()) << Utf16ToUtf8(metadata.Name());
    }
    // An unknown name gives null, not an exception, so callers of the Try form have to test the
    // result.
    EXPECT_EQ(FormatSettingsProvider::TryGetMetadata(u"NoSuchSetting"), nullptr);
}
