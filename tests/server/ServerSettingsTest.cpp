/*
 * Sends settings to a server as JSON and checks what they leave in its options, its environment
 * and its two projects. BothWays runs a table row through both routes by which settings can
 * arrive, each on a new server. Tests about a sequence of changes keep one server instead, because
 * there the point is what a later change replaces, keeps or clears. Many rows hold values of the
 * wrong type or unknown words, which must fall back or be ignored without stopping the server.
 * Messages to the client are counted through Take, which empties the output.
 */
#include "ServerFixture.h"
#include "server/WorkspaceConventions.h"
#include "types/errors/ConventionUtils.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <thread>

using namespace quorvale::php::languageserver;
using namespace quorvale::php::languageserver::testing;

namespace {

// Each settings object goes once through "initialize" and once through a
// configuration change; both must leave the same options.
template <class Check>
void BothWays(const std::string& settings, Check check) {
    {
        // Each route has its own fixture, so nothing the first one set can make the second pass.
        // `settings` must be the text of a JSON object, and the check gets a label that tells the
        // routes apart in a failure.
        ServerFixture s;
        s.Initialize(R"({"capabilities":{},"initializationOptions":)" + settings + "}");
        check(s, "initializationOptions " + settings);
    }
    {
        ServerFixture s;
        // Starts with no settings at all, so what the check finds comes from the change message.
        s.Initialize();
        s.Send(R"({"method":"workspace/didChangeConfiguration","params":{"settings":)" + settings + "}}");
        check(s, "didChangeConfiguration " + settings);
    }
}

TEST(ServerSettingsTest, CompletionFlags) {
    // 0x1F1 is the value with no settings. "body" adds 0x6, "none" clears 0x3, hiding deprecated
    // items clears 0xC0, and "ShowNormal" clears only 0x80, whatever its case or the spaces around
    // it. Turning off parameters clears 0x20 and doc blocks 0x100, which gives 0xD1. Null counts
    // as false for showParameters, while "yes" and 1 change nothing. A key given twice is applied
    // twice, in the order written.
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
        // The init capture makes `flags` an ordinary variable of the lambda; capturing the
        // structured binding itself needs C++20.
        BothWays(settings, [&, flags = flags](ServerFixture& s, const std::string& how) {
            EXPECT_EQ(s.server.Options().CompletionFlags, flags) << how;
        });
    }
    // An empty text after "none" turns every display bit on again.
    ServerFixture s;
    s.Initialize(
        R"({"capabilities":{},"initializationOptions":{"php.completion.parameters":"none","php.completion.showDeprecated":"hide","php.completion.parameters":""}})");
    // "hide" had cleared 0xC0 in between, so 0x1F1 shows that those bits come back too, not just
    // the bit that "none" cleared.
    EXPECT_EQ(s.server.Options().CompletionFlags, 0x1F1);
}

