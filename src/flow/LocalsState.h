// The abstract state of a routine's locals at one point: a type mask per
// local, the set of locals some path has assigned, and the facts known there.
#pragma once

#include "flow/LocalBitSet.h"
#include "types/TypeRefMask.h"
#include "types/nodes/ConstantValue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvale::php::controlflow::analysis {

class LocalsTable;
struct VarInfo;

/// A fact's key: a name (exact case) and what is known of it.
struct ConstrainKey {
    enum Kinds : int32_t {
        ClassExists = 1,
        ConstantExists = 2,
        PropertyExists = 3,
        FunctionExists = 4,
        /// The type narrowing found for a place that is no local (`$a['k']`,
        /// `$o->p`), under the place's key; the value holds the mask's bits.
        ExpressionType = 5
    };
    std::u16string Name;
    /// One of `Kinds`, or for a variable's known value the variable's index
    /// under the reserved name.
    int32_t Kind = 0;
    friend auto operator<=>(const ConstrainKey&, const ConstrainKey&) = default;
};

/// One value the facts map holds: an existence answer or a known value.
using FactValue = nodes::tables::ConstantValue;

class LocalsState {
public:
    using TypeRefMask = nodes::typeref::TypeRefMask;

    /// What every state of one analysis shares.
    class CommonState {
    public:
        /// `memory` holds the states' storage; null uses the default resource.
        CommonState(LocalsTable& table, std::pmr::memory_resource* memory = nullptr);
        LocalsTable& Table() const noexcept { return table_; }
        std::pmr::memory_resource* Memory() const noexcept { return memory_; }
        int32_t VarCount() const noexcept { return varCount_; }
        int32_t IndexOf(std::u16string_view name) const noexcept;

        void SetUsed(int32_t index) noexcept { used_.Set(index); }
        void SetInitialized(int32_t index) noexcept { assigned_.Set(index); }
        LocalBitSet Used() const noexcept { return used_; }
        LocalBitSet Assigned() const noexcept { return assigned_; }
        void SetVarSummary(int32_t index, std::u16string summary) { summaries_[index] = std::move(summary); }
        const std::u16string* GetVarSummary(int32_t index) const;
        /// The locals assigned somewhere and never read, in index order.
        std::vector<std::pair<int32_t, const VarInfo*>> GetUnusedVars() const;
        /// Names (without "$") an inline `@var` tag of the routine mentions:
        /// such a variable is documented, so not unused by oversight.
        void AddVarTagName(std::u16string_view name);
        bool IsVarTagName(std::u16string_view name) const noexcept;

    private:
        LocalsTable& table_;
        std::pmr::memory_resource* memory_;
        std::unordered_map<std::u16string_view, int32_t> indexes_;
        std::map<int32_t, std::u16string> summaries_;
        std::vector<std::u16string> varTagNames_;
        int32_t varCount_ = 0;
        LocalBitSet used_;
        LocalBitSet assigned_;
    };

    explicit LocalsState(CommonState& common);
    LocalsState(const LocalsState& other);
    /// A copy whose storage comes from `memory` (an analysis run's arena);
    /// null takes the common state's.
    LocalsState(const LocalsState& other, std::pmr::memory_resource* memory);
    /// The join of two states of one analysis.
    LocalsState(const LocalsState& a, const LocalsState& b);
    LocalsState& operator=(const LocalsState&) = delete;

    CommonState& Common() const noexcept { return *common_; }
    int32_t VarCount() const noexcept { return static_cast<int32_t>(masks_.size()); }

    /// Copies `other` into `target`, making it when there is none.
    static void CreateOrCopyFrom(std::unique_ptr<LocalsState>& target, const LocalsState& other);
    void CopyFrom(const LocalsState& other);
    /// Joins `other` into this state: unions of masks and of the assigned
    /// set, the facts both agree on; whether anything changed.
    bool MergeFrom(const LocalsState& other);
    /// While set on a thread, joins keep a local assigned only where both
    /// states assign it, so a read that some path leaves unassigned counts as
    /// unassigned. Only the corpus figures of the checks set it; the walk
    /// still settles, the bits now only shrinking.
    static inline thread_local bool AssignedOnEveryPath = false;
    void CopyConstraintsFrom(const LocalsState& other);
    void MergeConstraintsFrom(const LocalsState& other);

