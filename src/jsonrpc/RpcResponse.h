// The outgoing response envelope: {"jsonrpc":"2.0","id":…,"result":…} or
// {"jsonrpc":"2.0","id":…,"error":{…}}. It refers to its payload; make it on
// the stack and pass it to the writer's Send.
#pragma once

#include "jsonrpc/EnvelopeOptions.h"
#include "jsonrpc/JsonEncodedTexts.h"
#include "jsonrpc/ResponseError.h"
#include "support/JsonException.h"
#include "support/JsonSerializer.h"
#include "support/RawJson.h"

namespace quorvale::languageserver::jsonrpc {

template <class T>
struct RpcResponse {
    /// Null writes "result": null.
    const T* Result = nullptr;
    const ResponseError* Error = nullptr;
    RawJson Id;

    /// Writes the envelope; `Options` is the catalogue instance of T.
    template <class Options>
    void Serialize(JsonWriter& writer) const {
        if (!Id.IsDefined())
            throw JsonException("A response cannot be written without the id of its request.");
        writer.WriteStartObject();
        writer.WritePropertyName(JsonEncodedTexts::Jsonrpc);
        writer.WriteStringValue(JsonEncodedTexts::Version20);
        writer.WritePropertyName(JsonEncodedTexts::Id);
        Id.WriteTo(writer);
        if (Error) {
            writer.WritePropertyName(JsonEncodedText("error"));
            JsonSerializer<EnvelopeOptions>::Write(writer, *Error);
        } else {
            writer.WritePropertyName(JsonEncodedTexts::Result);
            if (Result)
                JsonSerializer<Options>::Write(writer, *Result);
            else
                writer.WriteNullValue();
        }
        writer.WriteEndObject();
    }
};

} // namespace quorvale::languageserver::jsonrpc
