// A request of the server to the client:
// {"jsonrpc":"2.0","id":…,"method":…,"params":…}; an undefined id writes no "id".
#pragma once

#include "jsonrpc/RpcNotification.h"
#include "support/RawJson.h"

namespace quorvale::languageserver::jsonrpc {

template <class T>
struct OutgoingRpcRequest {
    std::optional<std::u16string_view> Method;
    const T* Params = nullptr;
    RawJson Id;

    template <class Options>
    void Serialize(JsonWriter& writer) const {
        writer.WriteStartObject();
        writer.WritePropertyName(JsonEncodedTexts::Jsonrpc);
        writer.WriteStringValue(JsonEncodedTexts::Version20);
        if (Id.IsDefined()) {
            writer.WritePropertyName(JsonEncodedTexts::Id);
            Id.WriteTo(writer);
        }
        detail::WriteMethodAndParams<Options>(writer, Method, Params);
    }
};

} // namespace quorvale::languageserver::jsonrpc
