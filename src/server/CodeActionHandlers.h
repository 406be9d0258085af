// "textDocument/codeAction" (on the pool): after a pause the quick fixes of
// the diagnostics on the requested lines, the refactoring registry's actions
// and the name actions, through the editor services' code-action bag.
#pragma once

#include "protocol/CodeAction.h"
#include "protocol/CodeActionParams.h"

#include <chrono>
#include <optional>
#include <stop_token>
#include <vector>

namespace quorvale::php::languageserver {

class PhpLanguageServer;

class CodeActionHandlers {
public:
    CodeActionHandlers() = delete;

    static void Register(PhpLanguageServer& server);

    /// None while "php.codeActions.enabled" is off, for a document not open
    /// or not parsed, or without a project. The pause ends early when the
    /// request is cancelled, which then fails with `OperationCanceledException`.
    static std::optional<std::vector<quorvale::languageserver::protocol::CodeAction>>
    ProcessCodeAction(PhpLanguageServer& server, const quorvale::languageserver::protocol::CodeActionParams& params,
                      std::stop_token cancel, std::chrono::milliseconds delay = std::chrono::milliseconds(250));
};

} // namespace quorvale::php::languageserver
