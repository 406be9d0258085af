/*
 * Writes a diagnostic by hand in a fixed member order, with its text members going through one
 * helper that turns a missing text into null.
 */
#include "protocol/Diagnostic.h"

#include "jsonrpc/JsonEncodedTexts.h"
#include "support/JsonWriter.h"

namespace quorvale::languageserver::protocol {

using jsonrpc::JsonEncodedText;
using jsonrpc::JsonEncodedTexts;
using jsonrpc::JsonWriter;

namespace {

// Writes the name in both cases, so the member is present even without a text. An empty text stays
// "" and does not become null.
void WriteTextOrNull(JsonWriter& writer, JsonEncodedText name, const std::optional<std::u16string>& text) {
    writer.WritePropertyName(name);
    if (text)
        writer.WriteStringValue(*text);
    else
        writer.WriteNullValue();
}

} // namespace

void Diagnostic::Serialize(JsonWriter& writer) const {
    writer.WriteStartObject();
    writer.WritePropertyName(JsonEncodedTexts::Range);
    Range.Serialize(writer);
    WriteTextOrNull(writer, "code", Code);
    WriteTextOrNull(writer, "source", Source);
    WriteTextOrNull(writer, "message", Message);
    writer.WriteNumber("severity", static_cast<int32_t>(Severity));
    // An empty list is treated like a missing one, so "tags" never appears as [].
    if (Tags && !Tags->empty()) {
        writer.WritePropertyName(JsonEncodedTexts::Tags);
        writer.WriteStartArray();
        for (DiagnosticTag tag : *Tags)
            writer.WriteNumberValue(static_cast<int32_t>(tag));
        writer.WriteEndArray();
    }
    writer.WriteEndObject();
}

} // namespace quorvale::languageserver::protocol
