// Composer packages indexed in the background while other threads query the
// project's view, and disposed while their job still runs.
#include "ComposerPackagesSupport.h"
#include "TempFolder.h"

#include "project/composer/ComposerReferencesSetup.h"
#include "project/packages/ComposerJobs.h"
#include "project/packages/ComposerPackageProject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

using namespace quorvale::php;
using namespace std::chrono_literals;
using nodes::project::testing::Indexing;
using nodes::project::testing::U16;
namespace fs = std::filesystem;

namespace {

class ComposerPackagesConcurrencyTest : public ::testing::Test {
protected:
    void SetUp() override { timings_.emplace(folder_.Path() / "cache", 0ms); }
    void TearDown() override { timings_.reset(); }

    /// `packages` packages of `files` classes each, named P<i>\C<j>.
    fs::path Workspace(int packages, int files) const {
        // For p = 1 the loop appends
        // `,{"name":"acme/p1","version":"1.0.1","install-path":"../acme/p1"}`. The install path is
        // relative to vendor/composer, so it leads to vendor/acme/p1, where the sources are
        // written.
        std::string installed = R"({"packages":[)";
        for (int p = 0; p < packages; ++p) {
            const std::string name = "acme/p" + std::to_string(p);
            installed += (p ? "," : "") + std::string(R"({"name":")") + name + R"(","version":"1.0.)" +
                         std::to_string(p) + R"(","install-path":"../)" + name + "\"}";
            for (int f = 0; f < files; ++f)
                folder_.Write("ws/vendor/" + name + "/src/C" + std::to_string(f) + ".php",
                              "<?php namespace P" + std::to_string(p) + "; class C" + std::to_string(f) +
                                  " { public function m(): int { return " + std::to_string(f) + "; } }");
        }
        folder_.Write("ws/vendor/composer/installed.json", installed + "]}");
        folder_.Write("ws/composer.json", "{}");
        return folder_.Path() / "ws";
    }

    quorvale::testing::TempFolder folder_;
    std::optional<nodes::project::testing::ShortTimings> timings_;
};

/// Asks the view for every name until told to stop; counts the answers.
class Readers {
public:
    // Starts eight threads, each with its own copy of the names. They hold `indexing` by
    // reference, so it has to outlive this object, and `names` must not be empty because the index
    // is taken modulo its size.
    Readers(const Indexing& indexing, std::vector<std::u16string> names) {
        for (int t = 0; t < 8; ++t)
            threads_.emplace_back([this, &indexing, names, t](std::stop_token stop) {
                // Thread t starts at name t, so the threads ask for different names at the same
                // moment. With 300 names, thread 7 begins at index 7 and wraps to 0 after index
                // 299.
                for (std::size_t i = static_cast<std::size_t>(t); !stop.stop_requested(); ++i) {
                    // The tables are fetched anew in each round, so the lookups follow the view as
                    // packages are added and merged, and the local keeps hold of them during the
                    // lookup.
                    const auto tables = indexing.project->Tables();
                    if (tables->GetClass(syntax::QualifiedName::Parse(names[i % names.size()], true)))
                        found_.fetch_add(1, std::memory_order_relaxed);
                    // Now and then the list of references is walked as well, which races the
                    // readers against the job's replacing of that list.
                    if (i % 64 == 0)
                        for (const auto& reference : indexing.references->References())
                            reference->Version();
                }
            });
    }
    ~Readers() { Stop(); }
    // All threads are asked to stop before the first is joined, so they wind down together;
    // clearing the vector destroys the `jthread`s, which joins them. A second call, as from the
    // destructor, finds an empty vector and does nothing.
    void Stop() {
        for (auto& thread : threads_)
            thread.request_stop();
        threads_.clear();
    }
    long Found() const { return found_.load(); }

private:
    // Declared before `threads_`, so the counter is destroyed after the threads that add to it.
    std::atomic<long> found_{0};
    std::vector<std::jthread> threads_;
};

// Mirrors the naming in `Workspace`: given the same numbers, it lists exactly the classes written
// there. `Names(12, 25)` gives 300 names, from P0\C0 to P11\C24.
std::vector<std::u16string> Names(int packages, int files) {
    std::vector<std::u16string> names;
    for (int p = 0; p < packages; ++p)
        for (int f = 0; f < files; ++f)
            names.push_back(U16("P" + std::to_string(p) + "\\C" + std::to_string(f)));
    return names;
}

/// The classes of composer's class map of the MediaWiki vendor tree (the
/// file lists them one a line as 'Name' => ...).
std::vector<std::u16string> MediawikiClasses() {
    std::ifstream in("/usr/share/mediawiki/vendor/composer/autoload_classmap.php");
    std::vector<std::u16string> names;
    for (std::string line; std::getline(in, line);) {
        const std::size_t open = line.find('\'');
        // A line without an opening quote passes `npos` on to `close`, so the one test below drops
        // it along with lines that have no closing quote or no arrow after it.
        const std::size_t close = open == std::string::npos ? open : line.find('\'', open + 1);
        if (close == std::string::npos || line.find("=>", close) == std::string::npos)
            continue;
        std::string name;
        for (std::size_t i = open + 1; i < close; ++i) {
            // In a single-quoted PHP string a doubled backslash means one, so 'Foo\\Bar' is read
            // as Foo\Bar.
            if (line[i] == '\\' && i + 1 < close && line[i + 1] == '\\')
                ++i;
            name += line[i];
        }
        names.push_back(U16(name));
    }
    return names;
}

} // namespace

