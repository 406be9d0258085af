// Turns argument and result values into UTF-8 JSON and back.
#pragma once

#include "jsonrpc/ipc/PipeValue.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorvale::languageserver::ipc {

class IPipeSerializer {
public:
    virtual ~IPipeSerializer() = default;

    virtual std::string Serialize(const PipeValue& value) const = 0;
    /// A JSON string gives its text, JSON null none; any other JSON fails
    /// with IOException.
    virtual std::optional<std::u16string> DeserializeText(std::string_view json) const = 0;
};

} // namespace quorvale::languageserver::ipc
