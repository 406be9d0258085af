#include "library/manual/ManualJsonStream.h"

#include "library/manual/InvalidDataException.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace quorvale::php::manual {

struct ManualJsonStream::Inflater {
    z_stream z{};
    bool ended = false;

    Inflater() {
        // 16 + MAX_WBITS: a gzip header and trailer, nothing else.
        if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
            throw InvalidDataException("The decompressor could not be initialised.");
    }
    ~Inflater() { inflateEnd(&z); }
};

ManualJsonStream::ManualJsonStream(std::span<const unsigned char> compressed)
    : inflater_(std::make_unique<Inflater>()), compressed_(compressed) {
    auto& z = inflater_->z;
    z.next_in = const_cast<Bytef*>(compressed.data());
    z.avail_in = static_cast<uInt>(compressed.size());
}

ManualJsonStream::~ManualJsonStream() = default;

std::size_t ManualJsonStream::Read(std::span<char> buffer) {
    if (!inflater_ || inflater_->ended || buffer.empty())
        return 0;
    auto& z = inflater_->z;
    z.next_out = reinterpret_cast<Bytef*>(buffer.data());
    z.avail_out = static_cast<uInt>(std::min<std::size_t>(buffer.size(), UINT_MAX));
    const uInt before = z.avail_out;
    while (z.avail_out > 0) {
        int status = inflate(&z, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            inflater_->ended = true;
            break;
        }
        if (status == Z_BUF_ERROR && z.avail_in == 0)
            throw InvalidDataException("The compressed book ends before its end marker.");
        if (status != Z_OK)
            throw InvalidDataException(std::string("The compressed book is not valid gzip data: ") +
                                       (z.msg ? z.msg : "unknown error"));
    }
    return before - z.avail_out;
}

std::string ManualJsonStream::ReadToEnd() {
    std::string text;
    // The gzip trailer ends with the text's size modulo 2^32: enough to size the buffer once.
    std::size_t expected = 0;
    if (compressed_.size() >= 18) {
        const unsigned char* t = compressed_.data() + compressed_.size() - 4;
        expected = std::size_t(t[0]) | std::size_t(t[1]) << 8 | std::size_t(t[2]) << 16 | std::size_t(t[3]) << 24;
        // A damaged trailer must not reserve gigabytes: text beyond the cap grows as it comes.
        expected = std::min(expected, compressed_.size() * 32);
    }
    constexpr std::size_t padding = 64;
    text.reserve(expected + padding);
    constexpr std::size_t chunk = 64 * 1024;
    for (;;) {
        std::size_t size = text.size();
        std::size_t room = text.capacity() - size > padding ? text.capacity() - size - padding : 0;
        if (room < 4096)
            room = chunk;
        text.resize(size + room);
        std::size_t got = Read(std::span<char>(text.data() + size, room));
        text.resize(size + got);
        if (got == 0)
            break;
    }
    if (text.capacity() - text.size() < padding)
        text.reserve(text.size() + padding);
    return text;
}

void ManualJsonStream::Close() {
    inflater_.reset();
}

} // namespace quorvale::php::manual
