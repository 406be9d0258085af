/*
 * Writes a completion list member by member, taking the items either from text that is already
 * JSON or from the item objects.
 */
#include "protocol/CompletionList.h"

#include "protocol/CommonRpcContext.h"
#include "support/JsonWriter.h"

namespace quorvale::languageserver::protocol {

void CompletionList::Serialize(jsonrpc::JsonWriter& writer) const {
    using Writing = jsonrpc::JsonSerializer<jsonrpc::CommonRpcContext::WriteInstance>;
    writer.WriteStartObject();
    writer.WriteBoolean("isIncomplete", IsIncomplete);
    // Ready text wins even when Items is set too. It goes out raw, so it must be one complete JSON
    // array.
    if (WrittenItems) {
        writer.WritePropertyName("items");
        writer.WriteRawValue(*WrittenItems);
    } else if (Items) {
        writer.WritePropertyName("items");
        Writing::Write(writer, *Items);
    }
    if (ItemDefaults) {
        writer.WritePropertyName("itemDefaults");
        Writing::Write(writer, *ItemDefaults);
    }
    writer.WriteEndObject();
}

} // namespace quorvale::languageserver::protocol
