/*
 * Checks the two settings sources that read an .editorconfig file, one for the formatter's own
 * keys and one for the ij_php_ keys, and how they stack on a parent source. The tests write a real
 * file to a temporary folder, build a source on its context and read settings back either raw,
 * with the found flag, or through the typed accessors. A source answers for a key the file holds,
 * even when the value does not convert, and passes other settings to its parent. The last tests
 * cover the full stack of layers and the code actions, whose catalogue is static state that a test
 * must put back after changing it.
 */
#include "formatter/settings/EditorConfigFormatSettings.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/FormatSettings.h"
#include "formatter/settings/FormatSettingsProvider.h"
#include "formatter/settings/IntelliJFormatSettings.h"
#include "formatter/settings/KnownSettings.h"
#include "project/TempFolder.h"
#include "project/editorconfig/ConventionProviderFactory.h"
#include "project/editorconfig/FileContext.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <map>

using namespace quorvale::php::formatter::settings;
using quorvale::editorconfig::ConventionProviderFactory;
using quorvale::editorconfig::FileContext;
using quorvale::editorconfig::Workspace;
using quorvale::php::syntax::LanguageFeatures;
using quorvale::text::Utf16ToUtf8;
using quorvale::text::Utf8ToUtf16;
using X = FormatSettingExtensions2;
using K = KnownSettings;

namespace {

// A real .editorconfig in a temporary folder, read through the project
// model's workspace for a file below it.
class EditorConfigFile {
public:
    // The body lands in the [*.php] section, so it applies to the path that Context uses. "root =
    // true" stops the search for further .editorconfig files above the temporary folder. The file
    // is written before the workspace that reads it is created.
    explicit EditorConfigFile(const std::string& body) {
        folder_.Write(".editorconfig", "root = true\n\n[*.php]\n" + body);
        workspace_ =
            std::make_shared<Workspace>(Utf8ToUtf16(folder_.Path().string()), &ConventionProviderFactory::TryOpenFile);
    }
    // The PHP file itself is not created here; its path alone selects the section. Every call
    // makes a new context on the same workspace.
    std::shared_ptr<FileContext> Context() const {
        return std::make_shared<FileContext>(workspace_, Utf8ToUtf16((folder_ / "src/a.php").string()));
    }

private:
    // Declared before the workspace, so it is destroyed after this object has let go of the
    // workspace.
    quorvale::testing::TempFolder folder_;
    std::shared_ptr<Workspace> workspace_;
};

// Turns a value into text that keeps its kind, so that comparing two texts also compares the
// types: the int 3 is "3", the optional int 3 is "opt 3", an empty optional is "opt -", and an
// enum reads like "Casing.0".
std::string Show(const SettingValue& value) {
    if (std::holds_alternative<std::monostate>(value))
        return "null";
    if (auto* b = std::get_if<bool>(&value))
        return *b ? "true" : "false";
    if (auto* i = std::get_if<int32_t>(&value))
        return std::to_string(*i);
    if (auto* o = std::get_if<OptionalInt>(&value))
        return *o ? "opt " + std::to_string(**o) : "opt -";
    const auto& e = std::get<EnumValue>(value);
    return Utf16ToUtf8(EnumInfoOf(e.Enum)->Name) + "." + std::to_string(e.Value);
}

// A value other than the default, with its text for the setting's converter.
std::pair<SettingValue, std::string> NonDefault(const IFormatSettingDefinition& setting) {
    const SettingValue& fallback = setting.DefaultSettingValue();
    switch (setting.Type()) {
    case FormatValueType::Bool: {
        // Flipping the default guarantees that a source which ignores the file gives the wrong
        // answer.
        const bool value = !std::get<bool>(fallback);
        return {value, value ? "true" : "false"};
    }
    case FormatValueType::Int: {
        // A default of 4 becomes 7, so falling back to the default cannot pass for reading the
        // key.
        const int32_t value = std::get<int32_t>(fallback) + 3;
        return {value, std::to_string(value)};
    }
    case FormatValueType::OptionalInt:
        return {OptionalInt(3), "3"};
    default: {
        const auto& members = EnumInfoOf(setting.Type())->Members;
        // Takes the member after the default and wraps at the end: with three members and a
        // default of 2, (2 + 1) % 3 picks the first. The default's value is used as an index,
        // which relies on members being listed in the order of their values from 0.
        const auto& member = members[static_cast<size_t>(std::get<EnumValue>(fallback).Value + 1) % members.size()];
        std::string name = Utf16ToUtf8(member.Name);
        // Lower case makes the reader match member names without regard to case. The cast to
        // unsigned char is needed because tolower is undefined for negative values.
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return {EnumValue{setting.Type(), member.Value}, name};
    }
    }
}

// A source that fails the test when it is asked.
class MustNotAsk : public IFormatSettings {
public:
    // Returns true after recording the failure, with the value left as the caller passed it, so
    // the lookup ends here.
    bool TryGetSettingValue(std::u16string_view name, SettingValue&) override {
        ADD_FAILURE() << "parent asked for " << Utf16ToUtf8(name);
        return true;
    }
    bool RemoveSettingValue(std::u16string_view) override { return false; }
    void SetSettingValue(std::u16string_view, SettingValue) override {}
};

// Gives an empty value, shown as "null", when the source reports nothing, whatever it may have
// written to the output. The found flag tells that case apart from a source that did answer.
SettingValue Read(IFormatSettings& settings, const IFormatSettingDefinition& setting, bool* found = nullptr) {
    SettingValue value;
    bool ok = settings.TryGetSettingValue(setting, value);
    if (found)
        *found = ok;
    return ok ? value : SettingValue{};
}

} // namespace

