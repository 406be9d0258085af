// A class, interface, trait or enum of a book, with its members sorted for
// lookup.
#pragma once

#include "library/manual/model/Type.h"
#include "library/nodes/BaseLibraryNode.h"
#include "library/nodes/LibraryConstantNode.h"
#include "library/nodes/LibraryFieldNode.h"
#include "library/nodes/LibraryMethodNode.h"

#include <span>

namespace quorvale::php::library {

class LibraryTypeNode final : public BaseLibraryNode,
                              public virtual nodes::ITypeNode,
                              public virtual nodes::ITypeNodeEx {
public:
    LibraryTypeNode(const manual::model::Type& model, const nodes::BaseNode* parent);

    text::SharedString Name() const override { return nameText_; }
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Type; }
    const LibraryNodeCompatibility* Compatibility() const override { return compatibility_; }
    const syntax::QualifiedName& QualifiedName() const override { return name_; }
    syntax::PhpMemberAttributes MemberAttributes() const noexcept { return attributes_; }

    bool IsClass() const override;
    bool IsInterface() const override { return Has(syntax::PhpMemberAttributes::Interface); }
    bool IsTrait() const override { return Has(syntax::PhpMemberAttributes::Trait); }
    bool IsEnum() const override { return Has(syntax::PhpMemberAttributes::Enum); }
    bool IsFinal() const override { return Has(syntax::PhpMemberAttributes::Final); }
    bool IsAbstract() const override { return Has(syntax::PhpMemberAttributes::Abstract); }
    bool IsAnonymous() const override { return false; }
    const nodes::typeref::QualifiedNameSpec& BaseClassName() const override { return baseClass_; }
    std::span<const nodes::typeref::QualifiedNameSpec> Implements() const override { return interfaces_; }
    nodes::typeref::TypeAliasRefs TypeArguments() const override { return typeArguments_; }
    /// The type aliases of the book's "types" map.
    nodes::typeref::TypeAliasRefs TypeAliases() const noexcept { return typeAliases_; }
    /// The mixin types joined with "|", or missing.
    const text::SharedString& MixinText() const noexcept { return mixins_; }

    // Members, sorted: methods and constants ignoring case, fields exactly.
    std::span<const LibraryMethodNode* const> OwnMethods() const noexcept { return methods_; }
    std::span<const LibraryFieldNode* const> OwnFields() const noexcept { return fields_; }
    std::span<const LibraryClassConstantNode* const> OwnConstants() const noexcept { return constants_; }

    std::shared_ptr<const nodes::tables::ITableFunction> GetMethod(const syntax::Name& name) const override;
    std::shared_ptr<const nodes::tables::ITableConstant> GetConstant(std::u16string_view name) const override;
    std::shared_ptr<const nodes::tables::ITableField> GetField(const syntax::VariableName& name) const override;
    nodes::NodeList<nodes::IMethodNode> Methods() const override { return GetMethods(nodes::MemberQueryFlags::All); }
    nodes::NodeList<nodes::IFieldNode> Fields() const override { return GetFields(nodes::MemberQueryFlags::All); }
    nodes::NodeList<nodes::IConstantNode> Constants() const override {
        return GetConstants(nodes::MemberQueryFlags::All);
    }
    nodes::NodeList<nodes::IMethodNode> GetMethods(nodes::MemberQueryFlags flags) const override;
    nodes::NodeList<nodes::IFieldNode> GetFields(nodes::MemberQueryFlags flags) const override;
    nodes::NodeList<nodes::IConstantNode> GetConstants(nodes::MemberQueryFlags flags) const override;
    const nodes::ITypeNodeEx* AsTypeNodeEx() const override { return this; }

    TypeRefMask GetSelfTypeRef(TypeRefContext& table) const override;
    TypeRefMask GetParentTypeRef(TypeRefContext& table) const override;
    bool TryGetTypeArgument(TypeRefContext& table, const syntax::Name& templateName,
                            const nodes::typeref::ICallSiteContext* callSite, TypeRefMask& mask) const override;

private:
    bool Has(syntax::PhpMemberAttributes flag) const noexcept { return (attributes_ & flag) == flag; }
    template <class T>
    std::shared_ptr<const T> Share(const T* node) const;

    syntax::QualifiedName name_;
    text::SharedString nameText_;
    syntax::PhpMemberAttributes attributes_;
    const LibraryNodeCompatibility* compatibility_;
    nodes::typeref::QualifiedNameSpec baseClass_;
    std::span<const nodes::typeref::QualifiedNameSpec> interfaces_;
    std::span<const LibraryMethodNode* const> methods_;
    std::span<const LibraryFieldNode* const> fields_;
    std::span<const LibraryClassConstantNode* const> constants_;
    text::SharedString mixins_;
    std::span<const std::shared_ptr<const nodes::typeref::TypeAliasRef>> typeArguments_;
    std::span<const std::shared_ptr<const nodes::typeref::TypeAliasRef>> typeAliases_;
};

} // namespace quorvale::php::library
