/*
 * Takes raw JSON values apart one level at a time by running a new JsonReader over their stored
 * text. The accessors check the kind first and give an empty result on a mismatch. Nested values
 * come back as RawJson, to be opened by further calls, and nothing is cached, so a repeated call
 * parses again.
 */
#include "support/JsonValues.h"

#include "support/JsonReader.h"

namespace quorvale::languageserver::jsonrpc {

using quorvale::languageserver::jsonrpc::JsonReader;
using quorvale::languageserver::jsonrpc::JsonTokenType;

std::optional<std::u16string> JsonValues::AsString(const RawJson& value) {
    if (value.Kind() != JsonValueKind::String)
        return std::nullopt;
    JsonReader reader(value.Text());
    if (!reader.Read() || reader.TokenType() != JsonTokenType::String)
        return std::nullopt;
    std::u16string text;
    reader.GetString(text);
    return text;
}

std::vector<std::pair<std::u16string, JsonValues::RawJson>> JsonValues::Properties(const RawJson& value) {
    std::vector<std::pair<std::u16string, RawJson>> members;
    if (value.Kind() != JsonValueKind::Object)
        return members;
    JsonReader reader(value.Text());
    // Steps onto the opening brace, so that the loop's first Read reaches a name or the closing
    // brace.
    reader.Read();
    std::u16string name;
    while (reader.Read() && reader.TokenType() == JsonTokenType::PropertyName) {
        reader.GetString(name);
        RawJson member;
        // RawJson::Read leaves the reader on the member's last token, so the loop's next Read
        // reaches the following name. A failure keeps the members gathered so far.
        if (!reader.Read() || !RawJson::Read(reader, member))
            break;
        members.emplace_back(name, std::move(member));
    }
    return members;
}

std::vector<JsonValues::RawJson> JsonValues::Elements(const RawJson& value) {
    std::vector<RawJson> elements;
    if (value.Kind() != JsonValueKind::Array)
        return elements;
    JsonReader reader(value.Text());
    reader.Read();
    while (reader.Read() && reader.TokenType() != JsonTokenType::EndArray) {
        RawJson element;
        if (!RawJson::Read(reader, element))
            break;
        elements.push_back(std::move(element));
    }
    return elements;
}

std::u16string JsonValues::KindName(JsonValueKind kind, bool capitalised) {
    std::u16string name;
    switch (kind) {
    case JsonValueKind::Object:
        name = u"object";
        break;
    case JsonValueKind::Array:
        name = u"array";
        break;
    case JsonValueKind::String:
        name = u"string";
        break;
    case JsonValueKind::Number:
        name = u"number";
        break;
    case JsonValueKind::True:
        name = u"true";
        break;
    case JsonValueKind::False:
        name = u"false";
        break;
    case JsonValueKind::Null:
        name = u"null";
        break;
    case JsonValueKind::Undefined:
        name = u"undefined";
        break;
    }
    // Relies on a lower-case ASCII first letter: 'o' is 111, and 111 - 97 + 65 = 79 is 'O'.
    if (capitalised)
        name[0] = char16_t(name[0] - u'a' + u'A');
    return name;
}

} // namespace quorvale::languageserver::jsonrpc
