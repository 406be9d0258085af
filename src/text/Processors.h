// The number of processors this process may run on.
#pragma once

#include <cstdint>

namespace quorvale::text {

/// The processors the process's CPU affinity allows (at least 1), read once.
/// `std::thread::hardware_concurrency` counts every processor of the machine,
/// so a server pinned to a few cores would start a worker for each of the
/// others too, and they would only take turns.
int32_t ProcessorCount() noexcept;

} // namespace quorvale::text
