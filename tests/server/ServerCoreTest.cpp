/*
 * Drives a whole server through its fixture with raw JSON messages and checks both what it writes
 * back and the state it is left in. The tests cover the folders taken from "initialize", messages
 * without a handler, disposal, the worker factory the constructor needs, the choice of a project
 * for a path, and the order of version stamps. Tests that go through messages initialize first,
 * and drain the output where they compare it, since start-up writes messages of its own.
 */
#include "ServerFixture.h"
#include "server/VersionStamp.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

using namespace quorvale::php::languageserver;
using namespace quorvale::php::languageserver::testing;

namespace {

// Keeps the project's own folder order, so comparisons with the result check order as well as
// content.
std::vector<std::u16string> FolderTexts(WorkspaceProject& project) {
    std::vector<std::u16string> texts;
    for (const auto& folder : project.Folders())
        texts.push_back(folder.ToString());
    return texts;
}

TEST(ServerCoreTest, InitializeAddsTheWorkspaceFolders) {
    // The rows show the precedence: a non-empty "workspaceFolders" leaves "rootUri" unused, an
    // empty one falls back to it, "rootUri" wins over "rootPath", and a null "rootUri" lets
    // "rootPath" through as the plain path it was given.
    for (
        const auto& [params, folders] : std::vector<std::pair<std::string, std::vector<std::u16string>>>{
            {R"({"workspaceFolders":[],"rootUri":"file:///w/app"})", {u"file:///w/app"}},
            {R"({"rootUri":"file:///w/a","rootPath":"/w/b"})", {u"file:///w/a"}},
            {R"({"rootUri":null,"rootPath":"/w/b"})", {u"/w/b"}},
            // Folders differing in letter case are two folders where paths
            // compare exactly (Linux), one elsewhere.
            {R"({"workspaceFolders":[{"uri":"file:///x","name":"X"},{"uri":"file:///X","name":"again"}],"rootUri":"file:///w"})",
             quorvale::languageserver::textdocument::ClientUri::kPathsIgnoreCase
                 ? std::vector<std::u16string>{u"file:///x"}
                 : std::vector<std::u16string>{u"file:///x", u"file:///X"}},
            {R"({"unknown":{"deep":[1,2]}})", {}},
        }) {
        ServerFixture s;
        s.Initialize(params);
        EXPECT_EQ(FolderTexts(s.server.RootProject()), folders) << params;
        std::vector<std::string> bodies = s.Take();
        // Must stop the test on a mismatch, because the next check indexes the second message.
        ASSERT_EQ(bodies.size(), 3u) << params;
        EXPECT_EQ(bodies[1],
                  R"({"jsonrpc":"2.0","method":"window/logMessage","params":{"type":3,"message":"PID: 42"}})");
    }
}

TEST(ServerCoreTest, UnhandledMessagesAreLogged) {
    ServerFixture s;
    s.Initialize();
    // Drops the start-up messages, so that the comparison below sees only what the next two sends
    // cause.
    s.Take();
    s.Send(R"({"method":"quorvale/unknown","params":{}})");
    // Leaves no log entry: the expected list holds only the line for the first message.
    s.Send(R"({"method":"$/ignored"})");
    EXPECT_EQ(
        s.Take(),
        std::vector<std::string>{
            R"({"jsonrpc":"2.0","method":"window/logMessage","params":{"type":4,"message":"Request \u0027quorvale/unknown\u0027 was not handled."}})"});
    s.Send(
        R"({"id":7,"method":"inlayHint/resolve","params":{"position":{"line":1,"character":2},"label":"x: ","kind":1}})");
    std::vector<std::string> answer = s.Take();
    ASSERT_EQ(answer.size(), 1u);
    // Matches only the start of the result, so members after the label may vary.
    EXPECT_NE(answer[0].find(R"("result":{"position":{"line":1,"character":2},"label":"x: ")"), std::string::npos)
        << answer[0];
}

TEST(ServerCoreTest, DisposalIsRepeatableAndEndsTheSteps) {
    ServerFixture s;
    s.Initialize();
    s.Send(R"({"id":2,"method":"shutdown"})");
    EXPECT_TRUE(s.server.IsDisposed());
    EXPECT_FALSE(s.server.NextAsync());
    // A default stop token can never request a stop, so the false result comes from the disposal
    // alone.
    EXPECT_FALSE(s.server.WaitForWorkAsync({}));
    // "shutdown" has already disposed the server; both further calls must pass without effect.
    s.server.Dispose();
    s.server.Dispose();
    EXPECT_FALSE(s.server.NextAsync());
    EXPECT_TRUE(s.server.RootProject().IsDisposed());
    EXPECT_TRUE(s.server.Periodic().IsDisposed());
}

TEST(ServerCoreTest, AWorkerFactoryIsRequired) {
    ServerFixture s;
    ServiceContainer none;
    try {
        PhpLanguageServer server(ServerOptions{}, &s.reader, &s.writer, none);
        FAIL() << "constructed without a worker factory";
    } catch (const quorvale::InvalidOperationException& failure) {
        EXPECT_STREQ(failure.what(), "quorvale::php::languageserver::IWorkerFactory cannot be resolved.");
    }
}

TEST(ServerCoreTest, ProjectSelection) {
    ServerFixture s;
    s.Initialize(R"({"rootUri":"file:///w"})");
    s.Send(
        R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"php.workspace.includePath":["/lib","/w/vendor"]}}})");
    PhpLanguageServer& server = s.server;
    // An empty path and one outside every folder both fall to the workspace, while other schemes,
    // a "$Metadata$" folder or a query lead to the miscellaneous project.
    for (const auto& [path, name] : std::vector<std::pair<std::u16string, std::u16string>>{
             {u"", u"workspace"},
             {u"file:///w/a.php", u"workspace"},
             {u"file:///elsewhere/a.php", u"workspace"},
             {u"file:///lib/x/a.php", u"include_path"},
             // A workspace folder wins over an include path.
             {u"file:///w/vendor/a.php", u"workspace"},
             {u"PHPMANUAL://strlen.php", u"miscellaneous"},
             {u"file:///x/$Metadata$/a.php", u"miscellaneous"},
             {u"untitled:Untitled-1", u"miscellaneous"},
             {u"file:///w/a.php?query", u"miscellaneous"},
         }) {
        EXPECT_EQ(server.EnsureProject(path).ProjectName().View(), name) << std::string(path.begin(), path.end());
    }
    WorkspaceProject& temp = server.TempProject();
    EXPECT_EQ(&temp, &server.TempProject());
    EXPECT_EQ(temp.ProblemsAnalysisScope(), 1);
    EXPECT_FALSE(temp.EnableComposerNodes());
    ASSERT_EQ(temp.AdditionalReferences().size(), 1u);
    EXPECT_EQ(temp.AdditionalReferences()[0].get(), &server.RootProject());
}

TEST(ServerCoreTest, VersionStampsOrderByMonotonicTimeThenVersion) {
    // The monotonic clock: stepping the wall clock back cannot make a newer
    // text look older and drop an edit.
    static_assert(VersionStamp::Clock::is_steady);
    // Fixed time points keep the table independent of the running clock.
    VersionStamp::Clock::time_point t0{};
    auto t1 = t0 + std::chrono::nanoseconds(1);
    // Time decides before version: {t0, 9} sorts before {t1, 2} despite its higher version, which
    // counts only when the times are equal.
    for (const auto& [a, b, order] : std::vector<std::tuple<VersionStamp, VersionStamp, int>>{
             {{t0, 5}, {t0, 5}, 0},
             {{t0, 4}, {t0, 5}, -1},
             {{t0, 9}, {t1, 2}, -1},
             {{t1, 0}, {t0, 7}, 1},
         }) {
        int64_t got = a.CompareTo(b);
        // Reduces the result to its sign, as only that is compared: -4 gives 0 - 1 = -1.
        EXPECT_EQ((got > 0) - (got < 0), order);
        EXPECT_EQ(a == b, order == 0);
        EXPECT_EQ(a < b, order < 0);
    }
    EXPECT_EQ((VersionStamp{t1, 3}).Hash(), (VersionStamp{t1, 3}).Hash());
    VersionStamp now = VersionStamp::Now(2);
    // Two readings may fall on the same tick, and the versions are equal, so the stamps may be
    // equal too.
    EXPECT_LE(now, VersionStamp::Now(2));
}

} // namespace
