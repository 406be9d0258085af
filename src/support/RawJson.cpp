/*
 * Captures a JSON value as a copy of its slice of the reader's source, and later replays that text
 * through a writer. The slice starts at the value's first byte, which is why Kind can tell the
 * type from one character without parsing. WriteTo reads the text again token by token, so spacing
 * between tokens is dropped and strings are escaped anew.
 */
#include "support/RawJson.h"

#include "support/JsonException.h"
#include "support/JsonReader.h"
#include "support/JsonWriter.h"

namespace quorvale::languageserver::jsonrpc {

bool RawJson::Read(JsonReader& reader, RawJson& value) {
    // Noted before Skip moves the reader to the value's end. For the array in {"a": [1, 2]} start
    // is 6 and end is 12, giving the six bytes [1, 2].
    std::size_t start = reader.TokenStartIndex();
    if (reader.TokenType() == JsonTokenType::None || reader.TokenType() == JsonTokenType::PropertyName ||
        reader.TokenType() == JsonTokenType::EndObject || reader.TokenType() == JsonTokenType::EndArray)
        return reader.Fail("Expected a JSON value.");
    if (!reader.Skip())
        return false;
    std::size_t end = reader.BytesConsumed();
    value = RawJson(std::string(reader.Source().substr(start, end - start)));
    return true;
}

std::optional<RawJson> RawJson::Parse(std::string_view json) {
    JsonReader reader(json);
    RawJson value;
    // A new reader stands before its first token, which Read would refuse, so it is advanced once
    // first.
    if (!reader.Read() || !Read(reader, value))
        return std::nullopt;
    return value;
}

JsonValueKind RawJson::Kind() const noexcept {
    // No text means no value at all; the literal null has text and is told by its 'n'.
    if (!text_ || text_->empty())
        return JsonValueKind::Undefined;
    switch ((*text_)[0]) {
    case '{':
        return JsonValueKind::Object;
    case '[':
        return JsonValueKind::Array;
    case '"':
        return JsonValueKind::String;
    case 't':
        return JsonValueKind::True;
    case 'f':
        return JsonValueKind::False;
    case 'n':
        return JsonValueKind::Null;
    default:
        return JsonValueKind::Number;
    }
}

void RawJson::WriteTo(JsonWriter& writer) const {
    if (!text_)
        throw JsonException("An undefined JSON value cannot be written.");
    // The text was validated when it was read, with the options of that read
    // (comments included), which the re-read accepts as well.
    JsonReader reader(*text_, JsonReaderOptions{true, true, JsonReader::kMaxDepthLimit});
    std::u16string scratch;
    while (reader.Read()) {
        switch (reader.TokenType()) {
        case JsonTokenType::StartObject:
            writer.WriteStartObject();
            break;
        case JsonTokenType::EndObject:
            writer.WriteEndObject();
            break;
        case JsonTokenType::StartArray:
            writer.WriteStartArray();
            break;
        case JsonTokenType::EndArray:
            writer.WriteEndArray();
            break;
        case JsonTokenType::PropertyName:
            reader.GetString(scratch);
            writer.WritePropertyName(scratch);
            break;
        case JsonTokenType::String:
            reader.GetString(scratch);
            writer.WriteStringValue(scratch);
            break;
        case JsonTokenType::Number:
            // The digits are copied unconverted, so 1.10 stays 1.10 and long numbers lose no
            // precision.
            writer.WriteRawNumber(reader.ValueSpan());
            break;
        case JsonTokenType::True:
            writer.WriteBooleanValue(true);
            break;
        case JsonTokenType::False:
            writer.WriteBooleanValue(false);
            break;
        case JsonTokenType::Null:
            writer.WriteNullValue();
            break;
        case JsonTokenType::None:
            break;
        }
    }
    // Read returns false both at the end and on an error; HasError tells them apart. Tokens before
    // the error have already reached the writer.
    if (reader.HasError())
        throw JsonException("The raw JSON value is not valid: " + reader.ErrorMessage());
}

} // namespace quorvale::languageserver::jsonrpc
