/*
 * Checks how a setting is looked up in a FormatSettings alone, under a parent, merged with another
 * and behind a cache. The tests mix typed access through a setting's definition with access by
 * name, and both routes must reach the same stored value. A lookup goes from an object's own value
 * to its parent's and ends at the definition's default; several tests remove or null one stage to
 * uncover the next. Layers refer to their sources instead of copying them, so a later write to a
 * source shows through, except for answers a cache already holds. Each test builds its own
 * objects, so their order doesn't matter.
 */
#include "formatter/settings/FormatSettings.h"
#include "formatter/settings/CachingReadOnlyFormatSettings.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/FormatSettingsExtensions.h"
#include "formatter/settings/KnownSettings.h"
#include "formatter/settings/MergedFormatSettings.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

using namespace quorvale::php::formatter::settings;
using quorvale::php::syntax::LanguageFeatures;
using X = FormatSettingExtensions2;

namespace {

// Counts the questions that reach it, and answers from a FormatSettings.
class CountingSettings : public IFormatSettings {
public:
    // Counts before delegating, so a question without an answer counts too: InsertSpaces is never
    // set in the caching test and still adds one.
    bool TryGetSettingValue(std::u16string_view name, SettingValue& value) override {
        ++asked;
        return inner.TryGetSettingValue(name, value);
    }
    bool RemoveSettingValue(std::u16string_view name) override { return inner.RemoveSettingValue(name); }
    void SetSettingValue(std::u16string_view name, SettingValue value) override { inner.SetSettingValue(name, value); }

    FormatSettings inner;
    int asked = 0;
};

} // namespace

// The source has no level and keeps all three values. The gate sits in the object above it and
// acts on reads.
TEST(FormatSettings, LanguageLevelHidesSettingsItLacks) {
    auto source = std::make_shared<FormatSettings>();
    X::SetSettingValue(*source, KnownSettings::AddCommaAfterLastDeclParameter, true);
    X::SetSettingValue(*source, KnownSettings::AddCommaAfterLastCallParameter, true);
    X::SetSettingValue(*source, KnownSettings::IndentHeredoc, true);
    // All three source values are true, so a false in a row means the level hid the setting and
    // the read fell to its default. PHP 7.3 brought the trailing comma in calls and the indented
    // heredoc end, and 8.0 the trailing comma in parameter lists.
    struct Row {
        LanguageFeatures level;
        bool declComma, callComma, heredoc;
    } rows[] = {
        {LanguageFeatures::PhpLevel74, false, true, true}, // below 8.0, bit 10 still there
        {LanguageFeatures::PhpLevel72, false, false, false}, {LanguageFeatures::PhpLevel73, false, true, true},
        {LanguageFeatures::PhpLevel80, true, true, true},    {LanguageFeatures::PhpLevel85, true, true, true},
    };
    for (const auto& row : rows) {
        FormatSettings document(source, true, row.level);
        EXPECT_EQ(X::GetSettingValue(document, KnownSettings::AddCommaAfterLastDeclParameter), row.declComma);
        EXPECT_EQ(X::GetSettingValue(document, KnownSettings::AddCommaAfterLastCallParameter), row.callComma);
        EXPECT_EQ(X::GetSettingValue(document, KnownSettings::IndentHeredoc), row.heredoc);
        // By name the gate is the same.
        SettingValue value;
        // A hidden setting makes the lookup by name return false, as if nobody had set it. The
        // lower-case name shows that the gate, too, ignores case.
        EXPECT_EQ(document.TryGetSettingValue(u"addcommaafterlastdeclparameter", value), row.declComma);
    }
    // Without a level nothing is hidden.
    FormatSettings open(source);
    EXPECT_TRUE(X::GetSettingValue(open, KnownSettings::AddCommaAfterLastDeclParameter));
}

