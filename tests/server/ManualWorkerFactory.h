// A worker factory that starts no loop: tests and the session fuzzer drive
// the periodic step and the queues themselves. A folder walk runs at once,
// on the caller's thread.
#pragma once

#include "server/IWorkerFactory.h"
#include "server/workspace/ProcessFolderWorker.h"

#include <future>
#include <memory>
#include <stop_token>

namespace quorvale::php::languageserver::testing {

class ManualWorkerFactory final : public IWorkerFactory {
public:
    std::shared_future<void> StartBackgroundWorker(std::shared_ptr<IWorker> worker, std::stop_token) override {
        if (dynamic_cast<ProcessFolderWorker*>(worker.get()))
            while (worker->NextAsync()) {
            }
        std::promise<void> done;
        done.set_value();
        return done.get_future().share();
    }
};

} // namespace quorvale::php::languageserver::testing
