// Starts the Node.js stand-in for the AI completion engine
// (PipeMethodCallsPeer.js) on a socket in a fresh folder, and kills it at the end.
#pragma once

#include "jsonrpc/ipc/PipeClientWithCallback.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quorvale::languageserver::ipc {

inline bool NodeAvailable() {
    return std::system("node --version > /dev/null 2>&1") == 0;
}

class NodePeer {
public:
    /// `asUid` runs the peer under another user (only when root).
    explicit NodePeer(const std::string& scenario, std::optional<uid_t> asUid = std::nullopt) {
        char pattern[] = "/tmp/qv-pipe-XXXXXX";
        dir_ = mkdtemp(pattern);
        ::chmod(dir_.c_str(), 0777);
        path_ = dir_ + "/engine.sock";
        std::string script = std::string(QV_SOURCE_DIR) + "/tests/jsonrpc/PipeMethodCallsPeer.js";
        std::vector<std::string> args;
        if (asUid) {
            std::string id = std::to_string(*asUid);
            args = {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"};
        }
        args.insert(args.end(), {"node", script, path_, scenario});
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
    }
    ~NodePeer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    std::string dir_;
    std::string path_;
    pid_t pid_ = -1;
};

/// Connects, giving up after `limit` (the peer may still be starting: the
/// connection waits for its socket, but a test must not wait for ever).
inline void ConnectWithin(PipeClientWithCallback& client, std::chrono::seconds limit = std::chrono::seconds(10)) {
    std::stop_source giveUp;
    std::jthread timer([&giveUp, limit](std::stop_token done) {
        std::mutex m;
        std::condition_variable_any cv;
        std::unique_lock lock(m);
        if (!cv.wait_for(lock, done, limit, [] { return false; }) && !done.stop_requested())
            giveUp.request_stop();
    });
    client.ConnectAsync(giveUp.get_token());
}

} // namespace quorvale::languageserver::ipc
