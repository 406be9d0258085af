// Small JSON writing helpers shared by the hand-written writers of the most
// frequent payloads.
#pragma once

#include "protocol/TextEdit.h"
#include "support/JsonWriter.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvale::languageserver::jsonrpc {

struct JsonHelper {
    /// null for a missing array, else the numbers in order.
    static void WriteJsonValue(JsonWriter& writer, const std::vector<int32_t>* values);
    /// {"range":…,"newText": the edit's text followed by `suffix`}.
    static void WriteJsonValue(JsonWriter& writer, const protocol::TextEdit& edit, std::u16string_view suffix);
    /// The two texts as one string value, joined without a new text object:
    /// on the stack below 128 units, else in a buffer kept per thread.
    static void WriteStringValue(JsonWriter& writer, std::u16string_view first, std::u16string_view second);
};

} // namespace quorvale::languageserver::jsonrpc
