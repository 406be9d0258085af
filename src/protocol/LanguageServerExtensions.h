#pragma once

#include "jsonrpc/ILanguageServer.h"
#include "jsonrpc/MessageType.h"
#include "protocol/LogInterpolatedStringHandler.h"

namespace quorvale::languageserver::helpers {

struct LanguageServerExtensions {
    /// Sends the line as "window/logMessage" of `type` (nothing for an empty
    /// line); the caller decides whether the trace level wants it. True.
    static bool Trace(jsonrpc::ILanguageServer& server, LogInterpolatedStringHandler& handler,
                      jsonrpc::MessageType type) {
        server.MessageWriter().WriteMessage(handler.Text(), type);
        return true;
    }
};

} // namespace quorvale::languageserver::helpers
