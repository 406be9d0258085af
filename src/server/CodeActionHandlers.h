// "textDocument/codeAction" (on the pool): after a pause the quick fixes of
// the diagnostics on the requested lines, the refactoring registry's actions
// and the name actions, through the editor services' code-action bag; the
// import-class requests, the override stubs of a class and the conventions
// the client may set.
#pragma once

#include "protocol/CodeAction.h"
#include "protocol/CodeActionParams.h"
#include "protocol/custom/ImplementOverridesParams.h"
#include "protocol/custom/ImportClassParams.h"
#include "protocol/custom/QuorvaleConventions.h"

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
    /// or not parsed, or without a project. A stop requested fails with
    /// `OperationCanceledException`. The request's pause passes before this
    /// starts (see `ServerOptions::CodeActionPauseMilliseconds`).
    static std::optional<std::vector<quorvale::languageserver::protocol::CodeAction>>
    ProcessCodeAction(PhpLanguageServer& server, const quorvale::languageserver::protocol::CodeActionParams& params,
                      std::stop_token cancel);

    /// "quorvale/importClassCheck": the names of the class references in the
    /// range that are not fully qualified, each once; none without a parsed
    /// open document.
    static std::optional<std::vector<std::u16string>>
    ImportClassCheck(PhpLanguageServer& server, const protocol::custom::ImportClassParams& params);
    /// "quorvale/importClassResolve": the import, qualification and case
    /// actions of the unqualified class references on the range's lines.
    static std::optional<std::vector<quorvale::languageserver::protocol::CodeAction>>
    ImportClassResolve(PhpLanguageServer& server, const protocol::custom::ImportClassParams& params,
                       std::stop_token cancel);
    /// "quorvale/implementOverridesResolve": the override and implement
    /// stubs of the class named `FQN` whose declaration touches the range;
    /// none without a parsed open document. A name declared there not
    /// exactly once fails the request.
    static std::optional<std::vector<quorvale::languageserver::protocol::CodeAction>>
    ImplementOverridesResolve(PhpLanguageServer& server, const protocol::custom::ImplementOverridesParams& params);
    /// "quorvale/conventions": every known code action under its convention
    /// name, then the browsable formatter settings under their rule names.
    static protocol::custom::QuorvaleConventions Conventions();
};

} // namespace quorvale::php::languageserver
