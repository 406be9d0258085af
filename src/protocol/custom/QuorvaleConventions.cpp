#include "protocol/custom/QuorvaleConventions.h"

#include "support/JsonSerializer.h"

#include <algorithm>

namespace quorvale::php::languageserver::protocol::custom {

namespace rpc = ::quorvale::languageserver::jsonrpc;

QuorvaleConventions
QuorvaleConventions::Collect(std::span<const ::quorvale::languageserver::protocol::CodeActionInfo> codeActions,
                             std::span<const FormatterConvention> formatterSettings) {
    QuorvaleConventions conventions;
    for (const auto& info : codeActions)
        conventions.Set(
            info.ConventionName.value_or(u""),
            {info.Description, std::vector<std::u16string>{u"false", u"autofix", u"message", u"warning", u"error"}});
    for (const FormatterConvention& setting : formatterSettings)
        conventions.Set(setting.RuleName, {setting.Description, std::nullopt});
    return conventions;
}

void QuorvaleConventions::Set(std::u16string name, QuorvaleConvention convention) {
    auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == name; });
    if (found != entries_.end())
        found->second = std::move(convention);
    else
        entries_.emplace_back(std::move(name), std::move(convention));
}

bool QuorvaleConventionsConverter::Read(rpc::JsonReader& reader, QuorvaleConventions& value) {
    if (reader.TokenType() != rpc::JsonTokenType::StartObject)
        return reader.Fail("The JSON value could not be converted to QuorvaleConventions.");
    QuorvaleConventions result;
    std::u16string key;
    while (true) {
        if (!reader.Read())
            return false;
        if (reader.TokenType() == rpc::JsonTokenType::EndObject)
            break;
        reader.GetString(key);
        QuorvaleConvention convention;
        if (!reader.Read() || !rpc::JsonSerializer<rpc::GeneratedSerializerOptions>::Read(reader, convention))
            return false;
        result.Set(key, std::move(convention));
    }
    value = std::move(result);
    return true;
}

void QuorvaleConventionsConverter::Write(rpc::JsonWriter& writer, const QuorvaleConventions& value) {
    writer.WriteStartObject();
    for (const auto& [name, convention] : value.Entries()) {
        writer.WritePropertyName(name);
        writer.WriteStartObject();
        if (convention.Description) {
            writer.WritePropertyName(std::u16string_view(u"desc"));
            writer.WriteStringValue(*convention.Description);
        }
        if (convention.Values) {
            writer.WritePropertyName(std::u16string_view(u"values"));
            writer.WriteStartArray();
            for (const auto& text : *convention.Values)
                writer.WriteStringValue(text);
            writer.WriteEndArray();
        }
        writer.WriteEndObject();
    }
    writer.WriteEndObject();
}

} // namespace quorvale::php::languageserver::protocol::custom
