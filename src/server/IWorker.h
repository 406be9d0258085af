// The step-and-wait contract of every loop worker. Both operations block the
// loop's thread until they are done.
#pragma once

#include <stop_token>

namespace quorvale::php::languageserver {

class IWorker {
public:
    virtual ~IWorker() = default;
    /// One bounded piece of work; false when the worker is finished.
    virtual bool NextAsync() = 0;
    /// Sleeps until there is work; false when the loop should stop.
    virtual bool WaitForWorkAsync(std::stop_token token) = 0;
};

} // namespace quorvale::php::languageserver
