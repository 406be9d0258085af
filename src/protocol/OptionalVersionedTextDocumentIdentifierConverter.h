// Reads and writes a versioned document identifier by hand, "version" first
// and always present (null when there is no version).
#pragma once

#include <type_traits>

namespace quorvale::languageserver::jsonrpc {
class JsonReader;
class JsonWriter;
} // namespace quorvale::languageserver::jsonrpc

namespace quorvale::languageserver::protocol {

struct OptionalVersionedTextDocumentIdentifier;

struct OptionalVersionedTextDocumentIdentifierConverter {
    template <class T>
    static constexpr bool CanConvert = std::is_same_v<T, OptionalVersionedTextDocumentIdentifier>;

    static bool Read(jsonrpc::JsonReader& reader, OptionalVersionedTextDocumentIdentifier& value);
    static void Write(jsonrpc::JsonWriter& writer, const OptionalVersionedTextDocumentIdentifier& value);
};

} // namespace quorvale::languageserver::protocol
