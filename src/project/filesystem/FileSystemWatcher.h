// The operating-system file watcher: Linux inotify over a folder tree.
//
// One watch per folder; folders that appear later (created or moved in) are
// watched as they appear, and the entries found in them are reported as
// created, since they may have been made before the watch existed. A move
// inside the tree is reported as one rename; a move out of the tree as a
// deletion, a move into it as a creation. When the kernel's queue overflows,
// the tree is scanned again and the differences from the last known state are
// reported as creations, changes and deletions.
//
// Threads: the handler runs on the watcher's own thread, one event at a time;
// the destructor stops that thread and waits for it, so no handler runs after
// it returns (called from the handler itself, it stops the thread without
// waiting). Exceptions thrown by the handler are dropped.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace quorvale::utils::filesystem {

struct FileSystemEvent {
    enum class ChangeKind { Created, Changed, Deleted, Renamed };
    ChangeKind Kind = ChangeKind::Changed;
    /// The path of the entry (for a rename, its new path).
    std::u16string FullPath;
    /// For a rename, the path before it; otherwise empty.
    std::u16string OldFullPath;
    bool IsDirectory = false;
};

class FileSystemWatcher {
public:
    using Handler = std::function<void(const FileSystemEvent&)>;
    struct Options {
        /// A name pattern with "*" and "?"; "*" and "*.*" take every name.
        std::u16string Filter = u"*.*";
        /// Report events of folders themselves, not only of files.
        bool IncludeDirectoryEvents = true;
    };

    /// Starts watching `folder` and all its subfolders. Fails with a
    /// `std::system_error` when inotify cannot be used or the folder not watched.
    FileSystemWatcher(const std::u16string& folder, Options options, Handler handler);
    ~FileSystemWatcher();
    FileSystemWatcher(const FileSystemWatcher&) = delete;
    FileSystemWatcher& operator=(const FileSystemWatcher&) = delete;

    const std::u16string& Folder() const noexcept { return folder_; }

    /// Wildcard match of one name with "*" and "?", case-sensitive as the file system is.
    static bool MatchesFilter(std::u16string_view name, std::u16string_view filter);

private:
    class Impl;
    std::u16string folder_;
    std::shared_ptr<Impl> impl_;
    std::thread thread_;
};

} // namespace quorvale::utils::filesystem