TEST(EditorConfigFormatSettings, EveryOwnKeyRoundTrips) {
    std::string body;
    // All keys go into one file, so two settings sharing a rule name would overwrite each other
    // and show up as a wrong value below.
    for (const auto* setting : K::All)
        body += Utf16ToUtf8(FormatSettingsProvider::GetMetadata(*setting).EditorConfigRuleName()) + " = " +
                NonDefault(*setting).second + "\n";
    EditorConfigFile file(body);
    // With this parent, any setting the source does not answer from the file fails the test.
    EditorConfigFormatSettings source(file.Context(), std::make_shared<MustNotAsk>());
    for (const auto* setting : K::All) {
        bool found = false;
        EXPECT_EQ(Show(Read(source, *setting, &found)), Show(NonDefault(*setting).first))
            << Utf16ToUtf8(setting->Name());
        EXPECT_TRUE(found) << Utf16ToUtf8(setting->Name());
        // By name, in another letter case, the same.
        SettingValue byName;
        // The name lookup has to ignore letter case, because the key is now all upper case.
        std::u16string upper(setting->Name());
        for (auto& c : upper)
            c = quorvale::text::ToUpperSimple(c);
        if (setting != &K::NewLine) {
            EXPECT_TRUE(source.TryGetSettingValue(upper, byName));
            EXPECT_EQ(Show(byName), Show(NonDefault(*setting).first));
        }
    }
}

