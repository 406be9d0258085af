/*
 * Drives the receive loop and moves the state from NotOpened to Connected and then to Closed or
 * Faulted. The loop's thread sets the final state before it reports the end, while disposal
 * requests a stop, wakes the blocked read and joins the thread.
 */
#include "jsonrpc/ipc/PipeMessageProcessor.h"

#include "support/OperationCanceledException.h"
#include "text/Exceptions.h"

namespace quorvale::languageserver::ipc {

std::exception_ptr PipeMessageProcessor::PipeFault() const {
    std::lock_guard lock(faultMutex_);
    return fault_;
}

void PipeMessageProcessor::StartProcessing(std::function<void()> processMessage,
                                           std::function<void(PipeState)> onEnded) {
    PipeState expected = PipeState::NotOpened;
    // The exchange succeeds from NotOpened alone, so of two concurrent starts one throws.
    if (disposed_.load() || !state_.compare_exchange_strong(expected, PipeState::Connected))
        throw InvalidOperationException("Can only call connect once");
    loop_ = std::jthread([this, process = std::move(processMessage), ended = std::move(onEnded)](std::stop_token stop) {
        Run(std::move(stop), process, ended);
    });
}

void PipeMessageProcessor::Run(std::stop_token stop, const std::function<void()>& processMessage,
                               const std::function<void(PipeState)>& onEnded) {
    PipeState final = PipeState::Closed;
    try {
        // The stop is noticed between messages; a call blocked in a read has to be woken from
        // outside.
        while (!stop.stop_requested())
            processMessage();
    } catch (const jsonrpc::OperationCanceledException&) {
    } catch (...) {
        // A failure that comes from the disposal's wake-up is still a close.
        if (!stop.stop_requested()) {
            std::lock_guard lock(faultMutex_);
            // Stored before the state changes, so whoever sees Faulted also finds the failure.
            fault_ = std::current_exception();
            final = PipeState::Faulted;
        }
    }
    state_.store(final, std::memory_order_release);
    if (onEnded)
        onEnded(final);
}

void PipeMessageProcessor::Dispose(const std::function<void()>& wakeReader) {
    if (disposed_.exchange(true))
        return;
    // No thread was ever started, so the state is closed here instead of by the loop.
    if (!loop_.joinable()) {
        PipeState expected = PipeState::NotOpened;
        state_.compare_exchange_strong(expected, PipeState::Closed);
        return;
    }
    // Must come before the wake-up: a read failing because of it is then counted as a close, not a
    // fault.
    loop_.request_stop();
    if (wakeReader)
        wakeReader();
    // A thread can't join itself, so a disposal from within the loop lets the thread run out
    // alone.
    if (loop_.get_id() == std::this_thread::get_id())
        loop_.detach();
    else
        loop_.join();
}

} // namespace quorvale::languageserver::ipc
