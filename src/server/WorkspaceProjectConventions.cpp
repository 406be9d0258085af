// The project's .editorconfig conventions, one watched workspace per folder.
#include "project/editorconfig/ConventionProviderFactory.h"
#include "project/editorconfig/FileContext.h"
#include "server/WorkspaceProject.h"

namespace quorvale::php::languageserver {

std::shared_ptr<editorconfig::IConventionContext> WorkspaceProject::GetCodeConventions(std::u16string_view uri) {
    if (IsDisposed())
        return nullptr;
    std::u16string folder;
    {
        std::lock_guard lock(lock_);
        for (std::size_t i = folders_.size(); i-- > 0 && folder.empty();)
            if (IsSubPath(folders_[i].ToString(), uri, nullptr))
                folder = folders_[i].ToString();
    }
    if (folder.empty())
        return nullptr;
    std::u16string folderPath;
    std::u16string filePath;
    if (!ClientUri(folder).TryGetLocalPath(folderPath))
        return nullptr;
    ClientUri file{std::u16string(uri)};
    if (!file.TryGetLocalPath(filePath))
        return nullptr;

    std::shared_ptr<editorconfig::Workspace> workspace;
    {
        std::lock_guard lock(conventionsLock_);
        for (const auto& [root, existing] : conventions_)
            if (root == folder)
                workspace = existing;
        if (!workspace) {
            editorconfig::ConventionProviderFactory factory;
            workspace = std::make_shared<editorconfig::Workspace>(folderPath, factory.GetFileReaderCreator());
            // Without a watcher the files are read once; edits on disk then
            // wait for the folder to be added again.
            factory.TryHookWatcher(workspace.get());
            conventions_.emplace_back(folder, workspace);
        }
    }
    return std::make_shared<editorconfig::FileContext>(workspace, filePath);
}

void WorkspaceProject::DisposeConventions() {
    std::vector<std::pair<std::u16string, std::shared_ptr<editorconfig::Workspace>>> conventions;
    {
        std::lock_guard lock(conventionsLock_);
        conventions.swap(conventions_);
    }
    for (auto& [root, workspace] : conventions)
        workspace->Dispose();
}

} // namespace quorvale::php::languageserver
