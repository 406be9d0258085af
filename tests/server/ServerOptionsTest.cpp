/*
 * Checks how ServerOptions gets its values: from command-line words, from the table of parameters
 * behind them, and from the texts and modes that settings supply. The command-line tests go
 * through Parse, while the parameter test builds a Parser with its own actions to watch which one
 * runs with which argument. The last test works on a ServerOptions object directly and reuses it
 * from row to row, so there a value has to replace what the row before it left.
 */
#include "server/ServerOptions.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quorvale::php::languageserver;

namespace {

// The words hold no program name: the first one is already parsed as an option.
ServerOptions Parse(const std::vector<const char*>& words) {
    return ServerOptions::ParseFromArguments(words);
}

TEST(ServerOptionsTest, CommandLineTable) {
    // One command line and the four options it must leave. Rows that do not touch an option expect
    // its default: Unknown, false, true and no parallelism.
    struct Case {
        std::vector<const char*> words;
        ClientIDE ide;
        bool debug;
        bool composer;
        std::optional<int32_t> parallelism;
    };
    // An IDE can be given by name or by number, so "Zed" and "1" both work. Booleans ignore case,
    // but a word such as "yes" after "-d" leaves debugging off without failing. In the row with
    // "", "--unknown", "x", "--" and "-", all of these are passed over and the "--vscode" at the
    // end still counts.
    for (const Case& c : std::vector<Case>{
             {{}, ClientIDE::Unknown, false, true, std::nullopt},
             {{"--vscode"}, ClientIDE::VSCode, false, true, std::nullopt},
             {{"-vscode"}, ClientIDE::VSCode, false, true, std::nullopt},
             {{"vscode"}, ClientIDE::Unknown, false, true, std::nullopt},
             // The argument of an option that ignores it is still consumed.
             {{"--vscode", "Zed"}, ClientIDE::VSCode, false, true, std::nullopt},
             {{"--ide", "Zed"}, ClientIDE::Zed, false, true, std::nullopt},
             {{"-ide", "1"}, ClientIDE::VSCode, false, true, std::nullopt},
             {{"--debug"}, ClientIDE::Unknown, true, true, std::nullopt},
             {{"-d", "TRUE"}, ClientIDE::Unknown, true, true, std::nullopt},
             {{"-d", "yes"}, ClientIDE::Unknown, false, true, std::nullopt},
             // An argument never starts with a dash: the next option is one.
             {{"--debug", "--vscode"}, ClientIDE::VSCode, true, true, std::nullopt},
             {{"--composerNodes", "False"}, ClientIDE::Unknown, false, false, std::nullopt},
             {{"--parallelism", "4"}, ClientIDE::Unknown, false, true, 4},
             {{"", "--unknown", "x", "--", "-", "--vscode"}, ClientIDE::VSCode, false, true, std::nullopt},
             // Names are case-sensitive.
             {{"--Debug", "--VSCODE"}, ClientIDE::Unknown, false, true, std::nullopt},
         }) {
        ServerOptions options = Parse(c.words);
        // The words are joined only to show in a failure which row it was.
        std::string words;
        for (const char* w : c.words)
            words += std::string(w) + " ";
        EXPECT_EQ(options.Ide, c.ide) << words;
        EXPECT_EQ(options.Debug, c.debug) << words;
        EXPECT_EQ(options.ComposerNodes, c.composer) << words;
        EXPECT_EQ(options.Parallelism, c.parallelism) << words;
    }
}

TEST(ServerOptionsTest, BadArgumentsFailTheStart) {
    // Turns the exception into its text, so that each line below can compare it. When nothing is
    // thrown, "no failure" makes the comparison fail and shows why.
    auto message = [](const std::vector<const char*>& words) -> std::string {
        try {
            Parse(words);
        } catch (const std::exception& failure) {
            return failure.what();
        }
        return "no failure";
    };
    // An option without a parameter objects to a word that follows it, by its long name even when
    // the alias "-v" was used.
    EXPECT_EQ(message({"--version", "now"}), "Option version does not expect argument.");
    EXPECT_EQ(message({"-v", "1"}), "Option version does not expect argument.");
    // Unlike the Booleans, the names of IDEs are matched with their case: "VSCode" exists,
    // "VSCODE" does not.
    EXPECT_EQ(message({"--ide", "VSCODE"}), "Requested value 'VSCODE' was not found.");
    EXPECT_EQ(message({"--composerNodes", "maybe"}), "String 'maybe' was not recognized as a valid Boolean.");
    // A missing argument is not replaced by a default here but reaches the conversion as null;
    // "--debug" alone, in contrast, means true.
    EXPECT_EQ(message({"--composerNodes"}), "Value cannot be null. (Parameter 'value')");
    EXPECT_EQ(message({"--parallelism", "x4"}), "The input string 'x4' was not in a correct format.");
    // 99999999999 is a well-formed number above the Int32 maximum of 2147483647, so it gives the
    // range message and not the format one.
    EXPECT_EQ(message({"--parallelism", "99999999999"}), "Value was either too large or too small for an Int32.");
    EXPECT_EQ(message({"--parallelism"}), "Value cannot be null. (Parameter 's')");
}

TEST(ServerOptionsTest, ParameterTable) {
    // An empty action is refused when the parameter is built, not when its option is first met.
    EXPECT_THROW(ServerOptions::Parameter("x", std::nullopt, ServerOptions::Parameter::Action()),
                 quorvale::ArgumentNullException);
    // A later parameter with the same key replaces the earlier one, by name
    // or by alias.
    std::vector<std::string> seen;
    std::vector<ServerOptions::Parameter> parameters;
    // The alias "b" of this parameter collides with the name of the next one. Both actions write
    // to `seen` by reference, so it has to outlive the parser.
    parameters.emplace_back("a", "b", ServerOptions::Parameter::Action([&](ServerOptions&, const auto& argument) {
                                seen.push_back("first:" + argument.value_or("-"));
                            }));
    parameters.emplace_back("b", std::nullopt,
                            ServerOptions::Parameter::Action([&](ServerOptions&, const auto& argument) {
                                seen.push_back("second:" + argument.value_or("-"));
                            }));
    ServerOptions::Parser parser(std::move(parameters));
    ServerOptions options;
    // "--a" takes "x" and runs the first action. "-b" runs the second, not the first, and gets no
    // argument because "--b" starts with a dash. "--b" then takes "y", and the stray "z" runs
    // nothing.
    std::vector<const char*> words{"--a", "x", "-b", "--b", "y", "z"};
    parser.Run(options, words);
    EXPECT_EQ(seen, (std::vector<std::string>{"first:x", "second:-", "second:y"}));
}

TEST(ServerOptionsTest, DerivedValues) {
    // The words are matched without regard to case, as "No" and "FALSE" show. No text, an empty
    // one and an unknown word such as "other" all give mode 1.
    for (const auto& [text, mode] :
         std::vector<std::pair<std::optional<std::u16string>, int32_t>>{{std::nullopt, 1},
                                                                        {u"", 1},
                                                                        {u"0", 3},
                                                                        {u"No", 3},
                                                                        {u"none", 3},
                                                                        {u"FALSE", 3},
                                                                        {u"disable", 3},
                                                                        {u"fqn", 2},
                                                                        {u"hide", 4},
                                                                        {u"default", 0},
                                                                        {u"undefined", 0},
                                                                        {u"import-grouped", 5},
                                                                        {u"auto-import-grouped", 5},
                                                                        {u"import", 1},
                                                                        {u"other", 1}}) {
        EXPECT_EQ(ServerOptions::ParseAutoImport(text), mode)
            << (text ? std::string(text->begin(), text->end()) : "none");
    }
    // A fresh object gives doc blocks mode 2 and other contexts mode 1.
    ServerOptions options;
    EXPECT_EQ(options.ResolveAutoImport(ServerOptions::DocBlockContext), 2);
    EXPECT_EQ(options.ResolveAutoImport(0), 1);
    // With 0 as the doc block mode, doc blocks get the same mode 1 as other contexts.
    options.AutoImportDocBlock = 0;
    EXPECT_EQ(options.ResolveAutoImport(ServerOptions::DocBlockContext), 1);
    // The flags add up from parts: case sensitivity adds 4 (17 to 21, 49 to 53) and mode 5 adds 32
    // (17 to 49, 21 to 53).
    for (const auto& [mode, caseSensitive, flags] : std::vector<std::tuple<int32_t, bool, int32_t>>{
             {1, false, 17}, {1, true, 21}, {5, false, 49}, {5, true, 53}}) {
        options.AutoImport = mode;
        options.SortUsesCaseSensitive = caseSensitive;
        EXPECT_EQ(options.SortUsesFlags(), flags);
    }
    options.DefaultCulture = u"en-US";
    for (const auto& [language, culture] :
         std::vector<std::pair<std::optional<std::u16string>, std::u16string>>{{std::nullopt, u"en-US"},
                                                                               {u"", u"en-US"},
                                                                               {u"en", u"en-US"},
                                                                               {u"de", u"de"},
                                                                               {u"zh-cn", u"zh-cn"},
                                                                               {u"pt-BR", u"pt-BR"},
                                                                               {u"x", u"en-US"},
                                                                               {u"not a culture", u"en-US"},
                                                                               {u"de-", u"en-US"}}) {
        // The object is shared by all rows, so a rejected language also has to drop the one before
        // it: "x" comes right after "pt-BR" and must give the default culture. A trailing dash is
        // enough for rejection, as "de" is kept but "de-" is not.
        options.SetLanguageId(language);
        EXPECT_EQ(options.CurrentCulture(), culture);
    }
}

} // namespace
