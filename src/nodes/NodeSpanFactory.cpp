/*
 * Chooses how a declaration's place is recorded: PharNodeSpan for a unit whose project is a phar
 * project, AstSpanRef for all other units, and null when the root has no unit.
 */
#include "nodes/NodeSpanFactory.h"

#include "nodes/AstSpanRef.h"
#include "nodes/PharNodeSpan.h"
#include "nodes/SemanticSourceUnit.h"
#include "syntax/ast/Statements.h"

namespace quorvale::php::nodes {

const std::shared_ptr<const NodeSpanFactory>& NodeSpanFactory::Instance() {
    static const std::shared_ptr<const NodeSpanFactory> instance = std::make_shared<NodeSpanFactory>();
    return instance;
}

std::shared_ptr<const INodeSpan> NodeSpanFactory::CreateSpanRef(const syntax::ast::GlobalCode& root,
                                                                syntax::Span span) const {
    const syntax::SourceUnit* unit = root.ContainingSourceUnit();
    if (!unit)
        return nullptr;
    if (const auto* semantic = dynamic_cast<const SemanticSourceUnit*>(unit)) {
        std::shared_ptr<const project::IProject> project = semantic->Project();
        // The two-argument shared_ptr shares ownership with `project` but points at the phar
        // interface, so the span keeps the whole project alive through it.
        if (const project::IPharProject* phar = project ? project->AsPharProject() : nullptr)
            return std::make_shared<PharNodeSpan>(std::shared_ptr<const project::IPharProject>(project, phar), root,
                                                  span);
    }
    return std::make_shared<AstSpanRef>(*unit, span);
}

} // namespace quorvale::php::nodes
