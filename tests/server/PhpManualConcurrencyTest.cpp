// The manual selection under threads: the function-book map asked for first
// by many threads at once is one map, a reader never sees the names of one
// selection with the library of another, and a page read while pages are
// generated is one page whole.
#include "ManualBooksSupport.h"

#include "library/provider/LibraryNodesProvider.h"
#include "library/stubs/PackageStubCache.h"
#include "server/manual/PhpManualCollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <latch>
#include <thread>
#include <vector>

using namespace quorvale::php::languageserver;
using quorvale::php::library::LibraryNodesProvider;
using quorvale::php::library::PackageStubCache;

namespace {

// One cache object serves each collection in these tests. Being a function-local static, it is
// built on the first call, and C++ guards that construction against threads arriving together.
PackageStubCache& TestCache() {
    static PackageStubCache cache(std::filesystem::temp_directory_path() / "qv-manual-concurrency");
    return cache;
}

} // namespace

TEST(PhpManualConcurrency, SixteenFirstAsksOfTheFunctionBooksKeepOneMap) {
    LibraryNodesProvider provider;
    PhpManualCollection collection(provider, TestCache());
    constexpr int threads = 16;
    // The latch holds every worker until the sixteenth arrives, so the first calls overlap;
    // without it an early thread could finish the map before the others had started.
    std::latch start(threads);
    // Sized before the threads start, so each worker writes only its own element and no lock is
    // needed; growing the vector inside the workers would be a data race.
    std::vector<std::shared_ptr<const PhpManualCollection::FunctionBooksMap>> seen(threads);
    std::vector<std::jthread> workers;
    for (int i = 0; i < threads; ++i)
        workers.emplace_back([&, i] {
            start.arrive_and_wait();
            seen[i] = collection.FunctionBooks();
        });
    // Destroying a jthread joins it, so `seen` is fully written before the checks below read it.
    workers.clear();
    ASSERT_NE(seen[0], nullptr);
    EXPECT_GT(seen[0]->size(), 1000u);
    for (const auto& map : seen)
        EXPECT_EQ(map, seen[0]);
    EXPECT_EQ(collection.FunctionBooks(), seen[0]);
}

TEST(PhpManualConcurrency, ASelectionIsSeenWhole) {
    LibraryNodesProvider provider(&quorvale::php::languageserver::testing::ReadTinyBooks);
    PhpManualCollection collection(provider, TestCache());
    collection.SetStubs({u"tiny"}, false);
    std::atomic<bool> done{false};
    std::atomic<int> mismatches{0}, reads{0};
    std::vector<std::jthread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            while (!done.load(std::memory_order_acquire)) {
                // Names, roots and references are all read through this one pointer. Asking the
                // collection separately for each could straddle a SetStubs call and mismatch
                // without any fault in a selection.
                auto selection = collection.CurrentSelection();
                // "tiny" declares four functions, "other" one.
                std::size_t expected = selection->StubNames.at(0) == u"tiny" ? 4 : 1;
                if (selection->Roots.at(0)->Functions().size() != expected ||
                    selection->References.at(0)->Functions().size() != expected)
                    if (mismatches.fetch_add(1) == 0)
                        ADD_FAILURE() << selection->Roots.at(0)->Functions().size() << " "
                                      << selection->References.at(0)->Functions().size() << " " << expected;
                reads.fetch_add(1);
            }
        });
    // Even steps select "other" and odd ones "tiny", so each call replaces the selection with one
    // of a different function count.
    for (int i = 0; i < 200; ++i)
        collection.SetStubs({i % 2 ? u"tiny" : u"other"}, false);
    // The flag must be set before the readers are joined: their loops look only at `done`, not at
    // the jthread's stop token, so the join would otherwise wait forever.
    done.store(true, std::memory_order_release);
    readers.clear();
    EXPECT_EQ(mismatches.load(), 0);
    // Without at least one completed read, zero mismatches would prove nothing.
    EXPECT_GT(reads.load(), 0);
}

TEST(PhpManualConcurrency, APageIsReadWhole) {
    LibraryNodesProvider provider(&quorvale::php::languageserver::testing::ReadTinyBooks);
    PhpManualCollection collection(provider, TestCache());
    collection.SetStubs({u"tiny"}, false);
    auto root = collection.Roots().at(0);
    std::vector<const quorvale::php::nodes::INode*> functions(root->Functions().begin(), root->Functions().end());
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::jthread reader([&] {
        while (!done.load(std::memory_order_acquire)) {
            auto page = collection.LastPage();
            if (!page)
                continue;
            // The page of function.tiny-len.php is the code of tiny_len.
            std::u16string name = page->Uri.substr(page->Uri.rfind(u"function.") + 9);
            // For "function.tiny-len.php" the text after the nine characters of "function." is cut
            // at the dot to "tiny-len", and the dash then becomes an underscore.
            name = name.substr(0, name.find(u'.'));
            std::replace(name.begin(), name.end(), u'-', u'_');
            std::u16string code;
            int32_t line = 0;
            // Two things must agree with the address: the code stored in the page itself, and the
            // code the collection gives when asked for that address again.
            if (page->Code.find(u"function " + name + u"(") == std::u16string::npos ||
                !collection.TryGetNode(page->Uri, code, line) || code.find(u"function " + name) == std::u16string::npos)
                torn.fetch_add(1);
        }
    });
    std::vector<std::jthread> writers;
    for (int w = 0; w < 3; ++w)
        writers.emplace_back([&, w] {
            // The offset `w` starts each writer at a different function, so the last page keeps
            // changing between names while the reader looks at it.
            for (int i = 0; i < 300; ++i) {
                std::u16string uri;
                int32_t line = 0;
                // "thing" shares the class's page; it is left out.
                const auto* node = functions[static_cast<std::size_t>(i + w) % functions.size()];
                if (node->Name().View() != u"thing")
                    collection.TryGetPhpManualUri(node, uri, line);
            }
        });
    // Writers are joined before `done` is set, which keeps the reader running for as long as pages
    // are generated.
    writers.clear();
    done.store(true, std::memory_order_release);
    // The reader is still in scope here, so it needs an explicit join before `torn` has its final
    // value.
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}
