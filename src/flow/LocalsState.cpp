/*
 * Models what is known of a routine's locals as analysis walks its paths: a state is updated at
 * assignments and tests, copied where paths split and joined where they meet. Type masks, assigned
 * bits and facts belong to one path, while the used and assigned sets of the common state gather
 * over all paths and are never cleared. The default join only adds types and only drops facts,
 * which lets repeated walks settle. The table's variables must be complete before the common state
 * is built, because their count and indexes are fixed there.
 */
#include "flow/LocalsState.h"

#include "flow/LocalsTable.h"

#include <algorithm>

namespace quorvale::php::controlflow::analysis {

namespace {

// Variables' known values live among the facts under a name no class,
// constant or function can have.
constexpr std::u16string_view KnownValueName = u"$value";

} // namespace

// Common state.

LocalsState::CommonState::CommonState(LocalsTable& table, std::pmr::memory_resource* memory)
    : table_(table), memory_(memory ? memory : std::pmr::get_default_resource()),
      varCount_(static_cast<int32_t>(table.Vars().size())) {
    // The keys are views of the variables' names, not copies, so those names must outlive this
    // object. If a name occurred twice, `emplace` would keep the first index.
    indexes_.reserve(table.Vars().size());
    for (int32_t i = 0; i < varCount_; ++i)
        indexes_.emplace(table.Vars()[static_cast<size_t>(i)].Name.View(), i);
}

int32_t LocalsState::CommonState::IndexOf(std::u16string_view name) const noexcept {
    auto found = indexes_.find(name);
    return found == indexes_.end() ? -1 : found->second;
}

const std::u16string* LocalsState::CommonState::GetVarSummary(int32_t index) const {
    auto found = summaries_.find(index);
    return found == summaries_.end() ? nullptr : &found->second;
}

std::vector<std::pair<int32_t, const VarInfo*>> LocalsState::CommonState::GetUnusedVars() const {
    std::vector<std::pair<int32_t, const VarInfo*>> unused;
    // Locals past the tracked range have no bits to judge by: of 70 locals, those at 64 to 69 are
    // never reported.
    const int32_t tracked = std::min(varCount_, LocalBitSet::Capacity);
    // `SetVarBound` and `SetVarGuarded` leave `assigned_` alone, so being a parameter or being
    // tested does not by itself make a local show up here.
    for (int32_t i = 0; i < tracked; ++i)
        if (assigned_.Test(i) && !used_.Test(i))
            unused.emplace_back(i, &table_.Vars()[static_cast<size_t>(i)]);
    return unused;
}

void LocalsState::CommonState::AddVarTagName(std::u16string_view name) {
    if (!IsVarTagName(name))
        varTagNames_.emplace_back(name);
}

bool LocalsState::CommonState::IsVarTagName(std::u16string_view name) const noexcept {
    return std::find(varTagNames_.begin(), varTagNames_.end(), name) != varTagNames_.end();
}

// States.

LocalsState::LocalsState(CommonState& common)
    : common_(&common), masks_(static_cast<size_t>(common.VarCount()), TypeRefMask(), common.Memory()),
      facts_(common.Memory()) {}

// Names the memory explicitly, because a plain copy of a pmr container would fall back to the
// default resource.
LocalsState::LocalsState(const LocalsState& other) : LocalsState(other, other.common_->Memory()) {}

LocalsState::LocalsState(const LocalsState& other, std::pmr::memory_resource* memory)
    : common_(other.common_), masks_(other.masks_, memory ? memory : other.common_->Memory()),
      initialized_(other.initialized_), guarded_(other.guarded_), hasFacts_(other.hasFacts_),
      facts_(other.facts_, memory ? memory : other.common_->Memory()) {}

LocalsState::LocalsState(const LocalsState& a, const LocalsState& b)
    : common_(a.common_), masks_(a.masks_, a.common_->Memory()), initialized_(a.initialized_),
      facts_(a.common_->Memory()) {
    for (size_t i = 0; i < masks_.size() && i < b.masks_.size(); ++i)
        masks_[i] |= b.masks_[i];
    JoinInitialized(b);
    // A fact survives only if both states hold the same key with the same value. The flag may end
    // up true over an empty map, so it means facts may be present, not that there are some.
    if (a.hasFacts_ && b.hasFacts_) {
        hasFacts_ = true;
        for (const auto& [key, value] : a.facts_)
            if (auto other = b.facts_.find(key); other != b.facts_.end() && other->second == value)
                facts_.emplace(key, value);
    }
}

void LocalsState::CreateOrCopyFrom(std::unique_ptr<LocalsState>& target, const LocalsState& other) {
    // Overwriting reuses the target's storage. A target of another analysis is replaced instead,
    // so that its storage does not stay tied to that analysis's memory.
    if (target && target->common_ == other.common_)
        target->CopyFrom(other);
    else
        target = std::make_unique<LocalsState>(other);
}

void LocalsState::CopyFrom(const LocalsState& other) {
    if (this == &other)
        return;
    common_ = other.common_;
    if (masks_.size() == other.masks_.size())
        std::copy(other.masks_.begin(), other.masks_.end(), masks_.begin());
    else
        masks_.assign(other.masks_.begin(), other.masks_.end());
    initialized_ = other.initialized_;
    guarded_ = other.guarded_;
    // Facts here must be cleared even when `other` has none; the map work is skipped only when
    // neither side has facts.
    if (hasFacts_ || other.hasFacts_)
        CopyConstraintsFrom(other);
}

bool LocalsState::MergeFrom(const LocalsState& other) {
    // This also upholds the `__restrict` promise below, since joining a state with itself would
    // make both pointers name the same words.
    if (this == &other)
        return false;
    // Assigned on some path; only vouched for by a test when every path
    // says so. Each local only rises from vouched-for to unassigned to
    // assigned, so the walk settles, and a read no path prepares is found.
    bool changed = JoinInitialized(other);
    // Without a branch per local, over words that cannot alias, so the loop
    // vectorises.
    const size_t count = std::min(masks_.size(), other.masks_.size());
    TypeRefMask* __restrict own = masks_.data();
    const TypeRefMask* __restrict theirs = other.masks_.data();
    uint64_t grown = 0;
#pragma GCC ivdep
    for (size_t i = 0; i < count; ++i) {
        const uint64_t before = own[i].Value;
        const uint64_t merged = before | theirs[i].Value;
        // Collects the bits that are new to this state. With 0b0101 here and 0b0110 there, the
        // union is 0b0111 and 0b0010 is recorded; a `grown` of zero means no mask changed.
        grown |= merged ^ before;
        own[i].Value = merged;
    }
    changed |= grown != 0;
    // When this state has no facts, those of `other` are ignored: a fact unknown on one path
    // cannot hold after the join.
    if (hasFacts_) {
        if (!other.hasFacts_) {
            facts_.clear();
            hasFacts_ = false;
            changed = true;
        } else {
            changed |= std::erase_if(facts_, [&](const auto& entry) {
                           auto found = other.facts_.find(entry.first);
                           return found == other.facts_.end() || !(found->second == entry.second);
                       }) > 0;
        }
    }
    return changed;
}

void LocalsState::CopyConstraintsFrom(const LocalsState& other) {
    if (this == &other)
        return;
    hasFacts_ = other.hasFacts_;
    facts_.clear();
    if (other.hasFacts_)
        facts_.insert(other.facts_.begin(), other.facts_.end());
}

// Not a join: facts are added to those here, and on an equal key the value of `other` wins.
void LocalsState::MergeConstraintsFrom(const LocalsState& other) {
    if (!other.hasFacts_)
        return;
    Facts& facts = EnsureFacts();
    for (const auto& [key, value] : other.facts_)
        facts.insert_or_assign(key, value);
}

// Writers go through here because readers test the flag first and would overlook entries stored
// without it.
LocalsState::Facts& LocalsState::EnsureFacts() {
    hasFacts_ = true;
    return facts_;
}

void LocalsState::SetVar(std::u16string_view name, TypeRefMask mask) {
    SetVarAt(common_->IndexOf(name), mask);
}

void LocalsState::SetVarAt(int32_t index, TypeRefMask mask) {
    if (index < 0 || index >= VarCount())
        return;
    // The table gathers the types of all assignments, while the state keeps the latest on this
    // path: after an int and then a string, the mask here holds just the string.
    common_->Table().AddVarType(index, mask);
    masks_[static_cast<size_t>(index)] = mask;
    SetVarInitialized(index, mask.Value != 0);
    // A known value has to be recorded after the assignment, as this would erase it. Types
    // narrowed for places such as `$a['k']` are not touched here.
    if (hasFacts_)
        facts_.erase(ConstrainKey{std::u16string(KnownValueName), index});
}

void LocalsState::SetVarValue(std::u16string_view name, const FactValue* value) {
    const int32_t index = common_->IndexOf(name);
    if (index < 0)
        return;
    // The variable's index takes the place of the kind. Variable 4 shares its number with
    // `FunctionExists`, and only the reserved name keeps the two keys apart.
    ConstrainKey key{std::u16string(KnownValueName), index};
    if (!value) {
        if (hasFacts_)
            facts_.erase(key);
        return;
    }
    EnsureFacts().insert_or_assign(std::move(key), *value);
}

// `value` is written only when the answer is true.
bool LocalsState::TryGetVarValue(std::u16string_view name, FactValue& value) const {
    const int32_t index = common_->IndexOf(name);
    if (index < 0 || !hasFacts_)
        return false;
    auto found = facts_.find(ConstrainKey{std::u16string(KnownValueName), index});
    if (found == facts_.end())
        return false;
    value = found->second;
    return true;
}

LocalsState::TypeRefMask LocalsState::GetVarType(std::u16string_view name, bool markUsed) {
    const int32_t index = common_->IndexOf(name);
    if (index >= 0) {
        // The used set is shared by all states, so a read on one path counts for the whole
        // routine.
        if (markUsed)
            common_->SetUsed(index);
        return masks_[static_cast<size_t>(index)];
    }
    // Reached only when the table has no local of that name. A context already holding its maximum
    // number of types is not asked for another, and the answer is then all ones.
    if (name == u"this") {
        typeref::TypeRefContext& context = common_->Table().Context();
        const auto routine = common_->Table().Routine();
        if (routine && context.Count() < TypeRefMask::MaxTypes)
            return routine->GetSelfTypeRef(context).WithSubclasses(true);
    }
    return TypeRefMask::Mixed();
}

void LocalsState::SetVarInitialized(int32_t index, bool yes) noexcept {
    initialized_.Set(index, yes);
    // Cleared in both cases: an assignment outranks a test, and an unassigned local must not stay
    // guarded, as guarded locals have to lie within `initialized_`.
    guarded_.Set(index, false);
    // Undoing an assignment clears only this path's bit; the common state still remembers that the
    // local was assigned somewhere.
    if (yes)
        common_->SetInitialized(index);
}

void LocalsState::SetVarGuarded(int32_t index) noexcept {
    // A real assignment is not downgraded: after `$x = 1`, an `isset($x)` must not make later
    // joins treat `$x` as merely tested.
    if (initialized_.Test(index) && !guarded_.Test(index))
        return;
    initialized_.Set(index);
    guarded_.Set(index);
}

void LocalsState::SetVarBound(int32_t index) noexcept {
    initialized_.Set(index);
    guarded_.Set(index, false);
}

bool LocalsState::JoinInitialized(const LocalsState& other) noexcept {
    if (AssignedOnEveryPath) {
        // Assigned only where both are; the sets only shrink, so the walk
        // still settles.
        const uint64_t kept = initialized_.Bits & other.initialized_.Bits;
        // A local assigned in one state and only tested in the other is kept, but as tested.
        const uint64_t guarded = (guarded_.Bits | other.guarded_.Bits) & kept;
        const bool changed = kept != initialized_.Bits || guarded != guarded_.Bits;
        initialized_.Bits = kept;
        guarded_.Bits = guarded;
        return changed;
    }
    // Example: locals 0 to 2 are set here with 1 and 2 only tested, and the other state has just
    // local 1, also tested. Then `assigned` is 0b001 and `guarded` is 0b010, so local 2 drops out
    // and `initialized_` goes from 0b111 to 0b011.
    const uint64_t assigned =
        (initialized_.Bits & ~guarded_.Bits) | (other.initialized_.Bits & ~other.guarded_.Bits);
    const uint64_t guarded = guarded_.Bits & other.guarded_.Bits & ~assigned;
    const bool changed = (assigned | guarded) != initialized_.Bits || guarded != guarded_.Bits;
    initialized_.Bits = assigned | guarded;
    guarded_.Bits = guarded;
    return changed;
}

// A reference can be read and written under another name, so the local counts as both used and
// assigned. Its mask stays as it was.
void LocalsState::SetVarRef(std::u16string_view name) {
    const int32_t index = common_->IndexOf(name);
    if (index < 0)
        return;
    common_->Table().SetReference(index);
    common_->SetUsed(index);
    SetVarInitialized(index, true);
}

void LocalsState::SetVarUsed(std::u16string_view name) {
    // An unknown name gives -1, which the bit set ignores.
    common_->SetUsed(common_->IndexOf(name));
}

int32_t LocalsState::Exists(std::u16string_view name, int32_t kind) const {
    if (!hasFacts_)
        return 0;
    auto found = facts_.find(ConstrainKey{std::u16string(name), kind});
    if (found == facts_.end())
        return 0;
    // Once a fact is recorded, anything other than a stored true reads as no.
    const bool* yes = std::get_if<bool>(&found->second);
    return yes && *yes ? 1 : -1;
}

void LocalsState::SetExists(std::u16string_view name, int32_t kind, bool exists) {
    EnsureFacts().insert_or_assign(ConstrainKey{std::u16string(name), kind}, FactValue(exists));
}

void LocalsState::SetExpressionType(std::u16string_view key, TypeRefMask mask) {
    // The cast keeps all 64 bits: an all-ones mask is stored as -1 and `TryGetExpressionType`
    // casts it back to all ones.
    EnsureFacts().insert_or_assign(ConstrainKey{std::u16string(key), ConstrainKey::ExpressionType},
                                   FactValue(static_cast<int64_t>(mask.Value)));
}

bool LocalsState::TryGetExpressionType(std::u16string_view key, TypeRefMask& mask) const {
    if (!hasFacts_)
        return false;
    auto found = facts_.find(ConstrainKey{std::u16string(key), ConstrainKey::ExpressionType});
    if (found == facts_.end() || !std::holds_alternative<int64_t>(found->second))
        return false;
    mask = TypeRefMask(static_cast<uint64_t>(std::get<int64_t>(found->second)));
    return true;
}

void LocalsState::RemoveExpressionType(std::u16string_view key) {
    if (hasFacts_)
        facts_.erase(ConstrainKey{std::u16string(key), ConstrainKey::ExpressionType});
}

// Evaluated code can read, assign or define things by name unseen, so earlier facts no longer
// hold. Known types stay in the masks, and the hint bit marks that others may have joined them.
void LocalsState::FlowThroughEval() {
    for (int32_t i = 0; i < VarCount(); ++i) {
        SetVarInitialized(i, true);
        common_->SetUsed(i);
        masks_[static_cast<size_t>(i)] |= TypeRefMask(TypeRefMask::IsHintBit);
    }
    facts_.clear();
    hasFacts_ = false;
}

void LocalsState::Widen() {
    for (int32_t i = 0; i < VarCount(); ++i) {
        masks_[static_cast<size_t>(i)] = TypeRefMask::Mixed();
        // Sets the bit directly, not through `SetVarInitialized`, so widening does not make a
        // local look assigned in the common state. Under the default join nothing can raise this
        // state further, so later merges into it report no change.
        initialized_.Set(i);
    }
    guarded_ = {};
    facts_.clear();
    hasFacts_ = false;
}

bool LocalsState::Equals(const LocalsState& other) const {
    return common_ == other.common_ && initialized_ == other.initialized_ && guarded_ == other.guarded_ &&
           masks_ == other.masks_ &&
           hasFacts_ == other.hasFacts_ && facts_ == other.facts_;
}

// Assigned bits and facts are left out, so states differing only there share a hash and `Equals`
// must tell them apart. Equal states still hash alike. The XOR ignores order, so swapping two
// locals' masks gives the same hash too.
int32_t LocalsState::GetHashCode() const noexcept {
    auto hash = static_cast<uint32_t>(std::hash<const void*>()(common_));
    for (TypeRefMask mask : masks_)
        hash ^= static_cast<uint32_t>(mask.Value) ^ static_cast<uint32_t>(mask.Value >> 32);
    return static_cast<int32_t>(hash);
}

} // namespace quorvale::php::controlflow::analysis
