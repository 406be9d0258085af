// The pipe's serializer: compact JSON with the writer's default escaping.
#pragma once

#include "jsonrpc/ipc/IPipeSerializer.h"

namespace quorvale::languageserver::ipc {

class NetJsonPipeSerializer final : public IPipeSerializer {
public:
    std::string Serialize(const PipeValue& value) const override;
    std::optional<std::u16string> DeserializeText(std::string_view json) const override;
};

} // namespace quorvale::languageserver::ipc
