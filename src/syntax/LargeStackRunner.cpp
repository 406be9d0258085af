#include "syntax/LargeStackRunner.h"

#include <cstring>
#include <exception>
#include <pthread.h>
#include <stdexcept>
#include <string>

namespace quorvale::php::syntax {

namespace {
struct Job {
    const std::function<void()>* work;
    std::exception_ptr error;
};

void* RunJob(void* argument) {
    auto* job = static_cast<Job*>(argument);
    try {
        (*job->work)();
    } catch (...) {
        job->error = std::current_exception();
    }
    return nullptr;
}
} // namespace

void LargeStackRunner::Run(const std::function<void()>& work) {
    Job job{&work, nullptr};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, StackSize);
    pthread_t thread;
    int error = pthread_create(&thread, &attributes, &RunJob, &job);
    pthread_attr_destroy(&attributes);
    if (error != 0)
        throw std::runtime_error("Cannot start a thread for a deep tree walk: " + std::string(std::strerror(error)));
    pthread_join(thread, nullptr);
    if (job.error)
        std::rethrow_exception(job.error);
}

} // namespace quorvale::php::syntax
