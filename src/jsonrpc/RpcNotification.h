// The outgoing notification envelope: {"jsonrpc":"2.0","method":…,"params":…}.
#pragma once

#include "jsonrpc/JsonEncodedTexts.h"
#include "support/JsonSerializer.h"

#include <optional>
#include <string_view>

namespace quorvale::languageserver::jsonrpc {

namespace detail {

/// "method" (null when missing), "params" (null when missing), and the end
/// of the envelope: the tail that notifications and requests share.
template <class Options, class T>
void WriteMethodAndParams(JsonWriter& writer, const std::optional<std::u16string_view>& method, const T* params) {
    writer.WritePropertyName(JsonEncodedTexts::Method);
    if (method)
        writer.WriteStringValue(*method);
    else
        writer.WriteNullValue();
    writer.WritePropertyName(JsonEncodedTexts::Params);
    if (params)
        JsonSerializer<Options>::Write(writer, *params);
    else
        writer.WriteNullValue();
    writer.WriteEndObject();
}

} // namespace detail

template <class T>
struct RpcNotification {
    std::optional<std::u16string_view> Method;
    /// Null writes "params": null.
    const T* Params = nullptr;

    template <class Options>
    void Serialize(JsonWriter& writer) const {
        writer.WriteStartObject();
        writer.WritePropertyName(JsonEncodedTexts::Jsonrpc);
        writer.WriteStringValue(JsonEncodedTexts::Version20);
        detail::WriteMethodAndParams<Options>(writer, Method, Params);
    }
};

} // namespace quorvale::languageserver::jsonrpc
