#include "text/CompressedString.h"

#include "text/Exceptions.h"
#include "text/MemoryStreamPool.h"
#include "text/Utf.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <new>

namespace quorvale::text::compression {
namespace {

using php::syntax::Span;

constexpr char16_t kReplacement = 0xFFFD;
constexpr std::size_t kChunk = 16 * 1024;
// Texts are written to the compressor in pieces of this many code units.
constexpr std::size_t kWritePiece = 128;
// The most bytes one byte of DEFLATE data can inflate to: a 258-byte copy
// coded with one-bit length and distance codes. Every inflated byte gives at
// most one UTF-16 code unit, so this bounds the characters too.
constexpr int64_t kMaxInflateRatio = 1032;

[[noreturn]] void ThrowUnexpectedLength() {
    throw InvalidOperationException("Unexpected data length.");
}

bool IsHighSurrogate(char16_t c) noexcept {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) noexcept {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Turns inflated bytes into UTF-16 code units as they arrive, holding back a
// sequence that a chunk boundary cut in two.
class ByteDecoder {
public:
    void Decode(const uint8_t* bytes, std::size_t count, bool final, std::u16string& out) {
        pending_.append(reinterpret_cast<const char*>(bytes), count);
        std::string_view data = pending_;
        std::size_t consumed = 0;
        if (encoding_ == Encoding::Undecided) {
            if (data.size() < 4 && !final)
                return;
            consumed = DetectEncoding(data);
            data.remove_prefix(consumed);
        }
        std::size_t keep = final ? 0 : IncompleteTail(data);
        std::string_view ready = data.substr(0, data.size() - keep);
        switch (encoding_) {
        case Encoding::Utf16LE:
        case Encoding::Utf16BE:
            DecodeUtf16(ready, out);
            break;
        case Encoding::Utf32LE:
        case Encoding::Utf32BE:
            DecodeUtf32(ready, out);
            break;
        default:
            AppendUtf8ToUtf16(out, ready);
            break;
        }
        consumed += ready.size();
        pending_.erase(0, consumed);
    }

private:
    enum class Encoding { Undecided, Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

    // Chooses the encoding from a byte order mark and returns the mark's size.
    std::size_t DetectEncoding(std::string_view d) {
        auto at = [&](std::size_t i) { return i < d.size() ? static_cast<unsigned char>(d[i]) : -1; };
        if (at(0) == 0xFE && at(1) == 0xFF) {
            encoding_ = Encoding::Utf16BE;
            return 2;
        }
        if (at(0) == 0xFF && at(1) == 0xFE) {
            if (at(2) == 0 && at(3) == 0) {
                encoding_ = Encoding::Utf32LE;
                return 4;
            }
            encoding_ = Encoding::Utf16LE;
            return 2;
        }
        if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
            encoding_ = Encoding::Utf8;
            return 3;
        }
        if (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF) {
            encoding_ = Encoding::Utf32BE;
            return 4;
        }
        encoding_ = Encoding::Utf8;
        return 0;
    }

    // Bytes at the end that may still be completed by the next chunk.
    std::size_t IncompleteTail(std::string_view d) const {
        switch (encoding_) {
        case Encoding::Utf16LE:
        case Encoding::Utf16BE:
            return d.size() % 2;
        case Encoding::Utf32LE:
        case Encoding::Utf32BE:
            return d.size() % 4;
        default:
            break;
        }
        // Cutting right before a lead byte is always safe: a lead byte ends
        // whatever sequence came before it.
        for (std::size_t back = 1; back <= 3 && back <= d.size(); ++back) {
            auto b = static_cast<unsigned char>(d[d.size() - back]);
            if ((b & 0xC0) == 0x80)
                continue;
            if (b < 0xC0 || b >= 0xF8)
                return 0;
            std::size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            return back < need ? back : 0;
        }
        return 0;
    }

    void DecodeUtf16(std::string_view d, std::u16string& out) const {
        bool big = encoding_ == Encoding::Utf16BE;
        std::size_t i = 0;
        for (; i + 1 < d.size(); i += 2) {
            auto b0 = static_cast<unsigned char>(d[i]), b1 = static_cast<unsigned char>(d[i + 1]);
            out.push_back(static_cast<char16_t>(big ? (b0 << 8) | b1 : (b1 << 8) | b0));
        }
        if (i < d.size())
            out.push_back(kReplacement);
    }

    void DecodeUtf32(std::string_view d, std::u16string& out) const {
        bool big = encoding_ == Encoding::Utf32BE;
        std::size_t i = 0;
        for (; i + 3 < d.size(); i += 4) {
            uint32_t cp = 0;
            for (int k = 0; k < 4; ++k) {
                auto b = static_cast<unsigned char>(d[i + (big ? k : 3 - k)]);
                cp = (cp << 8) | b;
            }
            AppendCodePoint(out, cp);
        }
        if (i < d.size())
            out.push_back(kReplacement);
    }

    Encoding encoding_ = Encoding::Undecided;
    std::string pending_;
};

// Streams the characters of raw DEFLATE data, inflating a chunk at a time.
class InflateReader {
public:
    explicit InflateReader(std::span<const uint8_t> bytes) : input_(bytes) {
        if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK)
            throw std::bad_alloc();
    }
    ~InflateReader() { inflateEnd(&stream_); }
    InflateReader(const InflateReader&) = delete;
    InflateReader& operator=(const InflateReader&) = delete;

    /// Appends up to `count` code units to `out` and returns how many; fewer
    /// only at the end of the data.
    std::size_t Read(std::u16string& out, std::size_t count) { return Take(&out, count); }
    /// Passes over up to `count` code units and returns how many.
    std::size_t Skip(std::size_t count) { return Take(nullptr, count); }

private:
    std::size_t Take(std::u16string* out, std::size_t count) {
        std::size_t taken = 0;
        while (taken < count) {
            if (pos_ == units_.size()) {
                units_.clear();
                pos_ = 0;
                if (!Fill())
                    break;
                continue;
            }
            std::size_t n = std::min(count - taken, units_.size() - pos_);
            if (out)
                out->append(units_, pos_, n);
            pos_ += n;
            taken += n;
        }
        return taken;
    }

    // Inflates until some code units are ready or the data has ended.
    bool Fill() {
        while (units_.empty() && !ended_) {
            if (stream_.avail_in == 0 && !input_.empty()) {
                std::size_t n = std::min<std::size_t>(input_.size(), UINT_MAX);
                // zlib reads through next_in but never writes to it.
                stream_.next_in = const_cast<Bytef*>(input_.data());
                stream_.avail_in = static_cast<uInt>(n);
                input_ = input_.subspan(n);
            }
            stream_.next_out = raw_;
            stream_.avail_out = sizeof raw_;
            int rc = inflate(&stream_, Z_NO_FLUSH);
            std::size_t produced = sizeof raw_ - stream_.avail_out;
            switch (rc) {
            case Z_OK:
                break;
            case Z_STREAM_END:
                ended_ = true;
                break;
            case Z_BUF_ERROR:
                // No progress possible: the data stopped before its final block.
                if (stream_.avail_in == 0 && input_.empty())
                    ended_ = true;
                break;
            case Z_MEM_ERROR:
                throw std::bad_alloc();
            default:
                throw FormatException("The compressed data is corrupt.");
            }
            decoder_.Decode(raw_, produced, ended_, units_);
        }
        return !units_.empty();
    }

    z_stream stream_{};
    std::span<const uint8_t> input_;
    uint8_t raw_[kChunk];
    ByteDecoder decoder_;
    std::u16string units_;
    std::size_t pos_ = 0;
    bool ended_ = false;
};

// Feeds `input` to the compressor and appends what it produces to `out`.
void Deflate(z_stream& zs, std::string_view input, int flush, std::vector<uint8_t>& out) {
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    zs.avail_in = static_cast<uInt>(input.size());
    uint8_t buffer[kChunk];
    for (;;) {
        zs.next_out = buffer;
        zs.avail_out = static_cast<uInt>(sizeof buffer);
        int rc = deflate(&zs, flush);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - zs.avail_out));
        if (rc == Z_STREAM_END)
            return;
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            throw std::bad_alloc();
        if (flush == Z_NO_FLUSH && zs.avail_in == 0 && zs.avail_out != 0)
            return;
    }
}

} // namespace