TEST(ServerSettingsTest, InlayHintFlagsAndRefreshes) {
    ServerFixture s;
    s.Initialize();
    // Drops the messages of the start, so that they are not counted as refreshes below.
    s.Take();
    // Applies the settings and returns how many refresh requests they caused. The server is the
    // same for all calls, so each one builds on the flags left by the one before.
    auto configure = [&](const std::string& settings) {
        s.Send(R"({"method":"workspace/didChangeConfiguration","params":{"settings":)" + settings + "}}");
        return s.Take("workspace/inlayHint/refresh").size();
    };
    EXPECT_EQ(configure(R"({"php.inlayHints.types.return":"NAMED"})"), 1u);
    EXPECT_EQ(s.server.Options().InlayHintFlags, 0x21DD);
    // The same value in another case is no change, so no refresh is sent.
    EXPECT_EQ(configure(R"({"php.inlayHints.types.return":"named"})"), 0u);
    EXPECT_EQ(configure(R"({"php.inlayHints.types.return":true})"), 1u);
    // true adds 0x2 to the flags that "named" left: 0x21DD becomes 0x21DF.
    EXPECT_EQ(s.server.Options().InlayHintFlags, 0x21DF);
    // Refreshes are counted by changed setting, not by message: two changes in one message give
    // two. Together they clear 0x7, from 0x21DF to 0x21D8.
    EXPECT_EQ(configure(R"({"php.inlayHints.types.return":false,"php.inlayHints.parameters.enabled":false})"), 2u);
    EXPECT_EQ(s.server.Options().InlayHintFlags, 0x21D8);
    EXPECT_EQ(
        configure(R"({"php.inlayHints.types.variable":true,"php.inlayHints.types.suppressVariableFromLiteral":true})"),
        2u);
    // The two settings together add 0x420 to 0x21D8, again with one refresh each.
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
            // "STRICT" is accepted in any case, unlike the names of the naming convention below.
            EXPECT_EQ(o.References, ReferencesScope::Strict) << how;
            EXPECT_EQ(o.PhpDocColorMode, 2) << how;
            EXPECT_TRUE(o.HoverFullName) << how;
            // The sum is 17 plus 4 for case sensitivity; the "fqn" mode does not add the 32 that
            // grouped imports do.
            EXPECT_EQ(o.SortUsesFlags(), 21) << how;
            EXPECT_EQ(o.GetterSnippet, u"get {PROPERTY}") << how;
            // The interval is sent as text, "250", and still has to be read as a number of
            // milliseconds.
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
    // "8.2-dev" loses its suffix, while a blank or unreadable version leaves 8.4.0. For the short
    // tags 0 means that nothing usable was set, as with 5; 1 is on and 2 is off, and the text
    // "FALSE" works like the Boolean.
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
            // Guards the dereference below; a failure leaves only this lambda, so the other rows
            // still run.
            ASSERT_TRUE(environment->PhpVersion()) << how;
            EXPECT_EQ(environment->PhpVersion()->ToString(), version) << how;
            EXPECT_EQ(environment->ShortOpenTags(), shortTags) << how;
            // A change has to reach both projects, not just the server's own environment.
            EXPECT_EQ(s.server.RootProject().Environment(), environment) << how;
            EXPECT_EQ(s.server.IncludePathProject().Environment(), environment) << how;
        });
    }
    ServerFixture s;
    s.Initialize(R"({"capabilities":{},"initializationOptions":{"php.version":"8.1"}})");
    // Short tags are allowed as long as the setting is absent, so the flag stands beside the
    // language level.
    EXPECT_EQ(s.server.RootProject().LanguageFeatures(),
              quorvale::php::syntax::LanguageFeatures::PhpLevel81 |
                  quorvale::php::syntax::LanguageFeatures::AllowShortOpenTag);
    s.Send(
        R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"php.workspace.shortOpenTag":false}}})");
    // The message names only the short tags, so the version 8.1 from the start must survive it and
    // only the flag goes.
    EXPECT_EQ(s.server.RootProject().LanguageFeatures(), quorvale::php::syntax::LanguageFeatures::PhpLevel81);
    // With short tags off, an XML opening in the text leaves the guessed features as they are.
    EXPECT_EQ(s.server.RootProject().GuessLanguageFeatures(u"<?xml version=\"1.0\"?>"),
              quorvale::php::syntax::LanguageFeatures::PhpLevel81);
}

TEST(ServerSettingsTest, ProjectSettings) {
    ServerFixture s;
    s.Initialize(
        R"({"capabilities":{},"initializationOptions":{"files.associations":{"*.inc":"php","*.tpl":"html","*.module":"PHP"}}})");
    // "*.inc" is added to the two built-in extensions. "*.module" is not, because the language
    // must be written exactly "php", and "*.tpl" belongs to another language.
    EXPECT_EQ(s.server.RootProject().FileExtensions(), (std::vector<std::u16string>{u"php", u"phtml", u"inc"}));
    // The extension itself is compared without regard to case.
    EXPECT_TRUE(s.server.RootProject().IsPhpFile(u"file:///ws/a.INC"));
    EXPECT_FALSE(s.server.RootProject().IsPhpFile(u"file:///ws/a.tpl"));
    // The text is split at semicolons and trimmed. Of "/opt/a", ".", "/" and "/opt/b" only the
    // first and last become folders, in their order.
    s.Send(
        R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"php.workspace.includePath":"/opt/a; . ;/;/opt/b"}}})");
    std::vector<std::u16string> folders;
    for (const auto& folder : s.server.IncludePathProject().Folders())
        folders.push_back(folder.ToString());
    EXPECT_EQ(folders, (std::vector<std::u16string>{u"file:///opt/a", u"file:///opt/b"}));
    s.Send(
        R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"php.workspace.includePath":["/opt/b", 3, ""]}}})");
    // The array replaces the earlier list, and the 3 and the empty text in it are skipped, which
    // leaves "/opt/b".
    EXPECT_EQ(s.server.IncludePathProject().Folders().size(), 1u);
    s.Send(
        R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"php.workspace.includePath":{"a":1}}}})");
    // An object is of no use as a list, so the folder from before stays.
    EXPECT_EQ(s.server.IncludePathProject().Folders().size(), 1u);
    EXPECT_EQ(s.Take("unexpected value type: \\u0027Object\\u0027. Ignored.").size(), 1u);
    s.Send(
        R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"php.workspace.includePath":false}}})");
    // false is a valid value and clears the list, unlike the object above.
    EXPECT_TRUE(s.server.IncludePathProject().Folders().empty());
}

