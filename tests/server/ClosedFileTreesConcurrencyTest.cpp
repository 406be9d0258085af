// Threads that ask at once for declarations of a closed file whose tree was
// let go get one tree between them: the file is parsed once.

#include "ServerFixture.h"
#include "WorkspaceTempTree.h"

#include "nodes/TreeCache.h"
#include "server/documents/ClosedPhpFile.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

namespace quorvale::php::languageserver {
namespace {

using testing::ServerFixture;
using testing::WorkspaceTempTree;

TEST(ClosedFileTreesConcurrencyTest, ConcurrentLookupsOfALetGoTreeParseItOnce) {
    WorkspaceTempTree tree;
    std::string body = "<?php\nclass Shared {\n";
    // The many methods lengthen the parse, which gives the threads more time to meet in it.
    for (int m = 0; m < 200; ++m)
        body += "    public function m" + std::to_string(m) + "($a) { return [$a, " + std::to_string(m) + "]; }\n";
    tree.File("shared.php", body + "}\nfunction shared() {}\n");
    ServerFixture s;
    s.Initialize(tree.InitializeParams());
    // The file must be indexed before its node is fetched and its trees are counted.
    s.DrainQueues();
    WorkspaceProject& project = s.server.RootProject();
    auto file = project.GetNode(tree.Uri16("shared.php"));
    const auto* closed = ClosedPhpFile::Of(file.get());
    ASSERT_TRUE(closed);
    auto tables = project.OwnTables();
    const auto className = syntax::QualifiedName::Parse(u"Shared", true);
    const auto functionName = syntax::QualifiedName::Parse(u"shared", true);

    constexpr int kThreads = 8;
    for (int round = 0; round < 20; ++round) {
        nodes::TreeCache::Instance().Clear();
        // Holds only if nothing keeps the tree: the results and `held` of the round before ended
        // with its scope.
        ASSERT_EQ(closed->TryGetTree(), nullptr);
        const int32_t made = closed->TreesMade();
        // Sized up front, so each thread writes its own slot and needs no lock.
        std::vector<std::shared_ptr<const nodes::tables::ITableType>> classes(kThreads);
        std::vector<std::shared_ptr<const nodes::tables::ITableFunction>> functions(kThreads);
        // A latch can't be reset, so each round makes its own.
        std::latch start(kThreads);
        {
            // The threads join when this block ends, so the checks below read finished results.
            std::vector<std::jthread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([&, t] {
                    start.arrive_and_wait();
                    if (t % 2 == 0)
                        classes[t] = tables->GetClass(className);
                    else
                        functions[t] = tables->GetFunction(functionName);
                });
        }
        // Eight lookups, half for the class and half for the function, add one parse in total.
        EXPECT_EQ(closed->TreesMade(), made + 1) << round;
        // The cache isn't needed for this: the declarations found keep their tree alive.
        auto held = closed->TryGetTree();
        ASSERT_TRUE(held) << round;
        for (int t = 0; t < kThreads; t += 2) {
            ASSERT_TRUE(classes[t]) << round;
            EXPECT_EQ(classes[t], classes[0]) << round;
            // Every answer shares the one tree.
            EXPECT_FALSE(classes[t].owner_before(held) || held.owner_before(classes[t])) << round;
        }
        for (int t = 1; t < kThreads; t += 2) {
            ASSERT_TRUE(functions[t]) << round;
            EXPECT_EQ(functions[t], functions[1]) << round;
        }
    }
    // The cache is shared by the whole process, so later tests start without these trees.
    nodes::TreeCache::Instance().Clear();
}

} // namespace
} // namespace quorvale::php::languageserver
