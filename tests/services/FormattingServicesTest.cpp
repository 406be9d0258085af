/*
 * Follows a formatting request from its options to the edits that are sent back. Option texts and
 * editor options become layered settings, which the formatter applies to a parsed unit to produce
 * changes against a target snapshot. Further tests cover the helpers that turn such changes into
 * line-based edits and drop those that touch PHP regions, format-off regions or tags. The last
 * ones check how those PHP regions, the artifacts, are found in plain files and in templates.
 * Spans count offsets in one particular snapshot, so the numbers below hold only for the exact
 * text beside them.
 */
#include "blade/BladeBlockProjectionHelper.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/FormatSettings.h"
#include "formatter/settings/KnownSettings.h"
#include "nodes/projection/TextSnapExtensions.h"
#include "parser/CodeSourceUnit.h"
#include "project/editorconfig/FileContext.h"
#include "services/BladeProjectionUtils.h"
#include "services/EditSpanUtils.h"
#include "services/FormatSettingsExtension.h"
#include "services/PhpArtifactsProvider.h"
#include "services/PhpFormatterService.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/Exceptions.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace settings = quorvale::php::formatter::settings;
using quorvale::languageserver::protocol::FormattingOptions;
using quorvale::languageserver::protocol::Position;
using quorvale::languageserver::protocol::Range;
using quorvale::languageserver::protocol::TextEdit;
using quorvale::languageserver::utils::EditSpanUtils;
using quorvale::languageserver::utils::FormatOptionsSnapshot;
using quorvale::languageserver::utils::FormatSettingsExtension;
using quorvale::languageserver::utils::FormattingUnit;
using quorvale::languageserver::utils::PhpArtifactsProvider;
using quorvale::languageserver::utils::PhpFormatterService;
using quorvale::languageserver::utils::TextSnapExtensions;
using quorvale::php::codesense::parser::TokensBuffer;
using quorvale::php::languageserver::protocol::custom::PhpArtifact;
using quorvale::php::languageserver::protocol::custom::PhpArtifactLanguage;
using quorvale::php::languageserver::protocol::custom::PhpArtifactLocationKind;
using quorvale::php::syntax::LanguageFeatures;
using quorvale::php::syntax::Span;
using quorvale::text::snapshot::ITextSnap;
using quorvale::text::snapshot::TextSnap;
using quorvale::text::snapshot::TextSnapChange;
using settings::CodeStyle;
using settings::FormatSettingExtensions2;
using settings::KnownSettings;

std::shared_ptr<TextSnap> Snap(std::u16string text) {
    return std::make_shared<TextSnap>(nullptr, std::move(text), 0);
}

// Builds an edit within a single line, with zero-based line and columns. Equal columns make an
// insertion, and an empty text makes a deletion.
TextEdit Edit(int32_t line, int32_t start, int32_t end, std::u16string text) {
    return TextEdit(Range(Position(line, start), Position(line, end)), std::move(text));
}

// --- Option texts ---------------------------------------------------------

TEST(FormatSettingsExtensionTest, CodeStyleTexts) {
    // Case, dashes and spaces do not matter, and text that is absent, empty or unknown falls back
    // to PSR12. The row "6" could therefore pass through the fallback alone; "10" giving PER is
    // the row that proves digits are read as enumeration values.
    const std::pair<std::optional<std::u16string>, CodeStyle> cases[] = {{u"K&R", CodeStyle::KaR},
                                                                         {u"k&r", CodeStyle::KaR},
                                                                         {u"wp", CodeStyle::WordPress},
                                                                         {u"WP", CodeStyle::WordPress},
                                                                         {u"WordPress", CodeStyle::WordPress},
                                                                         {u"psr", CodeStyle::PSR2},
                                                                         {u"PSR-2", CodeStyle::PSR2},
                                                                         {u"psr 12", CodeStyle::PSR12},
                                                                         {u"None", CodeStyle::Off},
                                                                         {u"off", CodeStyle::Off},
                                                                         {u"", CodeStyle::PSR12},
                                                                         {std::nullopt, CodeStyle::PSR12},
                                                                         {u"bogus", CodeStyle::PSR12},
                                                                         {u"6", CodeStyle::PSR12},
                                                                         {u"10", CodeStyle::PER},
                                                                         {u"allman", CodeStyle::Allman}};
    for (const auto& [text, style] : cases)
        EXPECT_EQ(
            FormatSettingsExtension::ResolveCodeStyle(text ? std::optional<std::u16string_view>(*text) : std::nullopt),
            style)
            << quorvale::text::Utf16ToUtf8(text.value_or(u"(none)"));
}

