// What the server keeps of the texts an editor replaced: the trees and file
// nodes of older versions (and the analyses kept on them) go once newer ones
// are out, however many requests were asked of them.
#include "ServerFixture.h"
#include "WorkspaceTempTree.h"
#include "server/ErrorBucket.h"
#include "server/FileErrors.h"
#include "server/documents/PhpTextDocument.h"
#include "server/workspace/HintsWorker.h"
#include "server/workspace/ProcessFolderWorker.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quorvale::php::languageserver::testing {
namespace {

// Runs each worker to its end where it is started and keeps nothing of it,
// as the server's own threads do: the analyses, the unused-member check and
// its reference counters all run, inside the step that starts them.
// With `DeferHints` the hints wait for `RunHints`, as they do in the editor
// when the next edit comes within their pause.
class RunningFactory final : public IWorkerFactory {
public:
    bool Run = true;
    bool DeferHints = false;
    std::shared_future<void> StartBackgroundWorker(std::shared_ptr<IWorker> worker, std::stop_token token) override {
        if (DeferHints && dynamic_cast<HintsWorker*>(worker.get()))
            deferred_.push_back(std::move(worker));
        else if (dynamic_cast<ProcessFolderWorker*>(worker.get()))
            while (worker->NextAsync()) {
            }
        else if (Run)
            while (worker->NextAsync() && !token.stop_requested() && worker->WaitForWorkAsync(token)) {
            }
        std::promise<void> done;
        done.set_value();
        return done.get_future().share();
    }
    void RunHints() {
        for (const std::shared_ptr<IWorker>& worker : std::exchange(deferred_, {}))
            while (worker->NextAsync()) {
            }
    }

private:
    std::vector<std::shared_ptr<IWorker>> deferred_;
};

// A class with private members (the unused-member check counts their
// references in the closed files that use the class).
constexpr const char* Code = "<?php\n"
                             "namespace Shop;\n"
                             "class Cart {\n"
                             "    private array $items = [];\n"
                             "    private function total(): int { return count($this->items); }\n"
                             "    public function add(string $name): void {\n"
                             "        $this->items[] = $name;\n"
                             "        return;\n"
                             "    }\n"
                             "}\n";

std::string Position(int line, int character) {
    return R"({"line":)" + std::to_string(line) + R"(,"character":)" + std::to_string(character) + "}";
}

std::string Change(const std::string& uri, int version, int fromLine, int toLine, const std::string& text) {
    return R"({"method":"textDocument/didChange","params":{"textDocument":{"uri":")" + uri + R"(","version":)" +
           std::to_string(version) + R"(},"contentChanges":[{"range":{"start":)" + Position(fromLine, 0) +
           R"(,"end":)" + Position(toLine, 0) + R"(},"text":)" + ServerFixture::Quote(text) + "}]}}";
}

// A server over a temporary workspace of `files`, its workers run by a
// `RunningFactory`, with the file `open` open in the editor.
struct OpenWorkspace {
    OpenWorkspace(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& files,
                  const std::string& open)
        : s(Idle(workers)), tree(folder) {
        workers->Run = true;
        std::string text;
        for (const auto& [name, code] : files) {
            tree.File(name, code);
            if (name == open)
                text = code;
        }
        uri = tree.Uri(open);
        s.Initialize(tree.InitializeParams(R"({"php.version":"8.2"})"));
        s.DrainQueues();
        s.Open(uri, text);
        s.DrainQueues();
        document = s.server.GetOpenedDocument(text::Utf8ToUtf16(uri));
    }
    // The server starts its own workers before the workspace exists.
    static std::shared_ptr<IWorkerFactory> Idle(const std::shared_ptr<RunningFactory>& factory) {
        factory->Run = false;
        return factory;
    }

    std::shared_ptr<RunningFactory> workers = std::make_shared<RunningFactory>();
    ServerFixture s;
    WorkspaceTempTree tree;
    std::string uri;
    std::shared_ptr<PhpTextDocument> document;
};

// The completion bench's typing: a text inserted before the method's
// "return" (some parse, some do not), five completions there and an item
// resolved, the edit undone; then the publish, the queues (analyses, the
// unused-member check) and the periodic step.
TEST(RetainedUnitsTest, EditsAndCompletionsKeepNoOlderTree) {
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 6; ++i)
        files.emplace_back("use" + std::to_string(i) + ".php", "<?php\nnamespace Shop;\nfunction use" +
                                                                   std::to_string(i) +
                                                                   "(Cart $c, $x) { $c->add('a'); $x->total(); }\n");
    files.emplace_back("shop.php", Code);
    OpenWorkspace w("units", files, "shop.php");
    ServerFixture& s = w.s;
    const std::string& uri = w.uri;
    const std::shared_ptr<PhpTextDocument>& document = w.document;
    ASSERT_TRUE(document);
    WorkspaceProject& project = s.server.RootProject();

