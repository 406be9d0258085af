// A range of a document between two positions, the end exclusive.
#pragma once

#include "protocol/Position.h"
#include "support/JsonMember.h"

namespace quorvale::languageserver::protocol {

struct Range {
    Position Start;
    Position End;

    constexpr Range() noexcept = default;
    constexpr Range(Position start, Position end) noexcept : Start(start), End(end) {}
    /// A range on the start's line, `length` characters long.
    constexpr Range(Position start, int32_t length) noexcept
        : Start(start), End(start.Line, start.Character + length) {}

    /// Both positions are line 0, character 0.
    constexpr bool IsDefault() const noexcept { return Start == Position() && End == Position(); }

    /// The smallest range covering both; a default range counts as none.
    static Range Combine(const Range& a, const Range& b) noexcept;

    friend constexpr bool operator==(const Range& a, const Range& b) noexcept = default;
    std::size_t Hash() const noexcept {
        return static_cast<std::size_t>(
            static_cast<uint32_t>(Start.Line ^ (Start.Character << 8) ^ End.Line ^ (End.Character << 8)));
    }

    /// "[start, end]" with both positions as line:character.
    std::u16string ToString() const;

    /// {"start":{...},"end":{...}}.
    void Serialize(jsonrpc::JsonWriter& writer) const;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("start", &Range::Start), jsonrpc::Member("end", &Range::End)};
    }
};

} // namespace quorvale::languageserver::protocol

template <>
struct std::hash<quorvale::languageserver::protocol::Range> {
    std::size_t operator()(const quorvale::languageserver::protocol::Range& r) const noexcept { return r.Hash(); }
};