// Checks how the request and the stored settings are folded into one flag number, and which side
// wins where both speak about case sensitivity.
TEST(FormatSettingsExtensionTest, SortUsesFlags) {
    using settings::FormatSettingExtensions2;
    using settings::KnownSettings;
    using settings::UseSorting;
    // What the settings hold: a case sensitivity and an ordering, each unset
    // when absent.
    struct Case {
        // The caller's case sensitivity, which counts only while the settings hold none.
        bool option;
        std::optional<bool> caseSetting;
        std::optional<UseSorting> sorting;
        bool sort;
        bool remove;
        // The rows add up from bits: 16 as soon as sorting or removal is asked for, 8 for removal,
        // 4 for case sensitivity, and, when sorting, 1 for alphabetic or unset order, 2 for
        // by-length and nothing for Off. The last row is 16 + 8 + 4 + 1 = 29.
        int32_t expected;
    };
    const Case cases[] = {
        {false, std::nullopt, std::nullopt, false, false, 0},
        {true, true, UseSorting::ByLength, false, false, 0},
        {false, std::nullopt, std::nullopt, true, false, 17},
        {false, std::nullopt, std::nullopt, true, true, 25},
        // Removing only: no ordering bit.
        {false, std::nullopt, std::nullopt, false, true, 24},
        {true, std::nullopt, std::nullopt, false, true, 28},
        {false, true, std::nullopt, false, true, 28},
        {false, std::nullopt, UseSorting::ByLength, false, true, 24},
        // The settings' case sensitivity wins over the option, either way.
        {true, false, std::nullopt, true, false, 17},
        {false, true, std::nullopt, true, false, 21},
        {false, std::nullopt, UseSorting::ByLength, true, false, 18},
        {false, std::nullopt, UseSorting::Off, true, false, 16},
        {true, std::nullopt, UseSorting::Alphabetic, true, true, 29},
    };
    for (const Case& c : cases) {
        // Each row gets fresh settings, and a value is written only if the row has one. Writing a
        // default instead would hide the difference between "unset" and "set to false", on which
        // the option's influence depends.
        auto stored = std::make_shared<settings::FormatSettings>();
        if (c.caseSetting)
            FormatSettingExtensions2::SetSettingValue(*stored, KnownSettings::ImportSortingCaseSensitive,
                                                      *c.caseSetting);
        if (c.sorting)
            FormatSettingExtensions2::SetSettingValue(*stored, KnownSettings::ImportSorting, *c.sorting);
        EXPECT_EQ(FormatSettingsExtension::ResolveSortUsesFlags(c.option, stored.get(), c.sort, c.remove), c.expected)
            << c.option << " " << c.caseSetting.value_or(false) << " " << c.sort << " " << c.remove;
    }
    // Null settings are allowed and count as nothing stored, so the option decides: 16 + 4 + 1 =
    // 21.
    EXPECT_EQ(FormatSettingsExtension::ResolveSortUsesFlags(true, nullptr, true, false), 21);
}

TEST(FormatSettingsExtensionTest, EnumOptionTexts) {
    using settings::FormatValueType;
    // Pairs the number with its enumeration type, the form in which a parsed option is expected
    // back.
    auto wrap = [](int32_t value) { return settings::SettingValue(settings::EnumValue{FormatValueType::Wrap, value}); };
    // Three spellings of one name reach the same value, and digits are taken only when the
    // enumeration has that value: "3" passes, "9" does not. Unlike the code style there is no
    // fallback, so a caller can tell an unreadable option from a chosen one.
    const std::tuple<FormatValueType, std::optional<std::u16string>, std::optional<settings::SettingValue>> cases[] = {
        {FormatValueType::Wrap, u"on-every-item", wrap(2)},
        {FormatValueType::Wrap, u"OnEveryItem", wrap(2)},
        {FormatValueType::Wrap, u"on every item", wrap(2)},
        {FormatValueType::Wrap, u"3", wrap(3)},
        {FormatValueType::Wrap, u"9", std::nullopt},
        {FormatValueType::Wrap, u"", std::nullopt},
        {FormatValueType::Wrap, std::nullopt, std::nullopt},
        {FormatValueType::Wrap, u"sometimes", std::nullopt},
        {FormatValueType::UseSorting, u"by-length",
         settings::SettingValue(settings::EnumValue{FormatValueType::UseSorting, 2})},
        // Not an enumeration.
        {FormatValueType::Bool, u"true", std::nullopt},
    };
    for (const auto& [type, text, expected] : cases)
        EXPECT_EQ(FormatSettingsExtension::ParseEnumOption(type, text ? std::optional<std::u16string_view>(*text)
                                                                      : std::nullopt),
                  expected)
            << quorvale::text::Utf16ToUtf8(text.value_or(u"(none)"));
}

