// What functions and methods of a parsed file have in common: parameters,
// declared, documented and inferred types, how the routine ends, and the
// templates it declares.
#pragma once

#include "nodes/BaseAstNode.h"
#include "syntax/ast/Declarations.h"
#include "types/nodes/IFlowThroughBehavior.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvale::php::nodes {

class BaseFunctionNode : public BaseAstNode,
                         public virtual IFunctionNode,
                         public virtual INodeWithThrows,
                         public virtual INodeWithDocBlock,
                         public virtual typeref::ITypeContext,
                         public virtual IFlowThroughBehavior {
public:
    /// The assertions of the doc comment; global tags count only for a
    /// caller that is its file's global code.
    bool PostFlow(const controlflow::analysis::IRoutine& caller, controlflow::typeref::TypeRefContext& table,
                  const typeref::ICallSiteContext* callSite, std::vector<PostFlowAssertion>& result) const override;

    /// Extra flags, read from the declaration's own doc block when the node is made.
    enum ExtraFlags : uint16_t {
        Ignored = 1,
        Internal = 2,
        DeprecatedFlag = 4,
        AssertOrSelfOut = 8,
        HasGlobal = 16,
        Pure = 32,
        Impure = 64,
        ExtraMask = 0x7f,
    };

    TypeHintValue GetReturnType(TypeHintSources sources) const override;
    text::SharedString ReturnSummary() const override;
    text::SharedString GetParameterName(int32_t index) const override;
    TypeHintValue GetParameterType(int32_t index, TypeHintSources sources) const override;
    text::SharedString GetParameterSummary(int32_t index) const override;
    text::SharedString GetParameterInitValue(int32_t index) const override;

    TypeRefMask GetReturnType(TypeRefContext& table, const typeref::ICallSiteContext* callSite,
                              const typeref::AnalysisContext& analysis) const override;
    bool ReturnsStatic() const override { return false; }
    bool ReturnsByRef() const override;
    /// True only when the doc block says pure and not impure.
    bool IsPure() const override { return IsPureValue().value_or(false); }
    /// Pure, impure, or not said.
    std::optional<bool> IsPureValue() const noexcept override;
    nodes::NoReturnFlags NoReturnFlags() const override;
    int32_t ParamsCount() const override;
    int32_t RequiredParamsCount() const override;
    /// The first parameter of exactly that name; -1 when none.
    bool TryGetParamByName(const syntax::VariableName& name, int32_t& index) const override;
    TypeRefMask GetExpectedParamType(TypeRefContext& table, int32_t index,
                                     const typeref::ICallSiteContext* callSite) const override;
    bool IsParamByRef(int32_t index) const override;
    bool IsParamVariadic(int32_t index) const override;
    /// The `@template` entries of the doc block.
    typeref::TypeAliasRefs TypeArguments() const override;
    const typeref::ITypeContext* AsTypeContext() const override { return this; }

    TypeRefMask GetSelfTypeRef(TypeRefContext& table) const override;
    TypeRefMask GetParentTypeRef(TypeRefContext& table) const override;
    /// A template of the routine first, else of the declaring type.
    bool TryGetTypeArgument(TypeRefContext& table, const syntax::Name& templateName,
                            const typeref::ICallSiteContext* callSite, TypeRefMask& mask) const override;

    std::vector<std::pair<text::SharedString, text::SharedString>> Exceptions() const override;
    const php::ast::docblock::IDocBlock* DocBlock() const override { return PHPDocBlock(); }
    /// The deprecation report only when the doc block or an attribute says deprecated.
    int32_t CheckTargetPlatform(const environments::IPhpEnvironment& target, std::u16string& version,
                                std::u16string& message) const override;

    /// The parameter at `index`; past the end the trailing variadic one, with
    /// its position in `position`.
    const syntax::ast::FormalParam* TryGetFormalParamByIndex(int32_t index, int32_t& position) const;
    /// The documented type text of a parameter, or none.
    virtual std::optional<std::u16string_view> GetParamDocType(int32_t index) const;

    /// The routine's syntax parts.
    virtual syntax::ast::NodeArray<syntax::ast::FormalParam> Parameters() const = 0;
    virtual const syntax::ast::TypeRef* DeclaredReturnType() const = 0;
    virtual bool HasBody() const = 0;
    /// The naming context the routine's doc types are read in.
    virtual const syntax::NamingContext& Naming() const = 0;
    /// The type context of the declaring type, or the one outside any type.
    virtual const typeref::ITypeContext& DeclaringTypeContext() const;

    /// `IsIgnored` and `IsInternal` from the extra flags.
    NodeKind ExtraNodeKind() const noexcept;
    uint16_t ExtraFlagsValue() const noexcept { return flags_.load(std::memory_order_relaxed) & ExtraMask; }

    /// The mask of `parent` (0), `self` (1) or `static` (2).
    TypeRefMask GetReservedTypeMask(TypeRefContext& table, int32_t kind,
                                    const typeref::ICallSiteContext* callSite) const;

protected:
    BaseFunctionNode(const BaseAstNode* parent, const syntax::ast::LangElement& declaration);

    /// The return type from analysis: mixed until the routine is analysed.
    TypeRefMask GetInferredReturnType(TypeRefContext& table, const typeref::AnalysisContext& analysis) const;
    /// A documented and a declared type merged into one mask; false when neither gives one.
    bool TryResolveType(TypeRefContext& table, std::optional<std::u16string_view> docText,
                        const syntax::NamingContext* docNaming, const syntax::ast::TypeRef* declared,
                        const typeref::ICallSiteContext* callSite, bool isVariadic, bool isReturn,
                        TypeRefMask& result) const;
    /// Whether the declared type means `static` (methods).
    virtual bool ReturnsStaticByTypeRef() const { return false; }
    /// Whether an override may change how the routine ends.
    virtual bool CanBeOverridenRoutine() const { return false; }
    /// The doc block the return type is documented in.
    virtual const php::ast::docblock::IDocBlock* ReturnDocBlock() const { return PHPDocBlock(); }
    /// The documented return type text of `ReturnDocBlock`, or none.
    std::optional<std::u16string_view> DocumentedReturnType() const;

private:
    static uint16_t ResolveExtraFlags(const BaseFunctionNode& node, const syntax::ast::LangElement& declaration);

    // Bits 0-6 the extra flags, bits 7-11 the cached no-return flags; written
    // racily by readers that compute the same value.
    mutable std::atomic<uint16_t> flags_{0};
    mutable std::once_flag typeArgumentsOnce_;
    mutable std::vector<std::shared_ptr<const typeref::TypeAliasRef>> typeArguments_;
};

} // namespace quorvale::php::nodes
