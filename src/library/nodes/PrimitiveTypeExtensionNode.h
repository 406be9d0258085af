// A class presented as methods callable on values of a primitive type: its
// static methods with at least one parameter, the value being passed as the
// first parameter, which the extension methods hide.
#pragma once

#include "types/nodes/NodeInterfaces.h"

#include <memory>
#include <string>

namespace quorvale::php::library {

class PrimitiveTypeExtensionNode final : public virtual nodes::ITypeNode {
public:
    class ExtensionMethodNode;

    /// Kind `Type` + `Keyword` + `IsInternal`.
    static constexpr nodes::NodeKind ExtensionKind = static_cast<nodes::NodeKind>(2320);

    /// A null `type` fails with an argument error naming "type".
    explicit PrimitiveTypeExtensionNode(std::shared_ptr<const nodes::ITypeNode> type);

    /// A merged type gives the merge of one extension per type node among
    /// its parts, a type node an extension over it, anything else none.
    static std::shared_ptr<const nodes::tables::ITableType>
    CreateFrom(const std::shared_ptr<const nodes::tables::ITableType>& node);

    const std::shared_ptr<const nodes::ITypeNode>& Type() const noexcept { return type_; }
    /// "(extension) " and the wrapped type's name.
    std::u16string ToString() const;

    text::SharedString Name() const override { return type_->Name(); }
    const syntax::QualifiedName& QualifiedName() const override { return type_->QualifiedName(); }
    text::SharedString Summary() const override { return type_->Summary(); }
    nodes::NodeKind Kind() const override { return ExtensionKind; }

    bool IsClass() const override { return true; }
    bool IsInterface() const override { return false; }
    bool IsTrait() const override { return false; }
    bool IsEnum() const override { return false; }
    bool IsFinal() const override { return type_->IsFinal(); }
    bool IsAbstract() const override { return false; }
    bool IsAnonymous() const override { return false; }
    /// The static methods with parameters, as extension methods.
    nodes::NodeList<nodes::IMethodNode> Methods() const override;
    nodes::NodeList<nodes::IFieldNode> Fields() const override { return {}; }
    nodes::NodeList<nodes::IConstantNode> Constants() const override { return {}; }
    nodes::typeref::TypeAliasRefs TypeArguments() const override { return {}; }
    const nodes::typeref::QualifiedNameSpec& BaseClassName() const override;
    std::span<const nodes::typeref::QualifiedNameSpec> Implements() const override { return {}; }
    /// Any method of the wrapped type, static or not, as an extension method.
    std::shared_ptr<const nodes::tables::ITableFunction> GetMethod(const syntax::Name& name) const override;
    std::shared_ptr<const nodes::tables::ITableConstant> GetConstant(std::u16string_view) const override {
        return nullptr;
    }
    std::shared_ptr<const nodes::tables::ITableField> GetField(const syntax::VariableName&) const override {
        return nullptr;
    }
    nodes::typeref::TypeRefMask GetSelfTypeRef(nodes::typeref::TypeRefContext& table) const override {
        return type_->GetSelfTypeRef(table);
    }
    nodes::typeref::TypeRefMask GetParentTypeRef(nodes::typeref::TypeRefContext& table) const override;
    bool TryGetTypeArgument(nodes::typeref::TypeRefContext& table, const syntax::Name& templateName,
                            const nodes::typeref::ICallSiteContext* callSite,
                            nodes::typeref::TypeRefMask& mask) const override;

private:
    std::shared_ptr<const nodes::ITypeNode> type_;
};

/// A method of the wrapped type whose first parameter receives the value the
/// method is called on; index i here is index i + 1 of the method.
class PrimitiveTypeExtensionNode::ExtensionMethodNode final : public virtual nodes::IMethodNode {
public:
    /// A null `method` fails with an argument error naming "extensionmethod".
    explicit ExtensionMethodNode(std::shared_ptr<const nodes::IMethodNode> method);

    const std::shared_ptr<const nodes::IMethodNode>& Method() const noexcept { return method_; }
    /// "(extension) " and the routine header without the hidden parameter.
    std::u16string ToString() const;

    text::SharedString Name() const override { return method_->Name(); }
    text::SharedString Summary() const override { return method_->Summary(); }
    nodes::NodeKind Kind() const override { return method_->Kind(); }
    const syntax::QualifiedName& QualifiedName() const override { return method_->QualifiedName(); }
    nodes::typeref::TypeAliasRefs TypeArguments() const override { return method_->TypeArguments(); }

    nodes::TypeHintValue GetReturnType(nodes::TypeHintSources sources) const override {
        return method_->GetReturnType(sources);
    }
    nodes::typeref::TypeRefMask GetReturnType(nodes::typeref::TypeRefContext& table,
                                              const nodes::typeref::ICallSiteContext* callSite,
                                              const nodes::typeref::AnalysisContext& analysis) const override {
        return method_->GetReturnType(table, callSite, analysis);
    }
    text::SharedString ReturnSummary() const override { return method_->ReturnSummary(); }
    text::SharedString GetParameterName(int32_t index) const override { return method_->GetParameterName(index + 1); }
    nodes::TypeHintValue GetParameterType(int32_t index, nodes::TypeHintSources sources) const override {
        return method_->GetParameterType(index + 1, sources);
    }
    text::SharedString GetParameterSummary(int32_t index) const override {
        return method_->GetParameterSummary(index + 1);
    }
    text::SharedString GetParameterInitValue(int32_t index) const override {
        return method_->GetParameterInitValue(index + 1);
    }
    bool ReturnsStatic() const override { return method_->ReturnsStatic(); }
    bool ReturnsByRef() const override { return method_->ReturnsByRef(); }
    bool IsPure() const override { return method_->IsPure(); }
    std::optional<bool> IsPureValue() const override { return method_->IsPureValue(); }
    nodes::NoReturnFlags NoReturnFlags() const override { return method_->NoReturnFlags(); }
    int32_t ParamsCount() const override;
    int32_t RequiredParamsCount() const override;
    /// The visible parameters only: the hidden first one is not found.
    bool TryGetParamByName(const syntax::VariableName& name, int32_t& index) const override;
    nodes::typeref::TypeRefMask GetExpectedParamType(nodes::typeref::TypeRefContext& table, int32_t index,
                                                     const nodes::typeref::ICallSiteContext* callSite) const override {
        return method_->GetExpectedParamType(table, index + 1, callSite);
    }
    bool IsParamByRef(int32_t index) const override { return method_->IsParamByRef(index + 1); }
    bool IsParamVariadic(int32_t index) const override { return method_->IsParamVariadic(index + 1); }
    const nodes::typeref::ITypeContext* AsTypeContext() const override { return method_->AsTypeContext(); }

    /// The method's flags without static.
    syntax::PhpMemberAttributes MemberAttributes() const override;
    const syntax::Name& MemberName() const override { return method_->MemberName(); }
    const nodes::tables::ITableType* MemberOf() const override { return method_->MemberOf(); }

private:
    std::shared_ptr<const nodes::IMethodNode> method_;
};

} // namespace quorvale::php::library