CompressedString CompressedString::Create(std::u16string text, bool keepPlain) {
    return Make(std::move(text), keepPlain, false);
}

CompressedString CompressedString::CreateFast(std::u16string text) {
    return Make(std::move(text), false, true);
}

CompressedString CompressedString::Make(std::u16string text, bool keepPlain, bool fastest) {
    CompressedString result;
    if (!keepPlain && text.size() > 8) {
        auto bytes = Compress(text, fastest);
        // Worth it only when smaller than the UTF-16 form.
        if (bytes.size() < 2 * text.size()) {
            result.value_ = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
            return result;
        }
    }
    result.value_ = std::make_shared<const std::u16string>(std::move(text));
    return result;
}

std::u16string CompressedString::ToString() const {
    if (auto* text = std::get_if<Text>(&value_))
        return **text;
    if (auto* bytes = std::get_if<Bytes>(&value_))
        return Decompress(**bytes);
    return {};
}

bool CompressedString::IsEmpty() const noexcept {
    if (auto* text = std::get_if<Text>(&value_))
        return (*text)->empty();
    return !IsCompressed();
}

CompressedString::Chars CompressedString::AsSpan() const {
    if (auto* text = std::get_if<Text>(&value_))
        return Chars(*text, **text);
    if (auto* bytes = std::get_if<Bytes>(&value_))
        return Chars(Decompress(**bytes));
    return {};
}

