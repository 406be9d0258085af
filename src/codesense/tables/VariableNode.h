// The variables in scope at the caret as completion and hover show them,
// `$this` included. Not the semantic model's declaration node of a
// variable: this one reads the flow state at the caret.
#pragma once

#include "types/IRoutine.h"
#include "types/nodes/NodeInterfaces.h"

#include <memory>
#include <optional>

namespace quorvale::php::controlflow::analysis {
class LocalsState;
class LocalsTable;
class RoutineAnalysis;
} // namespace quorvale::php::controlflow::analysis

namespace quorvale::php::nodes::tables {
class ISummaryTables;
}

namespace quorvale::php::codesense::tables {

/// The routine's locals table and the flow state at the caret are computed
/// on first need (the state only when a type or a summary is asked, or when
/// the routine has no stored table) and kept. Used by the request's thread.
class VariableNode : public virtual nodes::IVariableNode, public virtual nodes::INodeWithSpan {
public:
    /// `routine` and `summaries` may be null; `name` is without "$".
    VariableNode(std::shared_ptr<const nodes::tables::ITables> tables,
                 std::shared_ptr<const controlflow::analysis::IRoutine> routine, int32_t position,
                 text::SharedString name, const nodes::tables::ISummaryTables* summaries = nullptr);
    ~VariableNode() override;

    text::SharedString Name() const override { return name_; }
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Variable; }
    text::SharedString Summary() const override;
    /// By the variable's kind in the locals table; none when it is not there.
    text::SharedString VariableKeyword() const override;
    text::SharedString InitialValue() const override { return {}; }
    /// The type at the caret, added into `table`; mixed when nothing is known.
    nodes::typeref::TypeRefMask GetExpectedType(nodes::typeref::TypeRefContext& table,
                                                const nodes::typeref::ICallSiteContext* callSite,
                                                int32_t flags) const override;
    /// The variable's first occurrence; none for `$this`, superglobals and
    /// variables without one.
    std::shared_ptr<const nodes::INodeSpan> NodeSpan() const override;

protected:
    /// The variable's mask at the caret and the table it indexes; false when
    /// nothing is known.
    bool FindType(nodes::typeref::TypeRefMask& mask, const nodes::typeref::TypeRefContext*& context) const;
    const controlflow::analysis::IRoutine* Routine() const noexcept { return routine_.get(); }
    const nodes::tables::ISummaryTables* Summaries() const noexcept { return summaries_; }

private:
    const controlflow::analysis::LocalsTable* Table() const;
    controlflow::analysis::LocalsState* State() const;

    std::shared_ptr<const nodes::tables::ITables> tables_;
    std::shared_ptr<const controlflow::analysis::IRoutine> routine_;
    int32_t position_;
    text::SharedString name_;
    const nodes::tables::ISummaryTables* summaries_;

    mutable std::shared_ptr<const void> tableOwner_;
    mutable const controlflow::analysis::LocalsTable* table_ = nullptr;
    mutable std::unique_ptr<controlflow::analysis::RoutineAnalysis> analysis_;
    mutable std::unique_ptr<controlflow::analysis::LocalsState> state_;
    mutable bool stateTried_ = false;
};

/// `$this` in a routine: falls back to the routine's own class where the
/// flow knows nothing useful.
class ThisVariableNode final : public VariableNode {
public:
    ThisVariableNode(std::shared_ptr<const controlflow::analysis::IRoutine> routine, int32_t position,
                     std::shared_ptr<const nodes::tables::ITables> tables,
                     const nodes::tables::ISummaryTables* summaries = nullptr);

    nodes::NodeKind Kind() const override { return nodes::NodeKind::ThisVariable; }
    text::SharedString Summary() const override;
    /// The type at the caret; the routine's self type when that is unknown,
    /// empty or mixed.
    nodes::typeref::TypeRefMask GetExpectedType(nodes::typeref::TypeRefContext& table,
                                                const nodes::typeref::ICallSiteContext* callSite,
                                                int32_t flags) const override;
    std::shared_ptr<const nodes::INodeSpan> NodeSpan() const override { return nullptr; }
};

} // namespace quorvale::php::codesense::tables
