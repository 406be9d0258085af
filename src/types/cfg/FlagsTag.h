// Per-block flags of one walker, kept in the blocks' integer tags.
#pragma once

#include "text/Exceptions.h"
#include "types/cfg/ControlFlowGraph.h"

#include <cstdint>

namespace quorvale::php::controlflow {

/// A range of 2^bits - 1 tag values of one graph: a walker stores flags f as
/// first + f - 1, so a block that another walker wrote, or none, reads as 0
/// and a new walker needs no clearing pass.
template <class TFlags>
struct FlagsTag {
    int32_t First = 0;
    int32_t Bits = 0;

    /// Bits outside 1..8 are an out-of-range error naming "bits". The range is
    /// taken from the graph's counter in one step, so walkers on other threads
    /// never get overlapping ones.
    static FlagsTag Allocate(ControlFlowGraph& graph, int32_t bits) {
        if (bits < 1 || bits > 8)
            throw ArgumentOutOfRangeException("bits");
        return FlagsTag{graph.ReserveTags((1 << bits) - 1), bits};
    }

    /// The block's flags when its tag lies in this range, else 0.
    TFlags GetFlagsFromTag(const Block& block) const noexcept {
        const int32_t tag = block.Tag();
        if (tag < First || tag >= First + (1 << Bits) - 1)
            return static_cast<TFlags>(0);
        return static_cast<TFlags>(tag - First + 1);
    }
    /// Stores the flags (0 clears them); flags beyond the range's bits are dropped.
    void SetFlags(Block& block, TFlags flags) const noexcept {
        const int32_t value = static_cast<int32_t>(flags) & ((1 << Bits) - 1);
        block.SetTag(value == 0 ? 0 : First + value - 1);
    }
};

} // namespace quorvale::php::controlflow
