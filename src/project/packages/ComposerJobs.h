// The threads of the composer package jobs. A job waits for quiet and parses
// for a long time, so it runs on a thread of its own rather than on the pool;
// the threads are kept here, so that the server can stop them and wait for
// their end when it shuts down.
//
// Threads: Start, StopAndJoin and Count from any thread; StopAndJoin called
// from a job's own thread leaves that one thread to end by itself.
// The process-wide instance is never destroyed: a job started after the last
// StopAndJoin does not hold up the process's exit.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace quorvale::php::nodes::project::packages {

class ComposerJobs {
public:
    static ComposerJobs& Instance();

    ComposerJobs() = default;
    ComposerJobs(const ComposerJobs&) = delete;
    ComposerJobs& operator=(const ComposerJobs&) = delete;
    /// Stops and joins what still runs.
    ~ComposerJobs();

    /// Runs `job` on a new thread; its token is stopped by StopAndJoin. The
    /// threads of jobs that have ended are joined here.
    void Start(std::function<void(std::stop_token)> job);
    /// Asks every job to stop and waits until all have ended. Jobs started
    /// later run as usual.
    void StopAndJoin();
    /// Threads not yet joined.
    std::size_t Count() const;

private:
    struct Thread {
        std::shared_ptr<std::atomic<bool>> Ended;
        std::jthread Runner;
    };

    mutable std::mutex lock_;
    std::vector<Thread> threads_;
};

} // namespace quorvale::php::nodes::project::packages
