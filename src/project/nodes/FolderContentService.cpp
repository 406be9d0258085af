/*
 * Lists the files under a root folder and reports changes to them. Both `EnumerateFiles` overloads
 * run on `FolderWalk`, one lazily through `FileSequence` and the other by calling an action for
 * each file. The watcher half is separate: `EnsureFsWatcher` publishes a watcher under a lock, its
 * thread enters through `OnFsEvent`, and `Raise` passes accepted events on. The flags `raising_`
 * and `disposed_` gate those events, and `Dispose` must run before the service's memory goes away,
 * because the watcher's callback holds `this`.
 */
#include "project/nodes/FolderContentService.h"

#include "project/InvariantText.h"
#include "project/filesystem/PathUtils.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <deque>
#include <filesystem>
#include <unordered_set>

namespace quorvale::php::nodes::project {

namespace fs = std::filesystem;
using utils::filesystem::FileSystemEvent;
using utils::filesystem::FileSystemWatcher;
using utils::filesystem::IsDirectorySeparator;

FolderContentService::FolderContentService(const std::u16string& path, bool watchEnabled)
    : rootPath_(path), watchEnabled_(watchEnabled) {
    if (path.empty())
        throw ArgumentException("path", "Cannot be empty.");
}

FolderContentService::~FolderContentService() {
    Dispose();
}

// Takes a full path or a bare name and judges only the last segment. A path ending in a separator
// has an empty last segment and is refused.
bool FolderContentService::IsIncludedFolder(std::u16string_view path) {
    std::size_t slash = path.find_last_of(u"\\/");
    std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return false;
    for (std::u16string_view excluded : {u".vs", u".vscode", u".git", u".svn", u".gh", u".DS_Store"})
        if (utils::EqualsIgnoreAsciiCase(name, excluded))
            return false;
    // A prefix test, so "$tf", "$TF1" and the like are all left out.
    if (name.size() >= 3 && utils::EqualsIgnoreAsciiCase(name.substr(0, 3), u"$tf"))
        return false;
    return true;
}

// Expects a path below the root: only its length is compared with the root's, not its text. The
// first folder below the root decides. With root "/p", "/p/.git/x" leaves ".git" and is refused,
// "/p/src/a.php" leaves "src" and is accepted, and "/p/a.php" has no folder left and is accepted.
bool FolderContentService::IsIncludedFile(std::u16string_view fullPath) const {
    if (fullPath.size() <= rootPath_.size())
        return false;
    std::u16string_view rest = fullPath.substr(rootPath_.size());
    if (IsDirectorySeparator(rest[0]))
        rest.remove_prefix(1);
    std::size_t sep = rest.find_first_of(u"\\/");
    if (sep == std::u16string_view::npos)
        return true;
    return IsIncludedFolder(rest.substr(0, sep));
}

namespace {

// The target of a folder link, or the folder itself.
fs::path Resolve(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_symlink(folder, ec)) {
        // When the target can't be resolved, the link's own path is used instead.
        fs::path target = fs::canonical(folder, ec);
        if (!ec)
            return target;
    }
    return folder;
}

// Compares whole path components, not characters: "/home" is an ancestor of "/home/me/app", but
// "/home/me/ap" is not. Equal paths also answer true.
bool IsSameOrAncestor(const fs::path& candidate, const fs::path& of) {
    auto c = candidate.begin(), o = of.begin();
    for (; c != candidate.end(); ++c, ++o)
        if (o == of.end() || *c != *o)
            return false;
    return true;
}

} // namespace

// The state of one breadth-first walk, advanced one file at a time.
class FolderWalk {
public:
    FolderWalk(const std::u16string& rootPath, const std::optional<std::u16string>& startFolder, std::u16string pattern,
               IProjectFolderContentService::FileFilter filter, std::stop_token cancellation, bool throwOnFileErrors)
        : pattern_(std::move(pattern)), filter_(std::move(filter)), cancellation_(std::move(cancellation)),
          throwOnFileErrors_(throwOnFileErrors) {
        // Returning before anything is queued leaves a walk that ends at the first `Next`, without
        // an error. The same holds for a start folder that doesn't begin with the root path.
        if (cancellation_.stop_requested())
            return;
        if (startFolder && !utils::StartsWithIgnoreCase(*startFolder, rootPath))
            return;
        std::error_code ec;
        // Canonical, because link targets are canonical too when they are compared with it.
        root_ = fs::weakly_canonical(fs::path(text::Utf16ToUtf8(rootPath)), ec);
        queue_.emplace_back(text::Utf16ToUtf8(startFolder ? *startFolder : rootPath));
    }

