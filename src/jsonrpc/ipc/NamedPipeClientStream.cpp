/*
 * Opens a Unix-domain socket to a server that may not be up yet, then moves raw bytes over it. The
 * path is worked out and checked at construction; connecting retries with a new socket until the
 * server accepts or a stop is requested, and the descriptor is published after the peer has passed
 * its check. Reading and writing share that descriptor with a shutdown flag, which lets another
 * thread end both while the descriptor stays open. Closing it is left to the destructor, so no
 * thread may still be reading or writing by then.
 */
#include "jsonrpc/ipc/NamedPipeClientStream.h"

#include "jsonrpc/ipc/IOException.h"
#include "support/OperationCanceledException.h"
#include "text/Exceptions.h"

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace quorvale::languageserver::ipc {

namespace {

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// Sleeps for `delay` unless `stop` is requested first.
bool SleepUnlessStopped(std::stop_token stop, std::chrono::milliseconds delay) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // The predicate is constantly false, so wait_for returns false after the delay as well as
    // after a stop; the second test tells the two apart.
    return !wake.wait_for(lock, stop, delay, [] { return false; }) && !stop.stop_requested();
}

constexpr std::chrono::milliseconds kConnectRetryDelay{50};

} // namespace

// The path is computed in the initializer list, so a bad pipe name is reported before a bad server
// name.
NamedPipeClientStream::NamedPipeClientStream(std::string serverName, std::string pipeName, PeerCheck peerCheck)
    : path_(GetSocketPath(pipeName)), peerCheck_(std::move(peerCheck)) {
    if (serverName != ".")
        throw NotSupportedException("Only pipes on this machine are supported.");
    if (!peerCheck_)
        peerCheck_ = [](uid_t peerUid) { return IsSameUser(peerUid, geteuid()); };
}

NamedPipeClientStream::~NamedPipeClientStream() {
    int fd = fd_.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

std::string NamedPipeClientStream::GetSocketPath(std::string_view pipeName) {
    if (pipeName.empty())
        throw ArgumentException("pipeName", "The pipe name is empty.");
    // The system ends a socket path at its first zero, so the path used would differ from the one
    // checked.
    if (pipeName.find('\0') != std::string_view::npos)
        throw ArgumentException("pipeName", "The pipe name holds a zero character.");
    std::string path;
    if (pipeName.front() == '/') {
        path = pipeName;
    } else {
        if (pipeName.find_first_of("/\\") != std::string_view::npos || pipeName.find("..") != std::string_view::npos)
            throw ArgumentException("pipeName", "The pipe name must not hold a path separator or '..'.");
        // An empty TMPDIR counts as unset. With TMPDIR "/var/tmp/" the name "abc" gives
        // "/var/tmp/abc", since one trailing slash is dropped before the separator is added.
        const char* tmp = std::getenv("TMPDIR");
        path = tmp && *tmp ? tmp : "/tmp";
        if (path.size() > 1 && path.back() == '/')
            path.pop_back();
        path += '/';
        path += pipeName;
    }
    // A path as long as sun_path is refused too, which leaves room for the ending zero.
    if (path.size() >= sizeof(sockaddr_un{}.sun_path))
        throw ArgumentException("pipeName", "The pipe's socket path is too long.");
    return path;
}

void NamedPipeClientStream::Connect(std::stop_token stop) {
    if (fd_.load() >= 0)
        throw InvalidOperationException("The pipe is already connected.");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // No terminator is copied: the address starts zeroed and the path is shorter than the field.
    std::memcpy(address.sun_path, path_.data(), path_.size());
    while (true) {
        if (stop.stop_requested())
            throw jsonrpc::OperationCanceledException();
        // Each attempt uses a new socket, because the state of one whose connect failed is not
        // dependable.
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            throw IOException("Cannot create the pipe's socket: " + ErrnoText(errno));
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            ucred credentials{};
            socklen_t length = sizeof(credentials);
            // The system reports the user at the other end, so this doesn't rely on anything the
            // peer sends. It comes before fd_ is set, so no message reaches a refused peer.
            if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
                length != sizeof(credentials) || !peerCheck_(credentials.uid)) {
                ::close(fd);
                throw IOException("The pipe '" + path_ + "' is served by another user.");
            }
            timeval timeout{};
            // Splits milliseconds into seconds and microseconds: 2000 gives 2 and 0.
            timeout.tv_sec = kSendTimeout.count() / 1000;
            timeout.tv_usec = (kSendTimeout.count() % 1000) * 1000;
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
            fd_.store(fd);
            return;
        }
        // Saved before close, which may overwrite errno.
        int error = errno;
        ::close(fd);
        // The engine has not created the pipe yet, or does not listen yet.
        if (error != ENOENT && error != ECONNREFUSED && error != EINTR)
            throw IOException("Cannot connect to the pipe '" + path_ + "': " + ErrnoText(error));
        if (!SleepUnlessStopped(stop, kConnectRetryDelay))
            throw jsonrpc::OperationCanceledException();
    }
}

std::size_t NamedPipeClientStream::Read(char* buffer, std::size_t count) {
    int fd = fd_.load();
    if (fd < 0)
        throw IOException("The pipe is not connected.");
    while (true) {
        // Covers a shutdown made before this read; the test after a failed recv covers one made
        // during it, so both look like the end of the pipe.
        if (shutdown_.load(std::memory_order_acquire))
            return 0;
        ssize_t got = ::recv(fd, buffer, count, 0);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno == EINTR)
            continue;
        if (shutdown_.load(std::memory_order_acquire))
            return 0;
        throw IOException("Cannot read from the pipe: " + ErrnoText(errno));
    }
}

void NamedPipeClientStream::Write(const char* bytes, std::size_t count) {
    int fd = fd_.load();
    if (fd < 0)
        throw IOException("The pipe is not connected.");
    while (count > 0) {
        if (shutdown_.load(std::memory_order_acquire))
            throw IOException("The pipe has been closed.");
        // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE, which by default
        // ends the process.
        ssize_t sent = ::send(fd, bytes, count, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            int error = errno;
            // A half-written frame would corrupt the stream: end it.
            Shutdown();
            if (error == EAGAIN || error == EWOULDBLOCK)
                throw IOException("Writing to the pipe timed out.");
            throw IOException("Cannot write to the pipe: " + ErrnoText(error));
        }
        // send may take part of the bytes: if 60 of 100 are taken, the next round sends the
        // remaining 40.
        bytes += sent;
        count -= static_cast<std::size_t>(sent);
    }
}

void NamedPipeClientStream::Shutdown() noexcept {
    // The flag is set before the socket is shut down, so a thread woken by the shutdown finds it
    // set.
    shutdown_.store(true, std::memory_order_release);
    int fd = fd_.load();
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

} // namespace quorvale::languageserver::ipc
