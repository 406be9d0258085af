/*
 * Checks how problem selectors and search excludes decide which diagnostics are switched off and
 * which files are left out. Some tests work on WorkspaceConventions directly: selectors are set, a
 * file's context is requested by URI, and the context is asked for a convention name. Others send
 * workspace/didChangeConfiguration to a ServerFixture and look at what the server then answers or
 * publishes. The fixture is initialized first, with a root folder where patterns have to be
 * relative to one.
 */
#include "ServerFixture.h"
#include "server/WorkspaceConventions.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace quorvale::php::languageserver;
using namespace quorvale::php::languageserver::testing;

namespace {

const std::u16string kNotice = u"php_diagnostic_php0406";
const std::u16string kUnused = u"php_diagnostic_php0413";
// Is the beginning of both names above, so a filter that compared prefixes instead of whole names
// would show up in the cases below.
const std::u16string kGeneral = u"php_diagnostic";

// The answer of a file's conventions for one name: "off" or none.
std::optional<std::u16string> Answer(const WorkspaceConventions& conventions, std::u16string_view path,
                                     std::u16string_view name) {
    std::optional<std::u16string> value;
    auto context = conventions.FileContext(path);
    if (!context->TryGetConvention(name, value))
        return std::nullopt;
    return value;
}

TEST(WorkspaceConventionsTest, SelectorsAnswerOffForTheirFilesAndNames) {
    ServerFixture s;
    s.Initialize(R"({"capabilities":{},"rootUri":"file:///w"})");
    // The inner handler checks the parameter name and throws again, since EXPECT_THROW only sees
    // an exception that leaves the block.
    EXPECT_THROW(
        {
            try {
                WorkspaceConventions none(nullptr);
            } catch (const quorvale::ArgumentNullException& failure) {
                EXPECT_EQ(failure.ParamName(), "project");
                throw;
            }
        },
        quorvale::ArgumentNullException);

    WorkspaceConventions conventions(&s.server.RootProject());
    int changes = 0;
    conventions.OnChange().Add([&] { ++changes; });
    EXPECT_TRUE(conventions.FileContext(u"file:///w/src/a.php")->IsEmpty());

    // A pattern that makes no matcher is skipped without a change.
    conventions.SetProblemsSelector(u"  ", std::nullopt);
    EXPECT_EQ(conventions.SelectorCount(), 0u);
    EXPECT_EQ(changes, 0);

    conventions.SetProblemsSelector(u"src/**", std::vector<std::u16string>{kNotice});
    // Passing no list covers every name, while the selector before it covers kNotice alone. Each
    // of the two calls raises one change, which makes 2.
    conventions.SetProblemsSelector(u"**/gen", std::nullopt);
    EXPECT_EQ(changes, 2);

    struct Case {
        std::u16string_view path, name;
        bool off;
    };
    for (const Case& c : std::initializer_list<Case>{
             // The filter takes exactly its names; the general entry is none of them.
             {u"file:///w/src/a.php", kNotice, true},
             {u"file:///w/src/a.php", kUnused, false},
             {u"file:///w/src/a.php", kGeneral, false},
             // The pattern is relative to the folder, not to the file system.
             {u"file:///w/lib/src/a.php", kNotice, false},
             // Without a filter every name is off, the general entry too.
             {u"file:///w/lib/gen/b.php", kUnused, true},
             {u"file:///w/lib/gen/b.php", kGeneral, true},
             // Outside every folder the path is matched whole.
             {u"file:///elsewhere/gen/c.php", kNotice, true},
             {u"file:///elsewhere/src/c.php", kNotice, false},
         }) {
        std::optional<std::u16string> answer = Answer(conventions, c.path, c.name);
        EXPECT_EQ(answer, c.off ? std::optional<std::u16string>(u"off") : std::nullopt)
            << std::string(c.path.begin(), c.path.end()) << " " << std::string(c.name.begin(), c.name.end());
    }
    EXPECT_FALSE(conventions.FileContext(u"file:///w/src/a.php")->IsEmpty());
    // Empty means that no selector fits this file, not that there are none: two are set at this
    // point.
    EXPECT_TRUE(conventions.FileContext(u"file:///w/lib/a.php")->IsEmpty());

    // A context keeps the selectors it was made with.
    auto before = conventions.FileContext(u"file:///w/src/a.php");
    conventions.ClearProblemsSelector();
    EXPECT_EQ(changes, 3);
    std::optional<std::u16string> value;
    EXPECT_TRUE(before->TryGetConvention(kNotice, value));
    EXPECT_EQ(Answer(conventions, u"file:///w/src/a.php", kNotice), std::nullopt);
    // Clearing nothing is no change.
    conventions.ClearProblemsSelector();
    EXPECT_EQ(changes, 3);
}

TEST(WorkspaceConventionsTest, TheEmptyContextAnswersNothing) {
    auto empty = EmptyConventionContext::Instance();
    EXPECT_EQ(empty, EmptyConventionContext::Instance());
    EXPECT_TRUE(empty->IsEmpty());
    // Filled beforehand so that the last check can tell a cleared value from an untouched one.
    std::optional<std::u16string> value = u"stale";
    EXPECT_FALSE(empty->TryGetConvention(kGeneral, value));
    EXPECT_FALSE(value);
}

TEST(WorkspaceConventionsTest, StringToConventionName) {
    for (const auto& [text, name] : std::vector<std::pair<std::u16string, std::u16string>>{
             {u"PHP0406", kNotice},
             {u"php406", kNotice},
             {u"Php0406", kNotice},
             {u" 406 ", kNotice},
             {u"000406", kNotice},
             {u"PHP7104", u"php_diagnostic_php7104"},
             {u"12345", u"php_diagnostic_php12345"},
             // Not a code: kept, trimmed.
             {u"PHP", u"PHP"},
             {u"PHP04x6", u"PHP04x6"},
             {u"  php_unused_use ", u"php_unused_use"},
             {u"PH1", u"PH1"},
             {u"   ", u""},
         }) {
        // The prefix PHP is optional and may have any case, and the number is written with at
        // least four digits: " 406 " and "000406" both end as 0406, while 12345 keeps its five.
        // Text that is not such a code keeps its case.
        EXPECT_EQ(PhpLanguageServer::StringToConventionName(text), name) << std::string(text.begin(), text.end());
    }
}

TEST(WorkspaceConventionsTest, SearchExclude) {
    // Without a folder nothing is search-excluded.
    {
        ServerFixture s;
        s.Initialize(R"({"capabilities":{},"initializationOptions":{"search.exclude":{"**/vendor":true}}})");
        // The option holds a pattern that would fit, so the false is due to the missing root
        // folder alone.
        EXPECT_FALSE(s.server.IsSearchExclude(u"file:///w/vendor/a.php"));
    }
    ServerFixture s;
    s.Initialize(R"({"capabilities":{},"rootUri":"file:///w"})");
    s.Take();
    s.Send(
        R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"search.exclude":{"**/vendor":true,"build":false,"out/*.php":true}}}})");
    // The reference counts of code lenses change with the setting.
    EXPECT_EQ(s.Take("workspace/codeLens/refresh").size(), 1u);
    for (const auto& [uri, excluded] : std::vector<std::pair<std::u16string, bool>>{
             {u"file:///w/vendor/a.php", true},
             {u"file:///w/lib/vendor/b/c.php", true},
             {u"file:///w/out/d.php", true},
             {u"file:///w/build/e.php", false},
             {u"file:///w/src/f.php", false},
             {u"file:///other/vendor/g.php", false},
             {u"", false},
         })
        EXPECT_EQ(s.server.IsSearchExclude(uri), excluded) << std::string(uri.begin(), uri.end());
    // Any other value clears the patterns.
    s.Send(R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"search.exclude":[1]}}})");
    EXPECT_FALSE(s.server.IsSearchExclude(u"file:///w/vendor/a.php"));
    EXPECT_EQ(s.Take("workspace/codeLens/refresh").size(), 1u);
}

