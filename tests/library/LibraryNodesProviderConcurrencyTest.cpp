// Books asked for from many threads at once: each book is read and built
// once per language, every caller gets that one node, and merged libraries
// made at the same time from overlapping lists come out alike.
#include "library/provider/LibraryNodesProvider.h"
#include "support/ThreadPool.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace quorvale::php::library {
namespace {

using manual::model::Content;

TEST(LibraryNodesProviderConcurrencyTest, ManyThreadsGetOneNodePerBook) {
    std::mutex mutex;
    std::map<std::u16string, int> reads;
    // The reader can run on several threads at once, so the lock guards the map. It is released
    // before the content is fetched, so slow reads don't queue behind each other here.
    LibraryNodesProvider provider([&](std::u16string_view name, Content& content) {
        {
            std::lock_guard lock(mutex);
            ++reads[std::u16string(name)];
        }
        return LibraryNodesProvider::TryGetContent(name, content);
    });
    provider.SetCurrentLanguageId(u"en");
    const std::vector<std::u16string> names{u"json", u"ctype", u"", u"no-such-book", u"JSON", u"spl"};
    constexpr int threadCount = 8;
    // Sized before the threads start: thread t appends only to seen[t] and the outer vector never
    // moves, so no lock is needed.
    std::vector<std::vector<std::shared_ptr<const LibraryNode>>> seen(threadCount);
    std::atomic<bool> go{false};
    {
        // Leaving this block joins every jthread, which is what makes the unlocked reads of seen
        // and reads below it legal.
        std::vector<std::jthread> threads;
        for (int t = 0; t < threadCount; ++t)
            threads.emplace_back([&, t] {
                // Holds the early threads back until all eight exist, so that the lookups overlap.
                while (!go.load(std::memory_order_acquire))
                    std::this_thread::yield();
                for (std::size_t i = 0; i < names.size(); ++i) {
                    // Each thread starts at another name: thread 0 with json, thread 1 with ctype,
                    // thread 4 with JSON, and thread 6 wraps round to json again.
                    const std::u16string& name = names[(i + static_cast<std::size_t>(t)) % names.size()];
                    std::shared_ptr<const LibraryNode> library;
                    provider.TryGetBook(name, library);
                    seen[t].push_back(library);
                }
            });
        go.store(true, std::memory_order_release);
    }
    // The same node for a name on every thread.
    for (int t = 0; t < threadCount; ++t)
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Undoes the rotation to find where thread t stored name i. For t = 7 and i = 0 it
            // gives (0 + 6 - 1) % 6 = 5, and step 5 of thread 7 asked for names[(5 + 7) % 6],
            // which is names[0]. Adding the size first keeps the unsigned subtraction from
            // wrapping.
            std::size_t index = (i + names.size() - static_cast<std::size_t>(t) % names.size()) % names.size();
            EXPECT_EQ(seen[t][index], seen[0][i]) << t << " " << i;
        }
    // Read once, in the spelling of whichever thread came first.
    EXPECT_EQ(reads[u"json"] + reads[u"JSON"], 1);
    EXPECT_EQ(reads[u"ctype"], 1);
    EXPECT_EQ(reads[u""], 1);
    // A miss is remembered too: eight threads ask for this name, but the reader is called once.
    EXPECT_EQ(reads[u"no-such-book"], 1);
    EXPECT_EQ(seen[0][3], nullptr);
    EXPECT_EQ(seen[0][4], seen[0][0]);
}

