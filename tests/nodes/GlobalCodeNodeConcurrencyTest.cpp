// The root node of a file is made once, whatever the number of threads that
// ask for it first, and its member arrays are published once.
#include "DeclNodesSupport.h"

#include "nodes/AstHelpers.h"
#include "nodes/PhpNodesFactory.h"
#include "types/errors/ErrorSink.h"

#include "nodes/FunctionNode.h"
#include "nodes/TypeNode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace quorvale::php::nodes {
namespace {

TEST(GlobalCodeNodeConcurrencyTest, SixteenThreadsGetOneNode) {
    for (int round = 0; round < 20; ++round) {
        controlflow::analysis::errors::ErrorSink sink;
        // A unit whose node nobody asked for yet.
        std::unique_ptr<AstSourceUnit> unit;
        std::unique_ptr<PhpNodesFactory> factory;
        AstHelpers::CreateUnit(u"<?php function a() {} function b() {} class C { function m() {} } const D = 1;",
                               u"/t/c.php", &sink, unit, factory, syntax::LanguageFeatures::PhpLevel84);
        unit->Parse(*factory, sink);
        AstHelpers::FinalizeSourceUnitProperties(*unit, nullptr, factory.get());
        const syntax::ast::GlobalCode& root = *unit->Ast();

        constexpr int threads = 16;
        std::vector<const GlobalCodeNode*> seen(threads);
        std::vector<const FunctionNode*> firstFunctions(threads);
        std::vector<std::size_t> typeCounts(threads);
        std::atomic<int> ready{0};
        std::vector<std::thread> workers;
        for (int i = 0; i < threads; ++i)
            workers.emplace_back([&, i] {
                ready.fetch_add(1);
                while (ready.load() < threads) {
                }
                const GlobalCodeNode& node = GlobalCodeNode::GetNode(root);
                seen[i] = &node;
                firstFunctions[i] = node.Functions().front().get();
                typeCounts[i] = node.Types().size();
                (void)node.Constants().size();
            });
        for (auto& worker : workers)
            worker.join();
        for (int i = 0; i < threads; ++i) {
            EXPECT_EQ(seen[i], seen[0]);
            EXPECT_EQ(firstFunctions[i], firstFunctions[0]);
            EXPECT_EQ(typeCounts[i], 1u);
        }
        EXPECT_EQ(GlobalCodeNode::TryGetNode(root), seen[0]);
    }
}

} // namespace
} // namespace quorvale::php::nodes
