// Runs a piece of work on a fresh thread with a large stack and waits for it.
#pragma once

#include <cstddef>
#include <functional>

namespace quorvale::php::syntax {

/// Deep recursive walks continue here when their thread's stack budget is
/// spent, so that depth is bounded only by memory. An exception thrown by the
/// work is rethrown to the caller.
struct LargeStackRunner {
    static constexpr std::size_t StackSize = 16 * 1024 * 1024;
    static void Run(const std::function<void()>& work);
};

} // namespace quorvale::php::syntax
