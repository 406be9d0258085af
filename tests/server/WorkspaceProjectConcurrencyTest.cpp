// The workspace project with every loop on a thread of its own, as the
// program runs it: the queues, the periodic step and the file-changes worker
// work while the server's loop changes folders, applies file events and
// edits documents, and while another thread asks the project what it knows.
#include "ServerFixture.h"
#include "WorkspaceTempTree.h"

#include "nodes/FunctionNode.h"
#include "nodes/GlobalCodeNode.h"
#include "project/tables/FileDeclarations.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "syntax/QualifiedName.h"
#include "text/TextSnap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace quorvale::php::languageserver;
using namespace quorvale::php::languageserver::testing;
using quorvale::languageserver::textdocument::ClientUri;

namespace {

using Clock = std::chrono::steady_clock;

/// Runs each worker's loop on a thread of its own until the worker or its
/// token ends it; joins them all when it goes.
class ThreadFactory final : public IWorkerFactory {
public:
    ~ThreadFactory() override {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(lock_);
            threads.swap(threads_);
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    std::shared_future<void> StartBackgroundWorker(std::shared_ptr<IWorker> worker, std::stop_token token) override {
        auto done = std::make_shared<std::promise<void>>();
        std::shared_future<void> handle = done->get_future().share();
        std::lock_guard lock(lock_);
        threads_.emplace_back([worker = std::move(worker), token, done] {
            try {
                while (!token.stop_requested() && worker->NextAsync() && worker->WaitForWorkAsync(token)) {
                }
                done->set_value();
            } catch (...) {
                done->set_exception(std::current_exception());
            }
        });
        return handle;
    }

private:
    std::mutex lock_;
    std::vector<std::thread> threads_;
};

/// The in-memory server of `ServerFixture` with loops on threads; the test's
/// thread is the server's message loop.
struct ThreadedServer {
    using StringInput = quorvale::languageserver::jsonrpc::testing::StringInput;
    using CaptureOutput = quorvale::languageserver::jsonrpc::testing::CaptureOutput;

    std::shared_ptr<ThreadFactory> factory = std::make_shared<ThreadFactory>();
    StringInput in{""};
    CaptureOutput output;
    quorvale::languageserver::jsonrpc::MessageStreamWriter writer{&output};
    quorvale::languageserver::jsonrpc::MessageStreamReader reader{&in, writer, false};
    ServiceContainer services = MakeServices(factory);
    PhpLanguageServer server{ServerFixture::MakeOptions(), &reader, &writer, services};

