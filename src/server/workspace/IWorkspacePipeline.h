// What the workspace queues (read, parse, analyse) and the folder worker ask
// of the project they fill. The workspace project implements it; tests give
// the queues a fake.
#pragma once

#include "nodes/AwaitableCounter.h"
#include "support/ClientUri.h"
#include "syntax/LanguageFeatures.h"
#include "types/nodes/ProjectInterfaces.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

namespace quorvale::php::languageserver {

class PhpTextDocument;
class WorkspaceProject;

/// Every member may be called from several pool threads at once.
class IWorkspacePipeline {
public:
    using IFileInfo = quorvale::php::nodes::project::IFileInfo;
    using ClientUri = quorvale::languageserver::textdocument::ClientUri;

    virtual ~IWorkspacePipeline() = default;

    virtual bool IsDisposed() const = 0;
    /// The project documents made by the parse queue belong to; null for a
    /// pipeline that is no workspace project (tests).
    virtual WorkspaceProject* Project() = 0;

    /// Parses the document and stores its file node; null when nothing was
    /// stored (an open editor text wins, an archive, no tree, an older read).
    virtual std::shared_ptr<const IFileInfo> UpdateNode(const std::shared_ptr<PhpTextDocument>& document,
                                                        std::u16string_view reason) = 0;
    virtual bool RemoveNode(std::u16string_view path) = 0;
    /// An archive read from disk becomes a project of its own.
    virtual void AddPharArchive(std::u16string_view path, std::span<const uint8_t> bytes) = 0;
    /// The language level for a file's text.
    virtual syntax::LanguageFeatures GuessLanguageFeatures(std::u16string_view text) const = 0;
    /// The analysis of one file node (until flow analysis exists: an empty
    /// result stored for it).
    virtual void AnalyseNode(const std::shared_ptr<const IFileInfo>& node) = 0;
    /// The last queued file analysis ended: none is queued or runs. Called
    /// on the thread that ran it, once per such moment.
    virtual void AnalysesEnded() {}

    virtual void ScheduleLoadStatusUpdate() = 0;
    /// A line of the project's log: "window/logMessage" of type 1 (error)
    /// or 3 (information).
    virtual void Log(bool isError, std::u16string_view text) const = 0;
    /// Sent to the editor as a telemetry event.
    virtual void ReportException(const std::exception& failure) = 0;

    /// The folder worker's part: the project's walk of one folder, calling
    /// `action` with each PHP file or archive path found.
    virtual void EnumeratePhpFilesInFolder(std::u16string_view path,
                                           const std::function<void(std::u16string_view)>& action, bool flag) = 0;
    /// Queues the file in the read queue (nothing once disposed).
    virtual void UpdateFile(const ClientUri& uri, bool countsForLoad) = 0;
    /// Folder enumerations under way.
    virtual ::php::kestrune::language::nodes::AwaitableCounter& FolderCounter() = 0;
};

} // namespace quorvale::php::languageserver
