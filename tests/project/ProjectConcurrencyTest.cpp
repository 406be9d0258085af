/*
 * Runs the folder watcher, the editorconfig workspace and the event source from several threads at
 * once and checks what must hold for any interleaving. Threads are `std::jthread` objects that
 * join when destroyed, so ending a block or clearing the vector is what makes the results ready to
 * read.
 */
#include "TempFolder.h"

#include "text/EventSource.h"
#include "project/editorconfig/FileContext.h"
#include "project/editorconfig/GlobHelper.h"
#include "project/nodes/FolderContentService.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>
#include <vector>

using quorvale::text::Utf8ToUtf16;

TEST(ProjectConcurrency, FirstWatcherCallsLeaveOneWatcher) {
    quorvale::testing::TempFolder dir;
    quorvale::php::nodes::project::FolderContentService service(Utf8ToUtf16(dir.Path().string()), true);
    std::vector<std::shared_ptr<quorvale::utils::filesystem::FileSystemWatcher>> seen(8);
    {
        // Each thread writes its own slot, and the block's end joins them all, so `seen` needs no
        // lock.
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&, i] { seen[i] = service.EnsureFsWatcher(); });
    }
    for (const auto& w : seen) {
        ASSERT_TRUE(w);
        EXPECT_EQ(w, seen[0]);
    }
    seen.clear();
    service.Dispose();
}

TEST(ProjectConcurrency, WorkspaceQuestionsAndInvalidations) {
    using namespace quorvale::editorconfig;
    auto reader = [](const std::u16string& path) -> std::unique_ptr<std::istream> {
        // The suffix has 14 characters; testing the length first keeps the subtraction from
        // wrapping on shorter paths.
        if (path.size() < 14 || path.substr(path.size() - 14) != u"/.editorconfig")
            return nullptr;
        return std::make_unique<std::istringstream>("[*.php]\nk = v\n[src/**]\ns = 1\n");
    };
    auto ws = std::make_shared<Workspace>(u"/r", reader);
    std::atomic<int> changes{0};
    ws->OnChange().Add([&](Workspace&) { changes.fetch_add(1); });
    std::atomic<bool> stop{false};
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // Only seven folders are used, a0 to a6, so the threads keep meeting on the same
                // paths while another thread invalidates them.
                FileContext context(ws, u"/r/src/a" + Utf8ToUtf16(std::to_string((i + t) % 7)) + u"/x.php");
                std::optional<std::u16string> value;
                EXPECT_TRUE(context.TryGetConvention(u"k", value));
                GlobHelper::GlobToPredicate(u"*.{a" + Utf8ToUtf16(std::to_string(i % 13)) + u",b}");
            }
        });
    threads.emplace_back([&] {
        for (int i = 0; i < 300; ++i) {
            ws->InvalidateEditorConfigFile(u"/r/.editorconfig", i % 2 == 0);
            ws->InvalidateDirectory(u"/r/src");
        }
    });
    threads.clear();
    EXPECT_GT(changes.load(), 0);
}

TEST(ProjectConcurrency, EventHandlersChangeWhileRaising) {
    quorvale::utils::EventSource<int> event;
    std::atomic<int> calls{0};
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                // Each thread raises while its own handler is registered, which guarantees 4 * 500
                // = 2000 calls. Handlers of other threads may add more, hence the lower bound
                // below.
                auto token = event.Add([&](int) { calls.fetch_add(1); });
                event.Raise(i);
                event.Remove(token);
            }
        });
    threads.clear();
    EXPECT_GE(calls.load(), 2000);
    EXPECT_TRUE(event.Empty());
}
