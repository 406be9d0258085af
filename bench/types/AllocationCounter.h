// Counts the allocations of this program (the global operator new is replaced
// in AllocationCounter.cpp), so benchmarks can report allocations per operation.
#pragma once

#include <atomic>
#include <cstdint>

namespace quorvale::bench {

class AllocationCounter {
public:
    /// Allocations made by every thread since the program started.
    static uint64_t Count() noexcept { return count_.load(std::memory_order_relaxed); }
    static void Add() noexcept { count_.fetch_add(1, std::memory_order_relaxed); }

private:
    static inline std::atomic<uint64_t> count_{0};
};

} // namespace quorvale::bench
