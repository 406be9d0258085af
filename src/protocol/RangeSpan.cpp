/*
 * Writes a span by hand; the literal names must stay equal to those in RangeSpan::JsonMembers.
 */
#include "protocol/RangeSpan.h"

#include "support/JsonWriter.h"

namespace quorvale::languageserver::protocol {

void RangeSpan::Serialize(jsonrpc::JsonWriter& writer) const {
    writer.WriteStartObject();
    writer.WriteNumber("start", Start);
    writer.WriteNumber("length", Length);
    writer.WriteEndObject();
}

} // namespace quorvale::languageserver::protocol
