/*
 * Answers what a function node is asked by reading its declaration on each call; the qualified
 * name alone is worked out in the constructor and stored.
 */
#include "nodes/FunctionNode.h"

#include "types/NameUtils.h"

namespace quorvale::php::nodes {

// The declaration is held by reference, so its syntax tree must outlive the node. The namespace
// part comes from the enclosing namespace declaration.
FunctionNode::FunctionNode(const syntax::ast::FunctionDecl& declaration, const BaseAstNode* parent)
    : BaseFunctionNode(parent, declaration), declaration_(declaration),
      qualifiedName_(controlflow::NameUtils::MakeQualifiedName(
          declaration.Name().Name(), syntax::ast::LookupContainingElement<syntax::ast::NamespaceDecl>(&declaration))) {}

syntax::ast::NodeArray<syntax::ast::FormalParam> FunctionNode::Parameters() const {
    return declaration_.Signature().Parameters;
}

const syntax::ast::TypeRef* FunctionNode::DeclaredReturnType() const {
    return declaration_.ReturnType();
}

bool FunctionNode::HasBody() const {
    return declaration_.Body() != nullptr;
}

const syntax::NamingContext& FunctionNode::Naming() const {
    return controlflow::NameUtils::GetNamingContext(&declaration_);
}

} // namespace quorvale::php::nodes