// --- The settings of a document -------------------------------------------

class FakeConventions final : public quorvale::editorconfig::IConventionContext {
public:
    explicit FakeConventions(std::map<std::u16string, std::u16string> values) : values_(std::move(values)) {}
    bool IsEmpty() override { return values_.empty(); }
    // Writes the output in both cases: a failed lookup resets it to nullopt, so no value from an
    // earlier key can be taken for this one's.
    bool TryGetConvention(std::u16string_view key, std::optional<std::u16string>& value) override {
        auto found = values_.find(std::u16string(key));
        value = found == values_.end() ? std::nullopt : std::optional<std::u16string>(found->second);
        return found != values_.end();
    }

private:
    std::map<std::u16string, std::u16string> values_;
};

// Distinguishes the call that puts a layer over the parent from Apply, which writes into the
// object it is given.
TEST(FormatSettingsExtensionTest, EditorOptionsMakeALayerOnlyWhenGiven) {
    auto parent = std::make_shared<settings::FormatSettings>();
    FormatSettingExtensions2::SetSettingValue(*parent, KnownSettings::TabSize, 8);
    FormatSettingExtensions2::SetSettingValue(*parent, KnownSettings::EndWithNewLine, true);
    // Without options there is nothing to layer, and the very same pointer comes back rather than
    // a copy.
    EXPECT_EQ(FormatSettingsExtension::GetFormatSettings(nullptr, parent), parent);

    FormattingOptions options;
    // Differs from the parent's 8, so the value read below shows which object answered.
    options.TabSize = 2;
    options.InsertSpaces = false;
    auto layered = FormatSettingsExtension::GetFormatSettings(&options, parent);
    ASSERT_NE(layered, parent);
    EXPECT_EQ(FormatSettingExtensions2::GetSettingValue(*layered, KnownSettings::TabSize), 2);
    EXPECT_FALSE(FormatSettingExtensions2::GetSettingValue(*layered, KnownSettings::InsertSpaces));
    // Neither the options nor the parent set this one here, yet reading it through the layer gives
    // Indent.
    EXPECT_EQ(FormatSettingExtensions2::GetSettingValue(*layered, KnownSettings::MultilineExprsIndent),
              settings::MultilineExpression::Indent);
    // Without a final-new-line option the parent's value stays.
    EXPECT_TRUE(FormatSettingExtensions2::GetSettingValue(*layered, KnownSettings::EndWithNewLine));
    // The option has three states. Absent, it left the parent's true visible above; an explicit
    // false now overrides it.
    options.InsertFinalNewline = false;
    EXPECT_FALSE(FormatSettingExtensions2::GetSettingValue(
        *FormatSettingsExtension::GetFormatSettings(&options, parent), KnownSettings::EndWithNewLine));
    // Apply changes the given object itself.
    FormatSettingsExtension::Apply(*parent, &options);
    // The parent's own 8 has become 2. This check comes last because the earlier ones rely on an
    // unchanged parent.
    EXPECT_EQ(FormatSettingExtensions2::GetSettingValue(*parent, KnownSettings::TabSize), 2);
}

