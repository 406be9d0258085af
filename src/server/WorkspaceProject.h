// A project of the server: its workspace folders, the files it holds a parse
// of, its diagnostics, its PHP environment and its settings. This form keeps
// what the open documents need; reading the folders from disk and the
// analysis come with the project's queues.
#pragma once

#include "jsonrpc/ClientUri.h"
#include "protocol/TextDocument.h"
#include "server/ErrorBucket.h"
#include "server/IWorkspaceHost.h"
#include "server/PhpEnvironment.h"
#include "text/EventSource.h"

#include <memory>

#include <atomic>
#include <mutex>
#include <stop_token>
#include <string>
#include <unordered_set>
#include <vector>

namespace quorvale::editorconfig {
class IConventionContext;
class Workspace;
} // namespace quorvale::editorconfig

namespace quorvale::php::languageserver {

class PharProject;
class PharProjectsCollection;

class WorkspaceProject {
public:
    using ClientUri = quorvale::languageserver::textdocument::ClientUri;

    WorkspaceProject(std::u16string name, IWorkspaceHost& host, std::vector<WorkspaceProject*> additionalReferences,
                     std::stop_token lifetime);
    ~WorkspaceProject();
    WorkspaceProject(const WorkspaceProject&) = delete;
    WorkspaceProject& operator=(const WorkspaceProject&) = delete;

    const std::u16string& ProjectName() const noexcept { return name_; }
    IWorkspaceHost& Host() noexcept { return host_; }
    ErrorBucket& Errors() noexcept { return errors_; }
    const std::vector<WorkspaceProject*>& AdditionalReferences() const noexcept { return references_; }

    bool EnableComposerNodes() const noexcept { return composerNodes_.load(std::memory_order_acquire); }
    void SetEnableComposerNodes(bool value) noexcept { composerNodes_.store(value, std::memory_order_release); }
    /// 0 no problems, 1 problems of files open in the editor, 2 of all files.
    int32_t ProblemsAnalysisScope() const noexcept { return scope_.load(std::memory_order_acquire); }
    void SetProblemsAnalysisScope(int32_t scope) noexcept { scope_.store(scope, std::memory_order_release); }

    /// None until the server gives one.
    std::shared_ptr<const PhpEnvironment> Environment() const;
    /// Raises EnvironmentChanged when the value is another object.
    void SetEnvironment(std::shared_ptr<const PhpEnvironment> environment);
    utils::EventSource<WorkspaceProject&> EnvironmentChanged;

    /// The language level of the project's environment.
    syntax::LanguageFeatures LanguageFeatures() const { return ResolveLanguageFeatures(Environment().get()); }
    /// With the host's short-open-tag mode; 8.4 without an environment.
    syntax::LanguageFeatures ResolveLanguageFeatures(const PhpEnvironment* environment) const;
    /// The level for a file's text: an XML prolog near the start turns the
    /// automatic short open tags off.
    syntax::LanguageFeatures GuessLanguageFeatures(std::u16string_view text) const;

    /// False when a folder with that URI (ignoring case) is there already.
    bool AddFolder(const ClientUri& uri);
    /// Removes every folder with that URI, and the files under it.
    void RemoveFolder(const ClientUri& uri);
    /// The given folders, in order; none or an empty list forgets every file
    /// but keeps the folders.
    void UpdateFolders(const std::optional<std::vector<ClientUri>>& uris);
    /// Forgets every folder and file.
    void Clear();
    /// The last added folder that contains the path (a URI or a local path),
    /// with the path relative to it.
    bool HasFolderForDocument(std::u16string_view path, std::u16string* relative = nullptr) const;
    std::vector<ClientUri> Folders() const;

    /// A file pattern that makes a file a PHP file ("files.associations").
    void AddFileFilter(std::u16string pattern);
    std::vector<std::u16string> FileFilters() const;
    /// A compiled view template of a framework.
    bool IsIgnoredFileName(std::u16string_view path) const;

    /// Records that the project holds a parse of the file.
    void AddNode(std::u16string_view path);
    bool HasNode(std::u16string_view path) const;
    /// Forgets the file (and publishes its diagnostics empty once); a file
    /// the project holds no parse of may be one of its archives.
    bool RemoveFile(std::u16string_view uri);
    bool RemoveNode(std::u16string_view path);
    /// The archives below the folder, then the files.
    void RemoveNodesWithinDirectory(std::u16string_view uri);

    /// The phar archives of the project's folders, each a project of its own.
    PharProjectsCollection& PharProjects() noexcept { return *phars_; }
    /// The project of the archive at `path`, or null.
    std::shared_ptr<PharProject> GetPharFile(std::u16string_view path) const;

    /// The .editorconfig conventions of a file under one of the folders: one
    /// watched convention workspace per folder, made on first need, and a
    /// context per call. Null for files outside the folders.
    std::shared_ptr<editorconfig::IConventionContext> GetCodeConventions(std::u16string_view uri);

    bool IsLoadPending() const noexcept { return false; }
    /// The periodic step's turn of the project.
    void DoEvents() {}
    /// Queues the open documents for analysis; nothing until the project
    /// has an analysis queue.
    void EnqueueOpenedDocuments() {}
    /// Analyses every file again; nothing until the project has an analysis.
    void ReanalyseAll(bool) {}
    /// Sends a line of the project's log through the host.
    void Log(int32_t level, std::u16string_view text) { host_.Log(level, text); }

    bool IsDisposed() const noexcept { return disposed_.load(std::memory_order_acquire); }
    void Dispose();

private:
    static bool IsSubPath(std::u16string_view folder, std::u16string_view path, std::u16string* relative);
    void DisposeConventions();

    std::u16string name_;
    IWorkspaceHost& host_;
    std::vector<WorkspaceProject*> references_;
    std::stop_token lifetime_;
    ErrorBucket errors_;
    std::atomic<bool> composerNodes_{true};
    std::atomic<int32_t> scope_{1};
    std::atomic<bool> disposed_{false};
    mutable std::mutex lock_;
    std::shared_ptr<const PhpEnvironment> environment_;
    std::vector<ClientUri> folders_;
    std::vector<std::u16string> fileFilters_;
    std::unordered_set<std::u16string> nodes_;
    std::unique_ptr<PharProjectsCollection> phars_;
    // By folder URI; guarded by `conventionsLock_`.
    std::mutex conventionsLock_;
    std::vector<std::pair<std::u16string, std::shared_ptr<editorconfig::Workspace>>> conventions_;
};

} // namespace quorvale::php::languageserver
