// Reads a position leniently, the way editors and older clients send it:
// numbers may come as strings or with fractions, false and null count as 0,
// and members other than "line" and "character" are passed over.
#pragma once

#include <cstdint>
#include <type_traits>

namespace quorvale::languageserver::jsonrpc {
class JsonReader;
class JsonWriter;
} // namespace quorvale::languageserver::jsonrpc

namespace quorvale::languageserver::protocol {

struct Position;

struct PositionConverter {
    template <class T>
    static constexpr bool CanConvert = std::is_same_v<T, Position>;

    static bool Read(jsonrpc::JsonReader& reader, Position& value);
    static void Write(jsonrpc::JsonWriter& writer, const Position& value);
    /// The lenient integer of one token: a number or a numeric string (cut
    /// toward zero and clamped to 32 bits), false or null as 0. False for any
    /// other token.
    static bool ReadNumber(const jsonrpc::JsonReader& reader, int32_t& value);
};

} // namespace quorvale::languageserver::protocol
