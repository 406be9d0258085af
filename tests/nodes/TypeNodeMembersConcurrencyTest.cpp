// The member arrays of a type node are built on first use; threads that ask
// at once all see the one array that was published.
#include "MemberNodesSupport.h"

#include "nodes/FieldNode.h"
#include "nodes/MethodNode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace quorvale::php;
using namespace quorvale::php::nodes;
using namespace quorvale::php::nodes::testing;

// Sixteen threads wait for one another, then make the first member lookups on one shared type
// node, and each stores the raw pointers it got in its own slot. After the joins the main thread
// compares every slot with slot 0, so a second array built by a racing thread would show up as a
// different pointer.
TEST(TypeNodeMembersConcurrencyTest, FirstLookupsFromManyThreadsShareOneArray) {
    constexpr int Threads = 16;
    ParsedNodes parsed(u"<?php /** @property int $doc\n * @method void m() */\n"
                       u"class A { const C = 1; public $a; function f() {} function __construct(public $p) {} }");
    const TypeNode& type = parsed.Type(u"A");
    std::vector<const void*> methods(Threads), fields(Threads), constants(Threads);
    std::vector<NodeKind> kinds(Threads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < Threads; ++i)
        threads.emplace_back([&, i] {
            ready.fetch_add(1);
            // Without this wait an early thread could finish its lookups before the others start,
            // and nothing would race.
            while (ready.load() < Threads)
                std::this_thread::yield();
            kinds[i] = type.Kind();
            methods[i] = type.GetMethod(syntax::Name(u"F")).get();
            fields[i] = type.GetField(syntax::VariableName(u"p")).get();
            constants[i] = type.GetConstant(u"C").get();
            // Three fields: $doc from the tag, the declared $a, and $p from the promoted
            // constructor parameter.
            EXPECT_EQ(type.Fields().size(), 3u);
            EXPECT_EQ(type.Implements().size(), 0u);
        });
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < Threads; ++i) {
        EXPECT_NE(methods[i], nullptr);
        EXPECT_EQ(methods[i], methods[0]);
        EXPECT_EQ(fields[i], fields[0]);
        EXPECT_EQ(constants[i], constants[0]);
        EXPECT_EQ(kinds[i], kinds[0]);
    }
}
