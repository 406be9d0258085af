// Readers of a composer view while the installed.json files under it are
// rewritten, replaced and deleted: by the real folder watcher's thread and by
// writer threads handling their own changes at once. Readers must always see
// a whole node list, and every replaced node must be disposed before its
// replacement is announced.
#include "ComposerSupport.h"
#include "TempFolder.h"

#include "project/composer/ComposerNodesCollection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace quorvale::php::nodes::project;
using namespace quorvale::php::nodes::project::testing;
using quorvale::testing::TempFolder;
namespace fs = std::filesystem;

// Every version carries the package count, so InstalledJson(2) lists v/p0 and v/p1, both at
// version 1.0.2. With a count from 1 to 9 the version is five characters long, which the readers
// rely on to recognise a complete entry.
std::string InstalledJson(int packages) {
    std::string json = R"({"packages": [)";
    for (int i = 0; i < packages; ++i)
        json += (i ? "," : "") + std::string(R"({"name": "v/p)") + std::to_string(i) + R"(", "version": "1.0.)" +
                std::to_string(packages) + R"("})";
    return json + "]}";
}

TEST(ComposerNodesConcurrencyTest, ReadersSeeWholeNodeListsWhileInstalledJsonFilesChange) {
    TempFolder temp;
    const fs::path root = temp / "project";
    const fs::path staging = temp / "staging";
    const std::vector<std::string> names = {"a", "b", "c", "d"};
    // Holds the UTF-16 form of each path, because the readers compare it with node->Path() to
    // reject nodes for unexpected files.
    std::set<std::u16string> installedPaths;
    for (const std::string& name : names) {
        temp.Write("project/" + name + "/composer.json", R"({"autoload": {"psr-4": {"App\\": "src/"}}})");
        fs::create_directories(root / name / "vendor/composer");
        installedPaths.insert(U16(root / name / "vendor/composer/installed.json"));
    }
    fs::create_directories(staging);
    auto project = ComposerTestProject::Create(root);
    auto composer = project->ComposerNodes();
    ASSERT_TRUE(composer);

    // Atomic because the change handler runs on whichever thread handles a change: the watcher's
    // or either writer's.
    std::atomic<int> announced{0};
    std::atomic<int> undisposedReplacements{0};
    composer->OnComposerNodeChanged().Add([&](ComposerNodesCollection&, const ComposerNodeChangeEventArgs& e) {
        announced.fetch_add(1);
        // A first-time node has no OldNode, and an event may name the same node on both sides.
        // Only a real replacement requires the old node to be disposed by now.
        if (e.OldNode && e.OldNode != e.NewNode && !e.OldNode->IsDisposed())
            undisposedReplacements.fetch_add(1);
    });

    // Make sure the composer.json files are known before the readers ask.
    for (const std::string& name : names) {
        ComposerJsonNode node;
        ASSERT_TRUE(composer->GetOrUpdateComposerJson(U16(root / name), false, node));
    }

    std::atomic<bool> stop{false};
    std::atomic<int> badSnapshots{0};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                // The shared pointer keeps this list alive for the whole pass, even if the
                // collection publishes another one meanwhile.
                std::shared_ptr<const ComposerNodeList> nodes = composer->Nodes();
                std::set<std::u16string> seen;
                for (const auto& node : *nodes) {
                    std::u16string path(node->Path().View());
                    const auto& packages = node->Installed()->Packages;
                    // The null test comes first because the later terms dereference packages. A
                    // path that is already in seen makes insert return false, so two nodes for one
                    // file in the same list count as a bad snapshot.
                    bool whole = packages && !packages->empty() && packages->size() <= 5 &&
                                 installedPaths.count(path) && seen.insert(path).second;
                    if (whole)
                        for (const PackageModel& package : *packages)
                            whole = whole && package.Version.View().size() == 5;
                    if (!whole)
                        badSnapshots.fetch_add(1);
                }
                quorvale::text::SharedString dir, installed, vendor;
                PsrRule rule;
                // Both lookups must succeed on every pass. The composer.json files they lie beside
                // are never rewritten, although c's installed.json is repeatedly deleted.
                if (!composer->TryGetPsrRule(U16(root / "b/src/X.php"), dir, rule) ||
                    !composer->IsVendorFile(U16(root / "c/vendor/v/p0/src/A.php"), installed, vendor))
                    badSnapshots.fetch_add(1);
                reads.fetch_add(1);
            }
        });
    }

    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w) {
        // w is captured by value because the loop changes it while the thread is already running.
        writers.emplace_back([&, w] {
            for (int i = 0; i < 60; ++i) {
                // Writer 0 owns a and b, writer 1 owns c and d, so they never touch the same file.
                // Even steps hit a or c, which are written in place and deleted; odd steps hit b
                // or d, which are only replaced whole.
                const fs::path file =
                    root / names[static_cast<std::size_t>(w * 2 + i % 2)] / "vendor/composer/installed.json";
                const std::string json = InstalledJson(1 + i % 5);
                switch (i % 4) {
                case 0: // in place: the watcher reads it
                    std::ofstream(file, std::ios::binary) << json;
                    break;
                case 2:
                    fs::remove(file);
                    composer->TryHandle(U16(file), false);
                    break;
                default: { // whole, and handled here as well
                    // One part file per writer keeps the two from overwriting each other's text
                    // before the rename.
                    fs::path part = staging / ("w" + std::to_string(w) + ".part");
                    std::ofstream(part, std::ios::binary) << json;
                    fs::rename(part, file);
                    composer->TryHandle(U16(file), true);
                    break;
                }
                }
            }
        });
    }
    for (auto& writer : writers)
        writer.join();
    // Without a minimum number of passes, the test could succeed with readers that had hardly run.
    ASSERT_TRUE(WaitFor([&] { return reads.load() > 100; }));
    stop.store(true);
    for (auto& reader : readers)
        reader.join();

    // Last, every file written whole with a later time stamp: the list ends with one node each.
    fs::path probe = staging / "clock";
    // The writers' last even step, 58, deletes a and c, so two files are missing here.
    // last_write_time then reports an error and returns the minimum, which leaves latest
    // unchanged.
    fs::file_time_type latest = fs::file_time_type::min();
    for (const auto& path : installedPaths) {
        std::error_code error;
        latest = std::max(latest, fs::last_write_time(fs::path(Utf8(path)), error));
    }
    // File time stamps can be coarse, so the probe is rewritten until its stamp has passed the
    // newest installed.json.
    ASSERT_TRUE(WaitFor([&] {
        std::ofstream(probe) << "x";
        return fs::last_write_time(probe) > latest;
    }));
    for (const auto& path : installedPaths) {
        fs::path part = staging / "final.part";
        std::ofstream(part, std::ios::binary) << InstalledJson(3);
        fs::rename(part, fs::path(Utf8(path)));
    }
    // Handling is repeated until all four nodes show three packages. The count tells the final
    // text from the last one written to b and d, which had five (1 + 59 % 5).
    ASSERT_TRUE(WaitFor([&] {
        for (const auto& path : installedPaths)
            composer->TryHandle(path, false);
        std::shared_ptr<const ComposerNodeList> nodes = composer->Nodes();
        if (nodes->size() != installedPaths.size())
            return false;
        for (const auto& node : *nodes)
            if (node->IsDisposed() || node->Installed()->Packages->size() != 3)
                return false;
        return true;
    }));
    EXPECT_EQ(badSnapshots.load(), 0);
    EXPECT_EQ(undisposedReplacements.load(), 0);
    // Zero undisposed replacements would mean nothing if hardly any change had been announced.
    EXPECT_GT(announced.load(), 10);
    project->Dispose();
}

} // namespace
