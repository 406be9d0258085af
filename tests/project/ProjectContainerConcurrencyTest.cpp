#include "ContainerSupport.h"
#include "ProjectTablesCacheSupport.h"
#include "TempFolder.h"

#include "project/phar/PharFile.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <barrier>
#include <set>
#include <thread>

using namespace quorvale::php::nodes::project;
using namespace quorvale::php::nodes::project::testing;
using F = ContainerUpdateFlags;

namespace {

constexpr int Writers = 4;
constexpr int Readers = 4;
constexpr int Rounds = 400;
constexpr int FilesPerWriter = 8;

std::u16string PathOf(int writer, int file) {
    return u"/p/w" + quorvale::text::Utf8ToUtf16(std::to_string(writer)) + u"/f" +
           quorvale::text::Utf8ToUtf16(std::to_string(file)) + u".php";
}

/// Every value a writer stores is "<writer>:<round>" under one of a few
/// shared keys, so readers can check what they see is whole.
bool WellFormed(const Decl& decl) {
    if (decl.Key.size() != 1 || decl.Key[0] < u'a' || decl.Key[0] > u'd')
        return false;
    auto colon = decl.Value.find(u':');
    return colon != std::u16string::npos && colon > 0 && colon + 1 < decl.Value.size();
}

} // namespace

// Writers update and remove files through the project's events while readers
// enumerate snapshots and look keys up; at the end the cache holds exactly
// the last values of the files that remain.
TEST(ProjectContainerConcurrency, CacheWritersAndReaders) {
    auto project = TestProject::Create();
    DeclsCache cache(project.get());
    std::atomic<bool> done{false};
    std::atomic<long> seen{0};
    std::atomic<int> readersThatSaw{0};
    std::atomic<int> malformed{0};
    std::barrier start(Writers + Readers);

    std::vector<std::jthread> threads;
    for (int w = 0; w < Writers; ++w)
        threads.emplace_back([&, w] {
            start.arrive_and_wait();
            // On a loaded machine the writers could end before a reader ran:
            // they go on until every reader has read while they write.
            for (int round = 0; round < Rounds || readersThatSaw.load() < Readers; ++round) {
                int file = round % FilesPerWriter;
                std::u16string value = quorvale::text::Utf8ToUtf16(std::to_string(w) + ":" + std::to_string(round));
                if (round % 5 == 4) {
                    project->RemoveNode(PathOf(w, file));
                    continue;
                }
                std::vector<Decl> decls{{std::u16string(1, static_cast<char16_t>(u'a' + round % 4)), value},
                                        {u"d", value}};
                project->UpdateNode(std::make_shared<DeclsFile>(PathOf(w, file), std::move(decls)), u"", F::None);
            }
        });
    for (int r = 0; r < Readers; ++r)
        threads.emplace_back([&] {
            start.arrive_and_wait();
            bool saw = false;
            while (!done.load()) {
                for (const Decl& decl : cache.EnumerateNodes()) {
                    seen.fetch_add(1, std::memory_order_relaxed);
                    if (!WellFormed(decl))
                        malformed.fetch_add(1);
                    if (!saw) {
                        saw = true;
                        readersThatSaw.fetch_add(1);
                    }
                }
                for (const char16_t* key : {u"a", u"b", u"c", u"d"}) {
                    Decl found = cache.GetNode(key);
                    if (!found.Key.empty() && found.Key != key)
                        malformed.fetch_add(1);
                }
            }
        });
    for (int w = 0; w < Writers; ++w)
        threads[static_cast<std::size_t>(w)].join();
    done = true;
    threads.clear();

    EXPECT_EQ(malformed.load(), 0);
    EXPECT_GT(seen.load(), 0);
    // The final state: one pair per remaining file, and "d" merges them all.
    std::size_t remaining = project->NodeCount();
    EXPECT_EQ(cache.EnumerateNodes().Count(), 2 * remaining);
    std::set<std::u16string> expected;
    for (const auto& node : project->Files())
        for (const Decl& decl : dynamic_cast<const DeclsFile&>(*node).Decls())
            if (decl.Key == u"d")
                expected.insert(decl.Value);
    Decl merged = cache.GetNode(u"d");
    std::set<std::u16string> actual;
    for (std::size_t begin = 0; begin <= merged.Value.size();) {
        std::size_t plus = merged.Value.find(u'+', begin);
        if (plus == std::u16string::npos)
            plus = merged.Value.size();
        actual.insert(merged.Value.substr(begin, plus - begin));
        begin = plus + 1;
    }
    EXPECT_EQ(actual, expected);
}

