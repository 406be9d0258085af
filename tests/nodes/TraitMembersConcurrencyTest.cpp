// Trait members and enum members asked from many threads at once: the lent
// visited sets and the installed factories are shared by every query.
#include "DeclNodesSupport.h"

#include "library/SemanticModelHooks.h"
#include "nodes/TypeNode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace quorvale::php;
using namespace quorvale::php::nodes;
using namespace quorvale::php::nodes::testing;

TEST(TraitMembersConcurrencyTest, ManyThreadsAskTheSameTypes) {
    auto files = std::make_shared<ParsedFiles>();
    files->AttachProject();
    // `A` and `B` use each other, so collecting members must cope with a cycle. `C` takes `a` from
    // `A` and adds the alias `bb` beside `b`, which makes the three methods expected below.
    files->Add(u"<?php trait A { use B; function a() {} public $p; const K = 1; }\n"
               u"trait B { use A; function b() {} }\n"
               u"class C { use A, B { A::a insteadof B; b as protected bb; } }\n"
               u"enum E: int { use A; case One = 1; }");
    const auto* c = dynamic_cast<const TypeNode*>(files->GetClass(syntax::QualifiedName::Parse(u"C", true)).get());
    const auto* e = dynamic_cast<const TypeNode*>(files->GetClass(syntax::QualifiedName::Parse(u"E", true)).get());
    ASSERT_NE(c, nullptr);
    ASSERT_NE(e, nullptr);

    constexpr int Threads = 8;
    constexpr int Rounds = 200;
    // Mismatches are counted atomically and checked once after the joins. A round can add up to
    // three, so 8 threads with 200 rounds could reach 4800.
    std::atomic<int> wrong{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&] {
            // The threads wait here until all have been created; otherwise the first could finish
            // its rounds before the last one starts, and the queries would hardly overlap.
            while (!go.load(std::memory_order_acquire))
                std::this_thread::yield();
            for (int i = 0; i < Rounds; ++i) {
                // Installing again while others read is harmless.
                library::InstallSemanticModelHooks();
                if (c->GetMethods(MemberQueryFlags::Traits).size() != 3u)
                    ++wrong;
                if (!c->GetMethod(syntax::Name(u"bb")) || !c->GetField(syntax::VariableName(u"p")) ||
                    !c->GetConstant(u"K"))
                    ++wrong;
                // cases, from, tryFrom and the trait's a and b.
                if (e->GetMethods(MemberQueryFlags::All).size() != 5u ||
                    e->GetFields(MemberQueryFlags::All).size() != 3u)
                    ++wrong;
            }
        });
    library::InstallSemanticModelHooks();
    // The release store pairs with the acquire load in the threads, so whatever was written before
    // it is visible to them once they pass the gate.
    go.store(true, std::memory_order_release);
    // The lambdas capture locals by reference, so every thread must be joined before this function
    // returns.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
