// The worklist walk over a routine's graph, driven by a visitor that types
// only `$x = <literal>`: the fixed point at loop heads, the late phase of
// never-taken branches, joins, and stopping.
#include "FlowTestSupport.h"

#include "flow/AnalysisVisitor.h"
#include "nodes/Routines.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Utf.h"
#include "types/ExpressionValue.h"
#include "types/cfg/ControlFlowGraph.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace quorvale::php::controlflow::analysis {
namespace {

using namespace syntax::ast;
using nodes::typeref::TypeRefMask;

using testing::LiteralsVisitor;

// Owns everything one analysis needs. Members are destroyed in reverse order, so the visitor goes
// before the graph and the table it was run on.
struct Analysed {
    testing::ParsedCode Code;
    std::shared_ptr<const IRoutine> Routine;
    std::shared_ptr<LocalsTable> Table;
    std::unique_ptr<LocalsState> Initial;
    std::unique_ptr<ControlFlowGraph> Graph;
    std::unique_ptr<LiteralsVisitor> Visitor;
    bool Completed = false;

    /// Every block the graph's edges reach from its start.
    std::vector<Block*> Blocks() const {
        // The list is both the result and the queue: the loop reads its size anew while targets
        // are appended. The set keeps a loop's back edge from adding a block twice.
        std::vector<Block*> order{Graph->Start()};
        std::unordered_set<Block*> seen{Graph->Start()};
        for (size_t i = 0; i < order.size(); ++i)
            if (Edge* edge = order[i]->NextEdge())
                for (Block* target : edge->Targets())
                    if (target && seen.insert(target).second)
                        order.push_back(target);
        return order;
    }
    // Finds the first block, in breadth-first order, with a statement that directly assigns the
    // variable, named without its dollar sign. Assignments nested in other expressions are not
    // found, and the result is null when there is no match.
    Block* BlockWith(std::u16string_view variable) const {
        for (Block* block : Blocks())
            for (Statement* statement : block->Statements())
                if (auto* expression = NodeCast<ExpressionStmt>(statement))
                    if (auto* assign = NodeCast<ValueAssignEx>(expression->Expression()))
                        if (auto* target = NodeCast<DirectVarUse>(assign->Target());
                            target && target->Variable().View() == variable)
                            return block;
        return nullptr;
    }
    // For code with a single loop and no other branch, the first conditional edge belongs to the
    // loop head.
    Block* ConditionBlock() const {
        for (Block* block : Blocks())
            if (block->NextEdge() && block->NextEdge()->IsConditional())
                return block;
        return nullptr;
    }
    std::string TypeAt(const Block& block, std::u16string_view name) const {
        const LocalsState* state = Visitor->GetLocalsState(block);
        // A block the pass kept no state for gets its own text, so it can't be mistaken for a
        // variable with an empty type.
        if (!state)
            return "(no state)";
        return testing::MaskText(*Table, state->GetVarTypeAt(Table->GetVarIndex(name)));
    }
};

// The code must declare a function named f. The result can be returned by value because the table,
// graph and visitor live on the heap and keep their addresses when the struct moves.
Analysed Analyse(std::u16string code, std::stop_token stop = {}) {
    Analysed a;
    a.Code = testing::Parse(std::move(code));
    a.Routine = a.Code.Routine(u"f");
    // Create also fills the initial state, which the pass below starts from.
    a.Table = LocalsTable::Create(a.Routine, nullptr, a.Initial);
    a.Graph = ControlFlowGraph::Build(dynamic_cast<const RoutineBase&>(*a.Routine).Statements());
    a.Visitor = std::make_unique<LiteralsVisitor>(*a.Table, stop);
    a.Completed = a.Visitor->AnalyseGraph(*a.Graph, *a.Initial, false);
    return a;
}

TEST(FlowEngineTest, LoopHeadReachesTheUnionAndTheBodyRunsOnlyWhileItGrows) {
    auto a = Analyse(u"<?php function f() { $x = 1; while (c()) { $y = $x; $x = 'a'; } }");
    ASSERT_TRUE(a.Completed);
    Block* head = a.ConditionBlock();
    Block* body = a.BlockWith(u"y");
    ASSERT_TRUE(head && body);
    // The head first sees int from the entry; the body assigns 'a', and the back edge brings
    // string, which makes int|string.
    EXPECT_EQ(a.TypeAt(*head, u"x"), "int|string");
    EXPECT_EQ(a.TypeAt(*body, u"x"), "int|string");
    // int, then int|string: one visit per growth and none after.
    EXPECT_EQ(a.Visitor->VisitsOf(*head), 2);
    // The second visit reads $x as int|string but again sends string back, which adds nothing to
    // the head, so no third visit follows.
    EXPECT_EQ(a.Visitor->VisitsOf(*body), 2);
    EXPECT_EQ(a.Visitor->GuardHits(), 0);
    EXPECT_EQ(testing::MaskText(*a.Table, a.Table->GetVarType(u"x")), "int|string");
}

TEST(FlowEngineTest, ConstantFalseBranchIsWalkedLateWithTheStateBeforeIt) {
    auto a = Analyse(u"<?php function f() { $x = true; if (0) { $y = 1; $x = 'a'; } $z = 1; }");
    ASSERT_TRUE(a.Completed);
    Block* dead = a.BlockWith(u"y");
    Block* join = a.BlockWith(u"z");
    ASSERT_TRUE(dead && join);
    EXPECT_EQ(a.TypeAt(*dead, u"x"), "bool") << "the state from before the condition";
    // Its assignments were analysed, in the late phase, and did not reach the join.
    std::vector<std::pair<std::u16string, bool>> expected{{u"x", false}, {u"y", true}, {u"x", true}, {u"z", false}};
    auto order = a.Visitor->Assignments;
    std::sort(order.begin(), order.end(), [](auto& l, auto& r) { return l.second < r.second; });
    // One entry for each assignment: $x and $z in the main walk, $y and the second $x in the late
    // phase. A repeated visit to one of these blocks would add a fifth.
    EXPECT_EQ(order.size(), 4u);
    EXPECT_TRUE(std::count(order.begin(), order.end(), std::pair<std::u16string, bool>{u"y", true}) == 1);
    EXPECT_TRUE(std::count(order.begin(), order.end(), std::pair<std::u16string, bool>{u"z", false}) == 1);
    // Had the late branch flowed into the join, this would also contain string.
    EXPECT_EQ(a.TypeAt(*join, u"x"), "bool");

    // The constant true condition: the else branch waits instead.
    auto b = Analyse(u"<?php function f() { $x = true; if ('1') { $x = 1; } else { $y = 'a'; } $z = 1; }");
    // Only the taken branch reaches the join, so bool is gone there, while the else branch still
    // starts from the bool set before the condition.
    EXPECT_EQ(b.TypeAt(*b.BlockWith(u"z"), u"x"), "int");
    EXPECT_EQ(b.TypeAt(*b.BlockWith(u"y"), u"x"), "bool");
}

TEST(FlowEngineTest, JoinUnitesMasksAndTheAssignedSet) {
    auto a = Analyse(u"<?php function f() { if (c()) { $x = 1; } else { $w = 'a'; $x = 'b'; } $z = 1; $never; }");
    Block* join = a.BlockWith(u"z");
    ASSERT_TRUE(join);
    const LocalsState* state = a.Visitor->GetLocalsState(*join);
    ASSERT_TRUE(state);
    EXPECT_EQ(a.TypeAt(*join, u"x"), "int|string");
    EXPECT_EQ(a.TypeAt(*join, u"w"), "string") << "assigned on one path: its type, and void on the other";
    // Assigned on some path counts: only a read that no path prepares is
    // an uninitialized use.
    EXPECT_TRUE(state->IsVarInitialized(a.Table->GetVarIndex(u"w")));
    // The bare statement reads $never and no path assigns it, unlike $w, which one branch sets.
    EXPECT_FALSE(state->IsVarInitialized(a.Table->GetVarIndex(u"never")));
}

TEST(FlowEngineTest, LoopsThroughTryAndForeachSettle) {
    auto a = Analyse(u"<?php function f() { $x = 1; foreach ($xs as $v) { try { $x = 'a'; } catch (E $e) { $x = true; }"
                     u" finally { $y = 1; } } $z = 1; }");
    ASSERT_TRUE(a.Completed);
    // Three ways lead here: int when the loop runs no iteration, string from the try body and bool
    // from the catch.
    EXPECT_EQ(a.TypeAt(*a.BlockWith(u"z"), u"x"), "bool|int|string");
    EXPECT_EQ(a.Visitor->GuardHits(), 0);
    for (Block* block : a.Blocks())
        EXPECT_LE(a.Visitor->VisitsOf(*block), 4);
}

TEST(FlowEngineTest, CatchVariableTakesTheCaughtClasses) {
    auto a = Analyse(u"<?php function f() { try { a(); } catch (E1 | E2 $e) { $z = 1; } }");
    EXPECT_EQ(testing::MaskText(*a.Table, a.Table->GetVarType(u"e")), "E1|E2");
    // The code never reads $e, yet the catch clause alone must mark it as used.
    EXPECT_TRUE(a.Visitor->GetLocalsState(*a.BlockWith(u"z"))->Common().Used().Test(a.Table->GetVarIndex(u"e")));
}

/// A transfer function that never settles: each assignment gives one of ten
/// variables a class it never had, so the loop head keeps growing.
class GrowingVisitor final : public AnalysisVisitor {
public:
    using AnalysisVisitor::AnalysisVisitor;
    // Replaces the base handling, so the literal on the right has no influence: each visit to the
    // assignment only adds the next class.
    void VisitValueAssignEx(ValueAssignEx&) override {
        const int step = steps_++;
        // Steps 0 to 9 give C0 to v0 through v9, step 10 gives C1 to v0, and step 599 gives C59 to
        // v9. Step 600 starts again at C0, so there are 600 different pairs to grow through.
        std::string name = "C" + std::to_string((step / 10) % 60);
        const auto type = Table().Context().CreateClassTypeRef(
            syntax::QualifiedName::Parse(std::u16string(name.begin(), name.end()), true));
        std::string variable = "v" + std::to_string(step % 10);
        State().SetVar(std::u16string(variable.begin(), variable.end()), Table().Context().GetTypeMask(type));
    }

private:
    // Runs on across block visits, which is what makes the transfer give a new result for the same
    // input.
    int steps_ = 0;
};

TEST(FlowEngineTest, GuardWidensABlockThatNeverSettles) {
    std::u16string code = u"<?php function f() { while (c()) { $x = 1; ";
    // Mentions v0 to v9 in the routine itself, the same names the visitor assigns types to.
    for (int i = 0; i < 10; ++i) {
        std::string text = "$v" + std::to_string(i) + "; ";
        code += std::u16string(text.begin(), text.end());
    }
    code += u"} }";
    auto parsed = testing::Parse(code);
    auto routine = parsed.Routine(u"f");
    std::unique_ptr<LocalsState> initial;
    auto table = LocalsTable::Create(routine, nullptr, initial);
    auto graph = ControlFlowGraph::Build(dynamic_cast<const RoutineBase&>(*routine).Statements());
    // The parts are put together by hand here because Analyse always creates a LiteralsVisitor.
    GrowingVisitor visitor(*table);
    // Hitting the guard is not a failure: the pass still has to report that it completed.
    ASSERT_TRUE(visitor.AnalyseGraph(*graph, *initial, false));
    EXPECT_GE(visitor.GuardHits(), 1);
    // Widened, the head takes nothing more: the walk ends soon after.
    std::vector<Block*> blocks{graph->Start()};
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (Edge* edge = blocks[i]->NextEdge())
            for (Block* target : edge->Targets())
                if (target && std::find(blocks.begin(), blocks.end(), target) == blocks.end())
                    blocks.push_back(target);
    // The bound leaves room for two visits beyond the guard's limit.
    for (Block* block : blocks)
        EXPECT_LE(visitor.VisitsOf(*block), AnalysisVisitor::MaxVisitsPerBlock + 2);
}

TEST(FlowEngineTest, StopRequestFailsThePass) {
    std::stop_source source;
    source.request_stop();
    auto a = Analyse(u"<?php function f() { $x = 1; while (c()) { $x = 'a'; } }", source.get_token());
    EXPECT_FALSE(a.Completed);
    // The token has to be read before the first block, not only after a full interval of visits,
    // or this count would be above zero.
    EXPECT_EQ(a.Visitor->BlockVisits(), 0);
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
