// Reading the parts of a JSON value kept raw: settings, passed-on members.
#pragma once

#include "support/RawJson.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvale::languageserver::jsonrpc {

struct JsonValues {
    using RawJson = quorvale::languageserver::jsonrpc::RawJson;
    using JsonValueKind = quorvale::languageserver::jsonrpc::JsonValueKind;

    /// The text of a JSON string; none for any other value.
    static std::optional<std::u16string> AsString(const RawJson& value);
    /// The members of an object in order; none for any other value.
    static std::vector<std::pair<std::u16string, RawJson>> Properties(const RawJson& value);
    /// The elements of an array in order; none for any other value.
    static std::vector<RawJson> Elements(const RawJson& value);
    /// "object", "array", "string", "number", "true", "false", "null" or
    /// "undefined"; capitalised ("Object") when asked.
    static std::u16string KindName(JsonValueKind kind, bool capitalised = false);
};

} // namespace quorvale::languageserver::jsonrpc
