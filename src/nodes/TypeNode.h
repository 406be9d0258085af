// The declaration node of one class, interface, trait or enum of a parsed
// file: its kind and modifiers, its base class, interfaces and template
// parameters, its members (declared, documented, and those extensions add)
// and its answers as a type context.
#pragma once

#include "nodes/BaseAstNode.h"
#include "nodes/TraitVisitedSet.h"
#include "nodes/TypeNodeExtension.h"
#include "syntax/ast/Declarations.h"
#include "text/EnumFlags.h"
#include "types/QualifiedNameSpec.h"
#include "types/TypeAliasRef.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace quorvale::php::syntax {
class NamingContext;
}
namespace quorvale::php::syntax::ast {
class TypeDecl;
class TraitsUse;
} // namespace quorvale::php::syntax::ast
namespace quorvale::php::doccomments {
class MethodTag;
class PropertyTag;
} // namespace quorvale::php::doccomments

namespace quorvale::php::nodes {

class ConstantNode;
class FieldNode;
class TraitAdaptation;
class MethodNode;
class PhpDocFieldNode;
class PhpDocMethodNode;

class TypeNode final : public BaseAstNode,
                       public virtual ITypeNodeWithTraits,
                       public virtual ITypeNodeEx,
                       public virtual IClassWithMixins,
                       public virtual INodeWithDocBlock,
                       public virtual tables::ITableTypeWithFacade {
public:
    using TypeRefMask = typeref::TypeRefMask;
    using TypeRefContext = typeref::TypeRefContext;
    using QualifiedNameSpec = typeref::QualifiedNameSpec;

    class PhpDocExtension;

    /// `parent` is the file's root node.
    TypeNode(const syntax::ast::TypeDecl* declaration, const BaseAstNode* parent);
    ~TypeNode() override;

    /// One node per declaration, in order.
    static std::vector<std::unique_ptr<TypeNode>> CreateArray(std::span<syntax::ast::TypeDecl* const> declarations,
                                                              const BaseAstNode* parent);

    const syntax::ast::TypeDecl& Declaration() const noexcept { return *declaration_; }
    /// The namespace and aliases in force at the declaration.
    const syntax::NamingContext& Naming() const noexcept { return *naming_; }

    // Identity.
    text::SharedString Name() const override { return name_; }
    NodeKind Kind() const override;
    const syntax::QualifiedName& QualifiedName() const override { return qualifiedName_; }
    typeref::TypeAliasRefs TypeArguments() const override { return typeArguments_; }
    /// "AST: " and the declaration's header.
    std::u16string ToString() const;
    const php::ast::docblock::IDocBlock* DocBlock() const override { return PHPDocBlock(); }
    /// The deprecation report when the declaration is deprecated, otherwise no restriction.
    int32_t CheckTargetPlatform(const environments::IPhpEnvironment& target, std::u16string& version,
                                std::u16string& message) const override;

    // Kind and modifiers, read from the declaration each time.
    bool IsClass() const override {
        return !text::HasAnyFlag(declaration_->MemberAttributes(), syntax::PhpMemberAttributes::Interface |
                                                                       syntax::PhpMemberAttributes::Trait |
                                                                       syntax::PhpMemberAttributes::Enum);
    }
    bool IsInterface() const override { return Has(syntax::PhpMemberAttributes::Interface); }
    bool IsTrait() const override { return Has(syntax::PhpMemberAttributes::Trait); }
    bool IsEnum() const override { return Has(syntax::PhpMemberAttributes::Enum); }
    bool IsAbstract() const override { return Has(syntax::PhpMemberAttributes::Abstract); }
    bool IsFinal() const override { return Has(syntax::PhpMemberAttributes::Final); }
    bool IsReadOnly() const { return Has(syntax::PhpMemberAttributes::ReadOnly); }
    bool IsAnonymous() const override;

    // Hierarchy.
    const QualifiedNameSpec& BaseClassName() const override { return baseClassName_; }
    std::span<const QualifiedNameSpec> Implements() const override;
    /// The trait uses of the declaration, in source order.
    std::span<const syntax::ast::TraitsUse* const> TraitUses() const noexcept { return traitUses_; }
    /// The adaptations of the trait uses, in the same order; built on first use.
    std::span<const std::shared_ptr<const TraitAdaptation>> TraitAdaptations() const;
    /// The first extension of the chain, or null.
    const TypeNodeExtension* Extensions() const noexcept { return extensions_.get(); }

    // Members.
    std::shared_ptr<const tables::ITableFunction> GetMethod(const syntax::Name& name) const override;
    std::shared_ptr<const tables::ITableConstant> GetConstant(std::u16string_view name) const override;
    std::shared_ptr<const tables::ITableField> GetField(const syntax::VariableName& name) const override;
    NodeList<IMethodNode> GetMethods(MemberQueryFlags flags) const override;
    NodeList<IFieldNode> GetFields(MemberQueryFlags flags) const override;
    NodeList<IConstantNode> GetConstants(MemberQueryFlags flags) const override;
    // The same within one trait walk: `visited` holds the traits already
    // walked (a set is lent when it is null).
    std::shared_ptr<const tables::ITableFunction> GetMethod(const syntax::Name& name, TraitVisitedSet* visited) const;
    std::shared_ptr<const tables::ITableConstant> GetConstant(std::u16string_view name, TraitVisitedSet* visited) const;
    std::shared_ptr<const tables::ITableField> GetField(const syntax::VariableName& name,
                                                        TraitVisitedSet* visited) const;
    NodeList<IMethodNode> GetMethods(TraitVisitedSet* visited, MemberQueryFlags flags) const;
    NodeList<IFieldNode> GetFields(TraitVisitedSet* visited, MemberQueryFlags flags) const;
    NodeList<IConstantNode> GetConstants(TraitVisitedSet* visited, MemberQueryFlags flags) const;
    /// The tables of the project the file belongs to, or null.
    std::shared_ptr<const tables::ITables> FileProjectTables() const { return ProjectTables(); }
    NodeList<IMethodNode> Methods() const override { return GetMethods(MemberQueryFlags::All); }
    NodeList<IFieldNode> Fields() const override { return GetFields(MemberQueryFlags::All); }
    NodeList<IConstantNode> Constants() const override { return GetConstants(MemberQueryFlags::All); }
    /// The members of the declaration itself, sorted by name (methods
    /// ignoring case, the others ordinally); built on first use.
    std::span<const std::unique_ptr<MethodNode>> MethodsFromDecls() const;
    std::span<const std::unique_ptr<FieldNode>> FieldsFromDecls() const;
    std::span<const std::unique_ptr<ConstantNode>> ClassConstantsFromDecls() const;
    /// The first method of the name that an extension from `extension` on has.
    static std::shared_ptr<const tables::ITableFunction> TryFindMethod(const TypeNodeExtension* extension,
                                                                       const syntax::Name& name);

    /// The mask of a class by name: its entry in the table (mixed when the
    /// table is full); self, parent and static through `typeContext`.
    static TypeRefMask ClassTypeMask(TypeRefContext& table, const syntax::QualifiedName& name,
                                     const typeref::ITypeContext* typeContext,
                                     const typeref::ICallSiteContext* callSite);

    // Type context.
    TypeRefMask GetSelfTypeRef(TypeRefContext& table) const override;
    TypeRefMask GetParentTypeRef(TypeRefContext& table) const override;
    bool TryGetTypeArgument(TypeRefContext& table, const syntax::Name& templateName,
                            const typeref::ICallSiteContext* callSite, TypeRefMask& mask) const override;

    void CollectMixins(std::vector<controlflow::MixinClassRefNode>& result, controlflow::ClassRefGraph& graph,
                       const controlflow::ClassRefNode& visited, const controlflow::ClassRefNode& start) const override;
    /// The class a facade stands for; false with the empty name for a type
    /// that is no facade.
    bool TryGetFacadeAccessor(syntax::QualifiedName& accessor) const override;

    const ITypeNodeEx* AsTypeNodeEx() const override { return this; }
    const IClassWithMixins* AsClassWithMixins() const override { return this; }

private:
    // Low bits of the extra-flags word; the upper bits are kept as they are.
    enum ExtraFlags : uint16_t { Computed = 1, Ignored = 2, Internal = 4, Deprecated = 8, LowMask = 15 };
    uint16_t GetExtraFlags() const;
    bool Has(syntax::PhpMemberAttributes attribute) const noexcept {
        return text::HasFlag(declaration_->MemberAttributes(), attribute);
    }
    /// The tables of the project the file belongs to, or null.
    std::shared_ptr<const tables::ITables> ProjectTables() const;

    void BuildMethods() const;
    void BuildFields() const;
    void BuildConstants() const;

    const syntax::ast::TypeDecl* declaration_;
    const syntax::NamingContext* naming_;
    text::SharedString name_;
    syntax::QualifiedName qualifiedName_;
    std::vector<const syntax::ast::TraitsUse*> traitUses_;
    QualifiedNameSpec baseClassName_;
    std::vector<std::shared_ptr<const typeref::TypeAliasRef>> typeArguments_;
    std::unique_ptr<const TypeNodeExtension> extensions_;
    // The implements list when it is this node's own (not a shared one).
    mutable std::shared_ptr<const std::vector<QualifiedNameSpec>> implements_;

    mutable std::atomic<uint16_t> extraFlags_{0};
    mutable std::once_flag implementsOnce_, methodsOnce_, fieldsOnce_, constantsOnce_, adaptationsOnce_;
    mutable std::vector<std::shared_ptr<const TraitAdaptation>> adaptations_;
    mutable std::vector<std::unique_ptr<MethodNode>> methods_;
    mutable std::vector<std::unique_ptr<FieldNode>> fields_;
    mutable std::vector<std::unique_ptr<ConstantNode>> constants_;
};

/// The members a type's own doc comment declares (`@method`, `@property`),
/// sorted by name: methods ignoring case, fields ordinally. They are
/// offered only to queries with the PHPDoc flag, and found by name always.
class TypeNode::PhpDocExtension final : public TypeNodeExtension {
public:
    PhpDocExtension(std::unique_ptr<const TypeNodeExtension> next, const TypeNode& owner,
                    std::vector<std::unique_ptr<PhpDocMethodNode>> methods,
                    std::vector<std::unique_ptr<PhpDocFieldNode>> fields);
    ~PhpDocExtension() override;

    /// The extension in front of `next` when the type's doc comment declares
    /// any method or property; otherwise `next` itself.
    static std::unique_ptr<const TypeNodeExtension> CreateIfAppliable(const TypeNode& type,
                                                                      std::unique_ptr<const TypeNodeExtension> next);

    std::span<const std::unique_ptr<PhpDocMethodNode>> MethodNodes() const noexcept { return methods_; }
    std::span<const std::unique_ptr<PhpDocFieldNode>> FieldNodes() const noexcept { return fields_; }

    NodeList<IMethodNode> GetMethods(MemberQueryFlags flags) const override;
    NodeList<IFieldNode> GetFields(MemberQueryFlags flags) const override;
    std::shared_ptr<const tables::ITableFunction> TryGetMethod(const syntax::Name& name) const override;
    std::shared_ptr<const tables::ITableField> TryGetField(const syntax::VariableName& name) const override;

private:
    const TypeNode& owner_;
    std::vector<std::unique_ptr<PhpDocMethodNode>> methods_;
    std::vector<std::unique_ptr<PhpDocFieldNode>> fields_;
};

} // namespace quorvale::php::nodes
