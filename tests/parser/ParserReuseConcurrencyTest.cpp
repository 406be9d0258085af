// Threads that parse at once each reuse their own parsers, and together learn which group of actions each rule
// belongs to: every tree comes out as one parse alone makes it.
#include "TreeDump.h"
#include "parser/CodeSourceUnit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace quorvale::php::syntax {
namespace {

// Eight threads run the same four texts five times each, and the main thread checks their dumps
// against parses it makes after joining them. Each thread appends only to its own vector, so the
// results need no lock. A failed parse becomes a fixed marker, so it is compared like a tree.
std::string DumpOf(const std::u16string& text) {
    auto unit = CodeSourceUnit::ParseCode(text, u"test.php");
    return unit->Ast() ? testing::DumpTree(unit->Ast(), text) : "NO TREE";
}

TEST(ParserReuseConcurrencyTest, ThreadsParsingAtOnceGiveTheTreesOfSingleParses) {
    const std::vector<std::u16string> texts = {
        u"<?php namespace N; use X\\Y as Z; abstract class C extends Z implements I { use T { a as b; }"
        u" const K = 1; private ?int $p = null; function f(int ...$a): static { return [$a, Z::K, fn() => 1]; } }",
        u"<?php switch ($x): case 1: if ($a): f(); elseif ($b): $m = match ($c) { 1 => 2, default => 3 }; endif;"
        u" endswitch; foreach ($l as $k => &$v) { echo \"$v {$k[0]}\", <<<E\n  a $v\n  E; }",
        u"<?php $a = ;",
        u"<?php enum E: string { case A = 'a'; } try { throw new X; } catch (A|B $e) { } finally { }"
        u" $f = static function &() use (&$a) { yield from g(); }; list('a' => $q, , [$r]) = $s ?? $t ?: $u;",
    };
    constexpr int ThreadCount = 8;
    std::vector<std::vector<std::string>> dumps(ThreadCount);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < ThreadCount; ++t) {
        // t is captured by value because the loop goes on changing it; the rest outlives the
        // threads, which are joined below.
        threads.emplace_back([&, t] {
            // Holds early threads back until all exist, so that their parses overlap.
            while (!go.load(std::memory_order_acquire))
                std::this_thread::yield();
            for (int round = 0; round < 5; ++round)
                for (std::size_t i = 0; i < texts.size(); ++i)
                    dumps[t].push_back(DumpOf(texts[(i + t) % texts.size()]));
        });
    }
    go.store(true, std::memory_order_release);
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < ThreadCount; ++t) {
        ASSERT_EQ(dumps[t].size(), 5 * texts.size());
        for (std::size_t k = 0; k < dumps[t].size(); ++k) {
            // Undoes the shift: for thread 3, parse 6 gives (2 + 3) % 4, text 1.
            const std::u16string& text = texts[(k % texts.size() + t) % texts.size()];
            EXPECT_EQ(dumps[t][k], DumpOf(text)) << "thread " << t << ", parse " << k;
        }
    }
    // Without these two checks, a parser that failed on everything would still match itself above.
    EXPECT_EQ(DumpOf(texts[2]), "NO TREE");
    EXPECT_NE(DumpOf(texts[0]), "NO TREE");
}

} // namespace
} // namespace quorvale::php::syntax
