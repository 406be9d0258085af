// A function declared in a parsed file.
#pragma once

#include "nodes/BaseFunctionNode.h"

namespace quorvale::php::nodes {

class FunctionNode final : public BaseFunctionNode {
public:
    /// `parent` is the file's root node.
    FunctionNode(const syntax::ast::FunctionDecl& declaration, const BaseAstNode* parent);

    const syntax::ast::FunctionDecl& Declaration() const noexcept { return declaration_; }

    /// The last part of the qualified name.
    text::SharedString Name() const override { return qualifiedName_.Name().Value(); }
    NodeKind Kind() const override { return ExtraNodeKind() | NodeKind::Function; }
    /// The declared name in its namespace.
    const syntax::QualifiedName& QualifiedName() const override { return qualifiedName_; }

    syntax::ast::NodeArray<syntax::ast::FormalParam> Parameters() const override;
    const syntax::ast::TypeRef* DeclaredReturnType() const override;
    bool HasBody() const override;
    const syntax::NamingContext& Naming() const override;

private:
    const syntax::ast::FunctionDecl& declaration_;
    syntax::QualifiedName qualifiedName_;
};

} // namespace quorvale::php::nodes