    /// Assigns `mask` to the local (also into the table's union); a mask of
    /// 0 leaves it unassigned. Its known value is forgotten.
    void SetVar(std::u16string_view name, TypeRefMask mask);
    void SetVarAt(int32_t index, TypeRefMask mask);
    /// Sets the mask without touching the table or the assigned set.
    void SetVarInternal(int32_t index, TypeRefMask mask) noexcept { masks_[static_cast<size_t>(index)] = mask; }
    /// A null value forgets the known value (the unknown value).
    void SetVarValue(std::u16string_view name, const FactValue* value);
    bool TryGetVarValue(std::u16string_view name, FactValue& value) const;
    /// The local's mask; `this` outside the table gives self with
    /// subclasses; any other unknown name gives all ones.
    TypeRefMask GetVarType(std::u16string_view name, bool markUsed = false);
    TypeRefMask GetVarTypeAt(int32_t index) const noexcept { return masks_[static_cast<size_t>(index)]; }
    /// Locals from index 64 on always count as assigned.
    bool IsVarInitialized(int32_t index) const noexcept {
        return !LocalBitSet::Tracked(index) || initialized_.Test(index);
    }
    /// An assignment (or its undoing): the local is set on this path.
    void SetVarInitialized(int32_t index, bool yes) noexcept;
    /// A test that holds only for a set local (`isset($x)`, `$x instanceof
    /// A`): the local counts as set on this path, yet a join with a path
    /// where it is unassigned leaves it unassigned, since no path set it.
    void SetVarGuarded(int32_t index) noexcept;
    /// Bound on entry (a parameter): set on every path until unset, yet no
    /// assignment of the body.
    void SetVarBound(int32_t index) noexcept;
    void SetVarRef(std::u16string_view name);
    void SetVarUsed(std::u16string_view name);
    LocalBitSet Initialized() const noexcept { return initialized_; }

    /// -1 no, 1 yes, 0 nothing recorded.
    int32_t ConstantExists(std::u16string_view name) const { return Exists(name, ConstrainKey::ConstantExists); }
    int32_t FunctionExists(std::u16string_view name) const { return Exists(name, ConstrainKey::FunctionExists); }
    int32_t PropertyExists(std::u16string_view name) const { return Exists(name, ConstrainKey::PropertyExists); }
    int32_t ClassExists(std::u16string_view name) const { return Exists(name, ConstrainKey::ClassExists); }
    void SetExists(std::u16string_view name, int32_t kind, bool exists);
    bool HasFacts() const noexcept { return hasFacts_; }

    /// The type a condition found for the place `key` names; a join keeps
    /// only what both states agree on, an assignment to the place forgets it.
    void SetExpressionType(std::u16string_view key, TypeRefMask mask);
    bool TryGetExpressionType(std::u16string_view key, TypeRefMask& mask) const;
    void RemoveExpressionType(std::u16string_view key);

    /// After `eval`: everything assigned, used, of any extra type; no facts.
    void FlowThroughEval();

    bool Equals(const LocalsState& other) const;
    int32_t GetHashCode() const noexcept;

    /// Every mask widened to all ones and every local assigned: what a block
    /// that never settles is given.
    void Widen();

private:
    using Facts = std::pmr::map<ConstrainKey, FactValue>;
    int32_t Exists(std::u16string_view name, int32_t kind) const;
    Facts& EnsureFacts();
    /// Joins the initialized and vouched-for sets of `other` into this
    /// state's; whether either changed.
    bool JoinInitialized(const LocalsState& other) noexcept;

    CommonState* common_;
    std::pmr::vector<TypeRefMask> masks_;
    LocalBitSet initialized_;
    // The initialized locals only a test vouches for; always within
    // `initialized_`.
    LocalBitSet guarded_;
    bool hasFacts_ = false;
    Facts facts_;
};

} // namespace quorvale::php::controlflow::analysis
