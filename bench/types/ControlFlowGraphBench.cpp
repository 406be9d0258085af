// Control-flow graphs of every routine body of the corpus (global code,
// functions, methods, closures): routines per second. Parsing is not timed.
#include "CorpusFiles.h"

#include "parser/CodeSourceUnit.h"
#include "syntax/TraverseChildrenVisitor.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Utf.h"
#include "types/cfg/ControlFlowGraph.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>

namespace {

using namespace quorvale::php;
using namespace quorvale::php::syntax::ast;

/// The statement lists of the routines of one tree.
std::vector<std::span<Statement* const>> RoutineBodies(GlobalCode* root) {
    // Global code comes first, then the others as the walk meets them. The spans point into the
    // tree, so the tree must outlive the returned list.
    std::vector<std::span<Statement* const>> bodies{root->Statements()};
    std::vector<LangElement*> pending{root};
    std::vector<LangElement*> children;
    syntax::helpers::TraverseChildrenVisitor collector;
    while (!pending.empty()) {
        LangElement* element = pending.back();
        pending.pop_back();
        // A declaration without a body, such as an abstract method, adds nothing, and neither does
        // a lambda whose body is not a block. Whatever the element was, its children are still
        // visited below, so a closure inside a method is found too.
        if (auto* function = NodeCast<FunctionDecl>(element); function && function->Body())
            bodies.push_back(function->Body()->Statements());
        else if (auto* method = NodeCast<MethodDecl>(element); method && method->Body())
            bodies.push_back(method->Body()->Statements());
        else if (auto* lambda = NodeCast<LambdaFunctionExpr>(element))
            if (auto* block = NodeCast<BlockStmt>(lambda->Body()))
                bodies.push_back(block->Statements());
        // One vector serves every element and is emptied before the next fill. The explicit stack
        // keeps deep trees from using up the call stack.
        children.clear();
        collector.CollectChildren(element, &children);
        for (LangElement* child : children)
            if (child)
                pending.push_back(child);
    }
    return bodies;
}

void BM_ControlFlowGraphsOfCorpusRoutines(benchmark::State& state) {
    const auto files = quorvale::testing::CorpusFiles();
    if (files.empty()) {
        state.SkipWithError("no PHP corpus under /usr/share");
        return;
    }
    for (auto _ : state) {
        std::size_t routines = 0, blocks = 0;
        // Sums only the stretches spent on graphs; reading, parsing and collecting the bodies fall
        // outside the two clock readings.
        std::chrono::nanoseconds building{0};
        for (const std::string& path : files) {
            std::ifstream in(path, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            auto unit = syntax::CodeSourceUnit::ParseCode(quorvale::text::Utf8ToUtf16(bytes), u"bench.php");
            // A file that yields no tree is left out of both the time and the routine count.
            if (!unit->Ast())
                continue;
            const auto bodies = RoutineBodies(unit->Ast());
            const auto start = std::chrono::steady_clock::now();
            for (const auto& body : bodies) {
                // The graph is destroyed at the end of each pass of this loop, so the measured
                // time covers freeing it as well as building it.
                auto graph = controlflow::ControlFlowGraph::Build(body);
                blocks += graph->DetachedBlocks().size();
                benchmark::DoNotOptimize(graph.get());
            }
            building += std::chrono::steady_clock::now() - start;
            routines += bodies.size();
        }
        // UseManualTime makes the library take the time given here instead of its own, so each
        // iteration has to set it.
        state.SetIterationTime(std::chrono::duration<double>(building).count());
        state.counters["routines"] = static_cast<double>(routines);
        state.counters["routines_per_s"] =
            static_cast<double>(routines) / std::chrono::duration<double>(building).count();
        state.counters["detached_blocks"] = static_cast<double>(blocks);
    }
}
// One iteration is a full pass over the corpus, so it is fixed at one instead of letting the
// library repeat it.
BENCHMARK(BM_ControlFlowGraphsOfCorpusRoutines)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
