// The locals of a routine: every variable its body can touch, with its kind,
// its first span and the union of every type ever assigned to it.
#pragma once

#include "flow/LocalBitSet.h"
#include "flow/LocalsState.h"
#include "text/SharedString.h"
#include "text/Span.h"
#include "types/ILocalsTable.h"
#include "types/IRoutine.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefMask.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace quorvale::php::nodes::tables {
class ITables;
}

namespace quorvale::php::syntax::ast {
class LangElement;
}

namespace quorvale::php::controlflow::analysis {

enum class LocalKind : uint8_t {
    Local = 0,
    Global = 1,
    Parameter = 2,
    UseVariable = 3,
    This = 4,
    Static = 5,
    ComponentAttribute = 6,
};

/// The flags above the kind's three bits.
enum LocalFlags : int32_t {
    PromotedParameter = 8,
    GlobalStatement = 16,
};

/// One local, in the order of discovery.
struct VarInfo {
    int32_t KindAndFlags = 0;
    /// The first occurrence, "$" included; invalid for a variable without one.
    syntax::Span Span = syntax::Span::Invalid();
    /// Without "$", compared ordinally.
    text::SharedString Name;

    LocalKind Kind() const noexcept { return static_cast<LocalKind>(KindAndFlags & 7); }
    bool HasFlag(LocalFlags flag) const noexcept { return (KindAndFlags & flag) != 0; }
};

/// Built once per analysis run; `Types` and the result grow while the run
/// walks and stay fixed once the table is published on the routine.
class LocalsTable : public ILocalsTable {
public:
    using TypeRefMask = nodes::typeref::TypeRefMask;

    LocalsTable(std::shared_ptr<const IRoutine> routine, std::vector<VarInfo> vars);
    ~LocalsTable() override = default;
    LocalsTable(const LocalsTable&) = delete;
    LocalsTable& operator=(const LocalsTable&) = delete;

    /// Collects the locals of `routine` (and of `extraElements`, elements
    /// outside its tree) and fills `state`, made over the new table, with the
    /// entry types of parameters, `$this`, globals, statics and captures.
    static std::shared_ptr<LocalsTable> Create(std::shared_ptr<const IRoutine> routine,
                                               const std::shared_ptr<const nodes::tables::ITables>& tables,
                                               std::unique_ptr<LocalsState>& state,
                                               std::span<const syntax::ast::LangElement* const> extraElements = {});

    /// The routine while someone holds it (an analysis run does). The table
    /// does not keep it alive: a table published on a routine's element would
    /// otherwise keep the file that holds the element.
    std::shared_ptr<const IRoutine> Routine() const noexcept { return routine_.lock(); }
    std::span<const VarInfo> Vars() const noexcept { return vars_; }
    std::span<const TypeRefMask> Types() const noexcept { return types_; }
    typeref::TypeRefContext& Context() const noexcept override { return *context_; }
    TypeRefMask ResultType() const noexcept override { return resultType_; }
    int32_t VarCount() const noexcept override { return static_cast<int32_t>(vars_.size()); }
    std::u16string_view VarName(int32_t index) const noexcept override {
        return index >= 0 && index < VarCount() ? vars_[static_cast<size_t>(index)].Name.View() : std::u16string_view();
    }
    /// Locals bound by reference (parameters, globals, `use (&$x)`).
    LocalBitSet References() const noexcept { return references_; }
    bool HasYield() const noexcept { return hasYield_; }

    /// -1 when the name is no local.
    int32_t GetVarIndex(std::u16string_view name) const noexcept;
    /// The union of the types assigned to the local; 0 when it is none.
    TypeRefMask GetVarType(std::u16string_view name) const noexcept override;
    /// All zero when the name is no local.
    VarInfo GetVarInfo(std::u16string_view name) const;

    void SetReference(int32_t index) noexcept { references_.Set(index); }
    /// A negative index is ignored.
    void AddVarType(int32_t index, TypeRefMask mask) noexcept;
    void FlowThroughReturn(TypeRefMask mask) noexcept { resultType_ |= mask; }
    virtual void FlowThroughYield(TypeRefMask key, TypeRefMask value) noexcept;
    /// Forgets what the first pass collected about the result.
    virtual void StartSecondPass() noexcept { resultType_ = TypeRefMask(); }
    /// The result type; a generator's is `Generator` of its keys, values and return.
    TypeRefMask GetResolvedResultType() const override { return resultType_; }

    /// A state in which every local holds the union of its types so far.
    std::unique_ptr<LocalsState> CreateSnapshot(const LocalsState& state) const;

protected:
    bool hasYield_ = false;

private:
    std::weak_ptr<const IRoutine> routine_;
    std::vector<VarInfo> vars_;
    std::vector<TypeRefMask> types_;
    std::unique_ptr<typeref::TypeRefContext> context_;
    TypeRefMask resultType_;
    LocalBitSet references_;
    // The common state of the run that built the table; its states point to it.
    std::unique_ptr<LocalsState::CommonState> common_;
};

/// The table of a routine that yields.
class LocalsTableWithYield final : public LocalsTable {
public:
    LocalsTableWithYield(std::shared_ptr<const IRoutine> routine, std::vector<VarInfo> vars);
    TypeRefMask YieldKeys() const noexcept { return yieldKeys_; }
    TypeRefMask YieldValues() const noexcept { return yieldValues_; }
    void FlowThroughYield(TypeRefMask key, TypeRefMask value) noexcept override;
    void StartSecondPass() noexcept override;
    TypeRefMask GetResolvedResultType() const override;

private:
    TypeRefMask yieldKeys_;
    TypeRefMask yieldValues_;
};

} // namespace quorvale::php::controlflow::analysis
