// What a project, a document or an editor service asks of the server that
// hosts it.
#pragma once

#include "protocol/TextDocumentCollection.h"
#include "server/PhpEnvironment.h"
#include "server/ServerOptions.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace quorvale::php::languageserver {

class WorkspaceProject;

class IWorkspaceHost {
public:
    virtual ~IWorkspaceHost() = default;

    /// The workspace project.
    virtual WorkspaceProject& RootProject() = 0;
    virtual quorvale::php::lsp::text::TextDocumentCollection& OpenedDocuments() = 0;
    virtual ServerOptions& Options() = 0;
    virtual std::shared_ptr<const PhpEnvironment> Environment() const = 0;
    /// Whether a search leaves the document out ("search.exclude").
    virtual bool IsSearchExclude(std::u16string_view uri) = 0;
    /// The AI engine's summary of a piece of code; false without one.
    virtual bool TryGetCodeSummary(std::u16string_view uri, std::u16string_view code,
                                   std::optional<std::u16string>& summary) = 0;
    /// A line of a project's log (level 0 information, 1 error, 2 warning,
    /// 3 verbose) sent to the editor.
    virtual void Log(int32_t level, std::u16string_view text) = 0;
    /// Sends the failure to the editor as a telemetry event.
    virtual void ReportException(const std::exception& failure) = 0;
    /// Asks for the server's periodic step (load status, diagnostics) now
    /// instead of at its next tick; any thread may ask.
    virtual void RequestPeriodicStep() {}
    /// Asks the editor to fetch its inlay hints again (the workspace's
    /// declarations changed what they show).
    virtual void RequestInlayHintRefresh() {}
    /// Asks the editor to fetch its code lenses again (reference counts
    /// changed with the workspace).
    virtual void RequestCodeLensRefresh() {}
};

} // namespace quorvale::php::languageserver
