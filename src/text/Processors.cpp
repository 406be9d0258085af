/*
 * Counts the CPUs in the affinity mask, falling back to the hardware count.
 */
#include "text/Processors.h"

#include <algorithm>
#include <thread>

#include <sched.h>

namespace quorvale::text {

namespace {

int32_t ReadProcessorCount() noexcept {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
    // `hardware_concurrency` may return 0 when the count is unknown, so 1 is the floor.
    return static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace

int32_t ProcessorCount() noexcept {
    static const int32_t count = ReadProcessorCount();
    return count;
}

} // namespace quorvale::text