    static ServiceContainer MakeServices(const std::shared_ptr<ThreadFactory>& factory) {
        ServiceContainer services;
        services.AddService<IWorkerFactory>(factory);
        services.AddService<IFileSystem>(std::make_shared<PhysicalFileSystem>());
        return services;
    }
    void Send(const std::string& json) {
        quorvale::languageserver::jsonrpc::RpcRequest request;
        ASSERT_TRUE(quorvale::languageserver::jsonrpc::JsonSerializer<
                    quorvale::languageserver::jsonrpc::GeneratedSerializerOptions>::TryDeserialize(json, request))
            << json;
        reader.Enqueue(request);
        ASSERT_TRUE(server.NextAsync());
    }
    /// Until the load is over and no file event waits; false after `limit`.
    bool WaitForLoad(std::chrono::seconds limit) {
        const auto until = Clock::now() + limit;
        WorkspaceProject& project = server.RootProject();
        while (Clock::now() < until) {
            if (server.FileChanges().Count() == 0 && !project.IsLoadPending() &&
                project.IndexingCompletedTask().wait_for(std::chrono::milliseconds(500)) == std::future_status::ready &&
                server.FileChanges().Count() == 0 && !project.IsLoadPending())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

std::string FolderChange(const std::string& uri, bool added) {
    const std::string folder = R"([{"uri":")" + uri + R"(","name":"f"}])";
    return R"({"method":"workspace/didChangeWorkspaceFolders","params":{"event":{"added":)" + (added ? folder : "[]") +
           R"(,"removed":)" + (added ? "[]" : folder) + "}}}";
}

std::string FileEvent(const std::string& uri, int type) {
    return R"({"method":"workspace/didChangeWatchedFiles","params":{"changes":[{"uri":")" + uri + R"(","type":)" +
           std::to_string(type) + "}]}}";
}

std::string Quote(const std::string& text) {
    return ServerFixture::Quote(text);
}

std::string FileText(const std::string& name, bool broken) {
    return "<?php\nfunction " + name + "() {}\n" + (broken ? "$broken = ;\n" : "");
}

// Folders p0..p3 of 60 files each; p0 and p1 are workspace folders from the
// start, p2 comes and goes, p3 comes late. A link back to the root in every
// folder must not make the walk go round.
TEST(WorkspaceProjectConcurrencyTest, ALoadUnderFolderChangesFileEventsAndEdits) {
    constexpr int kFolders = 4, kFiles = 60, kRounds = 30;
    WorkspaceTempTree tree("ws-conc");
    for (int f = 0; f < kFolders; ++f) {
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "f" + std::to_string(f) + "_" + std::to_string(i);
            tree.File("p" + std::to_string(f) + "/" + (i % 3 ? "" : "sub/") + name + ".php",
                      FileText(name, i % 7 == 0));
        }
        tree.Link("p" + std::to_string(f) + "/loop", tree.root);
    }
    auto path = [&](int folder, int i) {
        return "p" + std::to_string(folder) + "/" + (i % 3 ? "" : "sub/") + "f" + std::to_string(folder) + "_" +
               std::to_string(i) + ".php";
    };

    ThreadedServer s;
    s.Send(R"({"id":1,"method":"initialize","params":{"capabilities":{},"workspaceFolders":[{"uri":")" +
           tree.Uri("p0") + R"(","name":"a"},{"uri":")" + tree.Uri("p1") +
           R"(","name":"b"}],"initializationOptions":{"clientFeatures":["quorvale/loadStatus"]}}})");
    WorkspaceProject& project = s.server.RootProject();

    // Another thread asks what the project knows while it changes.
    std::atomic<bool> churning{true};
    std::atomic<int> questions{0};
    std::jthread asker([&] {
        while (churning.load(std::memory_order_acquire)) {
            const std::u16string file = tree.Uri16(path(questions.load() % kFolders, questions.load() % kFiles));
            (void)project.IsPhpFile(file);
            (void)project.IsIgnoredFileName(file);
            (void)project.HasFolderForDocument(file);
            (void)project.WarningFlags(nullptr);
            (void)project.PendingLoadCount();
            (void)project.LastLoadStatus();
            (void)project.Folders();
            (void)project.GetCodeConventions(file);
            if (auto node = project.GetNode(file))
                (void)project.IsOpenedInEditor(*node);
            if (questions.load() % 50 == 0)
                (void)project.EnumerateFiles(u"php");
            questions.fetch_add(1, std::memory_order_acq_rel);
        }
    });

    std::vector<std::string> deleted;
    int version = 1;
    for (int round = 0; round < kRounds; ++round) {
        if (round % 3 == 0)
            s.Send(FolderChange(tree.Uri("p2"), true));
        else if (round % 3 == 1)
            s.Send(FolderChange(tree.Uri("p2"), false));
        if (round == kRounds / 2)
            s.Send(FolderChange(tree.Uri("p3"), true));
        // A new file, a deleted one, a changed one.
        const std::string made = "p0/new" + std::to_string(round) + ".php";
        tree.File(made, FileText("made" + std::to_string(round), round % 2 == 0));
        s.Send(FileEvent(tree.Uri(made), 1));
        const std::string gone = path(1, round);
        tree.Remove(gone);
        deleted.push_back(gone);
        s.Send(FileEvent(tree.Uri(gone), 3));
        tree.File(path(0, round), FileText("changed" + std::to_string(round), false));
        s.Send(FileEvent(tree.Uri(path(0, round)), 2));
        // An open document edited twice, closed every other round.
        const std::string open = tree.Uri(path(0, kFiles - 1 - round));
        s.Send(R"({"method":"textDocument/didOpen","params":{"textDocument":{"uri":")" + open +
               R"(","languageId":"php","version":1,"text":)" + Quote(FileText("opened", true)) + "}}}");
        for (int edit = 0; edit < 2; ++edit)
            s.Send(R"({"method":"textDocument/didChange","params":{"textDocument":{"uri":")" + open +
                   R"(","version":)" + std::to_string(++version) + R"(},"contentChanges":[{"text":)" +
                   Quote(FileText("edited" + std::to_string(edit), edit == 0)) + "}]}}");
        if (round % 2 == 0)
            s.Send(R"({"method":"textDocument/didClose","params":{"textDocument":{"uri":")" + open + R"("}}})");
        s.server.NextAsync();
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 4));
    }
    churning.store(false, std::memory_order_release);
    asker.join();
    EXPECT_GT(questions.load(), 0);

    ASSERT_TRUE(s.WaitForLoad(std::chrono::seconds(120))) << "the load never ended";
    EXPECT_EQ(project.PendingLoadCount(), 0);
    // The last round removed p2; p0, p1 and p3 remain.
    std::vector<std::u16string> folders;
    for (const auto& folder : project.Folders())
        folders.push_back(folder.ToString());
    EXPECT_EQ(folders, (std::vector<std::u16string>{tree.Uri16("p0"), tree.Uri16("p1"), tree.Uri16("p3")}));
    // Every file on disk in a folder whose text parses has its node (an open
    // one the editor's); deleted files and files of the removed folder have
    // none, whenever their reads ended.
    std::size_t expected = 0;
    auto expectNode = [&](const std::string& relative, bool parses) {
        expected += parses;
        EXPECT_EQ(bool(project.GetNode(tree.Uri16(relative))), parses) << relative;
    };
    for (int f : {0, 1, 3})
        for (int i = 0; i < kFiles; ++i)
            if (f != 1 || i >= kRounds) {
                // Rewritten by the rounds (valid), open in the editor (the last edit parses) or as made.
                const bool rewritten = f == 0 && (i < kRounds || i >= kFiles - kRounds);
                expectNode(path(f, i), rewritten || i % 7 != 0);
            }
    for (int round = 0; round < kRounds; ++round)
        expectNode("p0/new" + std::to_string(round) + ".php", round % 2 != 0);
    for (const std::string& gone : deleted)
        EXPECT_FALSE(project.GetNode(tree.Uri16(gone))) << gone;
    for (int i = 0; i < kFiles; ++i)
        EXPECT_FALSE(project.GetNode(tree.Uri16(path(2, i)))) << path(2, i);
    EXPECT_EQ(project.NodeCount(), expected);
    // A changed file that is not open was read again.
    for (int round = 0; round < kRounds; ++round) {
        const std::u16string uri = tree.Uri16(path(0, round));
        if (s.server.GetOpenedDocument(uri))
            continue;
        auto node = quorvale::php::nodes::project::containers::FileDeclarations::Tree(project.GetNode(uri));
        ASSERT_TRUE(node) << round;
        ASSERT_EQ(node->Functions().size(), 1u);
        EXPECT_EQ(quorvale::text::Utf16ToUtf8(node->Functions()[0]->Name().View()), "changed" + std::to_string(round));
    }
}

