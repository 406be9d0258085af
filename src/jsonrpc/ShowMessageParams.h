// The payload of "window/showMessage".
#pragma once

#include "jsonrpc/MessageType.h"
#include "support/JsonMember.h"

#include <optional>
#include <string>

namespace quorvale::languageserver::jsonrpc {

// Carries a message's kind and text to the client.
struct ShowMessageParams {
    // MessageType begins at 1, so a zero value would match no enumerator; the default is a real
    // kind.
    MessageType Type = MessageType::Error;
    std::optional<std::u16string> Message;

    static constexpr auto JsonMembers() {
        return std::tuple{Member("type", &ShowMessageParams::Type), Member("message", &ShowMessageParams::Message)};
    }
};

} // namespace quorvale::languageserver::jsonrpc
