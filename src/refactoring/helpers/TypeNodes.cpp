/*
 * Finds the type node behind a declaration, looking inside merged entries first, and returns a
 * pointer that shares ownership with the entry or part it came from.
 */
#include "refactoring/helpers/TypeNodes.h"

#include "types/MergedTableNode.h"
#include "types/nodes/NodeInterfaces.h"

namespace quorvale::php::refactoring::helpers {

std::shared_ptr<const nodes::ITypeNode>
FirstTypeNode(const std::shared_ptr<const nodes::tables::ITableType>& declaration) {
    if (!declaration)
        return nullptr;
    if (const auto* merged = dynamic_cast<const controlflow::analysis::tables::IMergedTableNode<>*>(declaration.get())) {
        // Null parts and parts without a type node are skipped, so a later part can supply the
        // result.
        for (const auto& part : merged->Nodes())
            if (const nodes::ITypeNode* type = part ? part->AsType() : nullptr)
                return std::shared_ptr<const nodes::ITypeNode>(part, type);
        return nullptr;
    }
    if (const nodes::ITypeNode* type = declaration->AsTypeNode())
        return std::shared_ptr<const nodes::ITypeNode>(declaration, type);
    return nullptr;
}

} // namespace quorvale::php::refactoring::helpers
