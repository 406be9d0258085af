// How a workspace of .editorconfig files opens and watches its files.
#pragma once

#include "project/editorconfig/IFileSystemWatcher.h"
#include "project/editorconfig/Workspace.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvale::editorconfig {

class ConventionProviderFactory {
public:
    using WatcherFactory = std::function<std::shared_ptr<IFileSystemWatcher>(
        const std::u16string& folder, const std::optional<std::u16string>& filter)>;

    /// The default functions: `CreateFileSystemWatcher` and `TryOpenFile`.
    ConventionProviderFactory();
    /// `fileReaderCreator` is required (argument error naming "fileReaderCreator");
    /// without a watcher factory nothing is watched.
    ConventionProviderFactory(WatcherFactory watcherFactory, FileReaderCreator fileReaderCreator);

    const WatcherFactory& GetWatcherFactory() const noexcept { return watcherFactory_; }
    const FileReaderCreator& GetFileReaderCreator() const noexcept { return fileReaderCreator_; }

    static std::shared_ptr<IFileSystemWatcher> CreateFileSystemWatcher(const std::u16string& folder,
                                                                       const std::optional<std::u16string>& filter);
    /// A stream over the file when it exists, else (or on any error) nothing.
    static std::unique_ptr<std::istream> TryOpenFile(const std::u16string& path);

    /// Watches the workspace's root for .editorconfig files and invalidates
    /// what changes; the watcher lives until the workspace is disposed.
    /// False without a workspace or watcher factory, or when hooking fails.
    bool TryHookWatcher(Workspace* workspace) const;

private:
    WatcherFactory watcherFactory_;
    FileReaderCreator fileReaderCreator_;
};

} // namespace quorvale::editorconfig
