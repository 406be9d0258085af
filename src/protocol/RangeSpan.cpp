#include "protocol/RangeSpan.h"

#include "jsonrpc/JsonWriter.h"

namespace quorvale::languageserver::protocol {

void RangeSpan::Serialize(jsonrpc::JsonWriter& writer) const {
    writer.WriteStartObject();
    writer.WriteNumber("start", Start);
    writer.WriteNumber("length", Length);
    writer.WriteEndObject();
}

} // namespace quorvale::languageserver::protocol
