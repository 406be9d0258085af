/*
 * Converts a token result to JSON and back. Reading walks the object's properties and matches each
 * name against the member table, while writing spells the same four names out by hand and adds the
 * two flags worked out from the category. A name changed in the table must therefore be changed in
 * the writer too, or a written result no longer reads back.
 */
#include "protocol/custom/ResolveTokenResult.h"

#include "support/JsonSerializer.h"

namespace quorvale::languageserver::protocol::custom {

namespace {

// The table of the settable members; the two flags are added by the writer.
struct StoredMembers {
    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("Token", &ResolveTokenResult::Token),
                          jsonrpc::Member("Span", &ResolveTokenResult::Span),
                          jsonrpc::Member("Line", &ResolveTokenResult::Line),
                          jsonrpc::Member("Category", &ResolveTokenResult::Category)};
    }
};

using Serializer = jsonrpc::JsonSerializer<jsonrpc::GeneratedSerializerOptions>;

} // namespace

bool ResolveTokenResultConverter::Read(jsonrpc::JsonReader& reader, ResolveTokenResult& value) {
    if (reader.TokenType() != jsonrpc::JsonTokenType::StartObject)
        return reader.Fail("The JSON value could not be converted to ResolveTokenResult.");
    // Filled first and copied to `value` only at the end, so a failed read leaves the caller's
    // value as it was.
    ResolveTokenResult result;
    static constexpr auto members = StoredMembers::JsonMembers();
    while (true) {
        if (!reader.Read())
            return false;
        if (reader.TokenType() == jsonrpc::JsonTokenType::EndObject)
            break;
        bool matched = false;
        bool ok = true;
        // The fold tries the members in turn until a name matches, then moves on to the property's
        // value and reads it into that member. A property given twice keeps its last value.
        std::apply(
            [&](const auto&... member) {
                (((!matched && reader.ValueTextEquals(member.Name.View()))
                      ? (matched = true, ok = reader.Read() && Serializer::Read(reader, result.*(member.Pointer)))
                      : false),
                 ...);
            },
            members);
        // A name outside the table, such as the writer's own "IsComment", is skipped with its
        // whole value. A known name whose value cannot be read ends the conversion.
        if (!matched ? !reader.Skip() : !ok)
            return false;
    }
    value = result;
    return true;
}

void ResolveTokenResultConverter::Write(jsonrpc::JsonWriter& writer, const ResolveTokenResult& value) {
    writer.WriteStartObject();
    writer.WritePropertyName(std::u16string_view(u"Token"));
    writer.WriteNumberValue(static_cast<int32_t>(value.Token));
    writer.WritePropertyName(std::u16string_view(u"Span"));
    Serializer::Write(writer, value.Span);
    writer.WritePropertyName(std::u16string_view(u"Line"));
    writer.WriteNumberValue(value.Line);
    writer.WritePropertyName(std::u16string_view(u"Category"));
    writer.WriteNumberValue(static_cast<int32_t>(value.Category));
    writer.WritePropertyName(std::u16string_view(u"IsWhitespace"));
    writer.WriteBooleanValue(value.IsWhitespace());
    writer.WritePropertyName(std::u16string_view(u"IsComment"));
    writer.WriteBooleanValue(value.IsComment());
    writer.WriteEndObject();
}

} // namespace quorvale::languageserver::protocol::custom
