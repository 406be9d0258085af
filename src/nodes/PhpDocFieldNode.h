// A property that only a `@property`, `@property-read` or `@property-write`
// tag of a class's doc comment declares.
#pragma once

#include "nodes/BaseNode.h"

namespace quorvale::php::doccomments {
class PropertyTag;
}

namespace quorvale::php::nodes {

class TypeNode;

class PhpDocFieldNode final : public BaseNode, public virtual IFieldNode, public virtual INodeFromDocComment {
public:
    using TypeRefMask = typeref::TypeRefMask;
    using TypeRefContext = typeref::TypeRefContext;

    PhpDocFieldNode(const TypeNode* parent, const doccomments::PropertyTag* tag);

    const TypeNode& DeclaringType() const noexcept { return *parent_; }
    const doccomments::PropertyTag& Tag() const noexcept { return *tag_; }

    /// The tag's variable name.
    text::SharedString Name() const override { return memberName_.Value(); }
    NodeKind Kind() const override { return NodeKind::Field; }
    /// The tag's description; true when it is non-empty.
    bool TryGetSummary(text::SharedString& summary) const override;
    /// A span reference for the tag in the declaring type's file.
    std::shared_ptr<const INodeSpan> NodeSpan() const override;

    /// Read-only for "property-read", otherwise none.
    syntax::PhpMemberAttributes MemberAttributes() const override;
    const syntax::Name& MemberName() const override { return memberName_; }
    const tables::ITableType* MemberOf() const override;
    text::SharedString VariableKeyword() const override;
    text::SharedString InitialValue() const override { return {}; }
    /// The tag's type with every class name fully qualified.
    text::SharedString KnownType() const;
    /// The tag's type read in the declaring type's naming context.
    TypeRefMask GetExpectedType(TypeRefContext& table, const typeref::ICallSiteContext* callSite,
                                int32_t flags) const override;

    const INodeFromDocComment* AsFromDocComment() const override { return this; }

private:
    const TypeNode* parent_;
    const doccomments::PropertyTag* tag_;
    syntax::Name memberName_;
};

} // namespace quorvale::php::nodes
