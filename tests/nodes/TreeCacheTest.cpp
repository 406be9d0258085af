// The cache of trees made again: oldest first out, a touched tree kept
// longest, never more bytes than the budget, and trees let go of outside it.

#include "nodes/TreeCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace quorvale::php::nodes {
namespace {

// Files are only keys to the cache: any distinct addresses do.
const int kFiles[5] = {};

std::string Kept(const TreeCache& cache, const std::vector<std::weak_ptr<const int>>& trees) {
    std::string kept;
    for (std::size_t i = 0; i < trees.size(); ++i)
        if (!trees[i].expired())
            kept += static_cast<char>('a' + i);
    return kept + " " + std::to_string(cache.Bytes()) + "/" + std::to_string(cache.Count());
}

TEST(TreeCacheTest, OldestOutFirstTouchedKeptLongestWithinTheBudget) {
    struct Step {
        const char* op; // "keep", "touch", "drop", "budget"
        int file;
        std::size_t bytes;
        const char* kept; // which trees live afterwards, then bytes/count
    };
    const Step steps[] = {
        {"keep", 0, 40, "a 40/1"},   {"keep", 1, 40, "ab 80/2"}, {"keep", 2, 40, "bc 80/2"},
        {"touch", 1, 0, "bc 80/2"},  {"keep", 3, 40, "bd 80/2"}, {"keep", 4, 150, "bd 80/2"},
        {"keep", 1, 60, "db 100/2"}, {"drop", 1, 0, "d 40/1"},   {"keep", 2, 10, "dc 50/2"},
        {"budget", 0, 20, "c 10/1"}, {"budget", 0, 0, " 0/0"},
    };
    TreeCache cache(100);
    std::vector<std::weak_ptr<const int>> trees(5);
    for (const Step& step : steps) {
        const std::string op = step.op;
        if (op == "keep") {
            auto tree = std::make_shared<const int>(step.file);
            trees[step.file] = tree;
            cache.Keep(&kFiles[step.file], tree, step.bytes);
        } else if (op == "touch") {
            cache.Touch(&kFiles[step.file]);
        } else if (op == "drop") {
            cache.Drop(&kFiles[step.file]);
        } else {
            cache.SetBudget(step.bytes);
        }
        EXPECT_LE(cache.Bytes(), cache.Budget()) << op << " " << step.file;
        // Letters in order of the files, so "db" reads as "bd".
        std::string expected = step.kept;
        std::string letters = expected.substr(0, expected.find(' '));
        std::sort(letters.begin(), letters.end());
        EXPECT_EQ(Kept(cache, trees), letters + expected.substr(expected.find(' '))) << op << " " << step.file;
    }
}

} // namespace
} // namespace quorvale::php::nodes