TEST(EditorConfigFormatSettings, EveryIdeKeyRoundTrips) {
    // Values in the IDE's own words; the expected value per setting.
    std::map<std::string, std::string> keys;
    std::map<const IFormatSettingDefinition*, SettingValue> expected;
    // Walking the rule table itself means a new rule is exercised without touching this loop; only
    // the counts below need to follow.
    for (const auto& rule : IntelliJFormatSettings::Rules()) {
        const auto& setting = *rule.Setting;
        const std::string key = Utf16ToUtf8(rule.Meta.IjName);
        using T = IntelliJFormatSettings::Transform;
        switch (rule.Meta.TransformKind) {
        // The expected number is the enum value this word must map to, written out so that the
        // converter is not checked against itself.
        case T::WrapWords:
            keys[key] = "on_every_item";
            expected[&setting] = EnumValue{FormatValueType::Wrap, 2};
            break;
        case T::SortingWords:
            keys[key] = "by_length";
            expected[&setting] = EnumValue{FormatValueType::UseSorting, 2};
            break;
        case T::BraceStyle: {
            // The opposite of the default, put into brace words: true is "next_line" and false is
            // "end_of_line".
            const bool value = !std::get<bool>(setting.DefaultSettingValue());
            keys[key] = value ? "next_line" : "end_of_line";
            expected[&setting] = value;
            break;
        }
        case T::CasingWords: // true for booleans, false for null: both differ from Keep
            keys[key] = &setting == &K::BooleanConstantCasing ? "true" : "false";
            expected[&setting] = EnumValue{FormatValueType::Casing, &setting == &K::BooleanConstantCasing ? 0 : 1};
            break;
        default:
            // Depends only on the type, so settings that share one key also agree on its text.
            // Otherwise the later rule would overwrite the text the earlier one expects.
            if (setting.Type() == FormatValueType::OptionalInt) {
                keys[key] = "2";
                expected[&setting] = OptionalInt(2);
            } else {
                auto [value, text] = NonDefault(setting);
                keys[key] = text;
                expected[&setting] = value;
            }
        }
    }
    EXPECT_EQ(IntelliJFormatSettings::Rules().size(), 74u);
    // Fewer keys than rules, because a key can feed more than one setting:
    // ij_php_blank_lines_around_class sets the blank lines both before and after a class.
    EXPECT_EQ(keys.size(), 72u);
    // As many entries as rules, so no setting is the target of two of them.
    EXPECT_EQ(expected.size(), 74u);
    std::string body;
    for (const auto& [key, value] : keys)
        body += key + " = " + value + "\n";
    EditorConfigFile file(body);
    IntelliJFormatSettings source(file.Context(), std::make_shared<MustNotAsk>());
    for (const auto& [setting, value] : expected) {
        bool found = false;
        EXPECT_EQ(Show(Read(source, *setting, &found)), Show(value)) << Utf16ToUtf8(setting->Name());
        EXPECT_TRUE(found);
    }
    // The two mended rows in the IDE's words.
    EXPECT_TRUE(std::get<bool>(Read(source, K::OpenBraceOnNewLineForAnonymousClasses)));
    EXPECT_EQ(Show(Read(source, K::BooleanConstantCasing)), "Casing.0");
    // Settings without a rule ask the parent.
    auto parent = std::make_shared<FormatSettings>();
    X::SetSettingValue(*parent, K::TabSize, 3);
    // TabSize has no rule here, so the answer has to be the parent's 3 although the file has a
    // context of its own.
    IntelliJFormatSettings withParent(file.Context(), parent);
    EXPECT_EQ(X::GetSettingValue(withParent, K::TabSize), 3);
}

