// Binding the arguments of a five-argument call to its function's parameters,
// and the whole call over the declarations (lookup, binding, return type):
// time and allocations per call (goal: no allocation).
#include "AllocationCounter.h"
#include "FlowTestSupport.h"

#include "flow/TablesAnalysisVisitor.h"
#include "syntax/ast/Expressions.h"
#include "types/FunctionCallContext.h"
#include "types/cfg/ControlFlowGraph.h"

#include <benchmark/benchmark.h>

namespace quorvale::php::controlflow::analysis {
namespace {

struct Fixture {
    std::shared_ptr<testing::FlowProject> Project;
    std::shared_ptr<const nodes::tables::ITables> Tables;
    std::shared_ptr<const IRoutine> Routine;
    std::unique_ptr<LocalsState> Initial;
    std::shared_ptr<LocalsTable> Table;
    std::unique_ptr<ControlFlowGraph> Graph;
    std::unique_ptr<TablesAnalysisVisitor> Visitor;
    // The call with literals, and the one with variables only.
    syntax::ast::DirectFcnCall* Calls[2] = {nullptr, nullptr};
    std::shared_ptr<const nodes::tables::ITableFunction> Function;

    Fixture() {
        Project = testing::FlowProject::Create();
        Project->Add(u"/w/five.php",
                     u"<?php function five(int $a, string $b, float $c, $d, array $e): int { return 1; }");
        auto code = Project->Add(u"/w/code.php", u"<?php function f($x, int $i, string $s, float $f, array $a) {"
                                                 u" five(1, 'a', 2.5, $x, [1]); five($i, $s, $f, $x, $a); }");
        Tables = Project->Tables();
        Routine = testing::RoutineNamed(*code, u"f");
        for (syntax::ast::LangElement* element :
             testing::Elements(*const_cast<syntax::ast::LangElement*>(code->Element())))
            if (auto* call = dynamic_cast<syntax::ast::DirectFcnCall*>(element))
                Calls[Calls[0] ? 1 : 0] = call;
        Table = LocalsTable::Create(Routine, Tables, Initial);
        Visitor = std::make_unique<TablesAnalysisVisitor>(*Table, Tables, false);
        // An empty walk gives the visitor its state.
        Graph = ControlFlowGraph::Build({});
        Visitor->AnalyseGraph(*Graph, *Initial, false);
        Function = Tables->GetFunction(syntax::QualifiedName::Parse(u"five", false));
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

template <class Action>
void CountAllocations(benchmark::State& state, Action&& action) {
    action(); // warms the type context and the pools
    const uint64_t before = bench::AllocationCounter::Count();
    for (auto _ : state)
        action();
    const uint64_t allocations = bench::AllocationCounter::Count() - before;
    state.counters["allocs/call"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

/// Binding alone: one call context, its arguments bound again and again.
void BM_BindFiveArguments(benchmark::State& state) {
    Fixture& fixture = TheFixture();
    syntax::ast::DirectFcnCall* x = fixture.Calls[state.range(0)];
    if (!x || !fixture.Function) {
        state.SkipWithError("fixture incomplete");
        return;
    }
    const syntax::ast::CallSignature& signature = x->CallSignature();
    const CallInfo info{x->NameSpan(), fixture.Function->QualifiedName()};
    typeref::FunctionCallContext call(fixture.Function, fixture.Tables, nullptr, nullptr,
                                      TablesAnalysisVisitor::ArgumentsOf(signature), &fixture.Table->Context());
    CountAllocations(state, [&] { fixture.Visitor->HandleCallSignature(nullptr, call, info, signature); });
}
BENCHMARK(BM_BindFiveArguments)->Arg(0)->Arg(1)->ArgName("variables");

/// The whole call: lookup, call context, binding, return type.
void BM_FunctionCallOverTheDeclarations(benchmark::State& state) {
    Fixture& fixture = TheFixture();
    syntax::ast::DirectFcnCall* x = fixture.Calls[state.range(0)];
    if (!x) {
        state.SkipWithError("fixture incomplete");
        return;
    }
    CountAllocations(state, [&] { benchmark::DoNotOptimize(fixture.Visitor->HandleFunctionCall(*x, 0, Access{})); });
}
BENCHMARK(BM_FunctionCallOverTheDeclarations)->Arg(0)->Arg(1)->ArgName("variables");

} // namespace
} // namespace quorvale::php::controlflow::analysis
