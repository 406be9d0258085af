/*
 * Builds a small folder tree with links in it, walks it once on a single thread for a reference
 * list, and then has six threads walk it repeatedly and compare their lists with that one. The
 * enumerator is shared, while each walk rents its own visited set.
 */
#include "server/workspace/FolderEnumerator.h"

#include "server/PhysicalFileSystem.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <latch>
#include <thread>
#include <unistd.h>

using namespace quorvale::php::languageserver;
using quorvale::text::Utf8ToUtf16;
namespace fs = std::filesystem;

namespace {

// Walks share the pooled stacks and visited sets: a stack or set handed to two
// walks at once, or given back unreset, shows as a wrong file list.
TEST(FolderEnumeratorConcurrencyTest, ParallelWalksEachSeeTheWholeTreeOnce) {
    fs::path base = fs::temp_directory_path() / ("qv-walk-conc-" + std::to_string(::getpid()));
    fs::remove_all(base);
    for (int folder = 0; folder < 12; ++folder) {
        // Folder 5 becomes root/d1/e5, so each of the four upper folders holds three lower ones.
        fs::path dir = base / "root" / ("d" + std::to_string(folder % 4)) / ("e" + std::to_string(folder));
        fs::create_directories(dir);
        for (int file = 0; file < 10; ++file)
            std::ofstream(dir / ("f" + std::to_string(file) + ".php")) << "<?php";
    }
    fs::create_directory_symlink(base / "root" / "d1", base / "root" / "d0" / "again");
    // The first link offers d1's 30 files a second time and this one makes a cycle, yet a walk
    // must give 12 × 10 = 120 files.
    fs::create_directory_symlink(base / "root", base / "root" / "d2" / "up");
    const std::u16string root = Utf8ToUtf16((base / "root").string());

    PhysicalFileSystem files;
    FolderEnumerator enumerator(files, {});
    auto walk = [&] {
        std::vector<std::u16string> seen;
        FolderEnumerator::VisitedLease visited = FolderEnumerator::RentVisitedSet();
        enumerator.EnumerateFilesInFolder(
            root, [&](std::u16string_view file) { seen.emplace_back(file); }, false, *visited);
        std::sort(seen.begin(), seen.end());
        return seen;
    };
    const std::vector<std::u16string> expected = walk();
    ASSERT_EQ(expected.size(), 120u);

    constexpr int Threads = 6;
    constexpr int Rounds = 30;
    std::latch start(Threads);
    std::vector<int> wrong(Threads, 0);
    {
        // The jthreads join when this scope ends, so the tree is removed and `wrong` is read only
        // after the last walk.
        std::vector<std::jthread> workers;
        for (int t = 0; t < Threads; ++t)
            workers.emplace_back([&, t] {
                start.arrive_and_wait();
                for (int round = 0; round < Rounds; ++round)
                    if (walk() != expected)
                        ++wrong[t];
            });
    }
    fs::remove_all(base);
    for (int t = 0; t < Threads; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

} // namespace
