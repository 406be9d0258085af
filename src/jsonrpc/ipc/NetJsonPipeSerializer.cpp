/*
 * Converts single pipe values to JSON text and back. Writing handles a text, a 32-bit number or
 * null; reading accepts one text or null and reports anything else as an IOException. Objects and
 * arrays are refused at their opening token, before the check for trailing bytes.
 */
#include "jsonrpc/ipc/NetJsonPipeSerializer.h"

#include "jsonrpc/ipc/IOException.h"
#include "support/JsonReader.h"
#include "support/JsonWriter.h"

namespace quorvale::languageserver::ipc {

using jsonrpc::JsonReader;
using jsonrpc::JsonTokenType;

std::string NetJsonPipeSerializer::Serialize(const PipeValue& value) const {
    std::string out;
    jsonrpc::JsonWriter writer(out);
    // Any alternative that is neither text nor number is written as null.
    if (const auto* text = std::get_if<std::u16string>(&value))
        writer.WriteStringValue(*text);
    else if (const auto* number = std::get_if<int32_t>(&value))
        writer.WriteNumberValue(*number);
    else
        writer.WriteNullValue();
    return out;
}

namespace {

// Moves to the single value of `json`; anything after it is an error.
void ReadSingle(JsonReader& reader) {
    // One Read reaches the root value; for a text, number or null, that token is the whole value.
    if (!reader.Read())
        throw IOException("The pipe's JSON value cannot be read: " +
                          (reader.HasError() ? reader.ErrorMessage() : std::string("no value")));
    if (reader.TokenType() == JsonTokenType::StartObject || reader.TokenType() == JsonTokenType::StartArray)
        throw IOException("The pipe's JSON value has an unexpected kind.");
    // The reader stops at the end of the root value; trailing bytes must be blank.
    for (char c : reader.Source().substr(reader.BytesConsumed()))
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            throw IOException("The pipe's JSON value is followed by other bytes.");
}

} // namespace

std::optional<std::u16string> NetJsonPipeSerializer::DeserializeText(std::string_view json) const {
    JsonReader reader(json);
    ReadSingle(reader);
    // JSON null becomes an empty optional, while "" becomes a present text of length zero, so
    // callers can tell them apart.
    if (reader.TokenType() == JsonTokenType::Null)
        return std::nullopt;
    if (reader.TokenType() != JsonTokenType::String)
        throw IOException("The pipe's JSON value is not a text.");
    std::u16string text;
    reader.GetString(text);
    return text;
}

} // namespace quorvale::languageserver::ipc
