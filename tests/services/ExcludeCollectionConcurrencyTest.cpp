#include "services/ExcludeCollection.h"
#include "services/ReadOnlySpanCharSet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using quorvale::php::languageserver::utils::ExcludeCollection;
using quorvale::php::languageserver::utils::ReadOnlySpanCharSet;

// Readers on other threads see the collection before or after a rebuild,
// never a half-built list.
TEST(ExcludeCollectionTest, ReadersDuringRebuildsSeeWholeStates) {
    ExcludeCollection exclusions;
    const std::vector<std::u16string> globs{u"a/**", u"b/**", u"**/c"};
    exclusions.Rebuild(globs);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop.load()) {
            // Every rebuild holds all three globs.
            if (!exclusions.IsExcluded(u"a/x") || !exclusions.IsExcluded(u"b/x") || !exclusions.IsExcluded(u"z/c"))
                torn.fetch_add(1);
        }
    });
    for (int i = 0; i < 2000; ++i)
        exclusions.Rebuild(globs);
    stop.store(true);
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

// Adds from several threads are never lost, and a thread always finds what
// it added.
TEST(ReadOnlySpanCharSetConcurrencyTest, ConcurrentAddsAreAllKept) {
    ReadOnlySpanCharSet set;
    constexpr int threads = 4, perThread = 500;
    std::vector<std::thread> workers;
    std::atomic<int> added{0}, missing{0};
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                // Every thread adds the shared texts too; only one of them wins each.
                std::u16string own = u"own" + std::u16string(1, char16_t(u'A' + t)) + std::u16string(1, char16_t(i));
                std::u16string shared = u"shared" + std::u16string(1, char16_t(i));
                added += set.TryAdd(own) ? 1 : 0;
                added += set.TryAdd(shared) ? 1 : 0;
                if (!set.Contains(own) || !set.Contains(shared))
                    missing.fetch_add(1);
            }
        });
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(added.load(), threads * perThread + perThread);
    EXPECT_EQ(missing.load(), 0);
}

} // namespace
