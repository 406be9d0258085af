// The payload of "window/logMessage".
#pragma once

#include "jsonrpc/MessageType.h"
#include "support/JsonMember.h"

#include <optional>
#include <string>

namespace quorvale::languageserver::jsonrpc {

struct LogMessageParams {
    // The writer fills this struct by position, type first and then text, so the field order
    // matters.
    MessageType Type = MessageType::Error;
    // When empty, it is left out under EnvelopeOptions, which omits nulls.
    std::optional<std::u16string> Message;

    static constexpr auto JsonMembers() {
        return std::tuple{Member("type", &LogMessageParams::Type), Member("message", &LogMessageParams::Message)};
    }
};

} // namespace quorvale::languageserver::jsonrpc
