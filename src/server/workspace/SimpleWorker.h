// A worker that runs one function once, as a step of its own loop.
#pragma once

#include "server/IWorker.h"

#include <functional>
#include <stop_token>

namespace quorvale::php::languageserver {

class SimpleWorker final : public IWorker {
public:
    /// An empty function fails with ArgumentNullException("taskFunc").
    explicit SimpleWorker(std::function<void()> taskFunc);

    /// Runs the function and answers false: there is nothing more to do. A
    /// failure of the function escapes, so the loop's handle carries it.
    bool NextAsync() override;
    bool WaitForWorkAsync(std::stop_token token) override;

private:
    std::function<void()> taskFunc_;
};

} // namespace quorvale::php::languageserver
