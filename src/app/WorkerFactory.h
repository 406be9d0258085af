#pragma once

#include "server/IDisposable.h"
#include "server/IWorkerFactory.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace quorvale::php::languageserver {

class WorkerFactory final : public IWorkerFactory, public IDisposable {
public:
    /// How long `Dispose` waits for the workers still running.
    static constexpr std::chrono::seconds DefaultDisposeWait{5};

    explicit WorkerFactory(std::chrono::milliseconds disposeWait = DefaultDisposeWait) : disposeWait_(disposeWait) {}

    /// A missing worker fails with ArgumentNullException("worker"); an
    /// already cancelled token starts nothing.
    std::shared_future<void> StartBackgroundWorker(std::shared_ptr<IWorker> worker, std::stop_token token) override;
    /// Waits, up to the dispose wait, for the workers started so far to end.
    /// Some hold a project, a document or the server by reference (the hints
    /// and unused-member runs of an open file): called once the server and
    /// its projects are disposed, before they are freed, it keeps such a
    /// worker from running on into freed objects as the process exits. It
    /// stops no worker (their own tokens and the disposed projects end
    /// them) and prevents no new ones.
    void Dispose() override;
    /// The workers started and not yet ended.
    int32_t Running() const;

private:
    // Shared with the workers' threads, which may outlive the factory when
    // the wait runs out.
    struct Tracker {
        mutable std::mutex Lock;
        std::condition_variable Ended;
        int32_t Running = 0;
    };

    const std::chrono::milliseconds disposeWait_;
    std::shared_ptr<Tracker> tracker_ = std::make_shared<Tracker>();
};

} // namespace quorvale::php::languageserver