TEST(FormatSettings, NamesIgnoreCaseAndTypesMustMatch) {
    FormatSettings settings;
    // The value is written by name with its exact type, int32_t, because a stored value of another
    // type isn't converted for a typed read.
    settings.SetSettingValue(u"tABsIZE", int32_t{2});
    EXPECT_EQ(X::GetSettingValue(settings, KnownSettings::TabSize), 2);
    SettingValue value;
    EXPECT_TRUE(settings.TryGetSettingValue(u"TabSize", value));
    // An int stored for an enumeration reads as its default, a bool for an int too.
    settings.SetSettingValue(u"ArrayInitializersWrap", int32_t{2});
    EXPECT_EQ(X::GetSettingValue(settings, KnownSettings::ArrayInitializersWrap), Wrap::Off);
    // An EnumValue carries the enumeration it belongs to, and that is compared as well: a 2 tagged
    // as Casing isn't taken for a Wrap.
    settings.SetSettingValue(u"ArrayInitializersWrap", EnumValue{FormatValueType::Casing, 2});
    EXPECT_EQ(X::GetSettingValue(settings, KnownSettings::ArrayInitializersWrap), Wrap::Off);
    settings.SetSettingValue(u"IndentSize", true);
    // true isn't read as 1; the answer is the default indent size, 4.
    EXPECT_EQ(X::GetSettingValue(settings, KnownSettings::IndentSize), 4);
    // A plain int counts for an optional int.
    settings.SetSettingValue(u"MaxBlankLines", int32_t{3});
    EXPECT_EQ(X::GetSettingValue(settings, KnownSettings::MaxBlankLines), OptionalInt(3));
    X::SetSettingValue(settings, KnownSettings::BlankLinesAfterClass, OptionalInt(0));
    // Zero is a value of its own here and must not be confused with an optional int that is empty.
    EXPECT_EQ(X::GetSettingValue(settings, KnownSettings::BlankLinesAfterClass), OptionalInt(0));
    // Names of no setting are simply stored.
    settings.SetSettingValue(u"php_something", true);
    EXPECT_TRUE(settings.TryGetSettingValue(u"PHP_SOMETHING", value));
    EXPECT_FALSE(settings.TryGetSettingValue(u"", value));
}

TEST(FormatSettings, NullFallsThroughAndReadOnlyRefusesWrites) {
    auto parent = std::make_shared<FormatSettings>();
    X::SetSettingValue(*parent, KnownSettings::TabSize, 8);
    FormatSettings child(parent);
    X::SetSettingValue(child, KnownSettings::TabSize, 2);
    EXPECT_EQ(X::GetSettingValue(child, KnownSettings::TabSize), 2);
    child.SetSettingValue(u"TabSize", SettingValue{}); // a stored null asks the parent
    EXPECT_EQ(X::GetSettingValue(child, KnownSettings::TabSize), 8);
    X::SetSettingValue(child, KnownSettings::TabSize, 2);
    // The result tells whether this object had an entry. The second call returns false although
    // the parent still holds TabSize, because removal doesn't reach the parent, whose 8 is then
    // read.
    EXPECT_TRUE(child.RemoveSettingValue(u"tabsize"));
    EXPECT_FALSE(child.RemoveSettingValue(u"tabsize"));
    EXPECT_EQ(X::GetSettingValue(child, KnownSettings::TabSize), 8);

    FormatSettings locked(parent, true);
    // The second constructor argument makes the object read-only: storing a real value throws,
    // while the null below is accepted and leaves the parent's 8 visible.
    EXPECT_THROW(X::SetSettingValue(locked, KnownSettings::TabSize, 2), quorvale::InvalidOperationException);
    locked.SetSettingValue(u"TabSize", SettingValue{}); // a null may be stored
    EXPECT_EQ(X::GetSettingValue(locked, KnownSettings::TabSize), 8);
    // Removing is allowed on a read-only object. It returns true here because the stored null
    // counts as an entry, though reads pass through it.
    EXPECT_TRUE(locked.RemoveSettingValue(u"TabSize"));
    EXPECT_FALSE(locked.RemoveSettingValue(u"Other"));

    // Recommended actions: own entry, else the parent's, else false.
    parent->SetRecommendedCodeAction(u"SortUses", true);
    EXPECT_TRUE(child.IsRecommendedCodeAction(u"sortuses"));
    // An own false is an entry like any other and hides the parent's true; only a missing entry
    // asks the parent.
    child.SetRecommendedCodeAction(u"SortUses", false);
    EXPECT_FALSE(child.IsRecommendedCodeAction(u"SortUses"));
    EXPECT_FALSE(child.IsRecommendedCodeAction(u"ShortArraySyntax"));
}

