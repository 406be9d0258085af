// Searches of different kinds at once over the same trees, and the search
// spread over chunks of files, give the lists of one search on one thread.
#include "ReferenceSearchSupport.h"

#include "refactoring/RefactoringFactory.h"
#include "refactoring/visitors/FindNodeVisitor.h"
#include "support/ThreadPool.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvale::php::refactoring {
namespace {

using ::quorvale::languageserver::protocol::NodeKind;
using testing::DescribeReferences;
using testing::Fixture;
using testing::FixtureFile;
using testing::MakeFixture;

/// Files that each mention the searched names: a function, a class, a
/// constant, a global and a parameter with its named arguments.
std::vector<std::u16string> Codes() {
    // The first entry holds the declarations and the 24 after it hold uses, so entry `i` of the
    // loop lands at index `i + 1`. Both orders matter: the tests take the first file as the home
    // of the names they search.
    std::vector<std::u16string> codes;
    codes.push_back(u"<?php namespace App; const LIMIT = 3; class Item { function __construct(public int $size) {} }\n"
                    u"function make(int $size): Item { return new Item(size: $size); } $count = 0;");
    // Every round adds exactly two named arguments for `make`, `size: 0` and `size: $v` in the
    // first. The third `size:` belongs to the constructor of `Item`. The expected count of 2 + 2 *
    // 24 in the chunk test depends on this.
    for (int i = 0; i < 24; ++i) {
        // The number keeps aliases and functions apart, so `It3` is an alias in one file only, the
        // one at index 4.
        const std::u16string n = ::quorvale::text::Utf8ToUtf16(std::to_string(i));
        codes.push_back(u"<?php namespace App;\nuse App\\Item as It" + n + u";\n/** @param Item $item */\n"
                        u"function use" + n + u"(Item $item) { global $count; $count++; $x = make(size: " + n +
                        u"); echo LIMIT, \\App\\LIMIT, __LINE__; return new It" + n + u"(size: LIMIT); }\n"
                        u"$f = fn($v) => make(size: $v); echo $GLOBALS['count']; strlen('make');");
    }
    return codes;
}

struct Case {
    const char16_t* Name;
    NodeKind Kind;
};

TEST(ReferenceSearchConcurrencyTest, SearchesAtOnceGiveTheOneThreadLists) {
    const std::vector<std::u16string> codes = Codes();
    // `files` stores raw pointers into `codes` and `paths`, so both must outlive it and stay
    // unchanged once the pointers are taken.
    std::vector<std::u16string> paths;
    std::vector<FixtureFile> files;
    for (std::size_t i = 0; i < codes.size(); ++i)
        paths.push_back(u"/c/f" + ::quorvale::text::Utf8ToUtf16(std::to_string(i)) + u".php");
    // A second loop, because growing `paths` may move its strings, and a short string keeps its
    // characters inside the object. Pointers taken while `paths` still grew could dangle.
    for (std::size_t i = 0; i < codes.size(); ++i)
        files.push_back({paths[i].c_str(), codes[i].c_str()});
    // The order of the rows ties the test together: row `t` is also `expected[t]`, `fixtures[t]`,
    // thread `t` and `mismatches[t]`.
    const Case cases[] = {
        {u"App\\make", NodeKind::Function}, {u"App\\Item", NodeKind::Type},
        {u"App\\LIMIT", NodeKind::Constant}, {u"count", NodeKind::GlobalVariable},
        {u"__LINE__", NodeKind::MagicConstant}, {u"strlen", NodeKind::Function | NodeKind::IsSimpleName},
        {u"int", NodeKind::Type}, {u"It3", NodeKind::Type | NodeKind::IsAlias},
    };
    // The one-thread lists come from projects of their own; the searches at
    // once run over trees no search has read yet (doc comments and analysis
    // are made on first use).
    std::vector<std::string> expected;
    for (const Case& row : cases) {
        Fixture alone = MakeFixture(files, {row.Name, row.Kind});
        expected.push_back(DescribeReferences(
            alone, RefactoringFactory::FindReferencesAt(alone.Files, nullptr, alone.Element.get())));
    }
    // Two empty lists would compare equal, so without this check a search that finds nothing would
    // pass the test.
    for (const std::string& list : expected)
        EXPECT_FALSE(list.empty());
    const Fixture shared = MakeFixture(files);
    std::vector<Fixture> fixtures;
    // These fixtures carry only an element. The files and the project come from `shared`, which is
    // why each element is tied to the first file there.
    for (const Case& row : cases) {
        fixtures.emplace_back();
        fixtures.back().Element = std::make_shared<const implementation::NodeInfo>(
            std::static_pointer_cast<const nodes::GlobalCodeNode>(shared.Files.front()), nullptr, row.Name,
            std::vector<syntax::QualifiedName>{}, row.Kind, syntax::Span::Invalid());
    }

    constexpr int Rounds = 20;
    // One arrival is expected from each thread, eight for the eight rows. A count above the number
    // of threads would block them all for good.
    std::latch start(static_cast<std::ptrdiff_t>(fixtures.size()));
    // Each thread writes its own `int` and the test reads them after the joins, so no lock is
    // needed.
    std::vector<int> mismatches(fixtures.size(), 0);
    std::vector<std::thread> threads;
    // `t` is captured by value because the loop changes it while the threads run; the rest is
    // captured by reference and lives until after the joins.
    for (std::size_t t = 0; t < fixtures.size(); ++t)
        threads.emplace_back([&, t] {
            // Every thread has its own type provider over the shared tables, made before the latch
            // so that its cost doesn't spread the starts.
            auto provider = RefactoringTypeProvider::Create(shared.Project->Tables());
            // Releases all threads together, so that the first round of each search meets the
            // unread trees at the same time as the others.
            start.arrive_and_wait();
            for (int round = 0; round < Rounds; ++round)
                if (DescribeReferences(shared, RefactoringFactory::FindReferencesAt(shared.Files, provider.get(),
                                                                                   fixtures[t].Element.get())) !=
                    expected[t])
                    ++mismatches[t];
        });
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t t = 0; t < fixtures.size(); ++t)
        EXPECT_EQ(mismatches[t], 0) << ::quorvale::text::Utf16ToUtf8(cases[t].Name);
}