// The setting reaches the published diagnostics: a change publishes every
// file again, and a switched-off error is shown as a hint only.
TEST(WorkspaceConventionsTest, ExcludedProblemsArePublishedAgainSwitchedOff) {
    ServerFixture s;
    s.Initialize(R"({"capabilities":{},"rootUri":"file:///w"})");
    // The first echo lacks its semicolon, which gives the one syntax error that the test follows.
    s.Open("file:///w/a.php", "<?php\necho 1\necho 2;\n");
    s.server.PollAsync();
    auto severities = [&] {
        std::vector<std::string> found;
        for (const std::string& body : s.Take("textDocument/publishDiagnostics")) {
            // The key with its quotes and colon is 11 characters long, so at + 11 is the digit
            // behind it.
            for (std::size_t at = body.find("\"severity\":"); at != std::string::npos;
                 at = body.find("\"severity\":", at + 1))
                found.push_back(body.substr(at + 11, 1));
            // A file published without problems gives "none", which keeps it apart from no
            // publishing at all, an empty vector.
            if (body.find("\"diagnostics\":[]") != std::string::npos)
                found.push_back("none");
        }
        return found;
    };
    EXPECT_EQ(severities(), std::vector<std::string>{"1"});
    auto exclude = [&](const std::string& value) {
        s.Send(R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"php.problems.exclude":)" + value +
               "}}}");
        s.server.SendErrors(s.server.RootProject(), INT32_MAX, false);
    };
    exclude(R"({"*.php":"PHP2014"})");
    // In the protocol 1 is an error and 4 a hint: the problem is still published, just lowered.
    EXPECT_EQ(severities(), std::vector<std::string>{"4"});
    exclude(R"({"lib/**":true})");
    EXPECT_EQ(severities(), std::vector<std::string>{"1"});
}

} // namespace
