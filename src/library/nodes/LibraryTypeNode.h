// A class, interface, trait or enum of a book, with its members sorted for
// lookup, the members of the traits it uses, and those its extensions add
// (an enum's implicit members).
#pragma once

#include "library/manual/model/Type.h"
#include "library/nodes/BaseLibraryNode.h"
#include "library/nodes/LibraryConstantNode.h"
#include "library/nodes/LibraryFieldNode.h"
#include "library/nodes/LibraryMethodNode.h"
#include "nodes/TraitHelpers.h"
#include "nodes/TypeNodeExtension.h"

#include <memory>
#include <mutex>
#include <span>

namespace quorvale::php::library {

class LibraryTypeNode final : public BaseLibraryNode,
                              public virtual nodes::ITypeNode,
                              public virtual nodes::ITypeNodeEx,
                              public virtual nodes::IClassWithMixins,
                              public nodes::ITraitWalkMembers {
public:
    LibraryTypeNode(const manual::model::Type& model, const nodes::BaseNode* parent);
    ~LibraryTypeNode() override;

    text::SharedString Name() const override { return nameText_; }
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Type; }
    const LibraryNodeCompatibility* Compatibility() const override { return compatibility_; }
    /// "Library: ", the kind word and the full name ("Library: class A\B").
    std::u16string ToString() const;
    /// The whole type: namespace line, doc comment, header, trait uses and
    /// its member regions.
    void GenerateCode(std::vector<std::u16string>& lines, const nodes::INode* target, int32_t& line) const override;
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
    /// The book's PHP source of the trait-use statements ("td"), or missing.
    const text::SharedString& TraitUsesText() const noexcept { return traitUsesText_; }
    /// The statements of `TraitUsesText`, parsed on first use (once, whichever
    /// thread asks first); empty without any. Valid while the node is held.
    std::span<const syntax::ast::TraitsUse* const> TraitUses() const;
    /// The adaptations of `TraitUses`, in the same order.
    std::span<const std::shared_ptr<const nodes::TraitAdaptation>> TraitAdaptations() const;
    /// The first extension of the chain (an enum's implicit members), or null.
    const nodes::TypeNodeExtension* Extensions() const noexcept { return extensions_.get(); }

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

    // The same within one trait walk: `visited` holds the traits already
    // walked (a set is lent when it is null).
    std::shared_ptr<const nodes::tables::ITableFunction> GetMethod(const syntax::Name& name,
                                                                   nodes::TraitVisitedSet* visited) const override;
    nodes::NodeList<nodes::IMethodNode> GetMethods(nodes::TraitVisitedSet* visited,
                                                   nodes::MemberQueryFlags flags) const override;
    nodes::NodeList<nodes::IFieldNode> GetFields(nodes::TraitVisitedSet* visited,
                                                 nodes::MemberQueryFlags flags) const override;
    nodes::NodeList<nodes::IConstantNode> GetConstants(nodes::TraitVisitedSet* visited,
                                                       nodes::MemberQueryFlags flags) const override;

    /// The well-known mixins of the class, then the classes of its mixin text.
    void CollectMixins(std::vector<controlflow::MixinClassRefNode>& result, controlflow::ClassRefGraph& graph,
                       const controlflow::ClassRefNode& visited, const controlflow::ClassRefNode& start) const override;
    const nodes::IClassWithMixins* AsClassWithMixins() const override { return this; }

    TypeRefMask GetSelfTypeRef(TypeRefContext& table) const override;
    TypeRefMask GetParentTypeRef(TypeRefContext& table) const override;
    bool TryGetTypeArgument(TypeRefContext& table, const syntax::Name& templateName,
                            const nodes::typeref::ICallSiteContext* callSite, TypeRefMask& mask) const override;

private:
    struct ParsedTraits;

    bool Has(syntax::PhpMemberAttributes flag) const noexcept { return (attributes_ & flag) == flag; }
    template <class T>
    std::shared_ptr<const T> Share(const T* node) const;
    const ParsedTraits* Traits() const;
    /// This type for the trait walk; false when it uses no trait.
    bool AsTraitUser(nodes::TraitHelpers::TraitUser& user) const;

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
    text::SharedString traitUsesText_;
    mutable std::once_flag traitsOnce_;
    mutable std::unique_ptr<const ParsedTraits> traits_;
    std::unique_ptr<const nodes::TypeNodeExtension> extensions_;
    std::span<const std::shared_ptr<const nodes::typeref::TypeAliasRef>> typeArguments_;
    std::span<const std::shared_ptr<const nodes::typeref::TypeAliasRef>> typeAliases_;
};

} // namespace quorvale::php::library
