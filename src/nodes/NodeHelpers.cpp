#include "nodes/NodeHelpers.h"

#include "nodes/BaseAstNode.h"
#include "nodes/RoutineFactory.h"
#include "text/Exceptions.h"

namespace quorvale::php::nodes {

const BaseAstNode& NodeHelpers::GetRoot(const BaseAstNode* node) {
    if (!node)
        throw ArgumentNullException("node");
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

} // namespace quorvale::php::nodes
