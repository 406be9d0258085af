// Finds the blocks of a graph that no path from its start reaches, and how
// the routine leaves: by a jump, by falling off its end, by an exception.
#pragma once

#include "types/cfg/ControlFlowGraph.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace quorvale::php::controlflow {

class UnreachableBlockVisitor {
public:
    /// Beyond these the path stops and the result says it overflowed.
    static constexpr int32_t MaxContexts = 64;
    static constexpr int32_t MaxDepth = 10240;

    struct Result {
        /// Each once, in the order found; blocks without statements are
        /// replaced by the first blocks with statements behind them.
        std::vector<Block*> UnreachableBlocks;
        bool ExitUnreachable = false;
        bool ExceptionExitReached = false;
        /// Some path reaches the exit without a jump statement.
        bool FallsOffTheEnd = false;
        bool Overflow = false;
        /// The jump statements through which the exit is reached.
        std::vector<syntax::ast::Statement*> ExitJumps;

        bool IsUnreachable(const Block* block) const;
    };

    /// Walks with its own stacks, so deep or odd graphs never overflow the
    /// thread's stack. Marks blocks through a tag range of its own; walks of
    /// one graph on two threads at once are not supported.
    ///
    /// `redirects` names blocks the analysis left elsewhere than through
    /// their own edge (after a call that never returns): the walk follows
    /// the analysis, not the graph, there.
    using Redirects = std::unordered_map<const Block*, Block*>;
    static Result CollectUnreachableBlocks(ControlFlowGraph& graph, const Redirects* redirects = nullptr);
};

} // namespace quorvale::php::controlflow
