// Unsigned numbers in groups of 7 bits, least significant group first; every
// byte but the last has its top bit set. Only non-negative 32-bit values
// exist on the pipe, so a varint has at most 5 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvale::languageserver::ipc {

class VarInt {
public:
    static constexpr std::size_t kMaxBytes = 5;

    /// Appends `value`; a negative value fails with ArgumentOutOfRangeException.
    static void Write(std::string& out, int32_t value);

    /// The outcome of feeding one byte to a decoder.
    enum class Step : uint8_t { More, Done, Overlong };

    /// Decodes byte by byte, for reading straight from the pipe.
    class Decoder {
    public:
        Step Feed(uint8_t byte) noexcept;
        int32_t Value() const noexcept { return static_cast<int32_t>(value_); }

    private:
        uint64_t value_ = 0;
        std::size_t count_ = 0;
    };

    /// Decodes at `pos` in `bytes` and moves `pos` past it. False when the
    /// bytes end inside the varint or it is longer than 5 bytes or above the
    /// 32-bit signed range.
    static bool TryRead(std::string_view bytes, std::size_t& pos, int32_t& value) noexcept;
};

} // namespace quorvale::languageserver::ipc
