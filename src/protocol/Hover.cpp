#include "protocol/Hover.h"

#include "jsonrpc/JsonEncodedTexts.h"
#include "protocol/CommonRpcContext.h"
#include "support/JsonWriter.h"

namespace quorvale::languageserver::protocol {

void Hover::Serialize(jsonrpc::JsonWriter& writer) const {
    using Writing = jsonrpc::JsonSerializer<jsonrpc::CommonRpcContext::WriteInstance>;
    writer.WriteStartObject();
    writer.WritePropertyName(jsonrpc::JsonEncodedTexts::Range);
    Writing::Write(writer, Range);
    if (Contents) {
        writer.WritePropertyName("contents");
        writer.WriteStartArray();
        for (const Content& content : *Contents) {
            if (const auto* text = std::get_if<std::u16string>(&content))
                writer.WriteStringValue(*text);
            else if (const auto* marked = std::get_if<MarkedString>(&content))
                Writing::Write(writer, *marked);
            else
                writer.WriteNullValue();
        }
        writer.WriteEndArray();
    }
    writer.WriteEndObject();
}

} // namespace quorvale::languageserver::protocol