    /// A walk over files already listed: it only hands them out.
    explicit FolderWalk(std::vector<std::u16string> files) : throwOnFileErrors_(false), files_(std::move(files)) {}

    /// The next accepted file; false at the end of the walk or on cancellation.
    bool Next(std::u16string& path) {
        // Each round does the first thing that applies: hand out a listed file, throw a kept
        // error, queue the subfolders of the finished folder, open the next one. Subfolders are
        // therefore read only after the folder's files have been consumed. On false, `path` may
        // still hold a file that the filter refused.
        for (;;) {
            if (cancellation_.stop_requested())
                return false;
            if (nextFile_ < files_.size()) {
                path = std::move(files_[nextFile_++]);
                if (!filter_ || filter_(path))
                    return true;
                continue;
            }
            // Thrown only after the files listed before the failure have been handed out, and
            // cleared first so that it isn't thrown twice.
            if (pendingError_) {
                std::exception_ptr error = std::move(pendingError_);
                pendingError_ = nullptr;
                std::rethrow_exception(error);
            }
            if (current_) {
                QueueSubfolders(*current_);
                current_.reset();
            }
            if (!OpenNextFolder())
                return false;
        }
    }

private:
    bool OpenNextFolder() {
        while (!queue_.empty()) {
            fs::path folder = std::move(queue_.front());
            queue_.pop_front();
            std::error_code ec;
            bool isLink = fs::is_symlink(folder, ec);
            fs::path target = Resolve(folder);
            // A link to the root or above it would walk the whole disk.
            if (isLink && IsSameOrAncestor(target, root_))
                continue;
            // The key is the resolved path, so two links to one target are walked once.
            if (!visited_.insert(target.lexically_normal().string()).second)
                continue;
            // Lists the target, not the link, so files found through a link carry the target's
            // path: with "/p/lib" linked to "/opt/lib" they come out as "/opt/lib/a.php".
            ListFiles(target);
            current_ = std::move(target);
            return true;
        }
        return false;
    }

    void ListFiles(const fs::path& folder) {
        files_.clear();
        nextFile_ = 0;
        try {
            for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
                std::error_code ec;
                if (!entry.is_regular_file(ec))
                    continue;
                if (FileSystemWatcher::MatchesFilter(text::Utf8ToUtf16(entry.path().filename().string()), pattern_))
                    files_.push_back(text::Utf8ToUtf16(entry.path().string()));
            }
        } catch (const fs::filesystem_error&) {
            // The exception is kept for `Next` to throw. Without the flag the folder's remaining
            // files are skipped and the walk goes on.
            if (throwOnFileErrors_)
                pendingError_ = std::current_exception();
        }
    }

    void QueueSubfolders(const fs::path& folder) {
        try {
            for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
                if (cancellation_.stop_requested())
                    return;
                std::error_code ec;
                // Excluded folders are dropped here, before they are queued, so nothing beneath
                // them is visited. A folder that can't be read adds no further subfolders,
                // whatever `throwOnFileErrors_` says.
                if (entry.is_directory(ec) &&
                    FolderContentService::IsIncludedFolder(text::Utf8ToUtf16(entry.path().filename().string())))
                    queue_.push_back(entry.path());
            }
        } catch (const fs::filesystem_error&) {
        }
    }

    std::u16string pattern_;
    IProjectFolderContentService::FileFilter filter_;
    std::stop_token cancellation_;
    bool throwOnFileErrors_;
    fs::path root_;
    std::deque<fs::path> queue_;
    std::unordered_set<std::string> visited_;
    // The folder whose files are being handed out and whose subfolders are not queued yet.
    std::optional<fs::path> current_;
    std::vector<std::u16string> files_;
    std::size_t nextFile_ = 0;
    std::exception_ptr pendingError_;
};

FileSequence FileSequence::FromList(std::vector<std::u16string> files) {
    return FileSequence(std::make_shared<FolderWalk>(std::move(files)));
}

// Pulls the first file at once, so that `*begin()` is valid; a listing error can thus already come
// out of `begin()`. The walk is a raw pointer, so the sequence must outlive its iterators.
FileSequence::iterator::iterator(FolderWalk* walk) : walk_(walk) {
    ++*this;
}

FileSequence::iterator& FileSequence::iterator::operator++() {
    // A null walk is what the default-built end iterator holds, so clearing it makes the two
    // equal.
    if (walk_ && !walk_->Next(current_))
        walk_ = nullptr;
    return *this;
}

