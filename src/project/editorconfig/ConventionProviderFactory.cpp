#include "project/editorconfig/ConventionProviderFactory.h"

#include "project/editorconfig/DefaultFileSystemWatcher.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <fstream>
#include <sys/stat.h>

namespace quorvale::editorconfig {

ConventionProviderFactory::ConventionProviderFactory()
    : ConventionProviderFactory(&CreateFileSystemWatcher, &TryOpenFile) {}

ConventionProviderFactory::ConventionProviderFactory(WatcherFactory watcherFactory, FileReaderCreator fileReaderCreator)
    : watcherFactory_(std::move(watcherFactory)), fileReaderCreator_(std::move(fileReaderCreator)) {
    if (!fileReaderCreator_)
        throw ArgumentNullException("fileReaderCreator");
}

std::shared_ptr<IFileSystemWatcher>
ConventionProviderFactory::CreateFileSystemWatcher(const std::u16string& folder,
                                                   const std::optional<std::u16string>& filter) {
    return std::make_shared<DefaultFileSystemWatcher>(folder, filter);
}

std::unique_ptr<std::istream> ConventionProviderFactory::TryOpenFile(const std::u16string& path) {
    try {
        std::string native = text::Utf16ToUtf8(path);
        struct stat st {};
        if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return nullptr;
        auto stream = std::make_unique<std::ifstream>(native, std::ios::binary);
        if (!*stream)
            return nullptr;
        return stream;
    } catch (...) {
        return nullptr;
    }
}

bool ConventionProviderFactory::TryHookWatcher(Workspace* workspace) const {
    if (!workspace || !watcherFactory_)
        return false;
    try {
        std::shared_ptr<IFileSystemWatcher> watcher = watcherFactory_(workspace->Root(), u".editorconfig");
        if (!watcher)
            return false;
        watcher->FileAdded().Add([workspace](IFileSystemWatcher&, const FileChangedEventArgs& e) {
            workspace->InvalidateEditorConfigFile(e.FullPath, true);
        });
        watcher->FileChanged().Add([workspace](IFileSystemWatcher&, const FileChangedEventArgs& e) {
            workspace->InvalidateEditorConfigFile(e.FullPath, false);
        });
        watcher->FileRemoved().Add([workspace](IFileSystemWatcher&, const FileChangedEventArgs& e) {
            workspace->InvalidateEditorConfigFile(e.FullPath, false);
        });
        // The workspace's dispose list owns the watcher; disposing stops it
        // before the workspace goes away.
        workspace->OnDisposed().Add([watcher](Workspace&) { watcher->Dispose(); });
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace quorvale::editorconfig
