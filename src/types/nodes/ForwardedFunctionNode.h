// A function node that stands for another one under a different role (an
// override stub, a magic function offered as a method): its name, summary and
// whole signature are the wrapped node's; the deriving class says what it is.
#pragma once

#include "text/Exceptions.h"
#include "types/nodes/NodeInterfaces.h"

#include <memory>
#include <optional>

namespace quorvale::php::nodes {

// The bases are virtual, so a class that derives from this one and from `IMethodNode` shares a
// single `IFunctionNode`, and the forwards here also serve the method interface. `Kind` and the
// `As...` accessors are not forwarded: `AsFunction` yields this wrapper, and a capability of the
// wrapped node shows only if the deriving class overrides its accessor.
class ForwardedFunctionNode : public virtual IFunctionNode {
public:
    // The reference is to this node's own pointer; copy it to keep the function beyond the
    // wrapper's life.
    const std::shared_ptr<const IFunctionNode>& Function() const noexcept { return function_; }

    text::SharedString Name() const override { return function_->Name(); }
    text::SharedString Summary() const override { return function_->Summary(); }
    const syntax::QualifiedName& QualifiedName() const override { return function_->QualifiedName(); }
    typeref::TypeAliasRefs TypeArguments() const override { return function_->TypeArguments(); }

    TypeHintValue GetReturnType(TypeHintSources sources) const override { return function_->GetReturnType(sources); }
    // The caller's table goes through unchanged, so the mask comes back in terms of that same
    // table.
    typeref::TypeRefMask GetReturnType(typeref::TypeRefContext& table, const typeref::ICallSiteContext* callSite,
                                       const typeref::AnalysisContext& analysis) const override {
        return function_->GetReturnType(table, callSite, analysis);
    }
    text::SharedString ReturnSummary() const override { return function_->ReturnSummary(); }
    text::SharedString GetParameterName(int32_t index) const override { return function_->GetParameterName(index); }
    TypeHintValue GetParameterType(int32_t index, TypeHintSources sources) const override {
        return function_->GetParameterType(index, sources);
    }
    text::SharedString GetParameterSummary(int32_t index) const override {
        return function_->GetParameterSummary(index);
    }
    text::SharedString GetParameterInitValue(int32_t index) const override {
        return function_->GetParameterInitValue(index);
    }
    bool ReturnsStatic() const override { return function_->ReturnsStatic(); }
    bool ReturnsByRef() const override { return function_->ReturnsByRef(); }
    bool IsPure() const override { return function_->IsPure(); }
    // An empty optional is passed on as such, distinct from false.
    std::optional<bool> IsPureValue() const override { return function_->IsPureValue(); }
    // The return type needs its `nodes::` prefix because the method's name hides the enum inside
    // the class.
    nodes::NoReturnFlags NoReturnFlags() const override { return function_->NoReturnFlags(); }
    int32_t ParamsCount() const override { return function_->ParamsCount(); }
    int32_t RequiredParamsCount() const override { return function_->RequiredParamsCount(); }
    // The index found counts the wrapped node's parameters, so it fits the index-taking methods
    // here without any shift.
    bool TryGetParamByName(const syntax::VariableName& name, int32_t& index) const override {
        return function_->TryGetParamByName(name, index);
    }
    typeref::TypeRefMask GetExpectedParamType(typeref::TypeRefContext& table, int32_t index,
                                              const typeref::ICallSiteContext* callSite) const override {
        return function_->GetExpectedParamType(table, index, callSite);
    }
    bool IsParamByRef(int32_t index) const override { return function_->IsParamByRef(index); }
    bool IsParamVariadic(int32_t index) const override { return function_->IsParamVariadic(index); }

protected:
    /// A null `function` fails naming "function".
    explicit ForwardedFunctionNode(std::shared_ptr<const IFunctionNode> function) : function_(std::move(function)) {
        // Tests the member, since the parameter has been moved from and is null by now. The
        // forwards rely on this check and dereference without one.
        if (!function_)
            throw ArgumentNullException("function");
    }

private:
    // Shared ownership keeps references such as the one from `QualifiedName` backed by a living
    // node.
    std::shared_ptr<const IFunctionNode> function_;
};

} // namespace quorvale::php::nodes
