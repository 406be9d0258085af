/*
 * Checks the function once at construction, so a step can call it without testing it.
 */
#include "server/workspace/SimpleWorker.h"

#include "text/Exceptions.h"

#include <utility>

namespace quorvale::php::languageserver {

SimpleWorker::SimpleWorker(std::function<void()> taskFunc) : taskFunc_(std::move(taskFunc)) {
    if (!taskFunc_)
        throw ArgumentNullException("taskFunc");
}

bool SimpleWorker::NextAsync() {
    taskFunc_();
    return false;
}

// There is nothing to wait for: the step is ready from the start.
bool SimpleWorker::WaitForWorkAsync(std::stop_token) {
    return true;
}

} // namespace quorvale::php::languageserver
