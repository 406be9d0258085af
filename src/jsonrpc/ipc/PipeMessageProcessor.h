// Runs the receive loop of one connection on its own thread (it blocks on the
// pipe) and keeps the connection's state. The loop ends as Closed when the
// pipe ends or the processor is disposed, as Faulted on any other failure.
#pragma once

#include "jsonrpc/ipc/PipeState.h"

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace quorvale::languageserver::ipc {

class PipeMessageProcessor {
public:
    PipeMessageProcessor() = default;
    PipeMessageProcessor(const PipeMessageProcessor&) = delete;
    PipeMessageProcessor& operator=(const PipeMessageProcessor&) = delete;
    ~PipeMessageProcessor() { Dispose(); }

    PipeState State() const noexcept { return state_.load(std::memory_order_acquire); }
    /// The failure that faulted the pipe, or null.
    std::exception_ptr PipeFault() const;

    /// Starts the loop: `processMessage` handles one message per call.
    /// `onEnded` runs once on the loop's thread after the final state is set.
    void StartProcessing(std::function<void()> processMessage, std::function<void(PipeState)> onEnded);

    /// Requests the loop's end; `wakeReader` must make a pending read return
    /// (the caller shuts the stream down). Waits for the loop unless called
    /// from it. A second call does nothing.
    void Dispose(const std::function<void()>& wakeReader = {});

private:
    void Run(std::stop_token stop, const std::function<void()>& processMessage,
             const std::function<void(PipeState)>& onEnded);

    std::atomic<PipeState> state_{PipeState::NotOpened};
    mutable std::mutex faultMutex_;
    std::exception_ptr fault_;
    std::atomic<bool> disposed_{false};
    std::jthread loop_;
};

} // namespace quorvale::languageserver::ipc