    std::vector<std::weak_ptr<const void>> units;
    std::vector<std::weak_ptr<const void>> nodes;
    int version = 1;
    int id = 100;
    int resolved = 0;
    const std::vector<std::string> typed = {"$this->", "$name->", "Cart::", "new ", "str_", "$"};
    for (int round = 0; round < 12; ++round) {
        // The tree the previous round's publish and analyses used.
        units.push_back(document->CurrentUnit());
        nodes.push_back(project.GetNode(text::Utf8ToUtf16(uri)));
        const std::string text = "        " + typed[round % typed.size()] + "\n";
        s.Send(Change(uri, ++version, 7, 7, text));
        for (int i = 0; i < 5; ++i)
            s.Send(R"({"id":)" + std::to_string(++id) + R"(,"method":"textDocument/completion","params":{)" +
                   R"("textDocument":{"uri":")" + uri + R"("},"position":)" +
                   Position(7, static_cast<int>(text.size()) - 1) + R"(,"context":{"triggerKind":1}}})");
        std::vector<std::string> answers = s.Take("\"items\"");
        ASSERT_EQ(answers.size(), 5u);
        // The middle item, resolved as the editor sends it back.
        const std::string& list = answers.back();
        if (const std::size_t data = list.find("\"data\":", list.size() / 2); data != std::string::npos) {
            const std::size_t end = list.find_first_of(",}", data);
            s.Send(R"({"id":)" + std::to_string(++id) + R"(,"method":"completionItem/resolve","params":{"label":"x",)" +
                   list.substr(data, end - data) + "}}");
            ++resolved;
        }
        units.push_back(document->CurrentUnit());
        nodes.push_back(project.GetNode(text::Utf8ToUtf16(uri)));
        s.Send(Change(uri, ++version, 7, 8, ""));
        document->ParseDirty(u"test");
        s.server.PollAsync();
        s.DrainQueues();
        s.server.PeriodicStep();
        s.Take();
    }
    EXPECT_GT(resolved, 0);
    // The last list's items hold the tree they were found in until the next
    // completion (the last round's two records); every older tree is gone.
    auto live = [](const std::vector<std::weak_ptr<const void>>& held) {
        std::size_t count = 0;
        for (std::size_t i = 0; i + 2 < held.size(); ++i)
            count += !held[i].expired();
        return count;
    };
    EXPECT_EQ(live(units), 0u);
    EXPECT_EQ(live(nodes), 0u);
}

// The hints of an edited text went stale (the edit was undone before they
// ran): the file's hints are still those of the text as opened, and they
// no longer hold its tree once a newer tree is published, yet publish as
// before.
TEST(RetainedUnitsTest, AStaleRunOfHintsLeavesNoOlderTreeHeld) {
    const std::string code = "<?php\n"
                             "namespace Shop;\n"
                             "class Basket {\n"
                             "    public function items(): array {\n"
                             "        $list = array(1);\n"
                             "        return $list;\n"
                             "    }\n"
                             "}\n";
    OpenWorkspace w("hints", {{"basket.php", code}}, "basket.php");
    ServerFixture& s = w.s;
    const std::string& uri = w.uri;
    const std::shared_ptr<PhpTextDocument>& document = w.document;
    ASSERT_TRUE(document);
    ErrorBucket& errors = s.server.RootProject().Errors();
    const std::u16string path(document->CurrentUnit()->FilePath());
    // The fixture's `array(1)` is hinted.
    const std::shared_ptr<const ErrorList> hinted = errors.Get(path).Snapshots[FileErrors::Hints].Errors;
    ASSERT_TRUE(errors.Get(path).Snapshots[FileErrors::Hints].HasErrors());
    std::weak_ptr<const void> asOpened = document->CurrentUnit();

    w.workers->DeferHints = true;
    s.Send(Change(uri, 2, 5, 5, "        $count = 1;\n"));
    document->ParseDirty(u"test");
    s.DrainQueues();
    ASSERT_NE(document->CurrentUnit(), asOpened.lock());
    s.Send(Change(uri, 3, 5, 6, ""));
    w.workers->RunHints();
    s.server.PeriodicStep();
    s.DrainQueues();
    s.Take();

    EXPECT_TRUE(asOpened.expired());
    const ErrorsSnapshot kept = errors.Get(path).Snapshots[FileErrors::Hints];
    EXPECT_EQ(kept.Errors, hinted);
    EXPECT_TRUE(kept.HasErrors());
}

} // namespace
} // namespace quorvale::php::languageserver::testing
