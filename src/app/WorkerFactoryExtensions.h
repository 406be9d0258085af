// The worker loop that drives the server and every background worker.
#pragma once

#include "server/IWorker.h"

#include <stop_token>

namespace quorvale::php::languageserver {

struct WorkerFactoryExtensions {
    /// Steps and waits until a step or a wait reports false, the token is
    /// cancelled or a cancellation escapes; then disposes a disposable worker
    /// (swallowing its failure). Any other failure ends the loop at once and
    /// reaches the caller, and the worker is not disposed.
    static void RunAsync(IWorker& worker, std::stop_token token = {});
};

} // namespace quorvale::php::languageserver
