/*
 * Write and Decoder::Feed are inverses, and TryRead runs that same decoder over a buffer, so both
 * ways of reading accept the same numbers.
 */
#include "jsonrpc/ipc/VarInt.h"

#include "text/Exceptions.h"

#include <limits>

namespace quorvale::languageserver::ipc {

void VarInt::Write(std::string& out, int32_t value) {
    if (value < 0)
        throw ArgumentOutOfRangeException("value", "Cannot write negative value as varint");
    auto rest = static_cast<uint32_t>(value);
    // For 300 the low seven bits give 2C, sent as AC with the top bit set; the rest is 2, so the
    // bytes are AC 02.
    while (rest >= 0x80) {
        out.push_back(static_cast<char>((rest & 0x7F) | 0x80));
        rest >>= 7;
    }
    out.push_back(static_cast<char>(rest));
}

VarInt::Step VarInt::Decoder::Feed(uint8_t byte) noexcept {
    if (count_ >= kMaxBytes)
        return Step::Overlong;
    // The fifth group is shifted by 28 and can reach bit 34, so 64 bits are needed to notice a
    // value that is too large.
    value_ |= static_cast<uint64_t>(byte & 0x7F) << (7 * count_);
    ++count_;
    if (byte & 0x80)
        return count_ >= kMaxBytes ? Step::Overlong : Step::More;
    return value_ > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ? Step::Overlong : Step::Done;
}

bool VarInt::TryRead(std::string_view bytes, std::size_t& pos, int32_t& value) noexcept {
    Decoder decoder;
    for (std::size_t at = pos; at < bytes.size(); ++at) {
        switch (decoder.Feed(static_cast<uint8_t>(bytes[at]))) {
        case Step::More:
            continue;
        case Step::Done:
            value = decoder.Value();
            // The position moves only on success.
            pos = at + 1;
            return true;
        case Step::Overlong:
            return false;
        }
    }
    return false;
}

} // namespace quorvale::languageserver::ipc
