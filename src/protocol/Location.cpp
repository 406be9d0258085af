#include "protocol/Location.h"

#include "jsonrpc/JsonEncodedTexts.h"
#include "support/JsonWriter.h"

namespace quorvale::languageserver::protocol {

void Location::Serialize(jsonrpc::JsonWriter& writer) const {
    writer.WriteStartObject();
    writer.WritePropertyName(jsonrpc::JsonEncodedTexts::Uri);
    if (Uri)
        writer.WriteStringValue(*Uri);
    else
        writer.WriteNullValue();
    writer.WritePropertyName(jsonrpc::JsonEncodedTexts::Range);
    Range.Serialize(writer);
    writer.WriteEndObject();
}

} // namespace quorvale::languageserver::protocol
