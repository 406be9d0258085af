// Runs a piece of work on a fresh thread with a large stack and waits for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace quorvale::php::syntax {

/// Deep recursive walks continue here when their thread's stack budget is
/// spent, so that depth is bounded only by memory. An exception thrown by the
/// work is rethrown to the caller.
struct LargeStackRunner {
    static constexpr std::size_t StackSize = 16 * 1024 * 1024;
    static void Run(const std::function<void()>& work);

    /// Who is doing the work on this thread: a number of its own for each
    /// thread (never 0 or 1), which the threads `Run` starts take over from
    /// their caller. What a piece of work holds (a routine it analyses) is
    /// marked with it, so that the work never waits for itself when it
    /// moved on to a large stack.
    static int32_t WorkIdentity() noexcept;
};

} // namespace quorvale::php::syntax