TEST(EditorConfigFormatSettings, ValuesThatDoNotConvertHideTheParent) {
    EditorConfigFile file("php_format_max_blank_lines = many\n"
                          "php_format_array_initializers_wrap = on_every_item\n"
                          "php_format_else_on_new_line = nope\n"
                          "tabSize = wide\n"
                          "ij_php_keep_blank_lines_in_code = x\n"
                          "ij_php_upper_case_null_const = shout\n");
    auto parent = std::make_shared<FormatSettings>();
    // The parent holds values other than the defaults, so a source that wrongly falls through to
    // it gives a visibly different answer.
    X::SetSettingValue(*parent, K::MaxBlankLines, OptionalInt(5));
    X::SetSettingValue(*parent, K::ArrayInitializersWrap, Wrap::Always);
    X::SetSettingValue(*parent, K::ElseOnNewLine, true);
    X::SetSettingValue(*parent, K::TabSize, 8);
    X::SetSettingValue(*parent, K::NullConstantCasing, Casing::Lowercase);
    EditorConfigFormatSettings own(file.Context(), parent);
    // Starts as true so that the check below proves that Read cleared it.
    bool found = true;
    Read(own, K::MaxBlankLines, &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(X::GetSettingValue(own, K::MaxBlankLines), std::nullopt) << "the default, not the parent's 5";
    EXPECT_EQ(X::GetSettingValue(own, K::ArrayInitializersWrap), Wrap::Off) << "not a member name: default";
    // A bool and an int always convert: an unknown word is false, a bad number 0.
    EXPECT_FALSE(X::GetSettingValue(own, K::ElseOnNewLine));
    // The parent's 8 must not show through: "wide" converts to 0, and that counts as an answer.
    EXPECT_EQ(X::GetSettingValue(own, K::TabSize), 0);
    IntelliJFormatSettings ide(file.Context(), parent);
    Read(ide, K::MaxBlankLines, &found);
    EXPECT_FALSE(found);
    // "shout" is neither true, false nor a member name, so the default comes back and not the
    // parent's Lowercase.
    EXPECT_EQ(X::GetSettingValue(ide, K::NullConstantCasing), Casing::Keep);
    // These sources are read-only views of the file: setting and removing both throw, and changes
    // have to go to a writable layer of the stack.
    EXPECT_THROW(own.SetSettingValue(u"TabSize", int32_t{1}), quorvale::NotSupportedException);
    EXPECT_THROW(ide.RemoveSettingValue(u"TabSize"), quorvale::NotSupportedException);
}

TEST(EditorConfigFormatSettings, EdgeCases) {
    auto parent = std::make_shared<FormatSettings>();
    // Values for the rows below to hide or let through: LF and Alphabetic must not appear where
    // the file has a key, while the false for catch must.
    X::SetSettingValue(*parent, K::NewLine, NewLineType::LF);
    X::SetSettingValue(*parent, K::ImportSorting, UseSorting::Alphabetic);
    X::SetSettingValue(*parent, K::CatchOnNewLine, false);

    struct EndOfLine {
        std::string value;
        NewLineType expected;
        bool found;
    } endOfLines[] = {
        {"crlf", NewLineType::CRLF, true}, {"CR", NewLineType::CR, true}, {"unix", NewLineType::Inherit, false}};
    for (const auto& row : endOfLines) {
        EditorConfigFile file("end_of_line = " + row.value + "\n");
        EditorConfigFormatSettings own(file.Context(), parent);
        // Starts as the opposite of the expected result, so a flag that is left untouched fails
        // the row.
        bool found = !row.found;
        Read(own, K::NewLine, &found);
        EXPECT_EQ(found, row.found) << row.value;
        // "unix" is no known line ending: nothing is found, and the default Inherit comes back
        // although the parent says LF.
        EXPECT_EQ(X::GetSettingValue(own, K::NewLine), row.expected) << row.value << ": hides the parent's LF";
    }

    EditorConfigFile file("ij_php_method_brace_style = next_line_if_wrapped\n"
                          "ij_php_class_brace_style = end_of_line\n"
                          "ij_php_lambda_brace_style = whitesmiths\n"
                          "ij_php_blank_lines_around_class = 2\n"
                          "ij_php_import_sorting = dont_sort\n"
                          "ij_php_array_initializer_wrap = sometimes\n"
                          "ij_php_anonymous_brace_style = next_line\n"
                          "ij_php_upper_case_boolean_const = false\n"
                          "ij_php_upper_case_null_const = Uppercase\n"
                          "php_format_else_on_new_line = false\n"
                          "ij_php_else_on_new_line = true\n"
                          "ij_php_catch_on_new_line =\n");
    auto ide = std::make_shared<IntelliJFormatSettings>(file.Context(), parent);
    // Of the brace words used here only end_of_line means the same line; next_line_if_wrapped,
    // whitesmiths and next_line all read as a new line.
    EXPECT_TRUE(X::GetSettingValue(*ide, K::OpenBraceOnNewLineForFunctions));
    EXPECT_FALSE(X::GetSettingValue(*ide, K::OpenBraceOnNewLineForTypes));
    EXPECT_TRUE(X::GetSettingValue(*ide, K::OpenBraceOnNewLineForLambdas));
    // One key fills both settings, which is why the rule table has more rows than keys.
    EXPECT_EQ(X::GetSettingValue(*ide, K::BlankLinesBeforeClass), OptionalInt(2));
    EXPECT_EQ(X::GetSettingValue(*ide, K::BlankLinesAfterClass), OptionalInt(2));
    // "dont_sort" is a real answer, so it hides the parent's Alphabetic.
    EXPECT_EQ(X::GetSettingValue(*ide, K::ImportSorting), UseSorting::Off);
    EXPECT_EQ(X::GetSettingValue(*ide, K::ArrayInitializersWrap), Wrap::Off) << "an unlisted word: the first";
    EXPECT_TRUE(X::GetSettingValue(*ide, K::OpenBraceOnNewLineForAnonymousClasses));
    // The casing keys take true and false as well as member names: false is Lowercase here, and
    // the null key below is given "Uppercase" directly.
    EXPECT_EQ(X::GetSettingValue(*ide, K::BooleanConstantCasing), Casing::Lowercase);
    EXPECT_EQ(X::GetSettingValue(*ide, K::NullConstantCasing), Casing::Uppercase);
    EXPECT_FALSE(X::GetSettingValue(*ide, K::CatchOnNewLine)) << "an empty value asks the parent";
    EXPECT_FALSE(ide->IsRecommendedCodeAction(u"SortUses"));
    // The own key wins over the IDE key.
    EditorConfigFormatSettings own(file.Context(), ide);
    EXPECT_FALSE(X::GetSettingValue(own, K::ElseOnNewLine));
    EXPECT_TRUE(X::GetSettingValue(*ide, K::ElseOnNewLine));
    // A missing context is refused at construction and not at the first read.
    EXPECT_THROW(EditorConfigFormatSettings(nullptr, parent), quorvale::ArgumentNullException);
}

TEST(EditorConfigFormatSettings, RecommendedCodeActions) {
    EditorConfigFile file("php_sort_uses = AutoFix\n"
                          "php_short_array_syntax = error\n"
                          "php_remove_redundant_closing_tag = force\n"
                          "php_my_own_action = force\n");
    auto parent = std::make_shared<FormatSettings>();
    // Only the parent recommends this action, so the true expected below can come from nowhere
    // else: the file's "error" does not count as a recommendation, while "AutoFix" and "force" do.
    parent->SetRecommendedCodeAction(u"ShortArraySyntax", true);
    EditorConfigFormatSettings own(file.Context(), parent);
    EXPECT_TRUE(own.IsRecommendedCodeAction(u"SortUses"));
    EXPECT_TRUE(own.IsRecommendedCodeAction(u"RemoveRedundantClosingTag"));
    EXPECT_TRUE(own.IsRecommendedCodeAction(u"ShortArraySyntax")) << "error is no recommendation: the parent's";
    EXPECT_FALSE(own.IsRecommendedCodeAction(u"MyOwnAction")) << "not a known action";
    // The refactoring area may install its catalogue.
    static constexpr CodeActionName mine[] = {{u"MyOwnAction", u"php_my_own_action"}};
    // The catalogue belongs to the class, so the change reaches the source built above. It
    // replaces the known actions and does not add to them: SortUses is no longer recommended
    // although its key is still in the file.
    EditorConfigFormatSettings::SetKnownCodeActions([] { return std::span<const CodeActionName>(mine); });
    EXPECT_TRUE(own.IsRecommendedCodeAction(u"MyOwnAction"));
    EXPECT_FALSE(own.IsRecommendedCodeAction(u"SortUses"));
    // Null brings back the built-in catalogue. Without this step, later tests in the same process
    // would still see the single action.
    EditorConfigFormatSettings::SetKnownCodeActions(nullptr);
    EXPECT_TRUE(own.IsRecommendedCodeAction(u"SortUses"));
    EXPECT_EQ(EditorConfigFormatSettings::GetKnownCodeActions().size(), 7u);
}

TEST(EditorConfigFormatSettings, WithConventions) {
    EditorConfigFile file("php_format_max_line_length = 100\n");
    auto base = std::make_shared<FormatSettings>();
    auto withFile = X::With(base, std::shared_ptr<quorvale::editorconfig::IConventionContext>(file.Context()));
    EXPECT_EQ(X::GetSettingValue(*withFile, K::MaxLineLength), 100);
    // The typed empty pointer selects the convention overload, since With also accepts a style or
    // another settings source.
    auto without = X::With(base, std::shared_ptr<quorvale::editorconfig::IConventionContext>());
    // Even without a context the result does not accept writes, and it throws a different
    // exception from the one the file sources throw.
    EXPECT_THROW(X::SetSettingValue(*without, K::TabSize, 2), quorvale::InvalidOperationException);
}

// Five value layers, each holding a different value of one setting; from the
// top: own keys, IDE keys, rules, preset, editor options. Each removal shows
// the next layer down. The language layer over everything hides settings the
// level lacks.
TEST(EditorConfigFormatSettings, Layering) {
    auto editor = std::make_shared<FormatSettings>();
    X::SetSettingValue(*editor, K::BlankLinesBeforeClass, OptionalInt(5));
    auto rules = std::make_shared<FormatSettings>();
    X::SetSettingValue(*rules, K::BlankLinesBeforeClass, OptionalInt(7));

    // Wraps from the bottom up, and the layer added last is asked first: editor options, preset,
    // rules, IDE keys, own keys, then the language level.
    auto build = [&](const std::string& conventions, CodeStyle style, LanguageFeatures level) {
        auto file = std::make_shared<EditorConfigFile>(conventions);
        auto stack = X::With(X::With(editor, style), rules);
        stack = std::make_shared<IntelliJFormatSettings>(file->Context(), stack);
        stack = std::make_shared<EditorConfigFormatSettings>(file->Context(), stack);
        auto document = std::make_shared<FormatSettings>(stack, true, level);
        // The file travels with the document so that the temporary folder lasts as long as the
        // caller reads settings.
        return std::make_pair(document, file);
    };
    const std::string own = "php_format_blank_lines_before_class = 9\n";
    const std::string ide = "ij_php_blank_lines_around_class = 8\n";
    // Builds a new stack for every call, but on the shared rules and editor objects, so values
    // removed from them between calls are gone from the next result.
    auto value = [&](const std::string& conventions, CodeStyle style) {
        auto [document, file] = build(conventions, style, LanguageFeatures::PhpLevel84);
        return X::GetSettingValue(*document, K::BlankLinesBeforeClass);
    };
    EXPECT_EQ(value(own + ide, CodeStyle::PER), OptionalInt(9));
    EXPECT_EQ(value(ide, CodeStyle::PER), OptionalInt(8));
    EXPECT_EQ(value("", CodeStyle::PER), OptionalInt(7));
    // With the rules layer empty the PER preset shows its 1; with the preset off, the editor's 5
    // comes through.
    rules->RemoveSettingValue(u"BlankLinesBeforeClass");
    EXPECT_EQ(value("", CodeStyle::PER), OptionalInt(1));
    EXPECT_EQ(value("", CodeStyle::Off), OptionalInt(5));
    editor->RemoveSettingValue(u"BlankLinesBeforeClass");
    // No layer holds a value any more, so the setting's own default is left.
    EXPECT_EQ(value("", CodeStyle::Off), std::nullopt);

    // Every layer turns the gated settings on; the language layer still hides them.
    X::SetSettingValue(*rules, K::AddCommaAfterLastDeclParameter, true);
    X::SetSettingValue(*editor, K::IndentHeredoc, true);
    const std::string on = "php_format_add_comma_after_last_decl_parameter = true\n"
                           "ij_php_comma_after_last_parameter = true\n"
                           "php_format_indent_heredoc = true\n";
    // PHP accepts an indented heredoc from 7.3 and a trailing comma in a parameter list from 8.0.
    // Level 7.4 therefore keeps only the heredoc setting, 7.2 neither and 8.0 both.
    struct Row {
        LanguageFeatures level;
        bool declComma, heredoc;
    } rows[] = {{LanguageFeatures::PhpLevel74, false, true},
                {LanguageFeatures::PhpLevel72, false, false},
                {LanguageFeatures::PhpLevel80, true, true}};
    for (const auto& row : rows) {
        auto [document, file] = build(on, CodeStyle::PER, row.level);
        EXPECT_EQ(X::GetSettingValue(*document, K::AddCommaAfterLastDeclParameter), row.declComma);
        EXPECT_EQ(X::GetSettingValue(*document, K::IndentHeredoc), row.heredoc);
    }
}