TEST(FormatSettings, MergedAndWith) {
    auto first = std::make_shared<FormatSettings>();
    auto second = std::make_shared<FormatSettings>();
    X::SetSettingValue(*first, KnownSettings::TabSize, 2);
    X::SetSettingValue(*second, KnownSettings::TabSize, 3);
    X::SetSettingValue(*second, KnownSettings::IndentSize, 5);
    second->SetRecommendedCodeAction(u"SortUses", true);
    // The first argument wins where both have a value, so TabSize is 2 and not 3, and IndentSize
    // comes from the second, which alone has it.
    MergedFormatSettings merged(first, second);
    EXPECT_EQ(X::GetSettingValue(merged, KnownSettings::TabSize), 2);
    EXPECT_EQ(X::GetSettingValue(merged, KnownSettings::IndentSize), 5);
    EXPECT_TRUE(merged.IsRecommendedCodeAction(u"SortUses"));
    // One call removes one entry. The first object's 2 goes and the second's 3 appears, so it
    // takes another call to remove that one.
    EXPECT_TRUE(merged.RemoveSettingValue(u"TabSize")); // from the first only
    EXPECT_EQ(X::GetSettingValue(merged, KnownSettings::TabSize), 3);
    EXPECT_TRUE(merged.RemoveSettingValue(u"TabSize")); // now from the second
    X::SetSettingValue(merged, KnownSettings::InsertSpaces, false);
    // Writes go to the first object. The default of InsertSpaces is true, so a false read directly
    // from it must be the value just written.
    EXPECT_FALSE(X::GetSettingValue(*first, KnownSettings::InsertSpaces));
    EXPECT_THROW(MergedFormatSettings(nullptr, second), quorvale::ArgumentNullException);

    // With: the other over the settings.
    auto over = X::With(second, first);
    // With takes its arguments the other way round from MergedFormatSettings: the second one wins.
    // This write comes after the call, and 9 is read instead of the 5 in second, so the result
    // follows later changes.
    X::SetSettingValue(*first, KnownSettings::IndentSize, 9);
    EXPECT_EQ(X::GetSettingValue(*over, KnownSettings::IndentSize), 9);
    // With one side null, the other comes back as the same object, without a wrapper. With both
    // null, the result is still a usable object and not null.
    EXPECT_EQ(X::With(second, std::shared_ptr<IFormatSettings>()), second);
    EXPECT_EQ(X::With(nullptr, first), first);
    EXPECT_NE(X::With(nullptr, std::shared_ptr<IFormatSettings>()), nullptr);
}

TEST(FormatSettings, CachingAsksOnceAndRefusesWrites) {
    auto source = std::make_shared<CountingSettings>();
    X::SetSettingValue(source->inner, KnownSettings::TabSize, 3);
    source->inner.SetSettingValue(u"custom", true);
    CachingReadOnlyFormatSettings cache(source);
    // Each pass makes five reads, 15 in all, yet only three reach the source. TabSize is read both
    // by definition and by name and shares one cached answer, the miss for InsertSpaces is
    // remembered as well, and the empty name is answered without asking.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(X::GetSettingValue(cache, KnownSettings::TabSize), 3);
        EXPECT_TRUE(X::GetSettingValue(cache, KnownSettings::InsertSpaces)); // not set: the default
        SettingValue value;
        EXPECT_TRUE(cache.TryGetSettingValue(u"custom", value));
        EXPECT_TRUE(cache.TryGetSettingValue(u"TabSize", value));
        EXPECT_FALSE(cache.TryGetSettingValue(u"", value));
    }
    EXPECT_EQ(source->asked, 3) << "TabSize, InsertSpaces and custom, once each";
    // The cache keeps its answer for the run even when the source changes.
    X::SetSettingValue(source->inner, KnownSettings::TabSize, 7);
    EXPECT_EQ(X::GetSettingValue(cache, KnownSettings::TabSize), 3);
    // The cache refuses writes with NotSupportedException, whereas a read-only FormatSettings
    // throws InvalidOperationException.
    EXPECT_THROW(cache.SetSettingValue(u"TabSize", int32_t{1}), quorvale::NotSupportedException);
    EXPECT_THROW(CachingReadOnlyFormatSettings(nullptr), quorvale::ArgumentNullException);
}

TEST(FormatSettings, NewLineNames) {
    // Each line end can be given as letters, with backticks, as the real control characters or as
    // backslash escapes. Case is ignored but white space isn't trimmed, so " lf" is refused.
    struct Row {
        std::u16string_view text;
        std::optional<NewLineType> type;
    } rows[] = {
        {u"r", NewLineType::CR},      {u"`r", NewLineType::CR},
        {u"\r", NewLineType::CR},     {u"\\r", NewLineType::CR},
        {u"CR", NewLineType::CR},     {u"n", NewLineType::LF},
        {u"`N", NewLineType::LF},     {u"\n", NewLineType::LF},
        {u"\\n", NewLineType::LF},    {u"Lf", NewLineType::LF},
        {u"rn", NewLineType::CRLF},   {u"`r`n", NewLineType::CRLF},
        {u"\r\n", NewLineType::CRLF}, {u"\\r\\n", NewLineType::CRLF},
        {u"crlf", NewLineType::CRLF}, {u"windows", std::nullopt},
        {u"", std::nullopt},          {u" lf", std::nullopt},
    };
    for (const auto& row : rows) {
        FormatSettings settings;
        // LF is stored first so that a refused name can be seen to leave the old value alone.
        X::SetSettingValue(settings, KnownSettings::NewLine, NewLineType::LF);
        EXPECT_EQ(X::TrySetNewLineString(settings, row.text), row.type.has_value());
        EXPECT_EQ(X::GetSettingValue(settings, KnownSettings::NewLine), row.type.value_or(NewLineType::LF));
    }
    FormatSettings settings;
    EXPECT_EQ(X::NewLineString(&settings), std::nullopt); // Inherit
    X::TrySetNewLineString(settings, u"`r`n");
    // The string returned holds the real control characters, not the spelling that was passed in.
    EXPECT_EQ(X::NewLineString(&settings), u"\r\n");
    EXPECT_EQ(X::NewLineString(nullptr), std::nullopt);
    EXPECT_TRUE(X::IsCodeActionRecommended(u"AutoFix"));
    EXPECT_TRUE(X::IsCodeActionRecommended(u"FORCE"));
    EXPECT_FALSE(X::IsCodeActionRecommended(u"error"));
}

