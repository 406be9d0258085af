#include "ServerFixture.h"
#include "server/WorkspaceConventions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace quorvale::php::languageserver;
using namespace quorvale::php::languageserver::testing;

namespace {

// The settings thread replaces the selectors while diagnostics ask for the
// conventions of files. Every answer must come from one whole list: the
// writer only ever publishes "nothing", "406 off" or "406 and 413 off", so a
// context that switches 413 off must switch 406 off as well.
TEST(WorkspaceConventionsConcurrencyTest, ReadersSeeWholeSelectorListsWhileTheyChange) {
    const std::u16string notice = u"php_diagnostic_php0406";
    const std::u16string unused = u"php_diagnostic_php0413";
    ServerFixture s;
    s.Initialize(R"({"capabilities":{},"rootUri":"file:///w"})");
    WorkspaceConventions conventions(&s.server.RootProject());
    std::atomic<int> raised{0};
    conventions.OnChange().Add([&] { raised.fetch_add(1, std::memory_order_relaxed); });

    constexpr int kReaders = 3;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    // Per reader: whether it has seen 406 off, and seen it on.
    std::vector<std::atomic<bool>> sawOff(kReaders), sawOn(kReaders);
    std::vector<std::jthread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&, r] {
            while (!done.load(std::memory_order_acquire)) {
                auto context = conventions.FileContext(u"file:///w/src/a.php");
                std::optional<std::u16string> value;
                bool noticeOff = context->TryGetConvention(notice, value);
                bool unusedOff = context->TryGetConvention(unused, value);
                if ((unusedOff && !noticeOff) || noticeOff == context->IsEmpty())
                    torn.fetch_add(1, std::memory_order_relaxed);
                (noticeOff ? sawOff : sawOn)[r].store(true, std::memory_order_release);
            }
        });
    }

    // The writer goes on until every reader has seen both states, so a
    // loaded machine cannot end the changes before the readers ran.
    int expected = 0;
    auto everyReaderSawBoth = [&] {
        for (int r = 0; r < kReaders; ++r)
            if (!sawOff[r].load(std::memory_order_acquire) || !sawOn[r].load(std::memory_order_acquire))
                return false;
        return true;
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int round = 0; round < 200 || !everyReaderSawBoth(); ++round) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the readers never saw both states";
        conventions.ClearProblemsSelector();
        expected += round > 0 ? 1 : 0;
        std::this_thread::yield();
        conventions.SetProblemsSelector(u"src/**", std::vector<std::u16string>{notice});
        ++expected;
        if (round % 2 == 0) {
            conventions.SetProblemsSelector(u"src/*", std::vector<std::u16string>{notice, unused});
            ++expected;
        }
        std::this_thread::yield();
    }
    done.store(true, std::memory_order_release);
    readers.clear();

    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(raised.load(), expected);
}

} // namespace
