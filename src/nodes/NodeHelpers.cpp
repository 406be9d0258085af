/*
 * Climbs parent links to find a node's root or enclosing type, and hands routine lookup and
 * analysis on to RoutineFactory and RoutineAnalysisHooks.
 */
#include "nodes/NodeHelpers.h"

#include "nodes/AstHelpers.h"
#include "nodes/BaseAstNode.h"
#include "nodes/RoutineFactory.h"
#include "text/Exceptions.h"
#include "types/RoutineAnalysisHooks.h"
#include "types/nodes/ProjectInterfaces.h"

namespace quorvale::php::nodes {

const BaseAstNode& NodeHelpers::GetRoot(const BaseAstNode* node) {
    if (!node)
        throw ArgumentNullException("node");
    // The loop keeps the last non-null node, so a node without a parent is its own root.
    while (const BaseAstNode* parent = node->Parent())
        node = parent;
    return *node;
}

const ITypeNode* NodeHelpers::GetTypeScope(const BaseAstNode* node) {
    for (; node; node = node->Parent())
        if (const ITypeNode* type = node->AsType())
            return type;
    return nullptr;
}

std::shared_ptr<const controlflow::analysis::IRoutine>
NodeHelpers::GetContainingRoutine(const syntax::ast::LangElement* element) {
    return RoutineFactory::GetContainingRoutine(element);
}

std::shared_ptr<const controlflow::analysis::ILocalsTable>
NodeHelpers::EnsureRoutineAnalysed(const std::shared_ptr<const controlflow::analysis::IRoutine>& routine,
                                   const typeref::AnalysisContext& context) {
    // The element leads to the source unit and so to the project whose tables go to the analysis;
    // without an element nothing is analysed. A missing project still runs the hook, with null
    // tables.
    if (!routine || !routine->Element())
        return nullptr;
    const project::IProject* project = AstHelpers::GetProject(routine->Element()->ContainingSourceUnit());
    return controlflow::analysis::RoutineAnalysisHooks::EnsureRoutineAnalysed(
        routine, project ? project->Tables() : nullptr, context);
}

} // namespace quorvale::php::nodes
