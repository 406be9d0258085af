// A class alias: another name for an existing type. Everything but the name
// is the target's.
#pragma once

#include "types/nodes/NodeInterfaces.h"

#include <memory>

namespace quorvale::php::library {

class AliasedTypeNode final : public virtual nodes::IAliasedTypeNode,
                              public virtual nodes::INodeWithHelp,
                              public virtual nodes::INodeWithSpan,
                              public virtual nodes::IClassWithMixins {
public:
    /// A null `target` fails with an argument error naming "target".
    AliasedTypeNode(std::shared_ptr<const nodes::ITypeNode> target, syntax::QualifiedName alias);

    const std::shared_ptr<const nodes::ITypeNode>& Target() const noexcept { return target_; }
    std::shared_ptr<const nodes::INode> TargetNode() const override { return target_; }

    text::SharedString Name() const override { return name_; }
    const syntax::QualifiedName& QualifiedName() const override { return alias_; }
    text::SharedString Summary() const override { return target_->Summary(); }
    nodes::NodeKind Kind() const override { return target_->Kind(); }
    text::SharedString F1HelpUrl() const override;
    std::shared_ptr<const nodes::INodeSpan> NodeSpan() const override;

    bool IsClass() const override { return target_->IsClass(); }
    bool IsInterface() const override { return target_->IsInterface(); }
    bool IsTrait() const override { return target_->IsTrait(); }
    bool IsEnum() const override { return target_->IsEnum(); }
    bool IsFinal() const override { return target_->IsFinal(); }
    bool IsAbstract() const override { return target_->IsAbstract(); }
    bool IsAnonymous() const override { return target_->IsAnonymous(); }
    nodes::NodeList<nodes::IMethodNode> Methods() const override { return target_->Methods(); }
    nodes::NodeList<nodes::IFieldNode> Fields() const override { return target_->Fields(); }
    nodes::NodeList<nodes::IConstantNode> Constants() const override { return target_->Constants(); }
    nodes::typeref::TypeAliasRefs TypeArguments() const override { return target_->TypeArguments(); }
    const nodes::typeref::QualifiedNameSpec& BaseClassName() const override { return target_->BaseClassName(); }
    std::span<const nodes::typeref::QualifiedNameSpec> Implements() const override { return target_->Implements(); }
    std::shared_ptr<const nodes::tables::ITableFunction> GetMethod(const syntax::Name& name) const override {
        return target_->GetMethod(name);
    }
    std::shared_ptr<const nodes::tables::ITableConstant> GetConstant(std::u16string_view name) const override {
        return target_->GetConstant(name);
    }
    std::shared_ptr<const nodes::tables::ITableField> GetField(const syntax::VariableName& name) const override {
        return target_->GetField(name);
    }
    nodes::typeref::TypeRefMask GetSelfTypeRef(nodes::typeref::TypeRefContext& table) const override {
        return target_->GetSelfTypeRef(table);
    }
    nodes::typeref::TypeRefMask GetParentTypeRef(nodes::typeref::TypeRefContext& table) const override {
        return target_->GetParentTypeRef(table);
    }
    bool TryGetTypeArgument(nodes::typeref::TypeRefContext& table, const syntax::Name& templateName,
                            const nodes::typeref::ICallSiteContext* callSite,
                            nodes::typeref::TypeRefMask& mask) const override {
        return target_->TryGetTypeArgument(table, templateName, callSite, mask);
    }
    /// The target's mixins when it has any.
    void CollectMixins(std::vector<controlflow::MixinClassRefNode>& result, controlflow::ClassRefGraph& graph,
                       const controlflow::ClassRefNode& visited, const controlflow::ClassRefNode& start) const override;
    const nodes::IClassWithMixins* AsClassWithMixins() const override {
        return target_->AsClassWithMixins() ? this : nullptr;
    }
    const nodes::INodeWithHelp* AsNodeWithHelp() const override { return this; }
    const nodes::INodeWithSpan* AsNodeWithSpan() const override { return this; }

private:
    std::shared_ptr<const nodes::ITypeNode> target_;
    syntax::QualifiedName alias_;
    text::SharedString name_;
};

} // namespace quorvale::php::library