// Adds one source of settings at a time and checks that it wins over those below it: first the
// style, then the user's rules, then the project's conventions. Each new source gives the opposite
// of the value beneath, since an equal one would prove nothing.
TEST(FormatSettingsExtensionTest, TheStackLayersStyleRulesConventionsAndLevel) {
    FormatOptionsSnapshot options;
    options.EditorSettings = std::make_shared<settings::FormatSettings>();
    options.Rules = std::make_shared<settings::FormatSettings>();
    options.Style = CodeStyle::Allman;
    // The 3 is neither the request's 2 nor shared with another source here. With a request 2 is
    // read, and without one the 3 shows through.
    FormatSettingExtensions2::SetSettingValue(*options.EditorSettings, KnownSettings::TabSize, 3);
    FormattingOptions editor;
    editor.TabSize = 2;
    editor.InsertSpaces = true;

    // The style puts braces of blocks on their own lines; the request's tab size wins.
    auto plain = FormatSettingsExtension::GetFormatSettings(options, &editor, nullptr, std::nullopt);
    EXPECT_TRUE(FormatSettingExtensions2::GetSettingValue(*plain, KnownSettings::OpenBraceOnNewLineForBlocks));
    EXPECT_EQ(FormatSettingExtensions2::GetSettingValue(*plain, KnownSettings::TabSize), 2);
    EXPECT_EQ(FormatSettingExtensions2::GetSettingValue(
                  *FormatSettingsExtension::GetFormatSettings(options, nullptr, nullptr, std::nullopt),
                  KnownSettings::TabSize),
              3);

    // The user's rule is over the style ...
    FormatSettingExtensions2::SetSettingValue(*options.Rules, KnownSettings::OpenBraceOnNewLineForBlocks, false);
    // Set to true so that the false expected from the conventions below cannot have come from the
    // rules. The rules object is changed in place, and the next call sees it because options holds
    // the same pointer.
    FormatSettingExtensions2::SetSettingValue(*options.Rules, KnownSettings::ElseOnNewLine, true);
    auto ruled = FormatSettingsExtension::GetFormatSettings(options, &editor, nullptr, std::nullopt);
    EXPECT_FALSE(FormatSettingExtensions2::GetSettingValue(*ruled, KnownSettings::OpenBraceOnNewLineForBlocks));
    // ... and the project's conventions over the rules, the own key over the IntelliJ one.
    auto conventions = std::make_shared<FakeConventions>(std::map<std::u16string, std::u16string>{
        {u"php_format_else_on_new_line", u"false"}, {u"ij_php_else_on_new_line", u"true"}});
    auto conventional = FormatSettingsExtension::GetFormatSettings(options, &editor, conventions, std::nullopt);
    EXPECT_FALSE(FormatSettingExtensions2::GetSettingValue(*conventional, KnownSettings::ElseOnNewLine));
    // Here the IntelliJ key stands alone. Its false beats the rule's true, which shows that the
    // key is read at all and did not merely lose to the other one above.
    auto intellij = std::make_shared<FakeConventions>(
        std::map<std::u16string, std::u16string>{{u"ij_php_else_on_new_line", u"false"}});
    EXPECT_FALSE(FormatSettingExtensions2::GetSettingValue(
        *FormatSettingsExtension::GetFormatSettings(options, &editor, intellij, std::nullopt),
        KnownSettings::ElseOnNewLine));

    // The outer object carries the document's level.
    auto leveled = FormatSettingsExtension::GetFormatSettings(options, &editor, nullptr, LanguageFeatures::PhpLevel72);
    // The level is read from the concrete FormatSettings and not through the returned pointer's
    // own type, hence the cast. The null check must come before the use, because a failed pointer
    // cast gives null.
    auto* outer = dynamic_cast<settings::FormatSettings*>(leveled.get());
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->Features(), LanguageFeatures::PhpLevel72);
}

// --- Running the formatter over a unit ------------------------------------

struct Parsed {
    // Keeps together everything one formatting call needs, so that the borrowed pointer in
    // Formatting stays valid as long as the test holds this object.
    std::shared_ptr<TextSnap> Snapshot;
    std::unique_ptr<quorvale::php::syntax::CodeSourceUnit> Unit;
    std::unique_ptr<TokensBuffer> Tokens;
    // Its Tokens is a raw pointer into the buffer owned by the member above. Returning a Parsed by
    // value is still fine: moving a unique_ptr does not move the buffer it points to.
    FormattingUnit Formatting;
};

