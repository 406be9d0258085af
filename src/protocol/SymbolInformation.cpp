/*
 * Writes a symbol as one JSON object straight to the writer, with the nested location and the tags
 * writing their own parts.
 */
#include "protocol/SymbolInformation.h"

#include "jsonrpc/JsonEncodedTexts.h"
#include "protocol/CommonRpcContext.h"
#include "support/JsonWriter.h"

namespace quorvale::languageserver::protocol {

void SymbolInformation::Serialize(jsonrpc::JsonWriter& writer) const {
    auto textOrNull = [&](jsonrpc::JsonEncodedText name, const std::optional<std::u16string>& text) {
        writer.WritePropertyName(name);
        // The name is already written, so a value must follow in both branches.
        if (text)
            writer.WriteStringValue(*text);
        else
            writer.WriteNullValue();
    };
    writer.WriteStartObject();
    textOrNull("name", Name);
    // Sent as the enumerator's number, for example 5 for Class.
    writer.WriteNumber(jsonrpc::JsonEncodedTexts::Kind, static_cast<int32_t>(Kind));
    writer.WritePropertyName("location");
    Location.Serialize(writer);
    textOrNull("containerName", ContainerName);
    // A missing list and an empty one both omit the key.
    if (Tags && !Tags->empty()) {
        writer.WritePropertyName(jsonrpc::JsonEncodedTexts::Tags);
        jsonrpc::JsonSerializer<jsonrpc::CommonRpcContext::WriteInstance>::Write(writer, *Tags);
    }
    writer.WriteEndObject();
}

} // namespace quorvale::languageserver::protocol