TEST(ReferenceSearchConcurrencyTest, TheChunkMergeEqualsTheSequentialList) {
    const std::vector<std::u16string> codes = Codes();
    std::vector<std::u16string> paths;
    std::vector<FixtureFile> files;
    for (std::size_t i = 0; i < codes.size(); ++i)
        paths.push_back(u"/m/f" + ::quorvale::text::Utf8ToUtf16(std::to_string(i)) + u".php");
    for (std::size_t i = 0; i < codes.size(); ++i)
        files.push_back({paths[i].c_str(), codes[i].c_str()});
    Fixture fixture = MakeFixture(files);
    const auto first = std::static_pointer_cast<const nodes::GlobalCodeNode>(fixture.Files.front());
    // The parameter `$size` of `make`, found at its declaration in the first file.
    const int32_t at = static_cast<int32_t>(codes.front().find(u"$size): Item"));
    // The text `$size): Item` fits only the parameter of `make`, since the constructor's `$size`
    // is followed by `) {}`. One past the start puts the caret behind the dollar sign, inside the
    // name.
    auto local = visitors::FindNodeVisitor::FindNodeAt(first, at + 1, nullptr, true);
    ASSERT_TRUE(local);
    // Its declaration and use, and two named arguments in each other file.
    EXPECT_EQ(RefactoringFactory::FindReferencesAt(fixture.Files, nullptr, local.get()).size(), 2 + 2 * 24u);
    // Three kinds of search go through the merge: a parameter with its named arguments, a class,
    // and a global variable.
    const std::shared_ptr<const implementation::NodeInfo> elements[] = {
        local,
        std::make_shared<const implementation::NodeInfo>(first, nullptr, u"App\\Item", std::vector<syntax::QualifiedName>{},
                                                         NodeKind::Type, syntax::Span::Invalid()),
        std::make_shared<const implementation::NodeInfo>(first, nullptr, u"count", std::vector<syntax::QualifiedName>{},
                                                         NodeKind::GlobalVariable, syntax::Span::Invalid()),
    };
    for (const auto& element : elements) {
        const std::string sequential =
            DescribeReferences(fixture, RefactoringFactory::FindReferencesAt(fixture.Files, nullptr, element.get()));
        EXPECT_FALSE(sequential.empty());
        // The 25 files divide evenly by 1 and 5 but not by 2 and 8, and 64 asks for more chunks
        // than there are files.
        for (std::size_t chunks : {1u, 2u, 5u, 8u, 64u})
            EXPECT_EQ(DescribeReferences(fixture, RefactoringFactory::FindReferencesInChunks(fixture.Files, nullptr,
                                                                                            element.get(), chunks)),
                      sequential)
                << ::quorvale::text::Utf16ToUtf8(*element->ElementName()) << " in " << chunks;
    }
}

