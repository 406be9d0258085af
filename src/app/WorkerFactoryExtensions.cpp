/*
 * Alternates a worker's steps and waits on the calling thread, then disposes the worker if it can
 * be disposed.
 */
#include "app/WorkerFactoryExtensions.h"

#include "server/IDisposable.h"
#include "support/OperationCanceledException.h"

namespace quorvale::php::languageserver {

void WorkerFactoryExtensions::RunAsync(IWorker& worker, std::stop_token token) {
    try {
        // The step comes before the token check, so even an already cancelled worker gets one
        // step.
        while (worker.NextAsync() && !token.stop_requested() && worker.WaitForWorkAsync(token)) {
        }
    } catch (const quorvale::languageserver::jsonrpc::OperationCanceledException&) {
    }
    if (auto* disposable = dynamic_cast<IDisposable*>(&worker)) {
        try {
            disposable->Dispose();
        } catch (...) {
        }
    }
}

} // namespace quorvale::php::languageserver
