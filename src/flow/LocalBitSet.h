// One bit per local variable, for the first 64 locals of a routine.
#pragma once

#include <bit>
#include <cstdint>

namespace quorvale::php::controlflow::analysis {

/// Locals from index 64 on have no bit: a set never holds them, and whoever
/// asks about them decides what that means (initialized: yes, used: no).
struct LocalBitSet {
    static constexpr int32_t Capacity = 64;
    uint64_t Bits = 0;

    static constexpr bool Tracked(int32_t index) noexcept { return index >= 0 && index < Capacity; }
    constexpr bool Test(int32_t index) const noexcept { return Tracked(index) && ((Bits >> index) & 1u) != 0; }
    constexpr void Set(int32_t index, bool value = true) noexcept {
        if (!Tracked(index))
            return;
        if (value)
            Bits |= uint64_t{1} << index;
        else
            Bits &= ~(uint64_t{1} << index);
    }
    /// Unites `other` into this set; whether a bit was added.
    constexpr bool UnionWith(LocalBitSet other) noexcept {
        const uint64_t merged = Bits | other.Bits;
        const bool changed = merged != Bits;
        Bits = merged;
        return changed;
    }
    constexpr int32_t Count() const noexcept { return std::popcount(Bits); }
    friend constexpr bool operator==(LocalBitSet, LocalBitSet) = default;
};

} // namespace quorvale::php::controlflow::analysis