TEST(ServerSettingsTest, ProblemsExclude) {
    ServerFixture s;
    s.Initialize(R"({"capabilities":{},"rootUri":"file:///w"})");
    s.Take();
    auto configure = [&](const std::string& value) {
        s.Send(R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"php.problems.exclude":)" + value +
               "}}}");
    };
    // The reference is taken once and read after every later change, so a change has to update
    // this object and not put another in its place.
    WorkspaceConventions& conventions = s.server.RootProject().Conventions();
    // A code counts as off when the file has a convention of that name, whatever its value.
    auto off = [&](std::u16string_view path, int code) {
        std::optional<std::u16string> value;
        return conventions.FileContext(path)->TryGetConvention(
            quorvale::php::controlflow::ConventionUtils::ConventionName(code), value);
    };
    configure(
        R"({"a/**":"PHP0406, 413","b/**":true,"c/**":false,"d/**":[417,"php0418",{},null,"",4.5],"e/**":[],"f/**":" , ","g/**":5,"  ":true})");
    EXPECT_EQ(conventions.SelectorCount(), 3u);
    struct Case {
        std::u16string_view path;
        int code;
        bool off;
    };
    // true turns every code off, here tried with 2014. In a text or an array a code may come with
    // or without the "PHP" prefix, in any case. Unusable array items are skipped and the good ones
    // beside them still work.
    for (const Case& c : std::initializer_list<Case>{
             {u"file:///w/a/x.php", 406, true},
             {u"file:///w/a/x.php", 413, true},
             {u"file:///w/a/x.php", 417, false},
             {u"file:///w/b/x.php", 2014, true},
             {u"file:///w/c/x.php", 406, false},
             {u"file:///w/d/x.php", 417, true},
             {u"file:///w/d/x.php", 418, true},
             {u"file:///w/d/x.php", 406, false},
             {u"file:///w/e/x.php", 406, false},
             {u"file:///w/f/x.php", 406, false},
             {u"file:///w/g/x.php", 406, false},
         })
        EXPECT_EQ(off(c.path, c.code), c.off) << std::string(c.path.begin(), c.path.end()) << " " << c.code;
    // Unusable values inside the object are passed over without a report; only a wrong kind of
    // value for the whole setting causes one.
    EXPECT_TRUE(s.Take("telemetry/event").empty());

    // Another kind of value is rejected, after the old selectors went.
    configure(R"([{"b/**":true}])");
    EXPECT_EQ(conventions.SelectorCount(), 0u);
    EXPECT_EQ(s.Take("Expecting JSON object").size(), 1u);
    // The handler works again after a rejected value.
    configure(R"({"b/**":true})");
    EXPECT_EQ(conventions.SelectorCount(), 1u);
    // null clears the selectors like a removed setting and is not reported.
    configure("null");
    EXPECT_EQ(conventions.SelectorCount(), 0u);
    EXPECT_TRUE(s.Take("telemetry/event").empty());

    // Mistyped at "initialize": the editor still starts.
    ServerFixture started;
    started.Initialize(R"({"capabilities":{},"initializationOptions":{"php.problems.exclude":"b/**"}})");
    // Taken once into a variable, because both checks below search the same bodies and a second
    // Take would return none of them.
    std::vector<std::string> bodies = started.Take();
    // The id is that of the request sent by Initialize, and "result" means it was answered without
    // an error.
    EXPECT_TRUE(std::any_of(bodies.begin(), bodies.end(), [](const std::string& body) {
        return body.find(R"("id":1,"result")") != std::string::npos;
    }));
    EXPECT_TRUE(std::any_of(bodies.begin(), bodies.end(), [](const std::string& body) {
        return body.find("Expecting JSON object") != std::string::npos;
    }));
}

TEST(ServerSettingsTest, FilesExclude) {
    ServerFixture s;
    s.Initialize(R"({"capabilities":{},"rootUri":"file:///w"})");
    WorkspaceProject& project = s.server.RootProject();
    // Only the globs set to true are excluded; the settings handler does not
    // wait for the project to apply them.
    s.Send(
        R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"files.exclude":{"**/gen":true,"tmp":false,"out":true,"x":"yes"}}}})");
    // One limit of 30 seconds covers both waits in this test. It ends a test that would otherwise
    // hang and does not slow one that passes.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!project.IsIgnoredFileName(u"file:///w/a/gen/b.php")) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the excludes were never applied";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Needs no wait of its own: "out" came in the same setting as the glob already seen to work.
    EXPECT_TRUE(project.IsIgnoredFileName(u"file:///w/out/c.php"));
    EXPECT_FALSE(project.IsIgnoredFileName(u"file:///w/tmp/d.php"));
    // "yes" is not true, so "x" is not excluded.
    EXPECT_FALSE(project.IsIgnoredFileName(u"file:///w/x/e.php"));
    // Another kind of value excludes nothing.
    s.Send(R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"files.exclude":["out"]}}})");
    // Waits for the opposite: the path was ignored a moment ago and must stop being so.
    while (project.IsIgnoredFileName(u"file:///w/out/c.php")) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the excludes were never cleared";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(project.IsIgnoredFileName(u"file:///w/a/gen/b.php"));
    EXPECT_TRUE(s.Take("telemetry/event").empty());
}

} // namespace
