// A function or method declared more than once, answering as one.
#pragma once

#include "types/MergedTableNode.h"
#include "types/nodes/IFlowThroughBehavior.h"
#include "types/nodes/NodeInterfaces.h"

namespace quorvale::php::controlflow::analysis::tables {

/// Unions of the parts' masks and flags, the widest parameter range, the
/// first part's name; a platform finding only when every part agrees.
class MergedFunction final : public MergedTableNode<MergedFunction, nodes::tables::ITableFunction>,
                             public virtual nodes::tables::ITableFunction,
                             public nodes::INodePlatform,
                             public nodes::IFlowThroughBehavior {
public:
    using TypeRefMask = nodes::typeref::TypeRefMask;

    explicit MergedFunction(std::vector<Part> parts) noexcept : MergedTableNode(std::move(parts)) {}

    const syntax::QualifiedName& QualifiedName() const override { return Parts()[0]->QualifiedName(); }
    nodes::typeref::TypeAliasRefs TypeArguments() const override { return Parts()[0]->TypeArguments(); }
    TypeRefMask GetReturnType(nodes::typeref::TypeRefContext& table, const nodes::typeref::ICallSiteContext* callSite,
                              const nodes::typeref::AnalysisContext& analysis) const override;
    bool ReturnsStatic() const override;
    bool ReturnsByRef() const override;
    bool IsPure() const override { return IsPureValue().value_or(false); }
    /// The answer of the first part whose answer is set.
    std::optional<bool> IsPureValue() const override;
    nodes::NoReturnFlags NoReturnFlags() const override;
    int32_t ParamsCount() const override;
    int32_t RequiredParamsCount() const override;
    bool TryGetParamByName(const syntax::VariableName& name, int32_t& index) const override;
    TypeRefMask GetExpectedParamType(nodes::typeref::TypeRefContext& table, int32_t index,
                                     const nodes::typeref::ICallSiteContext* callSite) const override;
    bool IsParamByRef(int32_t index) const override;
    bool IsParamVariadic(int32_t index) const override;
    /// The methods of one name are members of one type: the first part speaks for them.
    const nodes::tables::ITableTypeMember* AsTypeMember() const override { return Parts()[0]->AsTypeMember(); }

    int32_t CheckTargetPlatform(const nodes::environments::IPhpEnvironment& target, std::u16string& version,
                                std::u16string& message) const override;

    /// Asks every part that has a flow effect, in order, without stopping, so
    /// that each adds its assertions; true when any answered true.
    bool PostFlow(const IRoutine& caller, nodes::typeref::TypeRefContext& table,
                  const nodes::typeref::ICallSiteContext* callSite,
                  std::vector<nodes::PostFlowAssertion>& result) const override;

    /// The platform view of a function: a merged function itself, else its node's.
    static const nodes::INodePlatform* PlatformOf(const nodes::tables::ITableFunction& function);
};

} // namespace quorvale::php::controlflow::analysis::tables