Parsed Parse(std::u16string code) {
    Parsed parsed;
    // Snapshot, unit and token buffer all come from the same text, so an offset means the same
    // place in each of them.
    parsed.Snapshot = Snap(code);
    parsed.Unit = quorvale::php::syntax::CodeSourceUnit::ParseCode(code, u"test.php");
    parsed.Tokens = std::make_unique<TokensBuffer>(parsed.Snapshot, LanguageFeatures::PhpLevel82);
    parsed.Formatting.Root = parsed.Unit->Ast();
    parsed.Formatting.Tokens = parsed.Tokens.get();
    parsed.Formatting.Snapshot = parsed.Snapshot;
    // The same level as the token buffer was given, so that the unit does not claim other language
    // features than its tokens were read with.
    parsed.Formatting.Features = LanguageFeatures::PhpLevel82;
    return parsed;
}

// Lays the style over empty settings, so the expected texts depend on PSR-12 and the defaults
// alone.
std::shared_ptr<settings::IFormatSettings> Psr12() {
    return FormatSettingExtensions2::With(std::make_shared<settings::FormatSettings>(), CodeStyle::PSR12);
}

// Replaces from the last change to the first, because all spans count in the unchanged target.
// Going forwards, one space inserted at offset 8 would make a change meant for 25 land one
// character early. The changes must be in ascending order and must not overlap.
std::u16string Apply(const ITextSnap& target, const std::vector<TextSnapChange>& changes) {
    std::u16string text = TextSnapExtensions::GetText(target);
    for (auto it = changes.rbegin(); it != changes.rend(); ++it)
        text.replace(static_cast<std::size_t>(it->Span().Start()), static_cast<std::size_t>(it->Span().Length()),
                     it->NewText());
    return text;
}

TEST(PhpFormatterServiceTest, FormatsTheWholeDocumentOrASpan) {
    // The lines take 6, 8, 7 and 2 characters with their line breaks, so "$b=1;" starts at 23 and
    // is 5 long: the Span(23, 5) used below. An invalid span asks for the whole document.
    Parsed parsed = Parse(u"<?php\nif($a){\nfoo();\n}\n$b=1;\n");
    auto whole = PhpFormatterService::ProcessFormatting(Psr12(), &parsed.Formatting, Span::Invalid(), parsed.Snapshot);
    EXPECT_EQ(Apply(*parsed.Snapshot, whole), u"<?php\nif ($a) {\n    foo();\n}\n$b = 1;\n");
    // Only the last statement's line.
    auto last = PhpFormatterService::ProcessFormatting(Psr12(), &parsed.Formatting, Span(23, 5), parsed.Snapshot);
    EXPECT_EQ(Apply(*parsed.Snapshot, last), u"<?php\nif($a){\nfoo();\n}\n$b = 1;\n");
    // Nothing to change: no changes.
    Parsed clean = Parse(u"<?php\n\n$b = 1;\n");
    EXPECT_TRUE(
        PhpFormatterService::ProcessFormatting(Psr12(), &clean.Formatting, Span::Invalid(), clean.Snapshot).empty());
}

TEST(PhpFormatterServiceTest, AStaleUnitsRegionIsTrackedToTheTarget) {
    Parsed parsed = Parse(u"<?php\nif($a){\nfoo();\n}\n$b=1;\n");
    // The editor inserted a comment line at the top since the parse.
    auto target = parsed.Snapshot->CreateNext(std::vector<TextSnapChange>{TextSnapChange(Span(6, 0), u"// x\n")}, -1);
    // The span counts in the parsed text, while the returned changes count in the target. The five
    // inserted characters at offset 6 move the statement from 23 to 28, and the changes have to
    // follow it there.
    auto changes = PhpFormatterService::ProcessFormatting(Psr12(), &parsed.Formatting, Span(23, 5), target);
    EXPECT_EQ(Apply(*target, changes), u"<?php\n// x\nif($a){\nfoo();\n}\n$b = 1;\n");

    // The region itself was replaced: it is lost, and nothing changes.
    auto replaced = parsed.Snapshot->CreateNext(std::vector<TextSnapChange>{TextSnapChange(Span(21, 8), u"")}, -1);
    // The deletion covers offsets 21 to 28 and so swallows the statement at 23 to 27 whole. A lost
    // region gives an empty result, not an error and not a format of the entire document.
    EXPECT_TRUE(PhpFormatterService::ProcessFormatting(Psr12(), &parsed.Formatting, Span(23, 5), replaced).empty());
}