// Lookups take no lock: a key that a file keeps through every update of its
// values is found by each lookup, with a value the file had (one update
// never shows a lookup the state between taking the old values out and
// putting the new ones in), while a writer renews the file and other files
// grow the map under it.
TEST(ProjectContainerConcurrency, LookupsNeverSeeAKeyBetweenUpdates) {
    auto project = TestProject::Create();
    DeclsCache cache(project.get());
    project->UpdateNode(std::make_shared<DeclsFile>(u"/p/kept.php", std::vector<Decl>{{u"kept", u"0"}}), u"", F::None);
    std::atomic<bool> done{false};
    std::atomic<int> missing{0};
    std::atomic<long> lookups{0};
    std::barrier start(1 + Readers);
    std::vector<std::jthread> threads;
    threads.emplace_back([&] {
        start.arrive_and_wait();
        for (int round = 1; round <= 2000 || lookups.load() < 20000; ++round) {
            const std::u16string value = quorvale::text::Utf8ToUtf16(std::to_string(round));
            project->UpdateNode(std::make_shared<DeclsFile>(u"/p/kept.php", std::vector<Decl>{{u"kept", value}}), u"",
                                F::None);
            // Other keys come and go, so the table grows and shrinks.
            project->UpdateNode(
                std::make_shared<DeclsFile>(PathOf(0, round % 64), std::vector<Decl>{{u"k" + value, value}}), u"",
                F::None);
        }
        done = true;
    });
    for (int r = 0; r < Readers; ++r)
        threads.emplace_back([&] {
            start.arrive_and_wait();
            while (!done.load()) {
                Decl found = cache.GetNode(u"kept");
                if (found.Key != u"kept" || found.Value.empty())
                    missing.fetch_add(1);
                lookups.fetch_add(1, std::memory_order_relaxed);
            }
        });
    threads.clear();
    EXPECT_EQ(missing.load(), 0);
    EXPECT_EQ(cache.GetNode(u"kept").Value.empty(), false);
}

TEST(ProjectContainerConcurrency, ConcurrentUpdatesCountEveryChange) {
    auto project = TestProject::Create();
    std::atomic<int> events{0};
    project->NodeUpdated().Add([&](const NodeUpdatedEventArgs&) { events.fetch_add(1); });
    std::barrier start(Writers);
    {
        std::vector<std::jthread> threads;
        for (int w = 0; w < Writers; ++w)
            threads.emplace_back([&, w] {
                start.arrive_and_wait();
                for (int round = 0; round < Rounds; ++round) {
                    project->UpdateNode(File(PathOf(w, round % FilesPerWriter)), u"", F::None);
                    project->UpdateNode(File(u"/shared.php"), u"", F::None);
                    (void)project->GetNode(PathOf((w + 1) % Writers, round % FilesPerWriter));
                }
            });
    }
    EXPECT_EQ(project->NodeCount(), static_cast<std::size_t>(Writers * FilesPerWriter + 1));
    EXPECT_EQ(project->Version(), 2 * Writers * Rounds);
    EXPECT_EQ(events.load(), 2 * Writers * Rounds);
}

// The first readers of the lazily made members all get the one published
// object.
TEST(ProjectContainerConcurrency, LazyMembersArePublishedOnce) {
    quorvale::testing::TempFolder folder;
    auto project = TestProject::Create(quorvale::text::Utf8ToUtf16(folder.Path().string()));
    constexpr int Threads = 8;
    std::barrier start(Threads);
    std::vector<std::shared_ptr<quorvale::editorconfig::IConventionProvider>> conventions(Threads);
    std::vector<std::shared_ptr<IProjectFolderContentService>> services(Threads);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < Threads; ++i)
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                conventions[static_cast<std::size_t>(i)] = project->ConventionProvider();
                services[static_cast<std::size_t>(i)] = project->ContentService();
                (void)project->References();
                (void)project->GetFrameworks();
            });
    }
    for (int i = 0; i < Threads; ++i) {
        EXPECT_NE(conventions[static_cast<std::size_t>(i)], nullptr);
        EXPECT_EQ(conventions[static_cast<std::size_t>(i)], conventions[0]);
        EXPECT_EQ(services[static_cast<std::size_t>(i)], services[0]);
    }
    project->Dispose();
}

// Entries reach `UpdateNode` from the pool's threads at once.
TEST(ProjectContainerConcurrency, PharEntriesLoadInParallel) {
    std::vector<PharTestEntry> entries;
    for (int i = 0; i < 200; ++i)
        entries.push_back({"src/C" + std::to_string(i) + ".php", "<?php class C" + std::to_string(i) + " {}"});
    std::string bytes = BuildPharBytes("<?php __HALT_COMPILER(); ?>\r\n", entries);
    auto file = quorvale::phar::PharFile::ReadPharFile(
        u"/opt/many.phar", std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    for (int attempt = 0; attempt < 5; ++attempt) {
        auto project = ParsedPharProject::Create(file);
        EXPECT_EQ(project->NodeCount(), 201u);
        EXPECT_EQ(project->Version(), 201);
        EXPECT_EQ(project->Created().size(), 201u);
        project->Dispose();
    }
}
