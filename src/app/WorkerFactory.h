#pragma once

#include "server/IDisposable.h"
#include "server/IWorkerFactory.h"

#include <atomic>

namespace quorvale::php::languageserver {

class WorkerFactory final : public IWorkerFactory, public IDisposable {
public:
    /// A missing worker fails with ArgumentNullException("worker"); an
    /// already cancelled token starts nothing.
    std::shared_future<void> StartBackgroundWorker(std::shared_ptr<IWorker> worker, std::stop_token token) override;
    /// Neither stops running workers nor prevents new ones.
    void Dispose() override { disposed_.store(true, std::memory_order_release); }

private:
    std::atomic<bool> disposed_{false};
};

} // namespace quorvale::php::languageserver