TEST(LibraryNodesProviderConcurrencyTest, LanguageChangesWhileBooksLoad) {
    LibraryNodesProvider provider;
    provider.SetCurrentLanguageId(u"de");
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::jthread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            while (!stop.load(std::memory_order_acquire)) {
                std::shared_ptr<const LibraryNode> library;
                // Either language is right here, since a switch may fall just before or during the
                // lookup. The language is set before the readers start, so the culture's own
                // language can't show up.
                if (!provider.TryGetBook(u"ctype", library) ||
                    (library->Language() != u"de" && library->Language() != u"fr"))
                    wrong.fetch_add(1);
            }
        });
    // Even steps set fr and odd steps de, so the last one, i = 199, leaves de. The language check
    // at the end relies on that.
    for (int i = 0; i < 200; ++i)
        provider.SetCurrentLanguageId(i % 2 ? u"de" : u"fr");
    stop.store(true, std::memory_order_release);
    // Destroying the jthreads joins them. The stop flag has to be set first, or the readers would
    // loop on and this would not return.
    readers.clear();
    EXPECT_EQ(wrong.load(), 0);
    // Once the language rests, the book is of that language and stays one node.
    std::shared_ptr<const LibraryNode> first, second;
    ASSERT_TRUE(provider.TryGetBook(u"ctype", first));
    ASSERT_TRUE(provider.TryGetBook(u"CTYPE", second));
    EXPECT_EQ(first->Language(), u"de");
    EXPECT_EQ(first, second);
}

TEST(LibraryNodesProviderConcurrencyTest, OverlappingBookListsAtOnce) {
    LibraryNodesProvider provider;
    const std::vector<std::vector<std::u16string>> lists{
        {u"default", u"json", u"ctype"}, {u"ctype", u"Default", u"spl"}, {u"json", u"spl", u"ctype", u"json"}};
    // Sizes from one call at a time, as the yardstick for the concurrent runs below.
    std::vector<std::size_t> expected;
    for (const auto& list : lists) {
        auto library = provider.GetNodeForBooks(list, u"en", 1);
        expected.push_back(library->Functions().size() + library->Types().size() + library->Constants().size());
    }
    constexpr int rounds = 4;
    // Declared after provider and lists, so destroyed before them: a future from std::async waits
    // for its task, and the tasks hold references to both.
    std::vector<std::future<std::size_t>> results;
    for (int round = 0; round < rounds; ++round)
        for (const auto& list : lists)
            results.push_back(std::async(std::launch::async, [&provider, &list] {
                auto library = provider.GetNodeForBooks(list, u"en");
                std::size_t count = library->Functions().size() + library->Types().size() + library->Constants().size();
                // Lookups from several threads over the same fresh node.
                return library->GetFunction(syntax::QualifiedName::Parse(u"ctype_alpha", true)) ? count : 0;
            }));
    // Results were pushed round by round in list order, so i % 3 picks the list: result 7 is round
    // 2, list 1.
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i].get(), expected[i % lists.size()]) << i;
}

TEST(LibraryNodesProviderConcurrencyTest, LoadingFromInsideThePoolFinishes) {
    // Every pool worker busy with a load of its own: the callers take the
    // books themselves instead of waiting for workers that cannot start.
    LibraryNodesProvider provider;
    const std::vector<std::u16string> list{u"json", u"ctype", u"spl", u"pcre"};
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of two.
    unsigned workers = std::max(2u, std::thread::hardware_concurrency());
    std::vector<std::shared_ptr<std::promise<std::size_t>>> done;
    for (unsigned i = 0; i < workers * 2; ++i) {
        auto promise = std::make_shared<std::promise<std::size_t>>();
        done.push_back(promise);
        languageserver::jsonrpc::ThreadPool::Shared().Queue([&provider, &list, promise] {
            promise->set_value(provider.GetNodeForBooks(list, u"en")->Functions().size());
        });
    }
    // A promise hands out its future only once, so number 0 is used up here and the loop starts at
    // 1.
    std::size_t first = done[0]->get_future().get();
    EXPECT_GT(first, 0u);
    for (std::size_t i = 1; i < done.size(); ++i) {
        auto future = done[i]->get_future();
        ASSERT_EQ(future.wait_for(std::chrono::seconds(120)), std::future_status::ready);
        EXPECT_EQ(future.get(), first);
    }
}

} // namespace
} // namespace quorvale::php::library
