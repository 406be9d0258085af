// The client end of the engine's pipe: a Unix-domain stream socket. A pipe
// name that is an absolute path is the socket's path; a bare name is a socket
// file of that name in the temporary folder ($TMPDIR, else /tmp). A bare name
// with a path separator or "..", and a socket served by another user, are
// refused, so the name the editor sends cannot lead the server elsewhere.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

namespace quorvale::languageserver::ipc {

class NamedPipeClientStream {
public:
    /// Decides whether a peer running as `peerUid` may serve the pipe.
    using PeerCheck = std::function<bool(uid_t peerUid)>;

    /// `serverName` must be "." (this machine). Fails with ArgumentException
    /// for a refused pipe name.
    NamedPipeClientStream(std::string serverName, std::string pipeName, PeerCheck peerCheck = {});
    NamedPipeClientStream(const NamedPipeClientStream&) = delete;
    NamedPipeClientStream& operator=(const NamedPipeClientStream&) = delete;
    ~NamedPipeClientStream();

    /// The socket path of a pipe name; ArgumentException when refused.
    static std::string GetSocketPath(std::string_view pipeName);
    /// The default peer check: the peer is the user this process runs as.
    static bool IsSameUser(uid_t peerUid, uid_t ownUid) noexcept { return peerUid == ownUid; }

    const std::string& SocketPath() const noexcept { return path_; }

    /// Connects, waiting while the socket does not exist or accepts nobody,
    /// until `stop` is requested (OperationCanceledException). Fails with
    /// IOException when the peer is refused or the socket cannot be used.
    void Connect(std::stop_token stop = {});

    /// Reads up to `count` bytes; 0 at the end of the pipe (also after
    /// Shutdown). IOException on failure.
    std::size_t Read(char* buffer, std::size_t count);
    /// Writes all bytes, each wait for room bounded by the send time-out;
    /// IOException on failure or time-out.
    void Write(const char* bytes, std::size_t count);

    /// Ends both directions: a pending read returns 0 and writes fail. The
    /// descriptor stays open until destruction, so a thread still inside
    /// Read or Write never touches a reused descriptor.
    void Shutdown() noexcept;

    static constexpr std::chrono::milliseconds kSendTimeout{2000};

private:
    std::string path_;
    PeerCheck peerCheck_;
    std::atomic<int> fd_{-1};
    std::atomic<bool> shutdown_{false};
};

} // namespace quorvale::languageserver::ipc
