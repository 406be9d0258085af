// "workspace/executeCommand" (inline, through the server's command table),
// "textDocument/codeLens" and "codeLens/resolve" (on the pool).
#pragma once

#include "protocol/CodeLens.h"
#include "protocol/CodeLensParams.h"

#include <chrono>
#include <optional>
#include <stop_token>
#include <vector>

namespace quorvale::php::languageserver {

class PhpLanguageServer;

class CommandHandlers {
public:
    CommandHandlers() = delete;

    static void Register(PhpLanguageServer& server);

    /// How long a lens request waits before it reads the document.
    static constexpr std::chrono::milliseconds CodeLensDelay{250};

    /// None while lenses are off; else, after the wait (which a stop ends
    /// with an operation-cancelled error), the lenses of the parsed open
    /// document, empty without one.
    static std::optional<std::vector<::quorvale::languageserver::protocol::CodeLens>>
    ProcessCodeLens(PhpLanguageServer& server, const ::quorvale::languageserver::protocol::CodeLensParams& params,
                    std::stop_token cancel, std::chrono::milliseconds delay = CodeLensDelay);
};

} // namespace quorvale::php::languageserver
