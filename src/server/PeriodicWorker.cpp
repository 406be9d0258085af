#include "server/PeriodicWorker.h"

#include "text/Exceptions.h"

namespace quorvale::php::languageserver {

PeriodicWorker::PeriodicWorker(std::chrono::milliseconds interval, std::function<void()> action)
    : interval_(interval), action_(std::move(action)) {
    if (!action_)
        throw ArgumentNullException("action");
}

void PeriodicWorker::SetInterval(std::chrono::milliseconds interval) noexcept {
    interval_.store(interval, std::memory_order_release);
    wake_.notify_all();
}

bool PeriodicWorker::NextAsync() {
    if (IsDisposed())
        return false;
    action_();
    return !IsDisposed();
}

bool PeriodicWorker::WaitForWorkAsync(std::stop_token token) {
    if (IsDisposed())
        return false;
    auto until = std::chrono::steady_clock::now() + Interval();
    std::unique_lock lock(lock_);
    wake_.wait_until(lock, token, until, [&] { return IsDisposed(); });
    return !IsDisposed() && !token.stop_requested();
}

void PeriodicWorker::Dispose() {
    {
        std::lock_guard lock(lock_);
        disposed_.store(true, std::memory_order_release);
    }
    wake_.notify_all();
}

} // namespace quorvale::php::languageserver
