// The editor's file-system events, texts it read itself, archive entries and
// composer's cache: the server's side of the workspace's indexing.
#include "jsonrpc/ErrorResponseException.h"
#include "protocol/RpcContext.h"
#include "server/PhpLanguageServer.h"
#include "server/phar/PharProject.h"
#include "server/workspace/ParseQueue.h"
#include "services/PathUtils2.h"
#include "text/Unicode.h"
#include "text/Utf.h"

namespace quorvale::php::languageserver {
namespace {

namespace lsp = quorvale::languageserver;
using lsp::jsonrpc::MethodDescriptor;
using lsp::jsonrpc::RawJson;
using lsp::protocol::FileChangeType;
using lsp::protocol::FileEvent;
using lsp::textdocument::ClientUri;
using lsp::utils::PathUtils2;
using Read = protocol::RpcContext::ReadInstance;
using Write = protocol::RpcContext::WriteInstance;

using quorvale::text::EndsWithIgnoreAsciiCase;
using quorvale::text::EqualsIgnoreAsciiCase;

std::u16string_view UriOf(const FileEvent& event) {
    return event.Uri ? std::u16string_view(*event.Uri) : std::u16string_view();
}

// Two changes, one deleted and one created, in either order.
bool IsRenameEvent(const std::vector<FileEvent>& changes, std::u16string& oldPath, std::u16string& newPath) {
    if (changes.size() != 2)
        return false;
    for (int deleted = 0; deleted < 2; ++deleted) {
        const FileEvent& gone = changes[static_cast<std::size_t>(deleted)];
        const FileEvent& made = changes[static_cast<std::size_t>(1 - deleted)];
        if (gone.Type == FileChangeType::Deleted && made.Type == FileChangeType::Created) {
            oldPath = std::u16string(UriOf(gone));
            newPath = std::u16string(UriOf(made));
            return true;
        }
    }
    return false;
}

} // namespace

void PhpLanguageServer::RegisterWorkspaceMethods() {
    AddMethod(MethodDescriptor::CreateNotificationHandler<Read, lsp::protocol::DidChangeWatchedFilesParams>(
        *this, u"workspace/didChangeWatchedFiles",
        [this](const lsp::protocol::DidChangeWatchedFilesParams& params, std::stop_token) {
            ProcessFileSystemChanges(params);
        }));
    AddMethod(MethodDescriptor::CreateNotificationHandler<Read, lsp::protocol::custom::DidReadFileParams>(
        *this, u"quorvale/didReadFile",
        [this](const lsp::protocol::custom::DidReadFileParams& params, std::stop_token) {
            ProcessDocumentContent(params);
        }));
    AddMethod(
        MethodDescriptor::CreateRequestHandler<Read, Write, lsp::protocol::TextDocumentIdentifier, std::u16string>(
            *this, u"quorvale/pharContent",
            [this](const lsp::protocol::TextDocumentIdentifier& document, std::stop_token) {
                return ProcessGetPharContent(document);
            }));
    AddMethod(MethodDescriptor::CreateNotificationHandler<Read, RawJson>(
        *this, u"quorvale/clearComposerCache", [this](const RawJson&, std::stop_token) {
            if (!workspace_)
                return;
            if (auto composer = workspace_->ComposerNodes())
                composer->ForceRefresh();
        }));
}

// --- The file-changes worker's host ---------------------------------------------------

bool PhpLanguageServer::RaiseFileEvent(const FileEvent& event, std::u16string_view extension) {
    const std::u16string_view uri = UriOf(event);
    if (uri.empty())
        return false;
    WorkspaceProject& project = EnsureProject(uri);
    if (auto composer = project.HasComposerPackages() ? project.ComposerNodes() : nullptr) {
        std::u16string local;
        std::u16string_view path = ClientUri(uri).TryGetLocalPath(local) ? std::u16string_view(local) : uri;
        if (composer->TryHandle(path, true) && !extension.empty())
            return false;
        if (composer->IsComposerCachePath(path))
            return false;
    }
    project._file_event().Raise(event.ToFolderContentChangedEventArgs());
    return true;
}

bool PhpLanguageServer::IsPhpFile(std::u16string_view uri) {
    return EnsureProject(uri).IsPhpFile(uri);
}

bool PhpLanguageServer::IsIgnoredFileName(std::u16string_view uri) {
    return EnsureProject(uri).IsIgnoredFileName(uri);
}

void PhpLanguageServer::InvalidateEditorConfigFile(std::u16string_view uri, bool created) {
    EnsureProject(uri).InvalidateEditorConfigFile(uri, created);
}

void PhpLanguageServer::ProcessFileEvent(const FileEvent& event) {
    const std::u16string_view text = UriOf(event);
    if (text.empty())
        return;
    ClientUri uri(text);
    WorkspaceProject& project = EnsureProject(uri.ToString());
    if (project.IsPhpFile(uri.ToString()) || EndsWithIgnoreAsciiCase(uri.ToString(), u".phar")) {
        if (event.Type == FileChangeType::Deleted)
            project.RemoveFile(uri.ToString());
        else
            ProcessDocumentChange(project, uri.ToString(), false);
        return;
    }
    // Anything else is taken for a folder: walked only when it is an
    // existing folder inside one of the project's folders, so a changed file
    // without extension neither fails nor starts a walk of the disk.
    if (event.Type == FileChangeType::Deleted) {
        project.RemoveNodesWithinDirectory(uri.ToString());
        return;
    }
    std::u16string local;
    std::error_code error;
    if (uri.TryGetLocalPath(local) && project.HasFolderForDocument(uri.ToString()) &&
        std::filesystem::is_directory(std::filesystem::path(text::Utf16ToUtf8(local)), error))
        project.IncludeFolder(uri, true);
}

void PhpLanguageServer::ProcessDocumentChange(WorkspaceProject& project, std::u16string_view uri, bool force) {
    try {
        if (!(project.IsPhpFile(uri) || EndsWithIgnoreAsciiCase(uri, u".phar")) ||
            PathUtils2::IsInDefaultIgnoredFolder(uri) || PathUtils2::IsMetadataUri(uri))
            return;
        ClientUri client(uri);
        if (force || !documents_[client])
            project.UpdateFile(client, false);
    } catch (const std::exception& failure) {
        ReportException(failure, std::nullopt);
    }
}

// --- Requests and notifications ----------------------------------------------------------------

void PhpLanguageServer::ProcessFileSystemChanges(const lsp::protocol::DidChangeWatchedFilesParams& params) {
    if (!params.Changes)
        return;
    std::u16string oldPath;
    std::u16string newPath;
    if (IsRenameEvent(*params.Changes, oldPath, newPath) && oldPath != newPath &&
        EqualsIgnoreAsciiCase(oldPath, newPath) && documents_.RenameDocument(ClientUri(oldPath), ClientUri(newPath)))
        return;
    for (const FileEvent& change : *params.Changes)
        fileChanges_->EnqueueFileEvent(change);
}

void PhpLanguageServer::ProcessDocumentContent(const lsp::protocol::custom::DidReadFileParams& params) {
    if (!params.files)
        return;
    // One stamp for the whole message.
    const VersionStamp stamp = VersionStamp::Now(-1);
    for (const auto& file : *params.files) {
        if (!file.uri)
            continue;
        ClientUri uri(*file.uri);
        WorkspaceProject& project = EnsureProject(uri.ToString());
        project.ParseFileQueue().Enqueue(ParseQueue::Data{file.content.value_or(u""), true, *file.uri, stamp});
    }
}

std::u16string PhpLanguageServer::ProcessGetPharContent(const lsp::protocol::TextDocumentIdentifier& document) {
    static constexpr char notFound[] = "phar file not found nor not parsed yet";
    if (!document.Uri || !workspace_)
        throw lsp::helpers::ErrorResponseException(notFound);
    ClientUri uri(*document.Uri);
    const std::u16string& text = uri.ToString();
    if (text.size() < 7 || !EqualsIgnoreAsciiCase(text.substr(0, 7), u"phar://"))
        throw lsp::helpers::ErrorResponseException(notFound);
    std::u16string path = text.substr(7);
    // Every ".phar" followed by a separator and more text may end the
    // archive's path: an archive inside a folder named "x.phar" is tried too.
    constexpr std::u16string_view extension = u".phar";
    for (std::size_t end = extension.size(); end + 1 < path.size(); ++end) {
        if ((path[end] != u'/' && path[end] != u'\\') ||
            !EqualsIgnoreAsciiCase(std::u16string_view(path).substr(end - extension.size(), extension.size()),
                                   extension))
            continue;
        std::u16string archive = path.substr(0, end);
        std::replace(archive.begin(), archive.end(), u'\\', u'/');
        std::u16string entry = path.substr(end + 1);
        if (auto phar = workspace_->GetPharFile(archive))
            if (std::optional<std::u16string> content = phar->GetPharEntryContent(entry))
                return *content;
    }
    throw lsp::helpers::ErrorResponseException(notFound);
}

} // namespace quorvale::php::languageserver
