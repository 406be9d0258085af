// Reads a folding range token by token and writes it through its own
// writer. Bad members are reported to an optional callback and read as
// their empty values; reading goes on.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace quorvale::languageserver::jsonrpc {
class JsonReader;
class JsonWriter;
} // namespace quorvale::languageserver::jsonrpc

namespace quorvale::php::languageserver::protocol {
struct FoldingRange;
}

namespace quorvale::php::languageserver::protocol::converters {

struct FoldingRangeConverter {
    template <class T>
    static constexpr bool CanConvert = std::is_same_v<T, FoldingRange>;

    /// Receives the reports of every reader; the server sets none, and then
    /// no message is built.
    static std::function<void(std::string_view)>& Report();

    static bool Read(quorvale::languageserver::jsonrpc::JsonReader& reader, FoldingRange& value);
    static void Write(quorvale::languageserver::jsonrpc::JsonWriter& writer, const FoldingRange& value);

    /// The text of the current token when it is a JSON string.
    static std::optional<std::u16string> GetString(const quorvale::languageserver::jsonrpc::JsonReader& reader);
};

} // namespace quorvale::php::languageserver::protocol::converters
