// "textDocument/signatureHelp": the signatures of the call around the caret,
// answered inline on the loop thread.
#pragma once

#include "protocol/SignatureHelp.h"
#include "protocol/TextDocumentPositionParams.h"

#include <optional>

namespace quorvale::php::languageserver {

class PhpLanguageServer;

class SignatureHelpHandlers {
public:
    SignatureHelpHandlers() = delete;

    static void Register(PhpLanguageServer& server);

    /// Null for a document that is not open, a template, a position outside
    /// the text or a caret in no call.
    static std::optional<quorvale::languageserver::protocol::SignatureHelp>
    ProcessSignatureHelp(PhpLanguageServer& server,
                         const quorvale::languageserver::protocol::TextDocumentPositionParams& params);
};

} // namespace quorvale::php::languageserver
