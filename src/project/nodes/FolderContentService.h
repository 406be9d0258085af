// Which files lie in one project folder, and when one of them changes.
//
// The walk is breadth-first, skips folders that never hold project sources
// (version-control and editor folders), follows a folder link to its target
// once, and lists no folder twice. A link whose target is the walk's root or
// one of its ancestors is not followed: it would walk the whole disk.
//
// Watching is on demand (`EnsureFsWatcher`): one operating-system watcher over
// the tree, whose events are filtered and raised as `_file_event` on the
// watcher's thread. Handlers' failures are dropped. After `Dispose` no
// watcher is made and no event raised.
#pragma once

#include "project/filesystem/FileSystemWatcher.h"
#include "text/EventSource.h"
#include "text/FolderContentChangedEventArgs.h"

#include <atomic>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quorvale::php::nodes::project {

class FolderWalk;

/// The files of a walk, produced as they are pulled (an input range). A
/// failure while listing a folder's files ends the sequence by throwing it
/// from the increment that reaches it.
class FileSequence {
public:
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::u16string;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::u16string*;
        using reference = const std::u16string&;

        iterator() = default;
        explicit iterator(FolderWalk* walk);
        reference operator*() const { return current_; }
        pointer operator->() const { return &current_; }
        iterator& operator++();
        void operator++(int) { ++*this; }
        friend bool operator==(const iterator& a, const iterator& b) { return a.walk_ == b.walk_; }

    private:
        FolderWalk* walk_ = nullptr;
        std::u16string current_;
    };

    explicit FileSequence(std::shared_ptr<FolderWalk> walk) : walk_(std::move(walk)) {}
    /// A sequence over files already listed.
    static FileSequence FromList(std::vector<std::u16string> files);
    /// Starts the walk; a sequence is walked once.
    iterator begin() { return iterator(walk_.get()); }
    iterator end() { return iterator(); }

private:
    std::shared_ptr<FolderWalk> walk_;
};

class IProjectFolderContentService {
public:
    using FileAction = std::function<void(const std::u16string& path)>;
    using FileFilter = std::function<bool(const std::u16string& path)>;
    virtual ~IProjectFolderContentService() = default;
    /// The files whose names match "*.<extension>" ("php" and ".php" alike; empty for all).
    virtual FileSequence EnumerateFiles(const std::u16string& extension) = 0;
    /// Calls `fileAction` for each accepted file matching `pattern` below `startFolder` (or the root).
    virtual void EnumerateFiles(const FileAction& fileAction, const std::optional<std::u16string>& startFolder,
                                const std::u16string& pattern, const FileFilter& filter,
                                std::stop_token cancellation) = 0;
};

class FolderContentService : public IProjectFolderContentService {
public:
    using FileEvent = utils::EventSource<FolderContentService&, const FolderContentChangedEventArgs&>;

    /// An empty path fails with an argument error "Cannot be empty." naming "path".
    FolderContentService(const std::u16string& path, bool watchEnabled);
    ~FolderContentService() override;

    const std::u16string& RootPath() const noexcept { return rootPath_; }

    FileSequence EnumerateFiles(const std::u16string& extension) override;
    void EnumerateFiles(const FileAction& fileAction, const std::optional<std::u16string>& startFolder,
                        const std::u16string& pattern, const FileFilter& filter, std::stop_token cancellation) override;

    static bool IsIncludedFolder(std::u16string_view path);
    bool IsIncludedFile(std::u16string_view fullPath) const;

    /// The watcher, made on the first call when watching is enabled and the
    /// service is not disposed; concurrent first calls leave one watcher.
    /// Callers must not keep it past the service: its events call the service.
    std::shared_ptr<utils::filesystem::FileSystemWatcher> EnsureFsWatcher();
    FileEvent& _file_event() noexcept { return fileEvent_; }
    void Dispose();

private:
    void Walk(const FileAction& action, const std::optional<std::u16string>& startFolder, const std::u16string& pattern,
              const FileFilter& filter, const std::stop_token& cancellation, bool throwOnFileErrors);
    void OnFsEvent(const utils::filesystem::FileSystemEvent& event);
    void Raise(int32_t kind, const std::u16string& path);

    std::u16string rootPath_;
    bool watchEnabled_;
    // Guarded by a mutex held only to read or publish the pointer.
    std::mutex watcherLock_;
    std::shared_ptr<utils::filesystem::FileSystemWatcher> watcher_;
    std::atomic<bool> raising_{false};
    std::atomic<int32_t> disposed_{0};
    FileEvent fileEvent_;
};

} // namespace quorvale::php::nodes::project
