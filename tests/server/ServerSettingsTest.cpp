#include "ServerFixture.h"

#include <gtest/gtest.h>

using namespace quorvale::php::languageserver;
using namespace quorvale::php::languageserver::testing;

namespace {

// Each settings object goes once through "initialize" and once through a
// configuration change; both must leave the same options.
template <class Check>
void BothWays(const std::string& settings, Check check) {
    {
        ServerFixture s;
        s.Initialize(R"({"capabilities":{},"initializationOptions":)" + settings + "}");
        check(s, "initializationOptions " + settings);
    }
    {
        ServerFixture s;
        s.Initialize();
        s.Send(R"({"method":"workspace/didChangeConfiguration","params":{"settings":)" + settings + "}}");
        check(s, "didChangeConfiguration " + settings);
    }
}

TEST(ServerSettingsTest, CompletionFlags) {
    for (const auto& [settings, flags] : std::vector<std::pair<std::string, int32_t>>{
             {R"({})", 0x1F1},
             {R"({"php.completion.parameters":"Parentheses"})", 0x1F1},
             {R"({"php.completion.parameters":"none"})", 0x1F0},
             {R"({"php.completion.parameters":"body"})", 0x1F7},
             // "body" sets 0x4, which a later "none" keeps.
             {R"({"php.completion.parameters":"body","php.completion.parameters":"none"})", 0x1F4},
             {R"({"php.completion.parameters":"none","php.completion.showDeprecated":false})", 0x130},
             {R"({"php.completion.showDeprecated":"hide"})", 0x131},
             {R"({"php.completion.showDeprecated":" ShowNormal "})", 0x171},
             {R"({"php.completion.showDeprecated":"showStrikethrough"})", 0x1F1},
             {R"({"php.completion.showDeprecated":1})", 0x1F1},
             {R"({"php.completion.showParameters":false,"php.completion.docblock":false})", 0xD1},
             {R"({"php.completion.showNamespaceLabel":"yes"})", 0x1F1},
             {R"({"php.completion.showParameters":null})", 0x1D1},
         }) {
        BothWays(settings, [&, flags = flags](ServerFixture& s, const std::string& how) {
            EXPECT_EQ(s.server.Options().CompletionFlags, flags) << how;
        });
    }
    // An empty text after "none" turns every display bit on again.
    ServerFixture s;
    s.Initialize(
        R"({"capabilities":{},"initializationOptions":{"php.completion.parameters":"none","php.completion.showDeprecated":"hide","php.completion.parameters":""}})");
    EXPECT_EQ(s.server.Options().CompletionFlags, 0x1F1);
}

TEST(ServerSettingsTest, InlayHintFlagsAndRefreshes) {
    ServerFixture s;
    s.Initialize();
    s.Take();
    auto configure = [&](const std::string& settings) {
        s.Send(R"({"method":"workspace/didChangeConfiguration","params":{"settings":)" + settings + "}}");
        return s.Take("workspace/inlayHint/refresh").size();
    };
    EXPECT_EQ(configure(R"({"php.inlayHints.types.return":"NAMED"})"), 1u);
    EXPECT_EQ(s.server.Options().InlayHintFlags, 0x21DD);
    EXPECT_EQ(configure(R"({"php.inlayHints.types.return":"named"})"), 0u);
    EXPECT_EQ(configure(R"({"php.inlayHints.types.return":true})"), 1u);
    EXPECT_EQ(s.server.Options().InlayHintFlags, 0x21DF);
    EXPECT_EQ(configure(R"({"php.inlayHints.types.return":false,"php.inlayHints.parameters.enabled":false})"), 2u);
    EXPECT_EQ(s.server.Options().InlayHintFlags, 0x21D8);
    EXPECT_EQ(
        configure(R"({"php.inlayHints.types.variable":true,"php.inlayHints.types.suppressVariableFromLiteral":true})"),
        2u);
    EXPECT_EQ(s.server.Options().InlayHintFlags, 0x25F8);
}

TEST(ServerSettingsTest, OptionsAndEnvironment) {
    BothWays(
        R"({"php.format.autoimport":"fqn","php.completion.autoimport-docblock":"hide","php.completion.namingConvention":"snake_case","php.navigation.referencesScope":"STRICT","php.docblock.colorMode":"Fallback","php.hover.fullname":true,"php.sortUses.caseSensitive":true,"php.completion.getterSnippet":"get {PROPERTY}","vantorix.heartBeatInterval":"250","php.problems.scope":"none","php.linkedEditing.variables":true})",
        [](ServerFixture& s, const std::string& how) {
            ServerOptions& o = s.server.Options();
            EXPECT_EQ(o.AutoImport, 2) << how;
            EXPECT_EQ(o.AutoImportDocBlock, 4) << how;
            EXPECT_EQ(o.Naming, NamingConvention::snake_case) << how;
            EXPECT_EQ(o.References, ReferencesScope::Strict) << how;
            EXPECT_EQ(o.PhpDocColorMode, 2) << how;
            EXPECT_TRUE(o.HoverFullName) << how;
            EXPECT_EQ(o.SortUsesFlags(), 21) << how;
            EXPECT_EQ(o.GetterSnippet, u"get {PROPERTY}") << how;
            EXPECT_EQ(s.server.Periodic().Interval(), std::chrono::milliseconds(250)) << how;
            EXPECT_EQ(s.server.RootProject().ProblemsAnalysisScope(), 0) << how;
            EXPECT_TRUE(s.server.LinkedEditingVariables()) << how;
        });
    // Names are exact for the naming convention, a number works too; an
    // unknown word gives the default.
    for (const auto& [text, naming] :
         std::vector<std::pair<std::string, NamingConvention>>{{"PascalCase", NamingConvention::PascalCase},
                                                               {"pascalcase", NamingConvention::camelCase},
                                                               {"4", NamingConvention::SpaceSeparatedLowerCase}}) {
        ServerFixture s;
        s.Initialize(R"({"capabilities":{},"initializationOptions":{"php.completion.namingConvention":")" + text +
                     R"("}})");
        EXPECT_EQ(s.server.Options().Naming, naming) << text;
    }
    for (const auto& [settings, version, shortTags] : std::vector<std::tuple<std::string, std::u16string, int32_t>>{
             {R"({})", u"8.4.0", 0},
             {R"({"php.version":"8.2-dev"})", u"8.2", 0},
             {R"({"php.version":"  "})", u"8.4.0", 0},
             {R"({"php.version":"7.4.33","php.workspace.shortOpenTag":"FALSE"})", u"7.4.33", 2},
             {R"({"php.workspace.shortOpenTag":true})", u"8.4.0", 1},
             {R"({"php.workspace.shortOpenTag":5})", u"8.4.0", 0},
             {R"({"php.version":"eight"})", u"8.4.0", 0},
         }) {
        BothWays(settings, [&, version = version, shortTags = shortTags](ServerFixture& s, const std::string& how) {
            auto environment = s.server.Environment();
            ASSERT_TRUE(environment->PhpVersion()) << how;
            EXPECT_EQ(environment->PhpVersion()->ToString(), version) << how;
            EXPECT_EQ(environment->ShortOpenTags(), shortTags) << how;
            EXPECT_EQ(s.server.RootProject().Environment(), environment) << how;
            EXPECT_EQ(s.server.IncludePathProject().Environment(), environment) << how;
        });
    }
    ServerFixture s;
    s.Initialize(R"({"capabilities":{},"initializationOptions":{"php.version":"8.1"}})");
    EXPECT_EQ(s.server.RootProject().LanguageFeatures(),
              quorvale::php::syntax::LanguageFeatures::PhpLevel81 |
                  quorvale::php::syntax::LanguageFeatures::AllowShortOpenTag);
    s.Send(
        R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"php.workspace.shortOpenTag":false}}})");
    EXPECT_EQ(s.server.RootProject().LanguageFeatures(), quorvale::php::syntax::LanguageFeatures::PhpLevel81);
    EXPECT_EQ(s.server.RootProject().GuessLanguageFeatures(u"<?xml version=\"1.0\"?>"),
              quorvale::php::syntax::LanguageFeatures::PhpLevel81);
}

