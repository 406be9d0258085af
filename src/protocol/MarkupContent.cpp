#include "protocol/MarkupContent.h"

#include "jsonrpc/JsonEncodedTexts.h"
#include "support/JsonReader.h"
#include "support/JsonWriter.h"

namespace quorvale::languageserver::protocol {

using jsonrpc::JsonReader;
using jsonrpc::JsonTokenType;

bool MarkupContentConverter::Read(JsonReader& reader, std::optional<MarkupContent>& value) {
    switch (reader.TokenType()) {
    case JsonTokenType::String: {
        std::u16string text;
        reader.GetString(text);
        value = MarkupContent{u"plaintext", std::move(text)};
        return true;
    }
    case JsonTokenType::StartObject: {
        MarkupContent content{u"plaintext", std::nullopt};
        enum class Current { Other, Kind, Value } current = Current::Other;
        while (reader.Read()) {
            switch (reader.TokenType()) {
            case JsonTokenType::EndObject:
                value = std::move(content);
                return true;
            case JsonTokenType::StartObject:
                return reader.Fail("The JSON value could not be converted to MarkupContent: nested object.");
            case JsonTokenType::StartArray:
                if (!reader.Skip())
                    return false;
                break;
            case JsonTokenType::PropertyName:
                current = reader.ValueTextEquals("kind")    ? Current::Kind
                          : reader.ValueTextEquals("value") ? Current::Value
                                                            : Current::Other;
                break;
            case JsonTokenType::String: {
                if (current == Current::Other)
                    break;
                std::u16string text;
                reader.GetString(text);
                (current == Current::Kind ? content.Kind : content.Value) = std::move(text);
                break;
            }
            default:
                break; // other kinds of value (arrays included) are passed over
            }
        }
        if (!reader.HasError())
            reader.Fail("The input ended inside markup content.");
        return false;
    }
    default:
        value.reset();
        return reader.Skip();
    }
}

void MarkupContentConverter::Write(jsonrpc::JsonWriter& writer, const std::optional<MarkupContent>& value) {
    if (!value || !value->Value) {
        writer.WriteNullValue();
        return;
    }
    writer.WriteStartObject();
    writer.WriteString(jsonrpc::JsonEncodedTexts::Kind, value->Kind ? std::u16string_view(*value->Kind) : u"plaintext");
    writer.WriteString(jsonrpc::JsonEncodedTexts::Value, *value->Value);
    writer.WriteEndObject();
}

} // namespace quorvale::languageserver::protocol