TEST(FormatSettings, Indentation) {
    using E = FormatSettingsExtensions;
    FormatSettings settings;
    X::SetSettingValue(settings, KnownSettings::TabSize, 4);
    X::SetSettingValue(settings, KnownSettings::InsertSpaces, false);
    // With tabs, a level is one tab whatever the tab size; with spaces, it is TabSize spaces, so
    // two levels of 4 give 8, and a size of 0 gives an empty string.
    EXPECT_EQ(E::GetIndentationString(&settings, 2), u"\t\t");
    X::SetSettingValue(settings, KnownSettings::InsertSpaces, true);
    EXPECT_EQ(E::GetIndentationString(&settings, 2), u"        ");
    EXPECT_EQ(E::GetIndentationString(&settings, 0), u"");
    X::SetSettingValue(settings, KnownSettings::TabSize, 0);
    EXPECT_EQ(E::GetIndentationString(&settings, 2), u"");
    // A negative level throws here, while IndentationString below answers one with an empty
    // string.
    EXPECT_THROW(E::GetIndentationString(&settings, -1), quorvale::ArgumentOutOfRangeException);
    EXPECT_THROW(E::GetIndentationString(nullptr, 1), quorvale::ArgumentNullException);

    // The width is levels * size + extra, and with tabs it is divided again, so extra columns can
    // become tabs: 1 * 4 + 6 = 10 gives two tabs and two spaces. A negative width, -1 * 4 + 2 =
    // -2, gives an empty string. A negative size counts as 1, like 0.
    struct Row {
        int32_t levels, extra;
        bool spaces;
        int32_t size;
        std::u16string_view expected;
    } rows[] = {
        {2, 1, false, 4, u"\t\t "}, {1, 6, false, 4, u"\t\t  "}, {2, 1, true, 4, u"         "}, {0, 0, false, 4, u""},
        {-1, 2, true, 4, u""},      {0, 3, false, 0, u"\t\t\t"}, // a tab size of 0 counts as 1 instead of dividing by
                                                                 // zero
        {0, 2, false, -2, u"\t\t"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(E::IndentationString(row.levels, row.extra, row.spaces, row.size), row.expected)
            << row.levels << " " << row.extra << " " << row.size;

    X::SetSettingValue(settings, KnownSettings::TabSize, 4);
    int32_t remainder = -1;
    // The tab counts 4 and the six spaces 6, together 10, which is two levels with 2 left over.
    // Counting stops at the x, so the spaces after it don't matter.
    EXPECT_EQ(E::CountIndent(settings, u"\t      x  ", remainder), 2);
    EXPECT_EQ(remainder, 2);
    X::SetSettingValue(settings, KnownSettings::TabSize, 1);
    EXPECT_EQ(E::CountIndent(settings, u"   ", remainder), 3);
    EXPECT_EQ(remainder, 0);
    X::SetSettingValue(settings, KnownSettings::TabSize, 3);
    // A tab adds the full tab size and doesn't just advance to the next tab stop: 1 + 3 + 1 = 5.
    // With tab stops the result would be 4.
    EXPECT_EQ(E::CountLeadingWhitespaceSize(settings, u" \t x\t"), 5);
    EXPECT_EQ(E::TabString(3), u"\t\t\t");
    EXPECT_EQ(E::SpaceString(0), u"");
    EXPECT_THROW(E::TabString(-1), quorvale::ArgumentOutOfRangeException);
    EXPECT_THROW(E::SpaceString(-1), quorvale::ArgumentOutOfRangeException);
}
