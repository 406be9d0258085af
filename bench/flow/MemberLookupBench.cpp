// The member lookup once the class graph is warm: time and allocations per
// lookup of a property and of a method declared two classes up, through a
// receiver class that implements two interfaces, and of the receiver's own
// property (goal: under 100 ns, no allocation).
#include "AllocationCounter.h"
#include "FlowTestSupport.h"

#include "flow/PhpMemberResolution.h"
#include "nodes/RoutineFactory.h"
#include "syntax/ast/Declarations.h"
#include "types/ClassRefGraph.h"
#include "types/TypeRefContext.h"

#include <benchmark/benchmark.h>

namespace quorvale::php::controlflow::analysis {
namespace {

using helpers::PhpMemberResolution;
using helpers::ResolvedMember;
using nodes::tables::ITableField;
using nodes::tables::ITableFunction;
using nodes::tables::ITableType;

// What the three lookups share: the class tables, a routine to look up from, the graph and the two
// receiver masks. The masks come from the context of Table, so a lookup has to be given that same
// context to read them.
struct Fixture {
    std::shared_ptr<testing::FlowProject> Project;
    std::shared_ptr<const IRoutine> Routine;
    std::unique_ptr<LocalsState> Initial;
    std::shared_ptr<LocalsTable> Table;
    std::shared_ptr<ClassRefGraph> Graph;
    nodes::typeref::TypeRefMask Receiver;
    nodes::typeref::TypeRefMask OwnReceiver;

    Fixture() {
        Project = testing::FlowProject::Create();
        // The routine that does the lookups sits in User, which is unrelated to these classes. PHP
        // lets it see only public members there, so `p` and `m` must stay public.
        Project->Add(u"/w/classes.php", uR"(<?php
interface Shown {} interface Counted {}
class Base { public int $p = 0; public function m(): int { return 1; } }
class Mid extends Base {}
class Leaf extends Mid implements Shown, Counted {}
class Own { public int $p = 0; public function m(): int { return 1; } }
)");
        auto code = Project->Add(u"/w/code.php", u"<?php class User { public function f() {} }");
        // Elements takes a non-const root, hence the cast. The loop keeps the last method it
        // meets, which is unambiguous only because the file declares just `f`; a second method
        // would replace it.
        for (syntax::ast::LangElement* element :
             testing::Elements(*const_cast<syntax::ast::LangElement*>(code->Element())))
            if (auto* method = dynamic_cast<syntax::ast::MethodDecl*>(element))
                Routine = RoutineFactory::CreateRoutine(*method);
        // Needs the routine found above, and fills Initial along the way.
        Table = LocalsTable::Create(Routine, nullptr, Initial);
        // Taken after both files are in the project, so that its tables already hold the classes.
        Graph = ClassRefGraph::Get(Project->Tables());
        auto& context = Table->Context();
        // Each mask stands for a single class, which is why the check in RunLookup expects exactly
        // one member.
        Receiver = context.GetTypeMask(context.CreateClassTypeRef(syntax::QualifiedName::Parse(u"Leaf", false)));
        OwnReceiver = context.GetTypeMask(context.CreateClassTypeRef(syntax::QualifiedName::Parse(u"Own", false)));
    }
};

// Built by the first benchmark that asks for it and shared by the later ones. RunLookup asks
// before its timed loop, so the construction is not measured.
Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

// Repeats one lookup and reports its time and allocations. The getter asks a single class for the
// member, `magic` names the PHP method that answers for missing members of that kind, and `own`
// switches to the receiver that declares the member itself.
template <class Member, class Getter>
void RunLookup(benchmark::State& state, Getter getterFn, std::u16string_view magic, bool own = false) {
    Fixture& fixture = TheFixture();
    const nodes::typeref::TypeRefMask receiver = own ? fixture.OwnReceiver : fixture.Receiver;
    // Converted once, outside the loop, so that no lookup pays for wrapping the lambda.
    const std::function<std::shared_ptr<const Member>(const ITableType&)> getter = getterFn;
    std::vector<ResolvedMember<Member>> found;
    // clear() keeps the capacity, so the result list itself does not allocate while a lookup finds
    // at most eight members.
    found.reserve(8);
    auto lookup = [&] {
        found.clear();
        return PhpMemberResolution::ResolveMember<Member>(*fixture.Routine, *fixture.Graph, fixture.Table->Context(),
                                                          found, receiver, nullptr, getter, magic);
    };
    // Warm the graph's nodes and the lookup's pooled lists.
    if (lookup().Count != 1)
        state.SkipWithError("the member was not found");
    // Read after the warm-up call, whose allocations would otherwise be spread over the
    // iterations.
    const uint64_t before = bench::AllocationCounter::Count();
    for (auto _ : state)
        benchmark::DoNotOptimize(lookup());
    const uint64_t allocations = bench::AllocationCounter::Count() - before;
    // An average: one allocation in 1,000 lookups shows as 0.001, so only a plain 0 means that
    // none happened.
    state.counters["allocs/lookup"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void BM_CachedPropertyLookup(benchmark::State& state) {
    // Static, so the lambda can use it without a capture and it is built once, ahead of the timed
    // loop.
    static const syntax::VariableName name(u"p");
    RunLookup<ITableField>(
        state, [](const ITableType& type) { return type.GetField(name); }, u"__get");
}
BENCHMARK(BM_CachedPropertyLookup);

void BM_CachedMethodLookup(benchmark::State& state) {
    static const syntax::Name name(std::u16string_view(u"m"));
    RunLookup<ITableFunction>(
        state, [](const ITableType& type) { return type.GetMethod(name); }, u"__call");
}
BENCHMARK(BM_CachedMethodLookup);

// The floor: the property is the receiver's own, one class is visited.
void BM_CachedOwnPropertyLookup(benchmark::State& state) {
    // The gap between this benchmark and BM_CachedPropertyLookup is the cost of a receiver with
    // parents and interfaces.
    static const syntax::VariableName name(u"p");
    RunLookup<ITableField>(
        state, [](const ITableType& type) { return type.GetField(name); }, u"__get", true);
}
BENCHMARK(BM_CachedOwnPropertyLookup);

} // namespace
} // namespace quorvale::php::controlflow::analysis
