#include "project/editorconfig/DefaultFileSystemWatcher.h"

#include "text/Exceptions.h"

namespace quorvale::editorconfig {

using utils::filesystem::FileSystemEvent;

FileChangedEventArgs::FileChangedEventArgs(std::u16string fullpath) : FullPath(std::move(fullpath)) {
    if (FullPath.empty())
        throw ArgumentNullException("fullpath");
}

DefaultFileSystemWatcher::DefaultFileSystemWatcher(const std::u16string& folder,
                                                   const std::optional<std::u16string>& filter) {
    if (folder.empty())
        return;
    utils::filesystem::FileSystemWatcher::Options options;
    options.Filter = filter ? *filter : u"*.*";
    options.IncludeDirectoryEvents = false;
    try {
        watcher_ = std::make_unique<utils::filesystem::FileSystemWatcher>(
            folder, options, [this](const FileSystemEvent& event) { OnEvent(event); });
    } catch (const std::exception&) {
        watcher_.reset();
    }
}

DefaultFileSystemWatcher::~DefaultFileSystemWatcher() {
    Dispose();
}

void DefaultFileSystemWatcher::Dispose() {
    std::unique_ptr<utils::filesystem::FileSystemWatcher> watcher;
    {
        std::lock_guard lock(mutex_);
        watcher = std::move(watcher_);
    }
    // Destroying the watcher waits for its thread, outside the lock.
}

bool DefaultFileSystemWatcher::IsWatching() const {
    std::lock_guard lock(mutex_);
    return watcher_ != nullptr;
}

void DefaultFileSystemWatcher::OnEvent(const FileSystemEvent& event) {
    switch (event.Kind) {
    case FileSystemEvent::ChangeKind::Created:
        fileAdded_.RaiseIgnoringErrors(*this, FileChangedEventArgs(event.FullPath));
        break;
    case FileSystemEvent::ChangeKind::Changed:
        fileChanged_.RaiseIgnoringErrors(*this, FileChangedEventArgs(event.FullPath));
        break;
    case FileSystemEvent::ChangeKind::Deleted:
        fileRemoved_.RaiseIgnoringErrors(*this, FileChangedEventArgs(event.FullPath));
        break;
    case FileSystemEvent::ChangeKind::Renamed:
        fileRemoved_.RaiseIgnoringErrors(*this, FileChangedEventArgs(event.OldFullPath));
        fileAdded_.RaiseIgnoringErrors(*this, FileChangedEventArgs(event.FullPath));
        break;
    }
}

} // namespace quorvale::editorconfig