// Disposal while a folder walk and reads are under way ends every loop; the
// project then takes no more work.
TEST(WorkspaceProjectConcurrencyTest, DisposalDuringALoadEndsEveryLoop) {
    WorkspaceTempTree tree("ws-dispose");
    for (int i = 0; i < 1500; ++i)
        tree.File("d" + std::to_string(i % 10) + "/f" + std::to_string(i) + ".php", FileText("f", i % 5 == 0));
    for (int delayMs : {0, 5, 50}) {
        auto s = std::make_unique<ThreadedServer>();
        s->Send(R"({"id":1,"method":"initialize","params":{"capabilities":{},"workspaceFolders":[{"uri":")" +
                tree.Uri() + R"(","name":"a"}]}})");
        WorkspaceProject& project = s->server.RootProject();
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        const auto start = Clock::now();
        s->Send(R"({"id":2,"method":"shutdown"})");
        EXPECT_TRUE(project.IsDisposed());
        const std::size_t queued = project.ReadQueue().Count();
        project.UpdateFile(ClientUri(tree.Uri16("d0/f0.php")), true);
        EXPECT_EQ(project.ReadQueue().Count(), queued) << delayMs;
        EXPECT_FALSE(project.AddFolder(ClientUri(tree.Uri16("d1"))));
        s.reset(); // joins every loop
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(30)) << delayMs;
    }
}

// Two reads of one file stored at the same moment, the newer first or
// second: the newer text is the file's node, and the project's tables hold
// its function alone, also after earlier rounds replaced the file.
TEST(WorkspaceProjectConcurrencyTest, TwoStoresOfOneFileRaceAndTheNewerWins) {
    using quorvale::php::syntax::LanguageFeatures;
    using quorvale::php::syntax::QualifiedName;
    WorkspaceTempTree tree;
    ServerFixture s;
    s.Initialize(tree.InitializeParams());
    WorkspaceProject& project = s.server.RootProject();
    auto document = [&](const std::u16string& uri, const std::string& name, const VersionStamp& stamp) {
        const std::string text = FileText(name, false);
        auto snapshot =
            std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, std::u16string(text.begin(), text.end()), 0);
        return std::make_shared<PhpTextDocument>(&project, ClientUri(uri), std::move(snapshot),
                                                 LanguageFeatures::PhpLevel84, stamp);
    };
    auto function = [&](const std::string& name) {
        return project.GetFunction(QualifiedName::Parse(std::u16string(name.begin(), name.end()), true));
    };
    constexpr int files = 4;
    for (int round = 0; round < 200; ++round) {
        const std::string file = "raced" + std::to_string(round % files) + ".php";
        const std::u16string uri = tree.Uri16(file);
        const VersionStamp older = VersionStamp::Now(-1);
        const VersionStamp newer{older.Time + std::chrono::milliseconds(1), -1};
        const std::string oldName = "older" + std::to_string(round);
        const std::string newName = "newer" + std::to_string(round);
        std::shared_ptr<PhpTextDocument> documents[] = {document(uri, oldName, older), document(uri, newName, newer)};
        if (round % 2)
            std::swap(documents[0], documents[1]);
        std::atomic<int> ready{0};
        auto store = [&](const std::shared_ptr<PhpTextDocument>& stored) {
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            project.UpdateNode(stored, u"test");
        };
        std::thread first(store, documents[0]);
        store(documents[1]);
        first.join();

        auto node = quorvale::php::nodes::project::containers::FileDeclarations::Tree(project.GetNode(uri));
        ASSERT_TRUE(node) << round;
        ASSERT_EQ(node->Functions().size(), 1u) << round;
        EXPECT_EQ(quorvale::text::Utf16ToUtf8(node->Functions()[0]->Name().View()), newName) << round;
        EXPECT_TRUE(function(newName)) << round;
        EXPECT_FALSE(function(oldName)) << round;
        if (round >= files) {
            EXPECT_FALSE(function("newer" + std::to_string(round - files))) << round;
        }
    }
}

} // namespace
