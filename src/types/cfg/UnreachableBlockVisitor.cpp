/*
 * Marks the blocks that paths from the start reach, then lists the dead ones that have statements.
 * The first phase is a depth-first walk on an explicit stack, where each work item carries a
 * context: a chain of entries recording which leave-try edge led into a finally block, and how. At
 * the end of that finally block the chain tells where to go on. Marks are kept per kind of entry,
 * so a block can be handled up to three times. The second phase starts from the detached blocks
 * and the untaken branches of constant conditions.
 */
#include "types/cfg/UnreachableBlockVisitor.h"

#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "types/ExpressionValue.h"
#include "types/cfg/FlagsTag.h"

#include <algorithm>
#include <unordered_set>

namespace quorvale::php::controlflow {

using namespace syntax::ast;

namespace {

// Separate bits, so a block's tag holds the set of kinds it was walked under: Plain first and
// ByJump later gives 1 | 2 = 3.
constexpr uint8_t Plain = 1, ByJump = 2, ToException = 4;

/// A pushed context: the leave-try edge whose finally block is being
/// walked (null for the marker of how the exit was entered), its kind and
/// the context below it.
struct ContextEntry {
    const LeaveTryEdge* Edge;
    uint8_t Kind;
    // Index of the entry below, -1 at the bottom. Entries are not removed during a walk, so
    // several work items can share one chain.
    int32_t Parent;
    int32_t Depth;
};

struct WorkItem {
    Block* Target;
    int32_t Context; // index into the entries, -1 for none
    int32_t Depth;
};

/// -1 constant false, 1 constant true, 0 unknown.
int32_t ConstantTruth(const Expression* condition) {
    analysis::ExpressionValue::Value value;
    // A condition that is missing or has no known value counts as unknown, so both branches are
    // walked and neither becomes a candidate.
    if (!condition || !analysis::ExpressionValue::TryGetValue(condition, value))
        return 0;
    return analysis::ExpressionValue::ObjectToBool(value) ? 1 : -1;
}

bool IsJump(const Statement* statement) {
    return NodeCast<JumpStmt>(statement) != nullptr;
}

} // namespace

bool UnreachableBlockVisitor::Result::IsUnreachable(const Block* block) const {
    return std::find(UnreachableBlocks.begin(), UnreachableBlocks.end(), block) != UnreachableBlocks.end();
}

UnreachableBlockVisitor::Result UnreachableBlockVisitor::CollectUnreachableBlocks(ControlFlowGraph& graph,
                                                                                  const Redirects* redirects) {
    Result result;
    const auto tags = FlagsTag<uint8_t>::Allocate(graph, 3);
    std::vector<ContextEntry> contexts;
    std::vector<WorkItem> stack;
    std::vector<Block*> candidates;

    auto kindOf = [&](int32_t context) -> uint8_t { return context < 0 ? Plain : contexts[context].Kind; };
    auto push = [&](int32_t parent, const LeaveTryEdge* edge, uint8_t kind) -> int32_t {
        const int32_t depth = parent < 0 ? 1 : contexts[parent].Depth + 1;
        // The limit is on the length of one chain, not on the number of entries: above 64 entries
        // a push would have depth 65, so it sets Overflow and returns -2, which walk drops.
        if (depth > MaxContexts) {
            result.Overflow = true;
            return -2;
        }
        contexts.push_back({edge, kind, parent, depth});
        return static_cast<int32_t>(contexts.size()) - 1;
    };
    auto walk = [&](Block* target, int32_t context, int32_t depth) {
        if (!target || context == -2)
            return;
        if (depth > MaxDepth) {
            result.Overflow = true;
            return;
        }
        stack.push_back({target, context, depth});
    };

    // The exit entered from a block: by its jump statement, or by falling
    // off its end.
    auto enterExit = [&](Block& from, int32_t context, int32_t depth) {
        if (!from.Statements().empty() && IsJump(from.Statements().back())) {
            result.ExitJumps.push_back(from.Statements().back());
            walk(graph.Exit(), push(context, nullptr, ByJump), depth);
        } else {
            result.FallsOffTheEnd = true;
            walk(graph.Exit(), push(context, nullptr, Plain), depth);
        }
    };

    walk(graph.Start(), -1, 1);
    while (!stack.empty()) {
        const WorkItem item = stack.back();
        stack.pop_back();
        Block& block = *item.Target;
        const uint8_t kind = kindOf(item.Context);
        const uint8_t seen = tags.GetFlagsFromTag(block);
        // Tested when an item is taken, not when it is pushed: a block may wait on the stack
        // several times but is handled once per kind, which ends the walk on loops.
        if (seen & kind)
            continue;
        tags.SetFlags(block, static_cast<uint8_t>(seen | kind));
        const int32_t next = item.Depth + 1;
        // A redirect replaces the block's edge completely: the edge's targets are neither walked
        // nor taken as candidates here.
        if (redirects)
            if (const auto redirected = redirects->find(&block); redirected != redirects->end()) {
                if (redirected->second == graph.Exit())
                    enterExit(block, item.Context, next);
                else
                    walk(redirected->second, item.Context, next);
                continue;
            }
        Edge* edge = block.NextEdge();
        if (!edge)
            continue;
        // Targets are pushed in reverse, so the walk takes them in order.
        if (auto* conditional = dynamic_cast<ConditionalEdge*>(edge)) {
            const int32_t truth = ConstantTruth(conditional->Condition());
            if (truth <= 0)
                walk(conditional->FalseTarget(), item.Context, next);
            if (truth >= 0)
                walk(conditional->TrueTarget(), item.Context, next);
            // The untaken side is only a candidate, as another path may still reach it; that is
            // settled after the walk.
            if (truth > 0)
                candidates.push_back(conditional->FalseTarget());
            else if (truth < 0)
                candidates.push_back(conditional->TrueTarget());
        } else if (auto* tryCatch = dynamic_cast<TryCatchEdge*>(edge)) {
            const auto& catches = tryCatch->CatchBlocks();
            for (auto it = catches.rbegin(); it != catches.rend(); ++it)
                walk(*it, item.Context, next);
            walk(tryCatch->BodyBlock(), item.Context, next);
        } else if (auto* leave = dynamic_cast<LeaveTryEdge*>(edge)) {
            if (leave->Kind() == 2) {
                // The end of a finally block goes on where the innermost
                // leave that entered it was going.
                int32_t context = item.Context;
                // Entries without an edge name no target, so they are passed over.
                while (context >= 0 && !contexts[context].Edge)
                    context = contexts[context].Parent;
                if (context >= 0) {
                    // A copy, because the push below can reallocate the vector and would leave a
                    // reference dangling.
                    const ContextEntry entry = contexts[context];
                    Block* target = entry.Edge->Target();
                    // Going on with the parent pops this leave, so an enclosing finally block
                    // finds its own entry next. For a jump to the exit out of a single try, the
                    // entry {leave, ByJump, -1, 1} gives outer -1; a ByJump marker is then pushed
                    // and the exit is tagged with 2.
                    int32_t outer = entry.Parent;
                    if (target == graph.Exit()) {
                        // Only the plain case is recorded here; a jump was added to ExitJumps when
                        // the finally block was entered.
                        if (entry.Kind == Plain)
                            result.FallsOffTheEnd = true;
                        outer = push(outer, nullptr, entry.Kind == ToException ? Plain : entry.Kind);
                    }
                    walk(target, outer, next);
                } else {
                    walk(leave->Target(), item.Context, next);
                }
            } else if (Block* finallyBlock = leave->TryScope()->FinallyBlock()) {
                uint8_t entered = Plain;
                if (leave->Target() == graph.Exception())
                    entered = ToException;
                else if (leave->Target() == graph.Exit() && !block.Statements().empty() &&
                         IsJump(block.Statements().back()))
                    entered = ByJump;
                if (entered == ByJump)
                    result.ExitJumps.push_back(block.Statements().back());
                walk(finallyBlock, push(item.Context, leave, entered), next);
            } else if (leave->Target() == graph.Exit()) {
                enterExit(block, item.Context, next);
            } else {
                walk(leave->Target(), item.Context, next);
            }
        } else if (auto* simple = dynamic_cast<SimpleEdge*>(edge); simple && simple->Target() == graph.Exit()) {
            enterExit(block, item.Context, next);
        } else {
            // The remaining edges have all their targets treated as possible; walk drops null
            // ones.
            const auto targets = edge->Targets();
            for (auto it = targets.rbegin(); it != targets.rend(); ++it)
                walk(*it, item.Context, next);
        }
    }

    // Flags of 0 mean that the walk never took the block. With Overflow set, that can also come
    // from a path cut short.
    result.ExitUnreachable = tags.GetFlagsFromTag(*graph.Exit()) == 0;
    result.ExceptionExitReached = graph.Exception() && tags.GetFlagsFromTag(*graph.Exception()) != 0;

    // Dead blocks: the builder's and the untaken branches, each replaced by
    // the first blocks with statements behind it when it has none.
    std::unordered_set<const Block*> added, expanded;
    std::vector<Block*> pending(graph.DetachedBlocks().begin(), graph.DetachedBlocks().end());
    pending.insert(pending.end(), candidates.begin(), candidates.end());
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        Block* block = pending.back();
        pending.pop_back();
        // Drops candidates that another path reached, and targets of empty blocks that lead back
        // into live code.
        if (!block || tags.GetFlagsFromTag(*block) != 0)
            continue;
        if (block->Statements().empty()) {
            // An empty block is opened only once, or a loop of empty blocks would never end.
            if (!expanded.insert(block).second || !block->NextEdge())
                continue;
            const auto targets = block->NextEdge()->Targets();
            for (auto it = targets.rbegin(); it != targets.rend(); ++it)
                pending.push_back(*it);
            continue;
        }
        if (added.insert(block).second)
            result.UnreachableBlocks.push_back(block);
    }
    return result;
}

} // namespace quorvale::php::controlflow
