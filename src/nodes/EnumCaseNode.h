// The declaration node of an enum case.
#pragma once

#include "nodes/ConstantNode.h"

namespace quorvale::php::syntax::ast {
class EnumCaseDecl;
}

namespace quorvale::php::nodes {

class TypeNode;

class EnumCaseNode final : public ConstantNode, public virtual IEnumCaseNode {
public:
    EnumCaseNode(const syntax::ast::EnumCaseDecl* declaration, const TypeNode* parent);

    NodeKind Kind() const override { return NodeKind::ClassConstant; }
    syntax::PhpMemberAttributes MemberAttributes() const override { return syntax::PhpMemberAttributes::Static; }
    const syntax::Name& MemberName() const override { return QualifiedName().Name(); }
    const tables::ITableType* MemberOf() const override;

    /// An enum case has no type text of its own.
    text::SharedString KnownType() const override { return {}; }
    /// The enum itself.
    TypeRefMask GetType(TypeRefContext& table, const typeref::ICallSiteContext* callSite) const override;
    bool TryAnalyseType(std::shared_ptr<const TypeRefContext>& context, TypeRefMask& mask) const override;
};

} // namespace quorvale::php::nodes
