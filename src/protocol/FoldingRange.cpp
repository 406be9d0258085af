/*
 * Writes folding ranges as JSON and reads them back token by token. The reader collects values in
 * locals and fills the result only at the closing brace. A member of the wrong type falls back to
 * zero or no kind and is reported if a callback is set, while broken or truncated input makes the
 * read fail.
 */
#include "protocol/FoldingRange.h"

#include "jsonrpc/JsonEncodedTexts.h"
#include "protocol/PositionConverter.h"
#include "support/JsonReader.h"
#include "support/JsonWriter.h"

namespace quorvale::php::languageserver::protocol {

using quorvale::languageserver::jsonrpc::JsonEncodedTexts;
using quorvale::languageserver::jsonrpc::JsonReader;
using quorvale::languageserver::jsonrpc::JsonTokenType;
using quorvale::languageserver::jsonrpc::JsonWriter;

void FoldingRange::Serialize(JsonWriter& writer) const {
    writer.WriteStartObject();
    writer.WriteNumber(JsonEncodedTexts::StartLine, startLine);
    writer.WriteNumber(JsonEncodedTexts::StartCharacter, startCharacter);
    writer.WriteNumber(JsonEncodedTexts::EndLine, endLine);
    writer.WriteNumber(JsonEncodedTexts::EndCharacter, endCharacter);
    // The kind is optional in the protocol, so both a missing and an empty one are dropped instead
    // of being sent as null or "".
    if (kind && !kind->empty())
        writer.WriteString(JsonEncodedTexts::Kind, *kind);
    writer.WriteEndObject();
}

namespace converters {

namespace {

// Gives the token name for report messages; a type not listed yields "None".
const char* TokenTypeName(JsonTokenType type) {
    switch (type) {
    case JsonTokenType::StartObject:
        return "StartObject";
    case JsonTokenType::EndObject:
        return "EndObject";
    case JsonTokenType::StartArray:
        return "StartArray";
    case JsonTokenType::EndArray:
        return "EndArray";
    case JsonTokenType::PropertyName:
        return "PropertyName";
    case JsonTokenType::String:
        return "String";
    case JsonTokenType::Number:
        return "Number";
    case JsonTokenType::True:
        return "True";
    case JsonTokenType::False:
        return "False";
    case JsonTokenType::Null:
        return "Null";
    default:
        return "None";
    }
}

// Builds the message only when a callback is set, so reading bad input without one costs no string
// work.
void ReportUnexpected(std::string_view member, JsonTokenType type) {
    auto& report = FoldingRangeConverter::Report();
    if (report)
        report("Unexpected JSON in '" + std::string(member) + "'. TokenType: " + TokenTypeName(type) + ".");
}

} // namespace

// Returns a reference to one process-wide function, so assigning to the result installs the
// callback for all later reads. It starts empty and must be tested before it is called.
std::function<void(std::string_view)>& FoldingRangeConverter::Report() {
    static std::function<void(std::string_view)> report;
    return report;
}

// Yields no value for any other token, JSON null included, and does not advance the reader.
std::optional<std::u16string> FoldingRangeConverter::GetString(const JsonReader& reader) {
    if (reader.TokenType() != JsonTokenType::String)
        return std::nullopt;
    std::u16string text;
    reader.GetString(text);
    return text;
}

// Expects the reader on the opening brace and returns true on the matching closing brace. On
// failure the value is left untouched.
bool FoldingRangeConverter::Read(JsonReader& reader, FoldingRange& value) {
    if (reader.TokenType() != JsonTokenType::StartObject)
        return reader.Fail("The JSON value could not be converted to FoldingRange.");
    // Indexed in step with kNumberNames: "endLine" matches index 2 and so ends up in endLine. A
    // number that never appears stays 0.
    int32_t numbers[4] = {0, 0, 0, 0};
    static constexpr std::string_view kNumberNames[4] = {"startLine", "startCharacter", "endLine", "endCharacter"};
    std::optional<std::u16string> kind;
    std::string member;
    while (reader.Read()) {
        JsonTokenType type = reader.TokenType();
        if (type == JsonTokenType::EndObject) {
            value = FoldingRange();
            value.kind = std::move(kind);
            value.startLine = numbers[0];
            value.startCharacter = numbers[1];
            value.endLine = numbers[2];
            value.endCharacter = numbers[3];
            return true;
        }
        // The name is kept until its value arrives as the next token, which the code below then
        // handles.
        if (type == JsonTokenType::PropertyName) {
            // The raw spelling: an escaped name matches nothing.
            member.assign(reader.ValueSpan());
            continue;
        }
        int index = -1;
        for (int i = 0; i < 4; ++i)
            if (member == kNumberNames[i])
                index = i;
        if (index >= 0) {
            if (!quorvale::languageserver::protocol::PositionConverter::ReadNumber(reader, numbers[index])) {
                // Clears what an earlier duplicate may have stored: startLine 3 followed by
                // startLine "x" ends as 0. Without duplicates or errors, the last value read is
                // the one kept.
                numbers[index] = 0;
                ReportUnexpected(member, type);
            }
        } else if (member == "kind") {
            // The last kind also wins, so a later null removes an earlier text and is reported.
            kind = GetString(reader);
            if (!kind)
                ReportUnexpected(member, type);
        } else if (Report()) {
            Report()("Unexpected property name '" + member + "'.");
        }
        // A nested object or array is one value: passing over it keeps its
        // own members and its closing brace from being taken for ours.
        if ((type == JsonTokenType::StartObject || type == JsonTokenType::StartArray) && !reader.Skip())
            break;
    }
    // Reached when the reader has no more tokens or fails, or when a nested value cannot be
    // skipped.
    if (Report())
        Report()("Unexpected end of JSON while reading FoldingRange.");
    // An error the reader already holds is kept, as it tells more about the cause than this
    // general one.
    if (!reader.HasError())
        reader.Fail("The input ended inside a folding range.");
    return false;
}

void FoldingRangeConverter::Write(JsonWriter& writer, const FoldingRange& value) {
    value.Serialize(writer);
}

} // namespace converters

} // namespace quorvale::php::languageserver::protocol
