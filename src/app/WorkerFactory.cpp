#include "app/WorkerFactory.h"

#include "app/WorkerFactoryExtensions.h"
#include "support/OperationCanceledException.h"
#include "text/Exceptions.h"

#include <thread>

namespace quorvale::php::languageserver {

std::shared_future<void> WorkerFactory::StartBackgroundWorker(std::shared_ptr<IWorker> worker, std::stop_token token) {
    if (!worker)
        throw ArgumentNullException("worker");
    auto done = std::make_shared<std::promise<void>>();
    std::shared_future<void> handle = done->get_future().share();
    if (token.stop_requested()) {
        done->set_exception(std::make_exception_ptr(quorvale::languageserver::jsonrpc::OperationCanceledException()));
        return handle;
    }
    // A worker blocks in its waits, so it gets a thread of its own.
    std::thread([worker = std::move(worker), token, done] {
        try {
            WorkerFactoryExtensions::RunAsync(*worker, token);
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    }).detach();
    return handle;
}

} // namespace quorvale::php::languageserver
