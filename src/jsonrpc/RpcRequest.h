// One received message, whatever it is: a request, a notification or the
// client's response to a request of the server. The values it keeps own
// their bytes, so the reader's buffer can be reused at once.
#pragma once

#include "support/JsonMember.h"
#include "support/RawJson.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvale::languageserver::jsonrpc {

struct RpcRequest {
    RawJson Id;
    std::optional<std::u16string> Method;
    RawJson Params;
    /// Never filled: a response's "result" is skipped when reading.
    RawJson Result;
    RawJson Error;

    /// True and the id when it is a JSON integer within 64 bits.
    bool TryGetIdAsLong(int64_t& id) const noexcept;

    static constexpr auto JsonMembers() {
        return std::tuple{Member("id", &RpcRequest::Id, Omit::WhenDefault), Member("method", &RpcRequest::Method),
                          Member("params", &RpcRequest::Params, Omit::WhenDefault),
                          Member("result", &RpcRequest::Result, Omit::Always),
                          Member("error", &RpcRequest::Error, Omit::WhenDefault)};
    }
};

} // namespace quorvale::languageserver::jsonrpc
