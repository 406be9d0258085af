// A callable signature, `callable(int $a, string): bool`, or a closure.
#pragma once

#include "text/SharedString.h"
#include "types/ClassTypeRef.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/TableInterfaces.h"
#include "types/nodes/TypeHintValue.h"

#include <optional>
#include <string_view>
#include <vector>

namespace quorvale::php::controlflow::analysis {
class IRoutine;
}
namespace quorvale::php::syntax::ast {
class LambdaFunctionExpr;
}

namespace quorvale::php::controlflow::typeref {

/// Also a function declaration named `Closure`, so that signature help and
/// argument checks treat a closure type like a function.
class LambdaTypeRef final : public ITypeRef, public nodes::IFunctionNode {
public:
    struct ParameterInfo {
        /// `Optional`: the parameter has a default value.
        enum : uint8_t { ByRef = 1, Optional = 2, Variadic = 4 };
        uint8_t Flags = 0;
        text::SharedString Name; // "" when none
        TypeRefMask Type;
        friend bool operator==(const ParameterInfo& a, const ParameterInfo& b) noexcept {
            return a.Flags == b.Flags && a.Name.View() == b.Name.View() && a.Type == b.Type;
        }
    };
    using Parameters = std::shared_ptr<const std::vector<ParameterInfo>>;

    /// One entry of `Create`'s parameter list, as a PHPDoc callable signature gives it.
    struct ParameterEntry {
        std::optional<std::u16string_view> Name;
        uint8_t Flags = 0;
        TypeRefMask Type;
    };

    /// `owner` is the table the masks belong to; it must outlive every use of
    /// the masks through this reference (the table keeps its entries alive,
    /// not the other way round).
    LambdaTypeRef(const TypeRefContext* owner, Parameters parameters, bool returnsByRef, TypeRefMask thisType,
                  TypeRefMask returnType);

    static constexpr bool IsKind(TypeRefKind kind) noexcept { return kind == TypeRefKind::Lambda; }

    /// A first entry named "this" gives the `$this` type and is dropped; of
    /// the others only the variadic flag is kept. While the `$this` type is
    /// still void or mixed, a later entry named "this" sets it too (and stays a
    /// parameter). A return type of 0 becomes mixed.
    static std::shared_ptr<const LambdaTypeRef> Create(const TypeRefContext* owner, TypeRefMask returnType,
                                                       TypeRefMask thisType,
                                                       std::span<const ParameterEntry> parameters);

    /// The signature of a closure or arrow function of `routine` (which also
    /// answers its templates): each named parameter typed by its param tag,
    /// else by its declared type, else mixed; the return type as given.
    static std::shared_ptr<const LambdaTypeRef> FromLambdaExpression(TypeRefContext& table,
                                                                     const controlflow::analysis::IRoutine& routine,
                                                                     TypeRefMask returnType,
                                                                     const syntax::ast::LambdaFunctionExpr& lambda);

    /// An existing function as a callable value (`f(...)`): its parameters
    /// with their expected types in `table`, names when it is a function
    /// node, and by-reference and variadic flags; the return type as given.
    static std::shared_ptr<const LambdaTypeRef> CreateCallableConvert(TypeRefContext& table, TypeRefMask returnType,
                                                                      const nodes::tables::ITableFunction& function,
                                                                      const nodes::typeref::ICallSiteContext* callSite);

    const TypeRefContext* Owner() const noexcept { return owner_; }
    const std::vector<ParameterInfo>& ParameterList() const noexcept { return *parameters_; }
    const Parameters& SharedParameters() const noexcept { return parameters_; }
    /// The type of `$this` inside the callable; mixed when unbound.
    TypeRefMask ThisType() const noexcept { return thisType_; }
    /// Mixed when no return type is given.
    TypeRefMask ReturnType() const noexcept { return returnType_; }
    /// The type of parameter `index`; beyond the list, the last parameter's
    /// type when that one is variadic; mixed otherwise.
    TypeRefMask GetParameterType(int32_t index) const noexcept;
    bool TryGetParamByName(std::u16string_view name, int32_t& index) const noexcept;

    static const syntax::QualifiedName& ClosureName();

    // The function declaration.
    text::SharedString Name() const override;
    text::SharedString Summary() const override { return {}; }
    /// As a node, a function; `ITypeRef::Kind()` still gives the reference's kind.
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Function; }
    const syntax::QualifiedName& QualifiedName() const override { return ClosureName(); }
    nodes::typeref::TypeAliasRefs TypeArguments() const override { return {}; }
    /// The return mask as stored, in the owning table.
    TypeRefMask GetReturnType(TypeRefContext&, const nodes::typeref::ICallSiteContext*,
                              const nodes::typeref::AnalysisContext&) const override {
        return returnType_;
    }
    bool ReturnsStatic() const override { return false; }
    bool ReturnsByRef() const override { return returnsByRef_; }
    bool IsPure() const override { return false; }
    nodes::NoReturnFlags NoReturnFlags() const override { return nodes::NoReturnFlags::None; }
    int32_t ParamsCount() const override { return static_cast<int32_t>(parameters_->size()); }
    /// The index of the first variadic parameter, else the number of parameters.
    int32_t RequiredParamsCount() const override;
    bool TryGetParamByName(const syntax::VariableName& name, int32_t& index) const override {
        return TryGetParamByName(name.View(), index);
    }
    /// `GetParameterType(index)` imported into `table`.
    TypeRefMask GetExpectedParamType(TypeRefContext& table, int32_t index,
                                     const nodes::typeref::ICallSiteContext* callSite = nullptr) const override;
    bool IsParamByRef(int32_t index) const override { return HasFlag(index, ParameterInfo::ByRef); }
    bool IsParamVariadic(int32_t index) const override { return HasFlag(index, ParameterInfo::Variadic); }
    /// The rendering of the return mask in the owning table, when sources are
    /// asked for and the mask is neither void nor mixed.
    nodes::TypeHintValue GetReturnType(nodes::TypeHintSources sources) const override;
    text::SharedString ReturnSummary() const override { return {}; }
    /// The parameter's name; missing out of range.
    text::SharedString GetParameterName(int32_t index) const override;
    nodes::TypeHintValue GetParameterType(int32_t index, nodes::TypeHintSources sources) const override;
    text::SharedString GetParameterSummary(int32_t) const override { return {}; }
    text::SharedString GetParameterInitValue(int32_t) const override { return {}; }

    /// The same return, `$this` and parameters; the owner is not compared.
    bool EqualsTyped(const ITypeRef& other) const noexcept;
    int32_t HashTyped() const noexcept {
        return static_cast<int32_t>(static_cast<uint32_t>(returnType_.Value ^ (returnType_.Value >> 32)) ^ 0x777u);
    }
    ITypeRefPtr TransferTyped(const TypeRefContext& source, TypeRefContext& target, int32_t depth) const;

private:
    bool HasFlag(int32_t index, uint8_t flag) const noexcept {
        return index >= 0 && index < ParamsCount() && ((*parameters_)[static_cast<size_t>(index)].Flags & flag) != 0;
    }
    nodes::TypeHintValue HintOf(TypeRefMask mask, nodes::TypeHintSources sources) const;

    const TypeRefContext* owner_;
    Parameters parameters_;
    TypeRefMask thisType_;
    TypeRefMask returnType_;
    bool returnsByRef_;
};

} // namespace quorvale::php::controlflow::typeref
