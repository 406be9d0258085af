// The reading and writing options of the metadata catalogues. Both
// catalogues use the same settings; each instance resolves arbitrary values
// among its own catalogue's root types.
#pragma once

#include "protocol/MarkupContent.h"
#include "protocol/OptionalVersionedTextDocumentIdentifierConverter.h"
#include "protocol/PositionConverter.h"
#include "support/IJsonSerializable.h"
#include "support/JsonSerializer.h"
#include "support/StringConverter.h"

#include <type_traits>

namespace quorvale::languageserver::protocol {

/// Parameters of every method: nulls omitted, numbers also from strings,
/// comments and trailing commas accepted, any JSON value read as text,
/// positions and markup content read leniently.
template <class Catalogue>
struct ReadOptions {
    static constexpr jsonrpc::Omit DefaultOmit = jsonrpc::Omit::WhenNull;
    static constexpr bool NumbersFromStrings = true;
    static constexpr jsonrpc::JsonReaderOptions Reader{true, true, 64};
    using Converters = jsonrpc::ConverterList<jsonrpc::StringConverter, PositionConverter, MarkupContentConverter>;
    static const jsonrpc::JsonTypeInfo* GetTypeInfo(const std::type_info& type) {
        return Catalogue::template GetTypeInfo<ReadOptions>(type);
    }
};

/// Writes a self-writing model type through its own Serialize; reads it by
/// its member table with the reading instance `ReadInstance`.
template <class ReadInstance>
struct JsonSerializableConverter {
    template <class T>
    static constexpr bool CanConvert = std::is_base_of_v<jsonrpc::IJsonSerializable, T>;

    template <class T>
    static bool Read(jsonrpc::JsonReader& reader, T& value) {
        return jsonrpc::JsonSerializer<ReadInstance>::Read(reader, value);
    }
    template <class T>
    static void Write(jsonrpc::JsonWriter& writer, const T& value) {
        value.Serialize(writer);
    }
};

/// Results and everything the server sends: nulls omitted, numbers only
/// from numbers, strict input; versioned identifiers and the self-writing
/// types by their own writers.
template <class Catalogue, class CommonReadInstance>
struct WriteOptions {
    static constexpr jsonrpc::Omit DefaultOmit = jsonrpc::Omit::WhenNull;
    static constexpr bool NumbersFromStrings = false;
    static constexpr jsonrpc::JsonReaderOptions Reader{false, true, 64};
    using Converters = jsonrpc::ConverterList<OptionalVersionedTextDocumentIdentifierConverter,
                                              JsonSerializableConverter<CommonReadInstance>>;
    static const jsonrpc::JsonTypeInfo* GetTypeInfo(const std::type_info& type) {
        return Catalogue::template GetTypeInfo<WriteOptions>(type);
    }
};

/// The default options with the catalogue's root types.
template <class Catalogue>
struct DefaultOptions : jsonrpc::GeneratedSerializerOptions {
    static const jsonrpc::JsonTypeInfo* GetTypeInfo(const std::type_info& type) {
        return Catalogue::template GetTypeInfo<DefaultOptions>(type);
    }
};

} // namespace quorvale::languageserver::protocol
