#include "protocol/OptionalVersionedTextDocumentIdentifier.h"

#include "jsonrpc/JsonEncodedTexts.h"
#include "support/JsonReader.h"
#include "support/JsonWriter.h"

namespace quorvale::languageserver::protocol {

using jsonrpc::JsonEncodedTexts;
using jsonrpc::JsonReader;
using jsonrpc::JsonTokenType;

bool OptionalVersionedTextDocumentIdentifierConverter::Read(JsonReader& reader,
                                                            OptionalVersionedTextDocumentIdentifier& value) {
    if (reader.TokenType() != JsonTokenType::StartObject)
        return reader.Fail("The JSON value could not be converted to OptionalVersionedTextDocumentIdentifier.");
    OptionalVersionedTextDocumentIdentifier result;
    int depth = reader.CurrentDepth();
    while (reader.Read()) {
        if (reader.TokenType() == JsonTokenType::EndObject && reader.CurrentDepth() == depth - 1) {
            value = std::move(result);
            return true;
        }
        if (reader.TokenType() != JsonTokenType::PropertyName)
            continue;
        bool isUri = reader.ValueTextEquals("uri");
        bool isVersion = !isUri && reader.ValueTextEquals("version");
        if (!reader.Read())
            break;
        if (isUri && reader.TokenType() == JsonTokenType::String) {
            std::u16string uri;
            reader.GetString(uri);
            result.Uri = std::move(uri);
        } else if (isVersion && reader.TokenType() == JsonTokenType::Number) {
            int32_t version = 0;
            if (!reader.TryGetInt32(version))
                return reader.Fail("The version of a document identifier is not a 32-bit integer.");
            result.Version = version;
        } else if (!reader.Skip()) {
            break;
        }
    }
    if (!reader.HasError())
        reader.Fail("The input ended inside a document identifier.");
    return false;
}

void OptionalVersionedTextDocumentIdentifierConverter::Write(jsonrpc::JsonWriter& writer,
                                                             const OptionalVersionedTextDocumentIdentifier& value) {
    writer.WriteStartObject();
    writer.WritePropertyName(JsonEncodedTexts::Version);
    if (value.Version)
        writer.WriteNumberValue(*value.Version);
    else
        writer.WriteNullValue();
    writer.WritePropertyName(JsonEncodedTexts::Uri);
    if (value.Uri)
        writer.WriteStringValue(*value.Uri);
    else
        writer.WriteNullValue();
    writer.WriteEndObject();
}

} // namespace quorvale::languageserver::protocol
