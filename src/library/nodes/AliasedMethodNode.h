// A method presented under another type or name: a trait method as a member
// of the class that uses the trait (possibly renamed, with changed
// visibility), or a method a framework presents elsewhere.
#pragma once

#include "nodes/BaseNode.h"
#include "types/QualifiedNameSpec.h"
#include "types/TypeRefContext.h"

#include <memory>
#include <optional>
#include <vector>

namespace quorvale::php::syntax {
class NamingContext;
}

namespace quorvale::php::library {

class AliasedMethodNode : public nodes::BaseNode, public virtual nodes::IMethodNode {
public:
    class TraitMemberTypeContext;
    class TraitMemberCallContext;

    /// With `memberFlags`, the visibility is the override's and the other
    /// flags are the method's plus the override's. A null `method` fails
    /// with an argument error naming "method".
    AliasedMethodNode(std::shared_ptr<const nodes::IMethodNode> method, text::SharedString name,
                      std::optional<syntax::PhpMemberAttributes> memberFlags,
                      std::optional<syntax::QualifiedName> returnClassOverride,
                      std::shared_ptr<const nodes::tables::ITableType> containingType,
                      std::shared_ptr<const nodes::tables::ITableType> traitType,
                      nodes::typeref::QualifiedNameSpec traitUse, const syntax::NamingContext* naming);
    ~AliasedMethodNode() override;

    const std::shared_ptr<const nodes::IMethodNode>& Method() const noexcept { return method_; }

    text::SharedString Name() const override { return name_.Name().Value(); }
    const syntax::QualifiedName& QualifiedName() const override { return name_; }
    nodes::NodeKind Kind() const override { return method_->Kind(); }
    bool TryGetSummary(text::SharedString& summary) const override;
    text::SharedString Summary() const override { return method_->Summary(); }
    std::shared_ptr<const nodes::INodeSpan> NodeSpan() const override;
    std::size_t GetHashCode() const noexcept { return std::hash<const void*>()(method_.get()); }

    syntax::PhpMemberAttributes MemberAttributes() const override { return flags_; }
    const syntax::Name& MemberName() const override { return name_.Name(); }
    const nodes::tables::ITableType* MemberOf() const override;

    nodes::TypeHintValue GetReturnType(nodes::TypeHintSources sources) const override;
    TypeRefMask GetReturnType(TypeRefContext& table, const nodes::typeref::ICallSiteContext* callSite,
                              const nodes::typeref::AnalysisContext& analysis) const override;
    text::SharedString ReturnSummary() const override { return method_->ReturnSummary(); }
    text::SharedString GetParameterName(int32_t index) const override { return method_->GetParameterName(index); }
    nodes::TypeHintValue GetParameterType(int32_t index, nodes::TypeHintSources sources) const override {
        return method_->GetParameterType(index, sources);
    }
    text::SharedString GetParameterSummary(int32_t index) const override { return method_->GetParameterSummary(index); }
    text::SharedString GetParameterInitValue(int32_t index) const override {
        return method_->GetParameterInitValue(index);
    }
    bool ReturnsStatic() const override { return method_->ReturnsStatic(); }
    bool ReturnsByRef() const override { return method_->ReturnsByRef(); }
    bool IsPure() const override { return method_->IsPure(); }
    std::optional<bool> IsPureValue() const override { return method_->IsPureValue(); }
    nodes::NoReturnFlags NoReturnFlags() const override { return method_->NoReturnFlags(); }
    int32_t ParamsCount() const override { return method_->ParamsCount(); }
    int32_t RequiredParamsCount() const override { return method_->RequiredParamsCount(); }
    bool TryGetParamByName(const syntax::VariableName& name, int32_t& index) const override {
        return method_->TryGetParamByName(name, index);
    }
    TypeRefMask GetExpectedParamType(TypeRefContext& table, int32_t index,
                                     const nodes::typeref::ICallSiteContext* callSite) const override;
    bool IsParamByRef(int32_t index) const override { return method_->IsParamByRef(index); }
    bool IsParamVariadic(int32_t index) const override { return method_->IsParamVariadic(index); }
    nodes::typeref::TypeAliasRefs TypeArguments() const override { return method_->TypeArguments(); }
    /// A method the trait declares by a doc-comment tag stays one under the
    /// using class: this is the wrapped method's marker (the wrapped node).
    const nodes::INodeFromDocComment* AsFromDocComment() const override { return method_->AsFromDocComment(); }

    /// The call site with the trait's template parameters bound to the type
    /// arguments the using class gives the trait; null when there is nothing
    /// to bind (the caller keeps its own context then).
    std::unique_ptr<const TraitMemberCallContext>
    TransferBindingContext(const nodes::typeref::ICallSiteContext* callSite) const;

private:
    std::shared_ptr<const nodes::IMethodNode> method_;
    std::shared_ptr<const nodes::tables::ITableType> containingType_;
    std::shared_ptr<const nodes::tables::ITableType> traitType_;
    nodes::typeref::QualifiedNameSpec traitUse_;
    std::optional<syntax::QualifiedName> returnOverride_;
    syntax::QualifiedName name_;
    const syntax::NamingContext* naming_;
    // The context type hints are read in, when both types are known.
    std::unique_ptr<const TraitMemberTypeContext> typeContext_;
    syntax::PhpMemberAttributes flags_;
};

/// `self`, `static` and `parent` of a trait method mean the using class.
class AliasedMethodNode::TraitMemberTypeContext : public virtual nodes::typeref::ITypeContext {
public:
    /// Each argument is required ("containingType", "traitTypeNode",
    /// "trait_methodNode").
    TraitMemberTypeContext(const nodes::tables::ITableType* containingType, const nodes::tables::ITableType* traitType,
                           const nodes::tables::ITableFunction* traitMethod);

    TypeRefMask GetSelfTypeRef(TypeRefContext& table) const override;
    TypeRefMask GetParentTypeRef(TypeRefContext& table) const override;
    bool TryGetTypeArgument(TypeRefContext& table, const syntax::Name& templateName,
                            const nodes::typeref::ICallSiteContext* callSite, TypeRefMask& mask) const override;

protected:
    const nodes::tables::ITableType* containingType_;
    const nodes::tables::ITableType* traitType_;
    const nodes::tables::ITableFunction* traitMethod_;
};

/// Binds the trait's template parameters to the arguments of the trait use.
class AliasedMethodNode::TraitMemberCallContext final : public TraitMemberTypeContext,
                                                        public nodes::typeref::ICallSiteContext {
public:
    TraitMemberCallContext(const nodes::tables::ITableType* containingType, const nodes::tables::ITableType* traitType,
                           const nodes::tables::ITableFunction* traitMethod, std::vector<TypeRefMask> arguments,
                           std::unique_ptr<TypeRefContext> argumentsTable,
                           const nodes::typeref::ICallSiteContext* outer);

    TypeRefMask GetCallingTypeRef(TypeRefContext& table, std::span<const TypeRefMask> typeArguments) const override;
    bool TryBindTemplateType(const syntax::Name& templateName, TypeRefContext& table, TypeRefMask& mask) const override;
    std::size_t GetHashCode() const noexcept override { return std::hash<const void*>()(containingType_) ^ 0x1c8; }

private:
    std::vector<TypeRefMask> arguments_;
    // The arguments are masks of this table; binding reads them into the
    // caller's table. Used by the one thread that analyses the call.
    std::unique_ptr<TypeRefContext> argumentsTable_;
    const nodes::typeref::ICallSiteContext* outer_;
};

} // namespace quorvale::php::library