TEST(PhpFormatterServiceTest, RefusesWhatItCannotFormat) {
    Parsed parsed = Parse(u"<?php\n$b=1;\n");
    EXPECT_THROW(PhpFormatterService::ProcessFormatting(nullptr, &parsed.Formatting, Span::Invalid(), parsed.Snapshot),
                 quorvale::ArgumentNullException);
    EXPECT_THROW(PhpFormatterService::ProcessFormatting(Psr12(), nullptr, Span::Invalid(), parsed.Snapshot),
                 quorvale::ArgumentNullException);
    // The text itself is well formed; the flag alone makes the formatter refuse.
    parsed.Formatting.HasSyntaxErrors = true;
    // Written as try and catch because the message is checked along with the type. Reaching FAIL
    // means that nothing was thrown.
    try {
        PhpFormatterService::ProcessFormatting(Psr12(), &parsed.Formatting, Span::Invalid(), parsed.Snapshot);
        FAIL() << "formatted code with syntax errors";
    } catch (const quorvale::InvalidOperationException& failure) {
        EXPECT_STREQ(failure.what(), "Cannot format code with syntax errors.");
    }
}

// --- Edit filters -----------------------------------------------------------

TEST(EditSpanUtilsTest, SpanArithmetic) {
    auto text = Snap(u"ab\ncd");
    // The text is 5 long. A span of 3 to 13 is cut to 3 to 5, and one that starts beyond the end
    // collapses to an empty span at 5.
    EXPECT_EQ(EditSpanUtils::SanitizeSpan(Span(3, 10), *text), Span(3, 2));
    EXPECT_EQ(EditSpanUtils::SanitizeSpan(Span(9, 1), *text), Span(5, 0));
    EXPECT_FALSE(EditSpanUtils::SanitizeSpan(Span::Invalid(), *text).IsValid());
    EXPECT_EQ(EditSpanUtils::OffsetSpan(Span(1, 2), 5), Span(6, 2));
    // An invalid span stays invalid; a shift must not turn it into one that looks real.
    EXPECT_FALSE(EditSpanUtils::OffsetSpan(Span::Invalid(), 5).IsValid());
    EXPECT_TRUE(EditSpanUtils::CodeSpanToRangeArray({}, *text).empty());
    // Each span gives one range, an invalid one the default range, so both lists can be read by
    // the same index.
    std::vector<Span> spans{Span(1, 3), Span::Invalid()};
    auto ranges = EditSpanUtils::CodeSpanToRangeArray(spans, *text);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], Range(Position(0, 1), Position(1, 1)));
    EXPECT_TRUE(ranges[1].IsDefault());
}

// The two numbers are the lengths of the opening and closing separators, which are cut from the
// outer span to get the inner one: Span(0, 20) with 5 and 2 leaves offsets 5 to 18. A right length
// of 0 stands for a region without a closing tag.
PhpArtifact Artifact(const ITextSnap& text, Span outer, int32_t left, int32_t right,
                     PhpArtifactLocationKind kind = PhpArtifactLocationKind::HTML) {
    return PhpArtifact(PhpArtifactLanguage::PHP, outer, Span::FromBounds(outer.Start() + left, outer.End() - right),
                       text, kind);
}

TEST(EditSpanUtilsTest, EditsInsidePhpRegionsAreDropped) {
    auto text = Snap(std::u16string(u"<?php echo 1234567 ?>   <b> x </b>\n<p>\n"));
    // The filter shrinks the region by one on both sides, from 0..20 to 1..19. An edit ending at 1
    // or starting at 19 therefore only touches it and is kept.
    std::vector<PhpArtifact> closed{Artifact(*text, Span(0, 20), 5, 2)};
    const std::pair<TextEdit, bool> cases[] = {
        {Edit(0, 0, 1, u""), true},    // ends where the shrunk region starts
        {Edit(0, 0, 2, u""), false},   // reaches into it
        {Edit(0, 19, 25, u" "), true}, // starts where it ends
        {Edit(1, 0, 0, u"  "), true},
    };
    // Every edit is filtered on its own, so the verdict of one row cannot depend on another.
    for (const auto& [edit, kept] : cases)
        EXPECT_EQ(EditSpanUtils::IgnoreEditsInPhpCode(std::vector<TextEdit>{edit}, closed).size(), kept ? 1u : 0u)
            << edit.Range.Start.Character << ".." << edit.Range.End.Character;
    // A region without a closing tag swallows everything after it.
    std::vector<PhpArtifact> open{Artifact(*text, Span(0, 20), 5, 0)};
    EXPECT_TRUE(EditSpanUtils::IgnoreEditsInPhpCode(std::vector<TextEdit>{Edit(1, 0, 0, u"  ")}, open).empty());
}

