// A method of a base type, or a magic method or function, offered for
// declaration in the class being written: its stub is the replacement text.
#pragma once

#include "codesense/tables/CaretContext.h"
#include "syntax/LanguageFeatures.h"
#include "types/nodes/NodeInterfaces.h"

#include <memory>

namespace quorvale::php::codesense::tables {

/// Every member but `Kind` and the completion text is the wrapped node's.
class FunctionOverrideNode final : public virtual nodes::IFunctionNode, public virtual nodes::INodeWithCompletionText {
public:
    /// A null `function` fails naming "function". `level` is the project's PHP
    /// level: the stub declares only the types that level can declare.
    FunctionOverrideNode(std::shared_ptr<const nodes::IFunctionNode> function, CaretContext context,
                         syntax::LanguageFeatures level);

    const std::shared_ptr<const nodes::IFunctionNode>& Function() const noexcept { return function_; }
    const parser::CodeSenseContext& Context() const noexcept { return context_.Context; }

    // The stub: "&" for a by-reference return, name, parameters with their native types, by-reference and
    // variadic marks and defaults, then the native return type. A type is
    // written only where the parent declares one natively (as the caret's
    // file must write it: resolved, `self` and `parent` as the classes they
    // name) and the level can declare it; a parameter the parent leaves
    // untyped stays untyped, since any narrower type would make the override
    // incompatible. Methods declared only by a doc comment have no native
    // signature to match: their parameters get the nearest declarable form
    // of the documented type.
    text::SharedString Replacement() const override;
    syntax::Span ReplacementSpan() const override { return syntax::Span::Invalid(); }

    text::SharedString Name() const override { return function_->Name(); }
    text::SharedString Summary() const override { return function_->Summary(); }
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Method; }
    const syntax::QualifiedName& QualifiedName() const override { return function_->QualifiedName(); }
    nodes::typeref::TypeAliasRefs TypeArguments() const override { return function_->TypeArguments(); }

    nodes::TypeHintValue GetReturnType(nodes::TypeHintSources sources) const override {
        return function_->GetReturnType(sources);
    }
    nodes::typeref::TypeRefMask GetReturnType(nodes::typeref::TypeRefContext& table,
                                              const nodes::typeref::ICallSiteContext* callSite,
                                              const nodes::typeref::AnalysisContext& analysis) const override {
        return function_->GetReturnType(table, callSite, analysis);
    }
    text::SharedString ReturnSummary() const override { return function_->ReturnSummary(); }
    text::SharedString GetParameterName(int32_t index) const override { return function_->GetParameterName(index); }
    nodes::TypeHintValue GetParameterType(int32_t index, nodes::TypeHintSources sources) const override {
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
    std::optional<bool> IsPureValue() const override { return function_->IsPureValue(); }
    nodes::NoReturnFlags NoReturnFlags() const override { return function_->NoReturnFlags(); }
    int32_t ParamsCount() const override { return function_->ParamsCount(); }
    int32_t RequiredParamsCount() const override { return function_->RequiredParamsCount(); }
    bool TryGetParamByName(const syntax::VariableName& name, int32_t& index) const override {
        return function_->TryGetParamByName(name, index);
    }
    nodes::typeref::TypeRefMask GetExpectedParamType(nodes::typeref::TypeRefContext& table, int32_t index,
                                                     const nodes::typeref::ICallSiteContext* callSite) const override {
        return function_->GetExpectedParamType(table, index, callSite);
    }
    bool IsParamByRef(int32_t index) const override { return function_->IsParamByRef(index); }
    bool IsParamVariadic(int32_t index) const override { return function_->IsParamVariadic(index); }
    const nodes::tables::ITableTypeMember* AsTypeMember() const override { return function_->AsTypeMember(); }

private:
    std::shared_ptr<const nodes::IFunctionNode> function_;
    CaretContext context_;
    syntax::LanguageFeatures level_;
};

} // namespace quorvale::php::codesense::tables
