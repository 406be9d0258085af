#include "protocol/JsonHelper.h"

#include "jsonrpc/JsonEncodedTexts.h"
#include "protocol/CommonRpcContext.h"

#include <algorithm>
#include <string>

namespace quorvale::languageserver::jsonrpc {

void JsonHelper::WriteJsonValue(JsonWriter& writer, const std::vector<int32_t>* values) {
    if (!values) {
        writer.WriteNullValue();
        return;
    }
    writer.WriteStartArray();
    for (int32_t value : *values)
        writer.WriteNumberValue(value);
    writer.WriteEndArray();
}

void JsonHelper::WriteJsonValue(JsonWriter& writer, const protocol::TextEdit& edit, std::u16string_view suffix) {
    writer.WriteStartObject();
    writer.WritePropertyName(JsonEncodedTexts::Range);
    JsonSerializer<CommonRpcContext::WriteInstance>::Write(writer, edit.Range);
    writer.WritePropertyName(JsonEncodedTexts::NewText);
    WriteStringValue(writer, edit.NewText ? std::u16string_view(*edit.NewText) : std::u16string_view(), suffix);
    writer.WriteEndObject();
}

void JsonHelper::WriteStringValue(JsonWriter& writer, std::u16string_view first, std::u16string_view second) {
    if (first.empty()) {
        writer.WriteStringValue(second);
        return;
    }
    if (second.empty()) {
        writer.WriteStringValue(first);
        return;
    }
    const std::size_t n = first.size() + second.size();
    if (n < 128) {
        char16_t joined[128];
        std::copy(first.begin(), first.end(), joined);
        std::copy(second.begin(), second.end(), joined + first.size());
        writer.WriteStringValue(std::u16string_view(joined, n));
        return;
    }
    // Reused by every long join on this thread, so it allocates only to grow.
    thread_local std::u16string buffer;
    buffer.assign(first);
    buffer.append(second);
    writer.WriteStringValue(buffer);
}

} // namespace quorvale::languageserver::jsonrpc
