// A class, interface, trait or enum as a node of the class hierarchy graph.
#pragma once

#include "types/CacheKey.h"
#include "types/CacheValue.h"
#include "types/MixinClassRefNode.h"
#include "types/TypeRefContext.h"
#include "types/nodes/ITypeInheritanceGraph.h"
#include "types/nodes/TableInterfaces.h"
#include "types/nodes/TypeContextInterfaces.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace quorvale::php::controlflow {

class BoundClassRefNode;
class ClassRefGraph;

/// One qualified name of a graph, made on first lookup and owned by the
/// graph's arena. A name the tables do not declare gets a node without
/// declaration whose base types are the root alone: it answers false or
/// empty to every member question.
///
/// Nodes are used by the one thread that uses their graph: colours and the
/// member cache are plain fields.
class ClassRefNode : public nodes::typeref::ITypeContext, public nodes::typeref::ICallSiteContext2 {
public:
    using ITableType = nodes::tables::ITableType;
    using ITableFunction = nodes::tables::ITableFunction;
    using ITableConstant = nodes::tables::ITableConstant;
    using ITableField = nodes::tables::ITableField;
    using TypeRefMask = nodes::typeref::TypeRefMask;
    using TypeRefContext = typeref::TypeRefContext;
    using TableTypeList = nodes::tables::TableTypeList;

    explicit ClassRefNode(syntax::QualifiedName name);
    ClassRefNode(const ClassRefNode&) = delete;
    ClassRefNode& operator=(const ClassRefNode&) = delete;
    ~ClassRefNode() override;

    const syntax::QualifiedName& QualifiedName() const noexcept { return name_; }
    /// The root's empty name: never yielded by a walk.
    bool IsEmptyName() const noexcept { return emptyName_; }
    /// Null for an undeclared class and for the root.
    const std::shared_ptr<const ITableType>& Declaration() const noexcept { return declaration_; }
    void SetDeclaration(std::shared_ptr<const ITableType> declaration) noexcept {
        declaration_ = std::move(declaration);
    }

    /// The direct base types; the graph's root list when there are none. A
    /// bound node resolves its own on first request.
    std::span<ClassRefNode* const> BaseTypes();
    /// A missing array fails with an argument-null error naming "value".
    void SetBaseTypes(std::span<ClassRefNode* const> baseTypes);

    /// The plain node a bound node binds; the node itself otherwise.
    ClassRefNode& Unbound() noexcept { return *unbound_; }
    const ClassRefNode& Unbound() const noexcept { return *unbound_; }
    bool IsBound() const noexcept { return unbound_ != this; }
    const BoundClassRefNode* AsBound() const noexcept;

    // Colours: a bound node is tested on its unbound node and marked on both.
    bool HasColour(uint64_t colour) const noexcept { return unbound_->colour_ == colour; }
    void SetColour(uint64_t colour) noexcept {
        colour_ = colour;
        unbound_->colour_ = colour;
    }

    // The declaration's answers, with the defaults of an undeclared class.
    bool IsInterface() const { return declaration_ && declaration_->IsInterface(); }
    bool IsEnum() const { return declaration_ && declaration_->IsEnum(); }
    bool IsTrait() const { return declaration_ && declaration_->IsTrait(); }
    bool IsFinal() const { return declaration_ && declaration_->IsFinal(); }
    bool IsAbstract() const { return declaration_ && declaration_->IsAbstract(); }
    bool IsAnonymous() const { return declaration_ && declaration_->IsAnonymous(); }
    std::span<const nodes::typeref::QualifiedNameSpec> Implements() const;
    const nodes::typeref::QualifiedNameSpec& BaseClassName() const;
    nodes::typeref::TypeAliasRefs TypeArguments() const;
    /// The declaration alone; null without one.
    std::shared_ptr<const ITableFunction> GetMethod(const syntax::Name& name, int32_t flags) const;
    std::shared_ptr<const ITableConstant> GetConstant(std::u16string_view name) const;
    std::shared_ptr<const ITableField> GetField(const syntax::VariableName& name) const;

    /// The base node that is the declaration's base class, or null.
    ClassRefNode* BaseClass();
    /// The declarations that directly extend or implement this one, fetched
    /// once and kept; none for a final class.
    const TableTypeList& GetSubTypes(ClassRefGraph& graph);
    /// The declarations that use this trait; not kept; empty without a declaration.
    TableTypeList GetTraitUsers(ClassRefGraph& graph) const;