TEST(ServerSettingsTest, ProjectSettings) {
    ServerFixture s;
    s.Initialize(
        R"({"capabilities":{},"initializationOptions":{"files.associations":{"*.inc":"php","*.tpl":"html","*.module":"PHP"}}})");
    EXPECT_EQ(s.server.RootProject().FileFilters(), std::vector<std::u16string>{u"*.inc"});
    s.Send(
        R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"php.workspace.includePath":"/opt/a; . ;/;/opt/b"}}})");
    std::vector<std::u16string> folders;
    for (const auto& folder : s.server.IncludePathProject().Folders())
        folders.push_back(folder.ToString());
    EXPECT_EQ(folders, (std::vector<std::u16string>{u"file:///opt/a", u"file:///opt/b"}));
    s.Send(
        R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"php.workspace.includePath":["/opt/b", 3, ""]}}})");
    EXPECT_EQ(s.server.IncludePathProject().Folders().size(), 1u);
    s.Send(
        R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"php.workspace.includePath":{"a":1}}}})");
    EXPECT_EQ(s.server.IncludePathProject().Folders().size(), 1u);
    EXPECT_EQ(s.Take("unexpected value type: \\u0027Object\\u0027. Ignored.").size(), 1u);
    s.Send(
        R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"php.workspace.includePath":false}}})");
    EXPECT_TRUE(s.server.IncludePathProject().Folders().empty());
}

} // namespace
