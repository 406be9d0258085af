// Headers, doc comments and inherited summaries asked from several threads
// at once of nodes nobody has asked before: every thread sees the texts a
// single thread computes.
#include "DeclNodesSupport.h"

#include "nodes/AstHelpers.h"
#include "nodes/FunctionHelpers.h"
#include "nodes/NodeHelpers.h"
#include "nodes/TypeNode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <string>
#include <thread>
#include <vector>

using namespace quorvale::php;
using namespace quorvale::php::nodes;
using namespace quorvale::php::nodes::testing;

namespace {

// Built so that the texts need several steps: Square::area refers to its parent's comment,
// Polygon::area refers on again, and the wording stands only in Shape. Square::merge has no
// comment of its own and adds parameters. Defaults, variadics and a nullable type give the headers
// something to format.
constexpr std::u16string_view Code = uR"(<?php
namespace App;
/** Shapes. */
interface Shape {
    /** The area. */
    function area(): float;
    /**
     * @template T
     * @param T $with the other shape
     * @return T
     */
    function merge($with);
}
/** {@inheritdoc} */
abstract class Polygon implements Shape {
    /** @inheritdoc */
    function area(): float {}
    /** Sides: {@inheritdoc} */
    abstract protected function sides(int $count = 3, string ...$names): array;
}
final class Square extends Polygon {
    /** {@inheritdoc} */
    function area(): float {}
    protected function sides(int $count = 4, string ...$names): array {}
    function merge($with, array $options = array(), ?\Closure $done = null) {}
}
)";

/// Every text the file's methods and types give, in a fixed order.
std::vector<std::u16string> Texts(ParsedFiles& files, const GlobalCodeNode& root) {
    // Takes the project from the first unit, so a file must have been added and AttachProject
    // called before this runs.
    const project::IProject* project = AstHelpers::GetProject(files.Unit(0).get());
    FunctionHelpers::HeaderOptions options;
    options.ModifierMask = 0xffff;
    options.ShowPublic = true;
    options.MaxWidth = 60;
    std::vector<std::u16string> texts;
    for (const auto& type : root.Types()) {
        quorvale::text::SharedString summary;
        // The result is ignored on purpose of the comparison: one entry is pushed for each type
        // whether or not a summary was found, so the lists stay aligned.
        NodeHelpers::TryResolveSummary(type.get(), project, summary);
        texts.push_back(summary.ToU16String());
        // A type without a header still gets an entry, here a dash, so a header missing on one
        // thread shows up as a difference.
        texts.push_back(NodeHelpers::ConstructNodeHeader(*type, true, nullptr, nullptr).value_or(u"-"));
        for (const auto& method : type->Methods()) {
            texts.push_back(FunctionHelpers::HeaderString(*method, options));
            NodeHelpers::TryResolveSummary(method.get(), project, summary);
            texts.push_back(summary.ToU16String());
            std::vector<std::u16string> lines;
            FunctionHelpers::GenerateDocComment(*method, lines, u"  ", nullptr);
            for (auto& line : lines)
                texts.push_back(std::move(line));
        }
    }
    return texts;
}

} // namespace

// A node's first use is the interesting moment, so each round starts from freshly parsed files. A
// mismatch means that a thread saw a text differing from the one computed without competition.
TEST(DeclarationHeadersConcurrencyTest, ColdNodesGiveTheSameTextsOnEveryThread) {
    auto reference = std::make_shared<ParsedFiles>();
    reference->AttachProject();
    // Add is evaluated as an argument, so unit 0 exists by the time Texts asks for it. The
    // reference has its own tables, which leaves the nodes of the rounds below untouched.
    const std::vector<std::u16string> expected = Texts(*reference, reference->Add(std::u16string(Code)));

    constexpr int Threads = 8;
    for (int round = 0; round < 5; ++round) {
        // New tables and a new parse for each round; reusing the old ones would test nodes that
        // have already been asked.
        auto files = std::make_shared<ParsedFiles>();
        files->AttachProject();
        const GlobalCodeNode& root = files->Add(std::u16string(Code));
        // Holds the threads until all eight have arrived, so that they reach the nodes nearly
        // together. The count must equal the number of threads started, or the waiting ones would
        // never be released.
        std::barrier start(Threads);
        std::atomic<int> mismatches{0};
        std::vector<std::jthread> threads;
        for (int t = 0; t < Threads; ++t)
            threads.emplace_back([&] {
                start.arrive_and_wait();
                // The threads share the tables and the tree but build their own text lists;
                // `expected` is only read.
                if (Texts(*files, root) != expected)
                    mismatches.fetch_add(1);
            });
        // Destroying a jthread joins it, so all threads have finished before the counter is read
        // and before `files` and `root` go away.
        threads.clear();
        EXPECT_EQ(mismatches.load(), 0) << "round " << round;
    }
}
