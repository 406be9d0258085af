// A class, interface, trait or enum declared more than once (two files, two
// packages, the sources and a stub), answering as one declaration.
#pragma once

#include "types/MergedTableNode.h"
#include "types/nodes/NodeInterfaces.h"

#include <vector>

namespace quorvale::php::controlflow::analysis::tables {

/// The class graph resolves the base types of every part. Flags hold only
/// when every part agrees; the interfaces are those of all parts, once each.
class MergedClass final : public MergedTableNode<MergedClass, nodes::tables::ITableType>,
                          public virtual nodes::tables::ITableType,
                          public nodes::IClassWithMixins {
public:
    using TypeRefMask = nodes::typeref::TypeRefMask;

    explicit MergedClass(std::vector<Part> parts);

    const syntax::QualifiedName& QualifiedName() const override { return Parts()[0]->QualifiedName(); }
    nodes::typeref::TypeAliasRefs TypeArguments() const override;
    const nodes::typeref::QualifiedNameSpec& BaseClassName() const override { return baseClassName_; }
    std::span<const nodes::typeref::QualifiedNameSpec> Implements() const override { return implements_; }
    bool IsFinal() const override;
    bool IsInterface() const override;
    bool IsEnum() const override;
    bool IsTrait() const override;
    bool IsAbstract() const override;
    bool IsAnonymous() const override;
    std::shared_ptr<const nodes::tables::ITableFunction> GetMethod(const syntax::Name& name) const override;
    std::shared_ptr<const nodes::tables::ITableConstant> GetConstant(std::u16string_view name) const override;
    std::shared_ptr<const nodes::tables::ITableField> GetField(const syntax::VariableName& name) const override;

    TypeRefMask GetSelfTypeRef(nodes::typeref::TypeRefContext& table) const override;
    TypeRefMask GetParentTypeRef(nodes::typeref::TypeRefContext& table) const override;
    bool TryGetTypeArgument(nodes::typeref::TypeRefContext& table, const syntax::Name& templateName,
                            const nodes::typeref::ICallSiteContext* callSite, TypeRefMask& mask) const override;

    void CollectMixins(std::vector<controlflow::MixinClassRefNode>& result, controlflow::ClassRefGraph& graph,
                       const controlflow::ClassRefNode& visited, const controlflow::ClassRefNode& start) const override;

    /// The mixin view of a declaration: a merged class itself, else its node's.
    static const nodes::IClassWithMixins* MixinsOf(const nodes::tables::ITableType& type);

private:
    nodes::typeref::QualifiedNameSpec baseClassName_;
    std::vector<nodes::typeref::QualifiedNameSpec> implements_;
};

} // namespace quorvale::php::controlflow::analysis::tables
