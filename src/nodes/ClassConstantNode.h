// The declaration node of a class constant.
#pragma once

#include "nodes/ConstantNode.h"

namespace quorvale::php::syntax::ast {
class ClassConstantDecl;
class ConstDeclList;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::nodes {

class TypeNode;

class ClassConstantNode final : public ConstantNode, public virtual tables::ITableTypeMember {
public:
    ClassConstantNode(const syntax::ast::ClassConstantDecl* declaration, const TypeNode* parent);

    NodeKind Kind() const override { return NodeKind::ClassConstant; }
    /// The modifiers of the `const` statement, plus static.
    syntax::PhpMemberAttributes MemberAttributes() const override;
    const syntax::Name& MemberName() const override { return QualifiedName().Name(); }
    const tables::ITableType* MemberOf() const override;
    /// The `const` statement, or null.
    const syntax::ast::ConstDeclList* DeclarationList() const noexcept { return list_; }
    /// The deprecation of the `const` statement, which holds the doc comment and attributes.
    int32_t CheckTargetPlatform(const environments::IPhpEnvironment& target, std::u16string& version,
                                std::u16string& message) const override;

    const tables::ITableTypeMember* AsTypeMember() const override { return this; }

protected:
    const syntax::ast::TypeRef* DeclaredType() const override;

private:
    const syntax::ast::ConstDeclList* list_;
};

} // namespace quorvale::php::nodes
