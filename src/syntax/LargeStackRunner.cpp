/*
 * Runs work on a new thread while the caller blocks in a join, so the work may use the caller's
 * locals by reference. A stack-held Job carries the work and identity over and any exception back.
 */
#include "syntax/LargeStackRunner.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <pthread.h>
#include <stdexcept>
#include <string>

namespace quorvale::php::syntax {

namespace {
// Starts at 2 because 0 marks a thread without a number.
std::atomic<int32_t> nextIdentity{2};
thread_local int32_t identity = 0;

struct Job {
    const std::function<void()>* work;
    std::exception_ptr error;
    int32_t identity;
};

void* RunJob(void* argument) {
    auto* job = static_cast<Job*>(argument);
    identity = job->identity;
    try {
        (*job->work)();
    } catch (...) {
        // An exception leaving a thread's start routine would end the process, so it is parked for
        // Run to rethrow.
        job->error = std::current_exception();
    }
    return nullptr;
}
} // namespace

int32_t LargeStackRunner::WorkIdentity() noexcept {
    if (identity == 0)
        identity = nextIdentity.fetch_add(1, std::memory_order_relaxed);
    return identity;
}

void LargeStackRunner::Run(const std::function<void()>& work) {
    Job job{&work, nullptr, WorkIdentity()};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, StackSize);
    pthread_t thread;
    int error = pthread_create(&thread, &attributes, &RunJob, &job);
    pthread_attr_destroy(&attributes);
    if (error != 0)
        throw std::runtime_error("Cannot start a thread for a deep tree walk: " + std::string(std::strerror(error)));
    // The new thread uses job on this stack, so Run must not return earlier.
    pthread_join(thread, nullptr);
    if (job.error)
        std::rethrow_exception(job.error);
}

} // namespace quorvale::php::syntax
