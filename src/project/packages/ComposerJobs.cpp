#include "project/packages/ComposerJobs.h"

#include <algorithm>

namespace quorvale::php::nodes::project::packages {

ComposerJobs& ComposerJobs::Instance() {
    // Deliberately leaked, as the thread pool: the server joins the jobs at
    // shutdown, and nothing waits at process exit.
    static ComposerJobs* jobs = new ComposerJobs();
    return *jobs;
}

ComposerJobs::~ComposerJobs() {
    StopAndJoin();
}

void ComposerJobs::Start(std::function<void(std::stop_token)> job) {
    std::vector<Thread> ended;
    {
        std::lock_guard lock(lock_);
        auto done = std::partition(threads_.begin(), threads_.end(),
                                   [](const Thread& thread) { return !thread.Ended->load(std::memory_order_acquire); });
        std::move(done, threads_.end(), std::back_inserter(ended));
        threads_.erase(done, threads_.end());
        auto flag = std::make_shared<std::atomic<bool>>(false);
        std::jthread runner([job = std::move(job), flag](std::stop_token token) {
            job(token);
            flag->store(true, std::memory_order_release);
        });
        threads_.push_back(Thread{std::move(flag), std::move(runner)});
    }
    // Each has set its flag as its last step: the joins are short.
    ended.clear();
}

void ComposerJobs::StopAndJoin() {
    std::vector<Thread> all;
    {
        std::lock_guard lock(lock_);
        all.swap(threads_);
    }
    for (Thread& thread : all) {
        thread.Runner.request_stop();
        // A job that ends up here itself cannot wait for its own end.
        if (thread.Runner.get_id() == std::this_thread::get_id())
            thread.Runner.detach();
    }
    // Joined outside the lock, so that a job started meanwhile need not wait.
    all.clear();
}

std::size_t ComposerJobs::Count() const {
    std::lock_guard lock(lock_);
    return threads_.size();
}

} // namespace quorvale::php::nodes::project::packages