TEST(EditSpanUtilsTest, FormatOffRegionsAndTheirEdits) {
    auto text = Snap(u"<?php\n// @php-format off\n$a=1;\n// @PHP-format ON\n$b=1;\n# @php-format off\n$c=1;\n"
                     u"# @php-format off\n$d=1;\n");
    TokensBuffer tokens(text, LanguageFeatures::PhpLevel82);
    auto spans = EditSpanUtils::GetFormatIgnoreSpans(tokens);
    ASSERT_EQ(spans.size(), 2u);
    std::u16string content = TextSnapExtensions::GetText(*text);
    // The region starts on the line after the "off" comment and stops before the "on" comment, so
    // neither marker belongs to it.
    EXPECT_EQ(content.substr(static_cast<std::size_t>(spans[0].Start()), static_cast<std::size_t>(spans[0].Length())),
              u"$a=1;\n");
    // The second "off" before any "on" moves the start; the region runs to the end.
    EXPECT_EQ(content.substr(static_cast<std::size_t>(spans[1].Start())), u"$d=1;\n");

    auto ranges = EditSpanUtils::CodeSpanToRangeArray(spans, *text);
    std::vector<TextEdit> edits{Edit(2, 2, 2, u" "), Edit(4, 2, 2, u" "), Edit(8, 2, 2, u" ")};
    auto kept = EditSpanUtils::IgnoreEditsRanges(edits, ranges);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].Range.Start.Line, 4);
}

TEST(EditSpanUtilsTest, LineBreaksBeforeADoctypeAndInsertionsIntoTagsAreDropped) {
    std::u16string content = u"<?php $a = 1; ?><!DOCTYPE html>\n<html></html>\n";
    auto text = Snap(content);
    std::vector<PhpArtifact> artifacts{Artifact(*text, Span(0, 16), 5, 2)};
    // The PHP block ends at 16, exactly where "<!DOCTYPE" begins. A line break there would push
    // the doctype off the closing tag and is dropped; one column further on the rule no longer
    // applies.
    std::vector<TextEdit> breaks{Edit(0, 16, 16, u"\n"), Edit(0, 17, 17, u"\n")};
    auto kept = EditSpanUtils::FilterUnwantedEdits(breaks, artifacts, content, *text);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].Range.Start.Character, 17);

    // Inside the closing tag "?>" (offsets 14 and 15) an insertion goes, a
    // deletion stays; an insertion at the region's start stays too.
    std::vector<TextEdit> tags{Edit(0, 15, 15, u" "), Edit(0, 15, 16, u""), Edit(0, 0, 0, u" "), Edit(0, 2, 2, u" ")};
    // The insertion at column 2 is dropped as well, because it would split the opening "<?php".
    // What survives keeps its input order.
    auto filtered = EditSpanUtils::FilterEditsInPhpTags(tags, artifacts, *text);
    ASSERT_EQ(filtered.size(), 2u);
    EXPECT_EQ(filtered[0].Range, tags[1].Range);
    EXPECT_EQ(filtered[1].Range, tags[2].Range);
}

TEST(EditSpanUtilsTest, EditsApplyAsOneVersion) {
    auto text = Snap(u"ab\ncd\n");
    // Deliberately out of order. Sorted by position, "xx" replaces columns 0 to 2 first, the "-"
    // at column 1 falls inside that and is dropped, and the two spaces go before "cd".
    std::vector<TextEdit> edits{Edit(1, 0, 0, u"  "), Edit(0, 1, 1, u"-"), Edit(0, 0, 2, u"xx")};
    auto next = EditSpanUtils::WithEdits(*text, edits);
    // The edit overlapping an earlier one in text order is dropped.
    EXPECT_EQ(TextSnapExtensions::GetText(*next), u"xx\n  cd\n");
    try {
        EditSpanUtils::WithEdits(*text, std::vector<TextEdit>{Edit(7, 0, 0, u"x")});
        FAIL() << "an edit beyond the last line was applied";
    } catch (const quorvale::ArgumentException& failure) {
        EXPECT_NE(std::string(failure.what()).find("line 7 is outside of linebreaks ranges [0,2]"), std::string::npos);
    }
    // Changes of an older version land where the text moved to.
    std::vector<TextSnapChange> changes{TextSnapChange(Span(3, 0), u"  ")};
    auto moved = EditSpanUtils::ToTextEdits(changes, text, next);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].Range.Start, Position(1, 0));
}

