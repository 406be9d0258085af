// The requests that rename a symbol: where a rename may start, and the
// workspace edit that makes it.
#pragma once

#include "protocol/PrepareRenameParams.h"
#include "protocol/Range.h"
#include "protocol/RenameParams.h"
#include "protocol/WorkspaceEdit.h"
#include "syntax/NodeKind.h"

#include <optional>
#include <stop_token>

namespace quorvale::php::nodes {
class SemanticSourceUnit;
}

namespace quorvale::php::languageserver {

class PhpLanguageServer;

class RenameHandlers {
public:
    RenameHandlers() = delete;

    /// The code of the error answers of a rename.
    static constexpr int32_t RenameFailedCode = -32803;

    /// Adds the methods to the server's table, answered on the loop thread.
    static void Register(PhpLanguageServer& server);

    /// "textDocument/prepareRename": the range of the renameable element at
    /// the caret, in the editor's document; null outside the workspace
    /// project, for a document that is not open and for an element of a kind
    /// that cannot be renamed.
    static std::optional<quorvale::languageserver::protocol::Range>
    ProcessPrepareRename(PhpLanguageServer& server,
                         const quorvale::languageserver::protocol::PrepareRenameParams& params);
    /// "textDocument/rename": the edit of every occurrence. Outside the
    /// workspace project, and when the rename fails, an error answer with
    /// `RenameFailedCode`; a cancellation stays one.
    static std::optional<quorvale::languageserver::protocol::WorkspaceEdit>
    ProcessRename(PhpLanguageServer& server, const quorvale::languageserver::protocol::RenameParams& params,
                  std::stop_token token);

    /// Variables, functions, types, constants, labels, fields, methods and
    /// class constants; the namespace bit and the flags from `IsInternal` up
    /// do not count.
    static bool IsRenameableKind(quorvale::languageserver::protocol::NodeKind kind) noexcept;

    /// Whether the document a unit was parsed from has syntax errors now
    /// (units of no open document have none).
    static bool HasSyntaxErrors(const nodes::SemanticSourceUnit& unit);
};

} // namespace quorvale::php::languageserver
