// Holds every worker of the shared pool until released, so that a test
// decides when the tasks queued meanwhile may start (as on a loaded machine).
#pragma once

#include "support/ThreadPool.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <latch>
#include <thread>

namespace quorvale::languageserver::jsonrpc::testing {

class HeldPool {
public:
    HeldPool()
        : pool_(ThreadPool::Shared()), held_(static_cast<std::ptrdiff_t>(pool_.ThreadCount())),
          left_(static_cast<std::ptrdiff_t>(pool_.ThreadCount())) {
        for (std::size_t i = 0; i < pool_.ThreadCount(); ++i)
            pool_.Queue([this] {
                held_.count_down();
                // A test that never releases does not keep the pool for ever.
                for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                     !release_ && std::chrono::steady_clock::now() < until;)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                left_.count_down();
            });
        held_.wait();
    }
    HeldPool(const HeldPool&) = delete;
    HeldPool& operator=(const HeldPool&) = delete;
    ~HeldPool() { Release(); }

    /// Lets the workers go and waits until none touches this object any more.
    void Release() {
        if (released_)
            return;
        release_ = true;
        left_.wait();
        released_ = true;
    }

private:
    ThreadPool& pool_;
    std::latch held_;
    std::latch left_;
    std::atomic<bool> release_{false};
    bool released_ = false;
};

} // namespace quorvale::languageserver::jsonrpc::testing