CompressedString::Chars CompressedString::AsSpan(Span span) const {
    if (auto* text = std::get_if<Text>(&value_)) {
        const std::u16string& s = **text;
        int64_t start = span.Start(), length = span.Length();
        if (start < 0 || length < 0 || start + length > static_cast<int64_t>(s.size()))
            throw ArgumentOutOfRangeException("span");
        return Chars(*text,
                     std::u16string_view(s).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)));
    }
    if (auto* bytes = std::get_if<Bytes>(&value_))
        return Chars(Decompress(**bytes, span));
    return {};
}

std::span<const uint8_t> CompressedString::CompressedBytes() const noexcept {
    if (auto* bytes = std::get_if<Bytes>(&value_))
        return **bytes;
    return {};
}

std::vector<uint8_t> CompressedString::Compress(std::u16string_view text, bool fastest) {
    z_stream zs{};
    if (deflateInit2(&zs, fastest ? Z_BEST_SPEED : Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    struct End {
        z_stream& zs;
        ~End() { deflateEnd(&zs); }
    } end{zs};

    auto stream = MemoryStreamPool::Pool().Allocate();
    std::vector<uint8_t>& out = *stream;
    std::string piece;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = std::min(kWritePiece, text.size() - i);
        // A piece never ends between the two halves of a surrogate pair.
        if (i + n < text.size() && IsHighSurrogate(text[i + n - 1]) && IsLowSurrogate(text[i + n]))
            --n;
        piece.clear();
        AppendUtf16ToUtf8(piece, text.substr(i, n));
        Deflate(zs, piece, Z_NO_FLUSH, out);
        i += n;
    }
    Deflate(zs, {}, Z_FINISH, out);
    return MemoryStreamPool::GetArrayAndFree(std::move(stream));
}

std::u16string CompressedString::Decompress(std::span<const uint8_t> bytes) {
    std::u16string text;
    if (bytes.empty())
        return text;
    InflateReader reader(bytes);
    while (reader.Read(text, kChunk) != 0) {
    }
    return text;
}

std::u16string CompressedString::Decompress(std::span<const uint8_t> bytes, Span span) {
    if (span.Length() == 0)
        return {};
    // Checked before anything is allocated for the span: the caller's span
    // may be far larger than the data could ever inflate to.
    int64_t start = span.Start(), length = span.Length();
    if (start < 0 || length < 0 || start + length > std::numeric_limits<int32_t>::max() ||
        start + length > static_cast<int64_t>(bytes.size()) * kMaxInflateRatio)
        ThrowUnexpectedLength();

    InflateReader reader(bytes);
    std::size_t skipped = reader.Skip(static_cast<std::size_t>(start));
    std::u16string chars;
    std::size_t read = reader.Read(chars, static_cast<std::size_t>(length));
    if (skipped != static_cast<std::size_t>(start) || read != static_cast<std::size_t>(length))
        ThrowUnexpectedLength();
    return chars;
}

} // namespace quorvale::text::compression
