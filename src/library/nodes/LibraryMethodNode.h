// A method of a library type, and one that the type's doc comment declares.
#pragma once

#include "library/nodes/LibraryFunctionNodeBase.h"

namespace quorvale::php::library {

class LibraryNode;

class LibraryMethodNode : public LibraryFunctionNodeBase, public virtual nodes::IMethodNode {
public:
    /// Made by `Create`.
    LibraryMethodNode(const manual::model::Function& model, const nodes::BaseNode* parent);

    /// A `PhpDocLibraryMethodNode` for a method of the doc comment, else a
    /// `LibraryMethodNode`; owned by the library node of `parent` and made
    /// only while it is built (null otherwise).
    static const LibraryMethodNode* Create(const manual::model::Function& model, const nodes::BaseNode* parent);

    nodes::NodeKind Kind() const override { return kind_; }
    /// The summary with "@inheritdoc" filled from the method it overrides or
    /// implements (through the tables the node belongs to); missing when
    /// nothing resolves.
    text::SharedString Summary() const override;
    syntax::PhpMemberAttributes MemberAttributes() const override { return attributes_; }
    const syntax::Name& MemberName() const override { return QualifiedName().Name(); }
    const nodes::tables::ITableType* MemberOf() const override { return owner_; }
    const nodes::tables::ITableTypeMember* AsTypeMember() const override { return this; }
    bool ReturnsStatic() const override;

    TypeRefMask GetSelfTypeRef(TypeRefContext& table) const override;
    TypeRefMask GetParentTypeRef(TypeRefContext& table) const override;
    bool TryGetTypeArgument(TypeRefContext& table, const syntax::Name& templateName,
                            const nodes::typeref::ICallSiteContext* callSite, TypeRefMask& mask) const override;

    /// Declared by the type's doc comment.
    virtual bool IsFromDocBlock() const noexcept { return false; }

protected:
    /// The parameter's type as the same method of a parent class, interface
    /// or trait documents it; mixed when none does.
    TypeRefMask GetExpectedParamTypeFallback(TypeRefContext& table, int32_t index,
                                             const nodes::typeref::ICallSiteContext* callSite) const override;

private:
    const nodes::tables::ITableType* owner_;
    syntax::PhpMemberAttributes attributes_;
    nodes::NodeKind kind_;
};

class PhpDocLibraryMethodNode final : public LibraryMethodNode, public virtual nodes::INodeFromDocComment {
public:
    using LibraryMethodNode::LibraryMethodNode;

    bool IsFromDocBlock() const noexcept override { return true; }
    /// "Library (@method): " and the method's header.
    std::u16string ToString() const override;
    const nodes::INodeFromDocComment* AsFromDocComment() const override { return this; }
};

} // namespace quorvale::php::library
