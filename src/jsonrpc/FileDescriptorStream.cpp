/*
 * Joins a file descriptor to the channel's blocking byte streams. Write only appends to pending_,
 * and Flush sends what has gathered. There is no lock here, so callers must keep Write and Flush
 * of different threads apart.
 */
#include "jsonrpc/FileDescriptorStream.h"

#include "support/OperationCanceledException.h"

#include <cerrno>
#include <poll.h>
#include <system_error>
#include <unistd.h>

namespace quorvale::languageserver::jsonrpc {

std::size_t FileDescriptorStream::Read(char* buffer, std::size_t count, std::stop_token stop) {
    while (true) {
        if (stop.stop_requested())
            throw OperationCanceledException();
        pollfd entry{fd_, POLLIN, 0};
        // The 200 ms limit bounds how long a stop request can go unnoticed on a silent input.
        int ready = ::poll(&entry, 1, 200);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "poll");
        }
        if (ready == 0)
            continue;
        // Poll also reports a hang-up or an error as ready; read then tells them apart, with 0 for
        // the end of the input.
        ssize_t got = ::read(fd_, buffer, count);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            throw std::system_error(errno, std::generic_category(), "read");
        }
        return static_cast<std::size_t>(got);
    }
}

void FileDescriptorStream::Write(const char* bytes, std::size_t count) {
    pending_.append(bytes, count);
}

void FileDescriptorStream::Flush() {
    std::size_t done = 0;
    while (done < pending_.size()) {
        ssize_t put = ::write(fd_, pending_.data() + done, pending_.size() - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            pending_.clear();
            throw std::system_error(errno, std::generic_category(), "write");
        }
        // A write may take fewer bytes than offered: with 10000 pending and 4096 taken, the next
        // round starts at offset 4096.
        done += static_cast<std::size_t>(put);
    }
    pending_.clear();
}

} // namespace quorvale::languageserver::jsonrpc
