#include "protocol/PublishDiagnosticsParams.h"

#include "jsonrpc/JsonEncodedTexts.h"
#include "protocol/CommonRpcContext.h"
#include "support/JsonWriter.h"

namespace quorvale::languageserver::protocol {

using jsonrpc::JsonEncodedTexts;
using jsonrpc::JsonWriter;

// The diagnostics go through the writing instance, which hands each one to
// its own writer.
void PublishDiagnosticsParams::Serialize(JsonWriter& writer) const {
    writer.WriteStartObject();
    writer.WritePropertyName(JsonEncodedTexts::Uri);
    if (Uri)
        writer.WriteStringValue(*Uri);
    else
        writer.WriteNullValue();
    if (Version >= 0)
        writer.WriteNumber(JsonEncodedTexts::Version, Version);
    writer.WritePropertyName("diagnostics");
    jsonrpc::JsonSerializer<jsonrpc::CommonRpcContext::WriteInstance>::Write(writer, Diagnostics);
    writer.WriteEndObject();
}

} // namespace quorvale::languageserver::protocol