// --- Artifacts ---------------------------------------------------------------

std::vector<PhpArtifact> ArtifactsOf(const std::u16string& content) {
    auto text = Snap(content);
    TokensBuffer tokens(text, LanguageFeatures::PhpLevel82);
    // A null projection together with tokens selects the way for plain files. The template test
    // below does the reverse and passes a projection without tokens.
    return PhpArtifactsProvider::GetPhpArtifacts(content, *text, nullptr, &tokens);
}

TEST(PhpArtifactsProviderTest, PhpBlocksWithTheirPlaceInTheHtml) {
    auto only = ArtifactsOf(u"<?php\n$a = 1;\n");
    ASSERT_EQ(only.size(), 1u);
    EXPECT_EQ(only[0].locationKind, PhpArtifactLocationKind::HTML);
    // Without a closing tag the block runs to the end of the text, 6 + 8 = 14 characters with both
    // line breaks, and the right separator is empty.
    EXPECT_EQ(only[0].outerSpan(), Span(0, 14));
    EXPECT_EQ(only[0].rightSeparatorLength(), 0);

    // One block for each kind of surrounding: attribute, style, plain markup, comment and script.
    // The kind has to come from the HTML around the block, as the PHP inside hardly differs.
    // Results are in text order.
    auto places = ArtifactsOf(u"<div class=\"<?= $c ?>\">\n<style><?php echo 1; ?></style>\n<?php echo 2; ?>\n"
                              u"<!-- <?php echo 3; ?> -->\n<script><?= 4 ?></script>");
    ASSERT_EQ(places.size(), 5u);
    EXPECT_EQ(places[0].locationKind, PhpArtifactLocationKind::HtmlAttribute);
    EXPECT_EQ(places[1].locationKind, PhpArtifactLocationKind::Style);
    EXPECT_EQ(places[2].locationKind, PhpArtifactLocationKind::HTML);
    EXPECT_EQ(places[3].locationKind, PhpArtifactLocationKind::HTMLComment);
    EXPECT_EQ(places[4].locationKind, PhpArtifactLocationKind::Script);
    // The line break after "?>" belongs to neither side; the separators are the tags.
    EXPECT_EQ(places[2].leftSeparatorLength(), 5);
    EXPECT_EQ(places[2].rightSeparatorLength(), 2);
    // "<style>" takes columns 0 to 6 and the block is 16 long, so it ends before column 23.
    EXPECT_EQ(places[1].range(), Range(Position(1, 7), Position(1, 23)));
}

TEST(PhpArtifactsProviderTest, TemplatesGiveOnePerProjectedPiece) {
    std::u16string content = u"<p>{{ $a }}</p>\n@if ($b)\n@endif\n";
    auto snapshot = Snap(content);
    auto projection = quorvale::languageserver::utils::BladeProjectionUtils::CreateBladeProjection(snapshot);
    auto artifacts = PhpArtifactsProvider::GetPhpArtifacts(content, *snapshot, projection.get(), nullptr);
    // Compared with the projection's own mapping instead of a fixed number, so the test does not
    // depend on how many pieces a directive gives. Two empty lists would be equal too, hence the
    // next check, which also guards the reads of the first element.
    ASSERT_EQ(artifacts.size(), projection->ProjectionMapping()->size());
    ASSERT_FALSE(artifacts.empty());
    EXPECT_EQ(artifacts[0].language(), PhpArtifactLanguage::Blade);
    // "<p>" takes three characters, and "{{ $a }}" is 8 long with both pairs of braces.
    EXPECT_EQ(artifacts[0].outerSpan(), Span(3, 8));
    // White space after "{{" belongs to the content.
    EXPECT_EQ(artifacts[0].leftSeparatorLength(), 2);
    EXPECT_EQ(artifacts[0].locationKind, PhpArtifactLocationKind::HTML);
}

} // namespace