TEST(ReferenceSearchConcurrencyTest, ChunkedSearchesFromEveryPoolThreadEnd) {
    const std::vector<std::u16string> codes = Codes();
    std::vector<std::u16string> paths;
    std::vector<FixtureFile> files;
    for (std::size_t i = 0; i < codes.size(); ++i)
        paths.push_back(u"/p/f" + ::quorvale::text::Utf8ToUtf16(std::to_string(i)) + u".php");
    for (std::size_t i = 0; i < codes.size(); ++i)
        files.push_back({paths[i].c_str(), codes[i].c_str()});
    Fixture fixture = MakeFixture(files, {u"App\\make", NodeKind::Function});
    const std::string expected =
        DescribeReferences(fixture, RefactoringFactory::FindReferencesAt(fixture.Files, nullptr, fixture.Element.get()));
    // Every pool thread, and one more task, runs a search whose pieces queue
    // behind them: the callers take their own pieces instead of waiting.
    auto& pool = ::quorvale::languageserver::jsonrpc::ThreadPool::Shared();
    // With 4 pool threads this makes 5 tasks: 4 occupy the pool and the fifth waits in the queue
    // with the search pieces.
    const std::size_t tasks = pool.ThreadCount() + 1;
    // Guards `finished` and `mismatches`. The tasks refer to these locals, so the test must not
    // return before the last task has counted itself.
    std::mutex mutex;
    std::condition_variable done;
    std::size_t finished = 0, mismatches = 0;
    // The first tasks hold every pool thread until all of them run.
    std::latch together(static_cast<std::ptrdiff_t>(pool.ThreadCount()));
    // Numbers the tasks in the order they start, not the order they were queued.
    std::atomic<std::size_t> ticket{0};
    for (std::size_t t = 0; t < tasks; ++t)
        pool.Queue([&] {
            // With 4 threads, tickets 0 to 3 meet at the latch and ticket 4 passes by, as the
            // latch counts only 4 arrivals and one more would be undefined.
            if (ticket.fetch_add(1) < pool.ThreadCount())
                together.arrive_and_wait();
            const std::string found = DescribeReferences(
                fixture, RefactoringFactory::FindReferencesInChunks(fixture.Files, nullptr, fixture.Element.get(), 8));
            // Taken after the search, so the searches themselves overlap and only the counting is
            // serial.
            std::lock_guard lock(mutex);
            mismatches += found != expected;
            // Notifying under the lock keeps the waiting test from waking and destroying `done`
            // before `notify_one` has returned.
            if (++finished == tasks)
                done.notify_one();
        });
    std::unique_lock lock(mutex);
    // The predicate covers tasks that all finish before the wait begins, as well as spurious
    // wakeups. A search that blocks on its queued pieces shows up as a hang here, not as a failed
    // expectation.
    done.wait(lock, [&] { return finished == tasks; });
    EXPECT_EQ(mismatches, 0u);
}

} // namespace
} // namespace quorvale::php::refactoring