    /// This node without arguments; otherwise a new bound node of the
    /// unbound node with the arguments (masks of `table`) corrected against
    /// the declaration.
    ClassRefNode& Bind(ClassRefGraph& graph, TypeRefContext& table, std::span<const TypeRefMask> typeArguments);

    /// The mask of this class in `table`: bit 62 set unless the class is
    /// final (mixed stays mixed).
    virtual TypeRefMask GetTypeRefMask(TypeRefContext& table, std::span<const TypeRefMask> typeArguments) const;
    /// The same without type arguments.
    TypeRefMask GetTypeRefMask(TypeRefContext& table) const {
        return GetTypeRefMask(table, std::span<const TypeRefMask>{});
    }
    /// The mask with the template arguments the call site binds (mixed for
    /// unknown ones), without the subclass bit.
    TypeRefMask GetTypeRefMask(TypeRefContext& table, const nodes::typeref::ICallSiteContext& callSite) const;

    // As a type context.
    TypeRefMask GetSelfTypeRef(TypeRefContext& table) const override;
    TypeRefMask GetParentTypeRef(TypeRefContext& table) const override;
    bool TryGetTypeArgument(TypeRefContext& table, const syntax::Name& templateName,
                            const nodes::typeref::ICallSiteContext* callSite, TypeRefMask& mask) const override;
    // As a call site.
    TypeRefMask GetCallingTypeRef(TypeRefContext& table, std::span<const TypeRefMask> typeArguments) const override;
    bool TryBindTemplateType(const syntax::Name& templateName, TypeRefContext& table, TypeRefMask& mask) const override;
    bool IsEmptyBinding() const override { return true; }
    std::optional<syntax::QualifiedName> GetCallingTypeName() const override { return name_; }
    std::size_t GetHashCode() const noexcept override {
        return static_cast<std::size_t>(static_cast<uint32_t>(name_.GetHashCode()));
    }
    std::u16string ToString() const { return name_.ToString(); }

    // Member lookup. Every search carries the node that declares the member.
    /// The method through the member cache; misses are cached too.
    /// `searchSubTypes` also looks at sub-types (always for a trait).
    CacheValue GetMethod(const syntax::Name& name, bool searchSubTypes, ClassRefGraph& graph,
                         std::optional<bool> isStatic = std::nullopt);
    bool HasMethod(const syntax::Name& name, bool searchSubTypes, ClassRefGraph& graph,
                   std::optional<bool> isStatic = std::nullopt) {
        return static_cast<bool>(GetMethod(name, searchSubTypes, graph, isStatic));
    }
    /// The constant through the member cache; "class" (any case) gives the
    /// class's pseudo constant when nothing else is found.
    CacheValue GetConstant(std::u16string_view name, ClassRefGraph& graph);
    /// Uncached searches.
    MemberValue<ITableFunction> ResolveMethod(const syntax::Name& name, int32_t flags, ClassRefGraph& graph,
                                              uint64_t colour, int32_t depth);
    MemberValue<ITableConstant> ResolveConstant(std::u16string_view name, ClassRefGraph& graph);
    /// A null node fails with an argument-null error naming "classRefNode".
    static MemberValue<ITableField> ResolveField(const syntax::VariableName& name, ClassRefGraph& graph,
                                                 ClassRefNode* node);
    MemberValue<ITableFunction> ResolveConstructor(ClassRefGraph& graph);
    /// The members that the method `memberName` of `className` overrides or
    /// implements; empty for an empty class name; none when nothing is found.
    static std::optional<std::vector<std::shared_ptr<const ITableFunction>>>
    TryFindPrototypes(ClassRefGraph& graph, const syntax::QualifiedName& className, const syntax::Name& memberName);

    /// The cached answer, or null when the key was never stored.
    const CacheValue* LookupCache(const CacheKeyView& key) const;
    void UpdateCache(const CacheKeyView& key, CacheValue value);

protected:
    ClassRefNode(syntax::QualifiedName name, ClassRefNode& unbound, std::shared_ptr<const ITableType> declaration);
    /// Set by a bound node once it has resolved its base types.
    std::span<ClassRefNode* const> baseTypes_;
    bool baseTypesResolved_ = true;

private:
    using MemberCache = std::unordered_map<CacheKey, CacheValue, CacheKeyHash, CacheKeyEqual>;

    std::optional<TableTypeList> subTypes_;
    std::shared_ptr<const ITableType> declaration_;
    std::unique_ptr<MemberCache> cache_;
    uint64_t colour_ = 0;
    ClassRefNode* unbound_;
    syntax::QualifiedName name_;
    bool emptyName_;
};

} // namespace quorvale::php::controlflow