TEST_F(ComposerPackagesConcurrencyTest, QueriesWhileIndexingFromSourcesAndCache) {
    const fs::path root = Workspace(12, 25);
    const auto names = Names(12, 25);
    for (int run = 0; run < 2; ++run) {
        Indexing indexing(root);
        {
            Readers readers(indexing, names);
            // The readers keep asking for as long as the job runs, and are stopped before the
            // checks below, which then look at a view at rest.
            indexing.Wait();
            readers.Stop();
        }
        for (const auto& name : names)
            EXPECT_TRUE(indexing.Finds(name)) << quorvale::text::Utf16ToUtf8(name) << " run " << run;
        // Every package was stored: one merged library answers for them all.
        EXPECT_EQ(indexing.references->References().size(), 1u);
        // The first run parses and stores, the second loads from the cache.
        EXPECT_EQ(indexing.Log().Has("I Loaded 12 package(s) from cache in "), run == 1);
    }
}

TEST_F(ComposerPackagesConcurrencyTest, DisposalWhileTheJobRunsEndsIt) {
    const fs::path root = Workspace(12, 25);
    const auto names = Names(12, 25);
    // The delays let the disposal strike at different stages of the job, from right after the
    // start to well into the work.
    for (int delayMs : {0, 2, 10, 40}) {
        // Without this, a later round could load stubs stored by an earlier one and would no
        // longer be disposed while parsing.
        fs::remove_all(folder_.Path() / "cache");
        auto indexing = std::make_unique<Indexing>(root);
        // Taken before the disposal, because the nodes are needed afterwards to wait for their
        // jobs; the shared pointers keep them alive.
        const auto nodes = indexing->references->AllNodeReferences();
        {
            Readers readers(*indexing, names);
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            // The readers are still running here and stop only at the end of the block, so queries
            // overlap the disposal too.
            indexing->references->Dispose();
        }
        for (const auto& node : nodes)
            ASSERT_EQ(node->JobCompletion().wait_for(120s), std::future_status::ready) << delayMs;
        EXPECT_TRUE(indexing->references->References().empty());
        indexing.reset();
    }
    // A job that was cut short must have taken back what it added to the shared counter, or the
    // count would stay above zero.
    EXPECT_EQ(nodes::project::containers::IndexingCounter::Instance().Count(), 0);
}

// The jobs run on threads that the shutdown stops and joins: once it returns
// no job runs, even one that was sleeping through a long cooldown.
TEST_F(ComposerPackagesConcurrencyTest, ShutdownStopsAndJoinsTheJobs) {
    using nodes::project::packages::ComposerJobs;
    // Whether it waits for quiet or for its files to settle, the job sleeps.
    using Setup = nodes::project::ComposerReferencesSetup;
    // These have to be set before the projects are opened, so that the jobs meet the long waits
    // from their start.
    Setup::SetCooldown(std::chrono::hours(1));
    Setup::SetCooldownPoll(std::chrono::hours(1));
    Setup::SetSettle(std::chrono::hours(1));
    Setup::SetSettlePoll(std::chrono::hours(1));
    const fs::path root = Workspace(2, 2);
    std::vector<std::unique_ptr<Indexing>> indexings;
    std::vector<std::shared_ptr<nodes::project::packages::ComposerNodeReferences>> nodes;
    for (int i = 0; i < 3; ++i) {
        indexings.push_back(std::make_unique<Indexing>(root));
        for (const auto& node : indexings.back()->references->AllNodeReferences())
            nodes.push_back(node);
    }
    ASSERT_EQ(nodes.size(), 3u);
    // The registry is shared by the whole process and may hold further jobs, hence a lower bound.
    EXPECT_GE(ComposerJobs::Instance().Count(), 3u);
    // Gives the jobs time to reach their sleep. The zero timeouts below only probe the futures and
    // do not wait.
    std::this_thread::sleep_for(50ms);
    for (const auto& node : nodes)
        EXPECT_EQ(node->JobCompletion().wait_for(0s), std::future_status::timeout) << "still asleep";
    // The futures are probed with a zero timeout right after this returns, so a job merely told to
    // stop but not yet joined would fail the test.
    ComposerJobs::Instance().StopAndJoin();
    EXPECT_EQ(ComposerJobs::Instance().Count(), 0u);
    for (const auto& node : nodes)
        EXPECT_EQ(node->JobCompletion().wait_for(0s), std::future_status::ready);
    indexings.clear();
    EXPECT_EQ(nodes::project::containers::IndexingCounter::Instance().Count(), 0);
}

TEST_F(ComposerPackagesConcurrencyTest, QueriesWhileIndexingTheMediawikiVendorTree) {
    const fs::path root = "/usr/share/mediawiki";
    if (!fs::exists(root / "vendor/composer/installed.json"))
        GTEST_SKIP() << "no MediaWiki vendor tree";
    const auto names = MediawikiClasses();
    // Also guards the readers, which divide by the number of names: an unreadable or differently
    // laid out class map would give an empty list.
    ASSERT_GT(names.size(), 1000u);
    Indexing indexing(root);
    {
        Readers readers(indexing, names);
        indexing.Wait();
        readers.Stop();
    }
    std::size_t found = 0;
    // The names are counted and compared with a lower bound, as the map may also list classes that
    // belong to no package.
    for (const auto& name : names)
        found += indexing.Finds(name) ? 1 : 0;
    EXPECT_GT(found, 1600u);
}