// "php" and ".php" both become "*.php". The walk copies what it needs, so the sequence doesn't
// depend on the service staying alive. Listing errors are thrown to the consumer.
FileSequence FolderContentService::EnumerateFiles(const std::u16string& extension) {
    std::u16string pattern = extension.empty() ? u"*" : extension[0] == u'.' ? u"*" + extension : u"*." + extension;
    return FileSequence(
        std::make_shared<FolderWalk>(rootPath_, std::nullopt, pattern, nullptr, std::stop_token(), true));
}

void FolderContentService::EnumerateFiles(const FileAction& fileAction,
                                          const std::optional<std::u16string>& startFolder,
                                          const std::u16string& pattern, const FileFilter& filter,
                                          std::stop_token cancellation) {
    // Unlike in the other overload, a pattern without a leading dot is used as it stands: ".php"
    // becomes "*.php", but "php" stays "php". Listing errors are swallowed here.
    std::u16string p = pattern.empty() ? u"*" : pattern[0] == u'.' ? u"*" + pattern : pattern;
    FolderWalk walk(rootPath_, startFolder, p, filter, std::move(cancellation), false);
    for (std::u16string path; walk.Next(path);)
        fileAction(path);
}

std::shared_ptr<FileSystemWatcher> FolderContentService::EnsureFsWatcher() {
    std::shared_ptr<FileSystemWatcher> current;
    {
        std::lock_guard lock(watcherLock_);
        current = watcher_;
    }
    if (current || disposed_.load(std::memory_order_acquire) || !watchEnabled_)
        return current;
    std::shared_ptr<FileSystemWatcher> created;
    try {
        // Built outside the lock, so two first callers may both get this far; the check below
        // picks one. A failure answers null and leaves `watcher_` empty, so a later call tries
        // again.
        created = std::make_shared<FileSystemWatcher>(rootPath_, FileSystemWatcher::Options{},
                                                      [this](const FileSystemEvent& e) { OnFsEvent(e); });
    } catch (const std::exception&) {
        return nullptr;
    }
    bool won = false;
    {
        std::lock_guard lock(watcherLock_);
        // `disposed_` is read again under the lock. `Dispose` sets it before taking the lock, so a
        // watcher is either published in time to be swapped out there or not published at all.
        if (!watcher_ && !disposed_.load(std::memory_order_acquire)) {
            watcher_ = created;
            won = true;
        } else {
            current = watcher_;
        }
    }
    if (!won) {
        created.reset(); // the loser's watcher stops here, outside the lock
        return current;
    }
    // Opened only after publishing; until then `OnFsEvent` drops what the new watcher reports.
    raising_.store(true, std::memory_order_release);
    return created;
}

// Kind 0 is created, 1 changed and 2 deleted. The outer catch also covers a failure while building
// the event arguments.
void FolderContentService::Raise(int32_t kind, const std::u16string& path) {
    try {
        fileEvent_.RaiseIgnoringErrors(*this, FolderContentChangedEventArgs(kind, path));
    } catch (...) {
    }
}

void FolderContentService::OnFsEvent(const FileSystemEvent& e) {
    if (!raising_.load(std::memory_order_acquire) || disposed_.load(std::memory_order_acquire))
        return;
    switch (e.Kind) {
    case FileSystemEvent::ChangeKind::Created:
        if (IsIncludedFile(e.FullPath))
            Raise(0, e.FullPath);
        break;
    case FileSystemEvent::ChangeKind::Changed:
        if (IsIncludedFile(e.FullPath))
            Raise(1, e.FullPath);
        break;
    case FileSystemEvent::ChangeKind::Deleted:
        if (IsIncludedFile(e.FullPath))
            Raise(2, e.FullPath);
        break;
    case FileSystemEvent::ChangeKind::Renamed:
        // A rename is reported as a deletion of the old path and then a creation of the new one.
        // One included side is enough to raise both.
        if (IsIncludedFile(e.FullPath) || IsIncludedFile(e.OldFullPath)) {
            Raise(2, e.OldFullPath);
            Raise(0, e.FullPath);
        }
        break;
    }
}

// May be called again, as the destructor does; a second call finds no watcher to stop.
void FolderContentService::Dispose() {
    disposed_.exchange(1, std::memory_order_acq_rel);
    std::shared_ptr<FileSystemWatcher> watcher;
    {
        std::lock_guard lock(watcherLock_);
        watcher.swap(watcher_);
    }
    watcher.reset(); // waits for the watcher's thread, outside the lock
}

} // namespace quorvale::php::nodes::project
