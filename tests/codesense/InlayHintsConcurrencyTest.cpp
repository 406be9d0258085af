// One file's inlay hints resolved by several threads at once: each gets the
// list a single thread gets.
#include "InlayHintsSupport.h"

#include "../flow/FlowTestSupport.h"
#include "flow/FlowAnalysis.h"
#include "flow/RoutineAnalysis.h"
#include "nodes/GlobalCodeNode.h"

#include <gtest/gtest.h>

#include <barrier>
#include <string>
#include <thread>
#include <vector>

namespace quorvale::php::codesense::inlayhints {
namespace {

// Resolves the hints of this snippet on eight threads at once, in three rounds, and compares every
// list with one computed beforehand on a single thread. Within a round the threads share the file
// node and the resolver, while each writes to a result slot of its own.
constexpr std::u16string_view Code = uR"(<?php
/** @param callable(int): int $f */
function apply(callable $f, $v) { return $f($v); }
function foo($x, $y) { return $x . $y; }
class Box {
    public function __construct(public int $size) {}
    public function grow($by) { $this->size += $by; return $this; }
    public static function make($size) { return new static($size); }
    public function copy() { return static::make($this->size) ?? self::make(1); }
    public $name { get => 'box'; }
}
function main() {
    $box = new Box(3);
    $box->grow(2)->grow(1);
    $s = foo('a', 'b');
    $s .= 1;
    $list = [3, 1];
    sort($list);
    $n = apply(fn($i) => $i + 1, 2);
    $k = function ($p) { return $p; };
    $k(1);
}
$top = foo(1, 2);
)";

TEST(InlayHintsConcurrencyTest, EightThreadsResolvingOneFileGetEqualLists) {
    controlflow::analysis::FlowAnalysis::Install();
    controlflow::analysis::State::SetVisitorFactory(nullptr);
    constexpr int Threads = 8;
    // Each round is a fresh project, so that the threads race on the first
    // analyses too; the expected list comes from a project of its own.
    const std::u16string code(Code);
    const syntax::Span all(0, static_cast<int32_t>(code.size()));
    auto reference = controlflow::analysis::testing::FlowProject::CreateWithLibrary();
    // The threads must pass the same span and mask as this call, or the lists would differ for
    // reasons other than threading.
    const auto expected = testing::MakeResolver().Resolve(reference->Add(u"/w/a.php", code).get(), all, 0x1FF);
    // Guards against an empty comparison: eight empty lists would equal an empty expected list.
    ASSERT_GT(expected.size(), 10u) << testing::Render(code, expected);
    for (int round = 0; round < 3; ++round) {
        auto project = controlflow::analysis::testing::FlowProject::CreateWithLibrary();
        auto file = project->Add(u"/w/a.php", code);
        const auto resolver = testing::MakeResolver();
        // Sized before any thread starts, so no slot moves while threads write and no lock is
        // needed.
        std::vector<std::vector<InlayHintValue>> results(Threads);
        // The count must equal the number of threads started; with fewer arrivals the waiting ones
        // would block forever.
        std::barrier start(Threads);
        std::vector<std::thread> threads;
        for (int t = 0; t < Threads; ++t)
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                results[static_cast<std::size_t>(t)] = resolver.Resolve(file.get(), all, 0x1FF);
            });
        // Joining comes before the results are read, and a std::thread destroyed while still
        // joinable would end the process.
        for (auto& thread : threads)
            thread.join();
        for (int t = 0; t < Threads; ++t)
            EXPECT_EQ(testing::Render(code, results[static_cast<std::size_t>(t)]), testing::Render(code, expected))
                << "round " << round << " thread " << t;
    }
}

} // namespace
} // namespace quorvale::php::codesense::inlayhints
