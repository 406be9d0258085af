#include "ServerFixture.h"
#include "server/documents/PhpTextDocument.h"
#include "text/TextSnap.h"
#include "syntax/FatalErrors.h"
#include "types/errors/LegacyErrorInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace quorvale::php::languageserver;
using namespace quorvale::php::languageserver::testing;

namespace {

constexpr const char* kPublish = "textDocument/publishDiagnostics";

std::shared_ptr<const ErrorList> OneAnalysisError() {
    using quorvale::php::controlflow::analysis::errors::CommonError;
    using quorvale::php::controlflow::analysis::errors::LegacyErrorInfo;
    return std::make_shared<const ErrorList>(
        ErrorList{CommonError(LegacyErrorInfo::Get(quorvale::php::syntax::FatalErrors::syntax_error), {6, 1}, {u"x"})});
}

void TypeAt(ServerFixture& s, const std::string& uri, int version, int line, int character, const std::string& text) {
    const std::string at = R"({"line":)" + std::to_string(line) + R"(,"character":)" + std::to_string(character) + "}";
    s.Send(R"({"method":"textDocument/didChange","params":{"textDocument":{"uri":")" + uri + R"(","version":)" +
           std::to_string(version) + R"(},"contentChanges":[{"range":{"start":)" + at + R"(,"end":)" + at +
           R"(},"text":)" + ServerFixture::Quote(text) + "}]}}");
}

// An analysis of a text the editor has changed since ends after the edit:
// its list would reach the client after that edit and show what the text no
// longer says. The file waits for the parse of the newer text, which
// publishes it, also when the held list cleared the file.
TEST(ServerDiagnosticsTest, AListOfASupersededTextIsNeverPublished) {
    const std::u16string path = u"file:///w/a.php";
    for (const bool clears : {false, true}) {
        ServerFixture s;
        s.Initialize(R"({"rootUri":"file:///w"})");
        WorkspaceProject& project = s.server.RootProject();
        s.Open("file:///w/a.php", "<?php\n$a = 1;\n");
        s.server.PollAsync();
        std::shared_ptr<const WorkspaceProject::IFileInfo> first = project.GetNode(path);
        ASSERT_TRUE(first);
        if (clears) {
            project.UpdateAnalysisErrors(first, OneAnalysisError());
            s.server.PollAsync();
            ASSERT_EQ(s.Take(kPublish).size(), 1u);
        }
        s.Take();
        s.ReplaceText("file:///w/a.php", 2, "<?php\n$a = 2;\n");
        // The first text's analysis ends now.
        project.UpdateAnalysisErrors(first, clears ? std::make_shared<const ErrorList>() : OneAnalysisError());
        s.server.PollAsync();
        s.server.PeriodicStep();
        EXPECT_TRUE(s.Take(kPublish).empty()) << clears;
        EXPECT_TRUE(project.Errors().IsHeld(path)) << clears;

        // The pause is over: the new text is parsed and the file published
        // with it (and the first text's list until the new one's analysis).
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        s.server.PeriodicStep();
        std::vector<std::string> published = s.Take(kPublish);
        ASSERT_EQ(published.size(), 1u) << clears;
        EXPECT_EQ(published[0].find(R"("diagnostics":[])") != std::string::npos, clears) << published[0];
        EXPECT_FALSE(project.Errors().IsHeld(path));
        // Without a later edit the new text's lists go out at once.
        project.UpdateAnalysisErrors(project.GetNode(path), OneAnalysisError());
        s.server.PollAsync();
        EXPECT_EQ(s.Take(kPublish).size(), 1u) << clears;
    }
}

// A refresh while the editor's newest text waits for its parse holds the
// file; a parse that passes the text over (a retyped name after a failed
// parse) still publishes it.
TEST(ServerDiagnosticsTest, ATextPassedOverReleasesTheHeldFile) {
    const std::u16string path = u"file:///w/a.php";
    ServerFixture s;
    s.Initialize(R"({"rootUri":"file:///w"})");
    s.Open("file:///w/a.php", "<?php\n$name = ;\n");
    s.server.PollAsync();
    ASSERT_EQ(s.Take(kPublish).size(), 1u);
    TypeAt(s, "file:///w/a.php", 2, 1, 3, "x");
    s.Send(R"({"method":"workspace/diagnostics/refresh","params":null})");
    EXPECT_TRUE(s.Take(kPublish).empty());
    EXPECT_TRUE(s.server.RootProject().Errors().IsHeld(path));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int64_t parsed = s.server.GetOpenedDocument(path)->ParsedTexts();
    s.server.PeriodicStep();
    EXPECT_EQ(s.server.GetOpenedDocument(path)->ParsedTexts(), parsed) << "the retyped name is not parsed";
    EXPECT_EQ(s.Take(kPublish).size(), 1u);
    EXPECT_FALSE(s.server.RootProject().Errors().IsHeld(path));
}

// The tree a parse replaces is freed after the new text's diagnostics are
// out, by the periodic step, whoever parsed.
TEST(ServerDiagnosticsTest, AReplacedTreeIsFreedAfterThePublish) {
    const std::u16string path = u"file:///w/a.php";
    ServerFixture s;
    s.Initialize(R"({"rootUri":"file:///w"})");
    WorkspaceProject& project = s.server.RootProject();
    s.Open("file:///w/a.php", "<?php\n$a = 1;\n");
    s.server.PollAsync();
    s.DrainQueues(); // the queued analysis holds the node too
    std::weak_ptr<const WorkspaceProject::IFileInfo> first = project.GetNode(path);
    ASSERT_FALSE(first.expired());
    // A request parses the edited text.
    // A tree with a declaration error: it is stored and published.
    s.ReplaceText("file:///w/a.php", 2, "<?php\nclass A { function f(); }\n");
    s.server.GetOpenedDocument(path)->ParseDirty(u"test");
    ASSERT_NE(project.GetNode(path).get(), first.lock().get());
    EXPECT_FALSE(first.expired()) << "freed before the publish";
    s.server.PollAsync();
    EXPECT_EQ(s.Take(kPublish).size(), 1u);
    s.server.PeriodicStep();
    EXPECT_TRUE(first.expired());
}

// A typing session with parses between: whatever the parses make of the
// texts (a tree of a text typed meanwhile, or none since the open), the
// versions held keep a chain of a few steps to the newest text, however many
// keystrokes went by.
TEST(ServerDiagnosticsTest, TypingKeepsTheChainOfTextsShort) {
    using quorvale::text::snapshot::TextSnap;
    const std::u16string path = u"file:///w/a.php";
    struct Case {
        const char* name;
        std::string typed; // typed at the start of line 1, again and again
        std::size_t keystrokes;
    };
    for (const Case& c : std::vector<Case>{
             {"never parses", "(x", 20},
             {"never parses", "(x", 120},
             {"parses now and then", "1;", 20},
             {"parses now and then", "1;", 120},
         }) {
        ServerFixture s;
        s.Initialize(R"({"rootUri":"file:///w"})");
        s.Open("file:///w/a.php", "<?php\n$a = 1;\n");
        s.server.PollAsync();
        std::shared_ptr<PhpTextDocument> document = s.server.GetOpenedDocument(path);
        std::vector<std::weak_ptr<TextSnap>> versions{std::dynamic_pointer_cast<TextSnap>(document->ContentSnap())};
        for (std::size_t i = 0; i < c.keystrokes; ++i) {
            const std::string ch(1, c.typed[i % c.typed.size()]);
            TypeAt(s, "file:///w/a.php", static_cast<int>(i) + 2, 1, static_cast<int>(i), ch);
            versions.push_back(std::dynamic_pointer_cast<TextSnap>(document->ContentSnap()));
            if (i % 7 == 6) { // a pause: the periodic step parses, the project publishes
                document->ParseDirty(u"test");
                s.server.PollAsync();
                s.DrainQueues();
                s.server.PeriodicStep();
            }
        }
        document->ParseDirty(u"test");
        s.server.PollAsync();
        s.DrainQueues();
        s.server.PeriodicStep();
        auto oldest = std::ranges::find_if(versions, [](const auto& version) { return !version.expired(); });
        ASSERT_NE(oldest, versions.end()) << c.name;
        std::size_t steps = 0;
        oldest->lock()->WalkChanges(nullptr, [&](const auto&, bool) { ++steps; });
        EXPECT_LE(steps, 4u) << c.name << ", " << c.keystrokes << " keystrokes";
    }
}

TEST(ServerDiagnosticsTest, OpenFixAndClose) {
    ServerFixture s;
    s.Initialize(R"({"rootUri":"file:///w","initializationOptions":{"php.version":"8.2"}})");
    s.Take();
    s.Open("file:///w/a.php", "<?php\necho 1\necho 2;\n");
    // The worker step publishes the open file's new diagnostics.
    s.server.PollAsync();
    EXPECT_EQ(
        s.Take(kPublish),
        std::vector<std::string>{
            R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":"file:///w/a.php","diagnostics":[{"range":{"start":{"line":2,"character":0},"end":{"line":2,"character":4}},"code":"PHP2014","source":"PHP","message":"Syntax error: unexpected token \u0027echo\u0027","severity":1}]}})"});
    // Edits are parsed by the periodic step, after a pause in typing.
    s.ReplaceText("file:///w/a.php", 2, "<?php\necho 1;\necho 2;\n");
    s.server.PollAsync();
    EXPECT_TRUE(s.Take(kPublish).empty());
    s.server.PeriodicStep();
    EXPECT_TRUE(s.Take(kPublish).empty()) << "parsed before the pause";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    s.server.PeriodicStep();
    EXPECT_EQ(
        s.Take(kPublish),
        std::vector<std::string>{
            R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":"file:///w/a.php","diagnostics":[]}})"});

    // Broken again and closed: a file of a workspace folder keeps its
    // diagnostics after the editor closes it.
    s.ReplaceText("file:///w/a.php", 3, "<?php\n$a = ;\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    s.server.PeriodicStep();
    EXPECT_EQ(s.Take(kPublish).size(), 1u);
    s.Close("file:///w/a.php");
    s.server.PollAsync();
    s.server.PeriodicStep();
    EXPECT_TRUE(s.Take(kPublish).empty());
}

// The step that opens a document leaves its diagnostics waiting neither for
// the next message nor for a periodic turn: the wait after it ends at once
// and the next step publishes them; with nothing to publish the wait lasts
// until a message comes. The idle wait is made longer than any test run, so
// a wait that should not happen hangs the test instead of racing a clock.
TEST(ServerDiagnosticsTest, TheWaitAfterAnOpenEndsAtOnce) {
    using Clock = std::chrono::steady_clock;
    ServerOptions options = ServerFixture::MakeOptions();
    options.IdleWaitMilliseconds = 0;
    ServerFixture s(std::move(options));
    s.Initialize();
    s.Take();
    s.Open("file:///a.php", "<?php\n$a = ;\n");
    EXPECT_TRUE(s.server.WaitForWorkAsync({}));
    EXPECT_TRUE(s.server.NextAsync());
    EXPECT_EQ(s.Take(kPublish).size(), 1u);

    std::jthread message([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        s.reader.Enqueue(std::nullopt);
    });
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(s.server.WaitForWorkAsync({}));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(90));
}

TEST(ServerDiagnosticsTest, AFileThatLeavesEveryProjectIsCleared) {
    ServerFixture s;
    s.Initialize(R"({"rootUri":"file:///w"})");
    s.Open("file:///elsewhere/b.php", "<?php\n$a = ;\n");
    s.Open("file:///w/sub/c.php", "<?php\n$c = ;\n");
    s.Open("untitled:Untitled-1", "<?php\n$u = ;\n");
    s.server.PollAsync();
    EXPECT_EQ(s.Take(kPublish).size(), 3u);
    const std::string cleared = R"(","diagnostics":[]}})";
    s.Close("file:///elsewhere/b.php");
    s.Close("untitled:Untitled-1");
    s.server.PeriodicStep();
    std::vector<std::string> published = s.Take(kPublish);
    ASSERT_EQ(published.size(), 2u);
    EXPECT_NE(published[0].find("file:///elsewhere/b.php" + cleared), std::string::npos) << published[0];
    EXPECT_NE(published[1].find("untitled:Untitled-1" + cleared), std::string::npos) << published[1];

    // Removing the folder clears the files under it.
    s.Close("file:///w/sub/c.php");
    s.Send(
        R"({"method":"workspace/didChangeWorkspaceFolders","params":{"event":{"added":[],"removed":[{"uri":"file:///w","name":"w"}]}}})");
    s.server.PeriodicStep();
    published = s.Take(kPublish);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_NE(published[0].find("file:///w/sub/c.php" + cleared), std::string::npos) << published[0];
}

// The numbers of the lists sent are kept only while a file's lists may still
// come late: a long session of files opened and closed leaves none behind.
TEST(ServerDiagnosticsTest, OpenAndCloseCyclesLeaveNoSentNumbers) {
    ServerFixture s;
    s.Initialize(R"({"rootUri":"file:///w"})");
    s.Take();
    auto sentCount = [&] {
        std::size_t count =
            s.server.RootProject().Errors().SentCount() + s.server.IncludePathProject().Errors().SentCount();
        if (WorkspaceProject* temp = s.server.TempProjectIfCreated())
            count += temp->Errors().SentCount();
        return count;
    };
    std::size_t published = 0;
    for (int i = 0; i < 500; ++i) {
        std::string uri = i % 3 == 0   ? "untitled:Untitled-" + std::to_string(i)
                          : i % 3 == 1 ? "file:///elsewhere/f" + std::to_string(i) + ".php"
                                       : "file:///w/f" + std::to_string(i) + ".php";
        s.Open(uri, "<?php\n$a = ;\n");
        s.server.PollAsync();
        s.Close(uri);
        s.server.PeriodicStep();
        published += s.Take(kPublish).size();
    }
    // The workspace files keep their diagnostics until their folder goes.
    s.Send(
        R"({"method":"workspace/didChangeWorkspaceFolders","params":{"event":{"added":[],"removed":[{"uri":"file:///w","name":"w"}]}}})");
    s.server.PeriodicStep();
    published += s.Take(kPublish).size();
    EXPECT_EQ(published, 1000u);
    EXPECT_EQ(sentCount(), 0u);
}

TEST(ServerDiagnosticsTest, AnOpenFileUnderTheIncludePathShowsItsErrors) {
    ServerFixture s;
    s.Initialize(R"({"rootUri":"file:///w"})");
    s.Send(
        R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"php.workspace.includePath":"/opt/lib"}}})");
    s.Take();
    s.Open("file:///opt/lib/a.php", "<?php\n$a = ;\n");
    ASSERT_EQ(&s.server.EnsureProject(u"file:///opt/lib/a.php"), &s.server.IncludePathProject());
    s.server.PollAsync();
    std::vector<std::string> published = s.Take(kPublish);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_NE(published[0].find(R"("uri":"file:///opt/lib/a.php","diagnostics":[{)"), std::string::npos)
        << published[0];
}

TEST(ServerDiagnosticsTest, RefreshRepublishesEveryFile) {
    ServerFixture s;
    s.Initialize();
    s.Open("file:///a.php", "<?php\n$a = ;\n");
    s.Open("file:///b.php", "<?php\n$b = 1;\n");
    s.Open("phpmanual://strlen.php", "<?php\n$m = ;\n");
    s.server.PollAsync();
    s.server.PeriodicStep();
    std::vector<std::string> first = s.Take(kPublish);
    ASSERT_EQ(first.size(), 2u);
    // A manual page never shows diagnostics.
    EXPECT_NE(first[1].find(R"("uri":"phpmanual://strlen.php","diagnostics":[]})"), std::string::npos) << first[1];
    s.Send(R"({"method":"workspace/diagnostics/refresh","params":null})");
    EXPECT_EQ(s.Take(kPublish).size(), 2u);
    // The answer waits for the analyses the opened files queued.
    s.DrainQueues();
    s.Send(R"({"id":3,"method":"workspace/diagnostics"})");
    // Answered on the pool.
    std::vector<std::string> answer;
    for (int i = 0; i < 3000 && answer.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        answer = s.Take(R"("id":3)");
    }
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_NE(answer[0].find(R"("result":[{"uri":"file:///a.php","diagnostics":[{)"), std::string::npos) << answer[0];
}

TEST(ServerDiagnosticsTest, AnotherPhpVersionReparsesTheOpenDocuments) {
    ServerFixture s;
    s.Initialize(R"({"capabilities":{},"initializationOptions":{"php.version":"8.2"}})");
    s.Open("file:///m.php", "<?php\n$y = match($x) { 1 => 2 };\n");
    s.server.PollAsync();
    EXPECT_TRUE(s.Take(kPublish).empty());
    s.Send(R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"php.version":"7.4"}}})");
    EXPECT_EQ(s.server.GetOpenedDocument(u"file:///m.php")->LanguageFeatures(),
              quorvale::php::syntax::LanguageFeatures::PhpLevel74 |
                  quorvale::php::syntax::LanguageFeatures::AllowShortOpenTag);
    s.server.PollAsync();
    std::vector<std::string> published = s.Take(kPublish);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_NE(published[0].find(R"("range":{"start":{"line":1,)"), std::string::npos) << published[0];
    // Short open tags off: the document's level loses the bit.
    s.Send(
        R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"php.workspace.shortOpenTag":false}}})");
    EXPECT_EQ(s.server.GetOpenedDocument(u"file:///m.php")->LanguageFeatures(),
              quorvale::php::syntax::LanguageFeatures::PhpLevel74);
}

TEST(ServerDiagnosticsTest, BladeErrorsMapBackToTheTemplate) {
    ServerFixture s;
    s.Initialize();
    s.Open("file:///v/a.blade.php", "<div>\n  <p>hi</p>\n  {{ $a + }}\n</div>\n");
    s.server.PollAsync();
    std::vector<std::string> published = s.Take(kPublish);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_NE(published[0].find(R"("range":{"start":{"line":2,)"), std::string::npos) << published[0];
}

} // namespace
