#pragma once

#include "server/IWorker.h"

#include <future>
#include <memory>
#include <stop_token>

namespace quorvale::php::languageserver {

class IWorkerFactory {
public:
    virtual ~IWorkerFactory() = default;
    /// Runs the worker's loop on its own thread; the handle completes when
    /// the loop ends (with its failure, if one escaped).
    virtual std::shared_future<void> StartBackgroundWorker(std::shared_ptr<IWorker> worker, std::stop_token token) = 0;
};

} // namespace quorvale::php::languageserver
