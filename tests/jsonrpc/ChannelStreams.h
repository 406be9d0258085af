// In-memory ends of the channel for tests.
#pragma once

#include "jsonrpc/IInputStream.h"
#include "jsonrpc/IOutputStream.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

namespace quorvale::languageserver::jsonrpc::testing {

/// Hands out `text` in reads of at most `chunk` bytes, then the end.
class StringInput final : public IInputStream {
public:
    // Seven bytes by default is shorter than the header name, so the header spans several reads.
    explicit StringInput(std::string text, std::size_t chunk = 7) : text_(std::move(text)), chunk_(chunk) {}
    std::size_t Read(char* buffer, std::size_t count, std::stop_token) override {
        // pos_ never passes the size, so the subtraction cannot wrap. Ten bytes with a chunk of 7
        // arrive as 7, 3 and then 0, the end.
        std::size_t n = std::min({count, chunk_, text_.size() - pos_});
        std::memcpy(buffer, text_.data() + pos_, n);
        pos_ += n;
        return n;
    }

private:
    std::string text_;
    std::size_t chunk_;
    std::size_t pos_ = 0;
};

// Written bytes stay in pending_ until Flush, so Text shows only what the writer flushed. The
// mutex lets a test read while another thread writes.
class CaptureOutput final : public IOutputStream {
public:
    void Write(const char* bytes, std::size_t count) override {
        std::lock_guard lock(mutex_);
        pending_.append(bytes, count);
    }
    void Flush() override {
        std::lock_guard lock(mutex_);
        text_ += pending_;
        pending_.clear();
        ++flushes_;
    }
    std::string Text() const {
        std::lock_guard lock(mutex_);
        return text_;
    }
    /// The bodies of the frames written so far (the frames must be well formed).
    std::vector<std::string> Bodies() const {
        // Text takes the lock itself and returns a copy, so the parsing below needs no lock.
        std::string text = Text();
        std::vector<std::string> bodies;
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find("\r\n\r\n", pos);
            if (end == std::string::npos || text.compare(pos, 16, "Content-Length: ") != 0)
                return bodies;
            // The prefix is 16 characters: for "Content-Length: 35" at position 0, end is 18 and
            // two digits remain.
            std::size_t length = std::stoul(text.substr(pos + 16, end - pos - 16));
            bodies.push_back(text.substr(end + 4, length));
            pos = end + 4 + length;
        }
        return bodies;
    }

private:
    mutable std::mutex mutex_;
    std::string pending_;
    std::string text_;
    int flushes_ = 0;
};

// The length counts bytes, not characters, as the framing requires.
inline std::string Frame(const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

} // namespace quorvale::languageserver::jsonrpc::testing
