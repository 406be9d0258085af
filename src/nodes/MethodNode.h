// A method declared in the body of a type of a parsed file.
#pragma once

#include "nodes/BaseFunctionNode.h"

namespace quorvale::php::nodes {

class MethodNode final : public BaseFunctionNode, public virtual IMethodNode {
public:
    /// `parent` is the declaring type's node; it must be an `ITableType`.
    MethodNode(const syntax::ast::MethodDecl& declaration, const BaseAstNode* parent);

    const syntax::ast::MethodDecl& Declaration() const noexcept { return declaration_; }

    text::SharedString Name() const override { return declaration_.Name().Value(); }
    NodeKind Kind() const override { return ExtraNodeKind() | NodeKind::Method; }
    /// The method's name alone.
    const syntax::QualifiedName& QualifiedName() const override { return qualifiedName_; }

    syntax::PhpMemberAttributes MemberAttributes() const override;
    const syntax::Name& MemberName() const override { return declaration_.Name(); }
    const tables::ITableType* MemberOf() const override { return memberOf_; }

    /// The block that documents the method: its own, or one it inherits
    /// through the project's class hierarchy.
    const php::ast::docblock::IDocBlock* PHPDocBlock() const override;

    bool ReturnsStatic() const override;
    /// The declared type is `static`, or `self` on a method without a body.
    bool ReturnsStaticByTypeRef() const override;

    syntax::ast::NodeArray<syntax::ast::FormalParam> Parameters() const override;
    const syntax::ast::TypeRef* DeclaredReturnType() const override;
    bool HasBody() const override;
    /// The naming context of the declaring type's declaration.
    const syntax::NamingContext& Naming() const override;
    const typeref::ITypeContext& DeclaringTypeContext() const override;

    const tables::ITableTypeMember* AsTypeMember() const override { return this; }

protected:
    bool CanBeOverridenRoutine() const override;

private:
    const syntax::ast::MethodDecl& declaration_;
    syntax::QualifiedName qualifiedName_;
    const tables::ITableType* memberOf_;
    const syntax::ast::TypeDecl* typeDeclaration_;
    mutable std::once_flag docOnce_;
    mutable const php::ast::docblock::IDocBlock* effectiveDoc_ = nullptr;
    // The base method whose block is inherited: its tree must outlive the pointer.
    mutable std::shared_ptr<const void> effectiveDocOwner_;
};

} // namespace quorvale::php::nodes
