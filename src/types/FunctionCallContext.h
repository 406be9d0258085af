// The call site of one function or method call during analysis: it answers
// self, parent and static for the callee and collects the bindings of the
// callee's template parameters from the argument types.
#pragma once

#include "types/TypeRefContext.h"
#include "types/nodes/AnalysisContext.h"
#include "types/nodes/EnvironmentInterfaces.h"
#include "types/nodes/TableInterfaces.h"
#include "types/nodes/TypeContextInterfaces.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace quorvale::php::controlflow {
class ClassRefNode;
}
namespace quorvale::php::syntax::ast {
class Expression;
}

namespace quorvale::php::controlflow::typeref {

// The argument checks of one call run on one thread, so the binding map is
// a plain map.
using nodes::typeref::TemplateBindings;

/// One argument of a call as analysis sees it.
struct CallArgument {
    /// The argument is the first-class-callable placeholder: `f(...)`.
    static constexpr int32_t CallableConvertFlag = 4;

    TypeRefMask Mask;
    int32_t Flags = 0;
    /// The argument as written at the call, or null; conditional return
    /// types compare parameters against its value. Its tree must outlive
    /// the call context.
    const syntax::ast::Expression* Expression = nullptr;
};

/// Lives for the analysis of one call expression. Not thread-safe: one
/// analysis thread creates it, records bindings and asks it for the bound
/// return type.
class FunctionCallContext final : public nodes::typeref::ICallSiteContext2, public nodes::typeref::ITypeContext {
public:
    using ITableFunction = nodes::tables::ITableFunction;
    using ITables = nodes::tables::ITables;

    /// Null `function`, `tables` or `ctx` fail with argument-null errors
    /// naming "function", "tables" and "ctx". `ctx` is the caller's table,
    /// the one the argument masks belong to; it must outlive this context.
    FunctionCallContext(std::shared_ptr<const ITableFunction> function, std::shared_ptr<const ITables> tables,
                        ClassRefNode* callingTypeNode, ClassRefNode* selfNode, std::vector<CallArgument> arguments,
                        TypeRefContext* ctx, nodes::typeref::AnalysisContext analysis = {});

    const ITableFunction& Function() const noexcept { return *function_; }
    const std::shared_ptr<const ITables>& Tables() const noexcept { return tables_; }
    ClassRefNode* CallingTypeNode() const noexcept { return callingTypeNode_; }
    ClassRefNode* SelfNode() const noexcept { return selfNode_; }
    std::span<const CallArgument> Arguments() const noexcept { return arguments_; }
    /// Hands the argument list back for reuse; the context has none afterwards.
    std::vector<CallArgument> ReleaseArguments() noexcept { return std::move(arguments_); }
    TypeRefContext& Context() const noexcept { return *ctx_; }
    const nodes::typeref::AnalysisContext& Analysis() const noexcept { return analysis_; }

    /// The environment the call is analysed for (target PHP version); null
    /// when unknown, which leaves version conditions undecided.
    const std::shared_ptr<const nodes::environments::IPhpEnvironment>& Environment() const noexcept {
        return environment_;
    }
    void SetEnvironment(std::shared_ptr<const nodes::environments::IPhpEnvironment> environment) {
        environment_ = std::move(environment);
    }

    /// The map the argument checks record into; made on first use.
    TemplateBindings& Bindings() const;
    /// The recorded bindings, or null before the first.
    const TemplateBindings* RecordedBindings() const noexcept { return bindings_.get(); }
    /// The slot of the map, for `ITypeRef::IsAssignableFrom`.
    std::unique_ptr<TemplateBindings>& BindingsSlot() const noexcept { return bindings_; }

    /// The only argument is the first-class-callable placeholder (`f(...)`).
    bool IsCallableConvert() const noexcept;

    // As a call site.
    bool IsEmptyBinding() const override { return !bindings_ || bindings_->empty(); }
    std::optional<syntax::QualifiedName> GetCallingTypeName() const override;
    TypeRefMask GetCallingTypeRef(TypeRefContext& table, std::span<const TypeRefMask> typeArguments) const override;
    bool TryBindTemplateType(const syntax::Name& templateName, TypeRefContext& table, TypeRefMask& mask) const override;
    std::size_t GetHashCode() const noexcept override;

    // As a type context.
    TypeRefMask GetSelfTypeRef(TypeRefContext& table) const override;
    TypeRefMask GetParentTypeRef(TypeRefContext& table) const override;
    bool TryGetTypeArgument(TypeRefContext& table, const syntax::Name& templateName,
                            const nodes::typeref::ICallSiteContext* callSite, TypeRefMask& mask) const override;

    /// `node` as it is bound by this call: its template parameters from the
    /// explicit arguments, the node's own binding or the recorded bindings;
    /// `defaultMask` without a node.
    TypeRefMask BindTypeRefMask(TypeRefContext& table, const ClassRefNode* node, TypeRefMask defaultMask,
                                std::span<const TypeRefMask> typeArguments) const;

private:
    bool TryGetRecorded(const syntax::Name& name, TypeRefContext& table, TypeRefMask& mask) const;

    std::shared_ptr<const ITableFunction> function_;
    std::shared_ptr<const ITables> tables_;
    ClassRefNode* callingTypeNode_;
    ClassRefNode* selfNode_;
    std::vector<CallArgument> arguments_;
    TypeRefContext* ctx_;
    nodes::typeref::AnalysisContext analysis_;
    std::shared_ptr<const nodes::environments::IPhpEnvironment> environment_;
    mutable std::unique_ptr<TemplateBindings> bindings_;
};

} // namespace quorvale::php::controlflow::typeref
