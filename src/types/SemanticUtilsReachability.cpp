/*
 * Answers by elimination: the statement is searched by address in the blocks that no path reaches,
 * so one that is in none of them, even one foreign to the graph, counts as reachable.
 */
#include "types/SemanticUtils.h"

#include "text/Exceptions.h"
#include "types/cfg/UnreachableBlockVisitor.h"

#include <algorithm>

namespace quorvale::php::controlflow::analysis::helpers {

bool SemanticUtils::IsReachable(ControlFlowGraph* cfg, const syntax::ast::Statement& statement) {
    if (!cfg)
        throw ArgumentNullException("cfg");
    const auto result = UnreachableBlockVisitor::CollectUnreachableBlocks(*cfg);
    for (const Block* block : result.UnreachableBlocks)
        if (std::find(block->Statements().begin(), block->Statements().end(), &statement) != block->Statements().end())
            return false;
    return true;
}

} // namespace quorvale::php::controlflow::analysis::helpers
