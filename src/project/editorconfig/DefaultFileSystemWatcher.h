// An `IFileSystemWatcher` over the operating system's watcher, for one folder
// tree and a file-name filter. Events arrive on the watcher's thread; errors
// thrown by handlers are dropped.
#pragma once

#include "project/editorconfig/IFileSystemWatcher.h"
#include "project/filesystem/FileSystemWatcher.h"

#include <memory>
#include <mutex>
#include <optional>

namespace quorvale::editorconfig {

class DefaultFileSystemWatcher : public IFileSystemWatcher {
public:
    /// No watcher is made for an empty folder, nor when starting one fails.
    DefaultFileSystemWatcher(const std::u16string& folder, const std::optional<std::u16string>& filter);
    ~DefaultFileSystemWatcher() override;

    Event& FileAdded() override { return fileAdded_; }
    Event& FileRemoved() override { return fileRemoved_; }
    Event& FileChanged() override { return fileChanged_; }
    void Dispose() override;
    bool IsWatching() const;

private:
    void OnEvent(const utils::filesystem::FileSystemEvent& event);

    Event fileAdded_;
    Event fileRemoved_;
    Event fileChanged_;
    mutable std::mutex mutex_;
    std::unique_ptr<utils::filesystem::FileSystemWatcher> watcher_;
};

} // namespace quorvale::editorconfig
