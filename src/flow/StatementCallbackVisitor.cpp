/*
 * Plants a callback statement in a control flow graph, so that a walk over the graph hands its
 * visitor to the callback at a source position. The insertion collects the blocks reachable from
 * the start, picks the narrowest one that holds the position or else a neighbour, and then chooses
 * an index among that block's statements. The graph gets only a raw pointer while the caller gets
 * the owning one, so the returned statement must outlive every later walk of that graph.
 */
#include "flow/StatementCallbackVisitor.h"

#include "flow/AnalysisVisitor.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"

#include <mutex>
#include <unordered_set>
#include <vector>

namespace quorvale::php::controlflow::analysis {

using namespace syntax::ast;

namespace {

// Runs its body once per process, on the first insertion; threads that arrive meanwhile wait until
// the test is set.
void RegisterSyntheticTest() {
    static std::once_flag once;
    std::call_once(once, [] {
        GraphVisitor::SetSyntheticStatementTest(
            [](const Statement& statement) { return dynamic_cast<const CallbackStmt*>(&statement) != nullptr; });
    });
}

// Both ends count: a span from 10 to 14 holds 10 and also 14, so a caret right behind the last
// character still belongs to it.
bool Contains(syntax::Span span, int32_t position) {
    return span.IsValid() && span.Start() <= position && position <= span.End();
}

/// Whether the position lies in the right side of an assignment statement
/// and not in its target.
bool InAssignedValue(const Statement& statement, int32_t position) {
    const auto* expression = NodeCast<ExpressionStmt>(&statement);
    const auto* assign = expression ? dynamic_cast<const AssignEx*>(expression->Expression()) : nullptr;
    if (!assign || !assign->RValue() || !assign->Target())
        return false;
    return Contains(assign->RValue()->Span(), position) && !Contains(assign->Target()->Span(), position);
}

} // namespace

void CallbackStmt::VisitMe(syntax::TreeVisitor& visitor) {
    if (auto* analysis = dynamic_cast<AnalysisVisitor*>(&visitor))
        callback_(*analysis);
}

std::unique_ptr<CallbackStmt> StatementCallbackVisitor::Insert(ControlFlowGraph& graph, int32_t position, int32_t mode,
                                                               syntax::Span routineSpan,
                                                               CallbackStmt::Callback callback) {
    if (mode != 0 && mode != 1)
        throw ArgumentException("mode");
    RegisterSyntheticTest();

    // Every block once, with its span.
    std::vector<Block*> blocks{graph.Start()};
    std::unordered_set<Block*> seen{graph.Start()};
    // Indexed on purpose: the list grows while it is walked, and growth would invalidate
    // iterators.
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (Edge* edge = blocks[i]->NextEdge())
            for (Block* target : edge->Targets())
                if (target && seen.insert(target).second)
                    blocks.push_back(target);
    auto spanOf = [&](const Block* block) -> syntax::Span {
        if (!block->Statements().empty()) {
            const int32_t start = block->Statements().front()->Span().Start();
            const int32_t end = block->Statements().back()->Span().End();
            return start >= 0 && end >= start ? syntax::Span(start, end - start) : syntax::Span::Invalid();
        }
        // Empty start and exit blocks get a zero-length span at the routine's edges, so they can
        // serve as neighbours although they never hold a position by their statements.
        if (block == graph.Start() && routineSpan.IsValid())
            return syntax::Span(routineSpan.Start(), 0);
        if (block == graph.Exit() && routineSpan.IsValid())
            return syntax::Span(routineSpan.End(), 0);
        return syntax::Span::Invalid();
    };

    Block* target = nullptr;
    syntax::Span targetSpan = syntax::Span::Invalid();
    Block* following = nullptr;
    int32_t followingStart = INT32_MAX;
    Block* preceding = nullptr;
    int32_t precedingEnd = INT32_MIN;
    for (Block* block : blocks) {
        const syntax::Span span = spanOf(block);
        const Expression* condition = block->NextEdge() ? block->NextEdge()->Condition() : nullptr;
        const bool holds = (!block->Statements().empty() && Contains(span, position)) ||
                           (condition && Contains(condition->Span(), position));
        // The narrowest block wins: for position 50, a block over 40 to 60 replaces one over 0 to
        // 100. On equal lengths the block found first stays.
        if (holds && (!target || (span.IsValid() && span.Length() < targetSpan.Length()))) {
            target = block;
            // Without a valid span only the condition can have held the position, so it is not
            // null here.
            targetSpan = span.IsValid() ? span : condition->Span();
        }
        if (!span.IsValid())
            continue;
        // The exit block is a stopgap: any other block that starts behind the position replaces
        // it, even one that starts later.
        if (span.Start() > position && (span.Start() < followingStart || following == graph.Exit())) {
            following = block;
            followingStart = span.Start();
        }
        if (span.End() < position && span.End() > precedingEnd) {
            preceding = block;
            precedingEnd = span.End();
        }
    }

    auto callbackStmt = std::make_unique<CallbackStmt>(syntax::Span(position, 0), std::move(callback));
    if (target) {
        const auto& statements = target->Statements();
        // Appending is the default, which serves a position in the edge's condition behind all
        // statements.
        std::size_t index = statements.size();
        for (std::size_t i = 0; i < statements.size(); ++i) {
            const syntax::Span span = statements[i]->Span();
            if (span.Start() > position) {
                index = i;
                break;
            }
            // With statements over 0 to 5 and 7 to 12, position 5 gives index 0 in mode 1 and
            // index 1 in mode 0.
            if (mode == 1) {
                if (span.End() >= position) {
                    index = i;
                    break;
                }
                continue;
            }
            if (Contains(span, position)) {
                // In `$a = f($a)` a caret inside the call must see `$a` as it was before the
                // assignment.
                index = InAssignedValue(*statements[i], position) ? i : i + 1;
                break;
            }
        }
        target->Insert(index, callbackStmt.get());
    } else if (following) {
        following->Insert(0, callbackStmt.get());
    } else if (preceding) {
        preceding->Insert(preceding->Statements().size(), callbackStmt.get());
    } else if (graph.Start()) {
        // Nothing holds or borders the position (a file without statements,
        // the caret right after its open tag): the routine's entry state is
        // the answer there.
        graph.Start()->Insert(0, callbackStmt.get());
    } else {
        throw InvalidOperationException("no block near the position");
    }
    return callbackStmt;
}

} // namespace quorvale::php::controlflow::analysis
