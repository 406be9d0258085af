// The common part of the global functions and methods of a book: signature,
// documented and declared types, annotations and template parameters.
#pragma once

#include "library/manual/model/Function.h"
#include "library/nodes/BaseLibraryNode.h"
#include "nodes/FlowTroughBehavior.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace quorvale::php::doccomments {
class DocBlock;
}

namespace quorvale::php::library {

/// One parameter, in declaration order. Optional means having an initial
/// value.
struct ParameterNode {
    static constexpr uint8_t ByRef = 1;
    static constexpr uint8_t Variadic = 2;

    text::SharedString Name;
    /// Documented type (normalised), or missing.
    text::SharedString Type;
    /// Declared type (normalised), or missing.
    text::SharedString TypeHint;
    /// Default value text; present and empty for a default not spelled out.
    text::SharedString InitialValue;
    uint8_t Flags = 0;

    bool IsByRef() const noexcept { return (Flags & ByRef) != 0; }
    bool IsVariadic() const noexcept { return (Flags & Variadic) != 0; }
};

class LibraryFunctionNodeBase : public BaseLibraryNode,
                                public virtual nodes::IFunctionNode,
                                public virtual nodes::INodeWithThrows,
                                public virtual nodes::typeref::ITypeContext,
                                public virtual nodes::IFlowThroughBehavior {
public:
    text::SharedString Name() const override { return nameText_; }
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Function; }
    /// A function's qualified name; a method's bare name.
    const syntax::QualifiedName& QualifiedName() const override { return qualifiedName_; }
    const LibraryNodeCompatibility* Compatibility() const override { return compatibility_; }
    /// "Library: " and the routine's header.
    virtual std::u16string ToString() const;
    /// Its doc comment and header with a hidden body (";" for an interface or
    /// abstract method).
    void GenerateCode(std::vector<std::u16string>& lines, const nodes::INode* target, int32_t& line) const override;
    std::span<const ParameterNode> Parameters() const noexcept { return parameters_; }
    /// The tags of the book's annotations, or null.
    const doccomments::DocBlock* Annotations() const noexcept { return annotations_; }
    const text::SharedString& ReturnTypeText() const noexcept { return returnType_; }
    const text::SharedString& ReturnTypeHintText() const noexcept { return returnTypeHint_; }

    // Routine.
    nodes::TypeHintValue GetReturnType(nodes::TypeHintSources sources) const override;
    TypeRefMask GetReturnType(TypeRefContext& table, const nodes::typeref::ICallSiteContext* callSite,
                              const nodes::typeref::AnalysisContext& analysis) const override;
    text::SharedString ReturnSummary() const override { return LibraryNodeText::ResolveReturnSummary(Texts()); }
    text::SharedString GetParameterName(int32_t index) const override;
    nodes::TypeHintValue GetParameterType(int32_t index, nodes::TypeHintSources sources) const override;
    text::SharedString GetParameterSummary(int32_t index) const override {
        return LibraryNodeText::ResolveParamSummary(Texts(), index);
    }
    text::SharedString GetParameterInitValue(int32_t index) const override;
    bool ReturnsStatic() const override { return false; }
    bool ReturnsByRef() const override { return false; }
    bool IsPure() const override { return IsPureValue().value_or(false); }
    /// Unset without a purity tag.
    std::optional<bool> IsPureValue() const override;
    nodes::NoReturnFlags NoReturnFlags() const override;
    int32_t ParamsCount() const override { return static_cast<int32_t>(parameters_.size()); }
    int32_t RequiredParamsCount() const override;
    bool TryGetParamByName(const syntax::VariableName& name, int32_t& index) const override;
    TypeRefMask GetExpectedParamType(TypeRefContext& table, int32_t index,
                                     const nodes::typeref::ICallSiteContext* callSite) const override;
    bool IsParamByRef(int32_t index) const override;
    bool IsParamVariadic(int32_t index) const override;
    nodes::typeref::TypeAliasRefs TypeArguments() const override { return typeArguments_; }
    std::vector<std::pair<text::SharedString, text::SharedString>> Exceptions() const override {
        return ResolveThrows();
    }
    const nodes::typeref::ITypeContext* AsTypeContext() const override { return this; }
    /// What a call tells the caller's flow analysis through the annotations'
    /// assertion and self-out tags (names in them are written in full).
    bool PostFlow(bool hasGlobalTags, bool analysedIsGlobalCode, TypeRefContext& table,
                  const nodes::typeref::ICallSiteContext* callSite,
                  std::vector<nodes::PostFlowAssertion>& result) const;
    /// The assertion and self-out tags of the annotations, for a call from
    /// any routine.
    bool PostFlow(const controlflow::analysis::IRoutine& caller, TypeRefContext& table,
                  const nodes::typeref::ICallSiteContext* callSite,
                  std::vector<nodes::PostFlowAssertion>& result) const override;

    // Type context: a global function has no self and no parent.
    TypeRefMask GetSelfTypeRef(TypeRefContext&) const override { return TypeRefMask::Mixed(); }
    TypeRefMask GetParentTypeRef(TypeRefContext&) const override { return TypeRefMask(); }
    bool TryGetTypeArgument(TypeRefContext& table, const syntax::Name& templateName,
                            const nodes::typeref::ICallSiteContext* callSite, TypeRefMask& mask) const override;

protected:
    /// A routine of a book; `isMethod` interns the name as a member name.
    LibraryFunctionNodeBase(const manual::model::Function& model, const nodes::BaseNode* parent, bool isMethod);
    /// A routine the program declares itself; the summaries are asked of
    /// the callbacks on every read.
    LibraryFunctionNodeBase(std::u16string_view name, std::function<text::SharedString()> summary,
                            std::optional<std::u16string> returnType, std::function<text::SharedString()> returnSummary,
                            std::optional<std::u16string> availableRange, std::optional<std::u16string> deprecatedFrom,
                            const nodes::BaseNode* parent, std::span<const ParameterNode> parameters, bool isMethod);

    /// The type of a parameter without a type of its own.
    virtual TypeRefMask GetExpectedParamTypeFallback(TypeRefContext&, int32_t,
                                                     const nodes::typeref::ICallSiteContext*) const {
        return TypeRefMask::Mixed();
    }

private:
    void SetName(std::u16string_view name, bool isMethod);

    syntax::QualifiedName qualifiedName_;
    text::SharedString nameText_;

    text::SharedString returnType_;
    text::SharedString returnTypeHint_;
    std::span<const ParameterNode> parameters_;
    std::vector<ParameterNode> ownParameters_;
    const doccomments::DocBlock* annotations_ = nullptr;
    const LibraryNodeCompatibility* compatibility_;
    std::span<const std::shared_ptr<const nodes::typeref::TypeAliasRef>> typeArguments_;
};

} // namespace quorvale::php::library
