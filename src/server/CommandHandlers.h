// "workspace/executeCommand" (inline, through the server's command table),
// "textDocument/codeLens" and "codeLens/resolve" (on the pool).
#pragma once

#include "protocol/CodeLens.h"
#include "protocol/CodeLensParams.h"

#include <optional>
#include <stop_token>
#include <vector>

namespace quorvale::php::languageserver {

class PhpLanguageServer;

class CommandHandlers {
public:
    CommandHandlers() = delete;

    static void Register(PhpLanguageServer& server);

    /// None while lenses are off; else the lenses of the parsed open
    /// document, empty without one. A stop requested fails with
    /// `OperationCanceledException`. The request's pause passes before this
    /// starts (see `ServerOptions::CodeLensPauseMilliseconds`).
    static std::optional<std::vector<::quorvale::languageserver::protocol::CodeLens>>
    ProcessCodeLens(PhpLanguageServer& server, const ::quorvale::languageserver::protocol::CodeLensParams& params,
                    std::stop_token cancel);
};

} // namespace quorvale::php::languageserver
