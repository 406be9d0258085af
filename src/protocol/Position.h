// A zero-based line and UTF-16 character offset in a document.
#pragma once

#include "protocol/PositionConverter.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale::languageserver::protocol {

struct Position {
    using JsonConverter = PositionConverter;

    int32_t Line = 0;
    int32_t Character = 0;

    constexpr Position() noexcept = default;
    constexpr Position(int32_t line, int32_t character) noexcept : Line(line), Character(character) {}

    friend constexpr bool operator==(Position a, Position b) noexcept = default;
    std::size_t Hash() const noexcept {
        return static_cast<std::size_t>(static_cast<uint32_t>(Line ^ (Character << 8)));
    }

    /// "line:character", as the server's own commands carry positions.
    std::u16string ToString() const;
    /// The reverse of ToString. A missing text fails with
    /// ArgumentNullException, a text without ":" or starting with it with
    /// ArgumentException, a part that is no integer with FormatException, one
    /// beyond 32 bits with std::overflow_error.
    static Position Parse(std::optional<std::u16string_view> text);

    /// {"line":L,"character":C}.
    void Serialize(jsonrpc::JsonWriter& writer) const;
};

} // namespace quorvale::languageserver::protocol

template <>
struct std::hash<quorvale::languageserver::protocol::Position> {
    std::size_t operator()(quorvale::languageserver::protocol::Position p) const noexcept { return p.Hash(); }
};
