// The pause some requests take before they read the document, so that a
// burst of edits is answered once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace quorvale::php::languageserver {

/// Waits `delay`, or less when `cancel` asks to stop first.
inline void RequestDelay(std::chrono::milliseconds delay, const std::stop_token& cancel) {
    std::mutex lock;
    std::condition_variable_any woken;
    std::unique_lock held(lock);
    woken.wait_for(held, cancel, delay, [] { return false; });
}

} // namespace quorvale::php::languageserver
