/*
 * Follows a folder tree with one inotify watch per folder and reports what happens in it through a
 * handler. The constructor records the tree as it stands; a thread then waits for kernel events,
 * turns them into paths, updates the recorded entries and calls the handler. The record tells news
 * from repeats and lets a rescan work out what was missed when the kernel queue overflows. The
 * first half of a rename is held back until the second arrives or is given up. Destruction wakes
 * the thread and waits for it, unless it runs on that very thread.
 */
#include "project/filesystem/FileSystemWatcher.h"

#include "text/UniqueFd.h"
#include "text/Utf.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvale::utils::filesystem {

namespace {

// IN_CLOSE_WRITE gives one event when a writer closes the file, where IN_MODIFY could give one for
// each write. IN_EXCL_UNLINK stops events for files that are unlinked but still open.
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                                IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
// How long an unpaired move-from waits for its move-to before it counts as a
// move out of the tree.
constexpr int kPairWaitMs = 20;

struct EntryState {
    int64_t MtimeNs = 0;
    int64_t Size = 0;
    bool IsDirectory = false;
};

// lstat describes a link itself, so a link to a folder is not a directory here and AddTree does
// not descend into it, which rules out cycles. A time of 2 s and 5 ns becomes 2000000005.
std::optional<EntryState> Stat(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return EntryState{static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                      static_cast<int64_t>(st.st_size), S_ISDIR(st.st_mode)};
}

bool IsUnder(const std::string& path, const std::string& dir) {
    return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/';
}

std::string_view NameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
}

// The keys of `map` that are `path` itself or lie below it. Keys below a
// folder sort after "path/", not right after "path" ("path-x" comes between).
template <class Map>
std::vector<std::string> Subtree(const Map& map, const std::string& path) {
    // The keys are copied out, so callers can erase from the map while they go through the result.
    std::vector<std::string> keys;
    if (map.count(path))
        keys.push_back(path);
    for (auto it = map.lower_bound(path + "/"); it != map.end() && IsUnder(it->first, path); ++it)
        keys.push_back(it->first);
    return keys;
}

} // namespace

bool FileSystemWatcher::MatchesFilter(std::u16string_view name, std::u16string_view filter) {
    if (filter.empty() || filter == u"*" || filter == u"*.*")
        return true;
    // Iterative wildcard match with single-star backtracking.
    std::size_t n = 0, f = 0, starF = std::u16string_view::npos, starN = 0;
    // With "ab.cs" and "*.cs" the star is noted at 0; "a" and "b" each fail against ".", which
    // sends the filter back to 1 while the star takes one more character, and then ".cs" matches
    // to the end. Going back to the latest star is enough.
    while (n < name.size()) {
        if (f < filter.size() && (filter[f] == u'?' || filter[f] == name[n])) {
            ++n;
            ++f;
        } else if (f < filter.size() && filter[f] == u'*') {
            starF = f++;
            starN = n;
        } else if (starF != std::u16string_view::npos) {
            f = starF + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (f < filter.size() && filter[f] == u'*')
        ++f;
    return f == filter.size();
}

// The maps and the pending move need no lock: the constructor fills them before the thread starts,
// and after that only Run and what it calls touch them. Stop uses just the atomic flag and the
// eventfd.
class FileSystemWatcher::Impl {
public:
    Impl(std::string root, Options options, Handler handler)
        : root_(std::move(root)), options_(std::move(options)), handler_(std::move(handler)) {
        inotify_ = text::UniqueFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        if (inotify_.Get() < 0)
            throw std::system_error(errno, std::generic_category(), "inotify_init1");
        stop_ = text::UniqueFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
        if (stop_.Get() < 0)
            throw std::system_error(errno, std::generic_category(), "eventfd");
        int wd = inotify_add_watch(inotify_.Get(), root_.c_str(), kWatchMask);
        if (wd < 0)
            throw std::system_error(errno, std::generic_category(), "inotify_add_watch");
        Remember(wd, root_);
        AddTree(root_, false);
    }

    void Stop() {
        // The flag comes first: Emit then drops events still in the buffer, and the write wakes a
        // poll that may have no time limit.
        stopped_.store(true, std::memory_order_release);
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(stop_.Get(), &one, sizeof one);
    }

    void Run() {
        // Aligned for inotify_event because the records are read in place. Each is followed by a
        // name field of `len` bytes, which sets the step to the next.
        alignas(inotify_event) char buffer[64 * 1024];
        pollfd fds[2] = {{inotify_.Get(), POLLIN, 0}, {stop_.Get(), POLLIN, 0}};
        while (!stopped_.load(std::memory_order_acquire)) {
            int timeout = pendingMove_ ? kPairWaitMs : -1;
            int rc = poll(fds, 2, timeout);
            if (rc < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents)
                return;
            if (rc == 0) {
                FlushMove();
                continue;
            }
            ssize_t n = read(inotify_.Get(), buffer, sizeof buffer);
            if (n <= 0)
                continue;
            for (char* p = buffer; p < buffer + n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(p);
                Handle(*ev);
                p += sizeof(inotify_event) + ev->len;
            }
        }
    }

private:
    void Remember(int wd, const std::string& dir) {
        // The kernel returns the same descriptor for a folder that is already watched, even under
        // a new name. The old path is dropped then, so a later Forget of it does not remove the
        // live watch.
        auto old = wdPaths_.find(wd);
        if (old != wdPaths_.end())
            pathWds_.erase(old->second);
        wdPaths_[wd] = dir;
        pathWds_[dir] = wd;
    }

    // Watches every folder below `dir` (not following links) and records the
    // entries found; with `report`, entries not known before are reported.
    void AddTree(const std::string& dir, bool report) {
        std::vector<std::string> pending{dir};
        while (!pending.empty()) {
            std::string current = std::move(pending.back());
            pending.pop_back();
            // The watch is set before the folder is listed, so an entry made in between shows up
            // in the list, the events or both, and the record exposes the repeat. The root got its
            // watch in the constructor.
            if (current != root_ && !pathWds_.count(current)) {
                int wd = inotify_add_watch(inotify_.Get(), current.c_str(), kWatchMask);
                if (wd < 0)
                    continue;
                Remember(wd, current);
            }
            DIR* handle = opendir(current.c_str());
            if (!handle)
                continue;
            while (dirent* entry = readdir(handle)) {
                if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, ".."))
                    continue;
                std::string path = current + "/" + entry->d_name;
                std::optional<EntryState> state = Stat(path);
                if (!state)
                    continue;
                bool known = entries_.count(path) != 0;
                entries_[path] = *state;
                if (report && !known)
                    Emit(FileSystemEvent::ChangeKind::Created, path, {}, state->IsDirectory);
                if (state->IsDirectory)
                    pending.push_back(path);
            }
            closedir(handle);
        }
    }

    void Forget(const std::string& path) {
        entries_.erase(path);
        auto it = entries_.lower_bound(path + "/");
        while (it != entries_.end() && IsUnder(it->first, path))
            it = entries_.erase(it);
        // Watches would follow a folder that was moved out of the tree, so they are removed here.
        // For a deleted folder the kernel drops the watch itself, and a failing call is ignored.
        // Events still queued for a dropped descriptor find no path in Handle and are skipped.
        for (const std::string& dir : Subtree(pathWds_, path)) {
            int wd = pathWds_[dir];
            inotify_rm_watch(inotify_.Get(), wd);
            wdPaths_.erase(wd);
            pathWds_.erase(dir);
        }
    }

    // A watch belongs to the folder and not to its name, so descriptors survive a rename and only
    // the recorded paths change: moving "/r/a" to "/r/b" turns "/r/a/x.cs" into "/r/b/x.cs".
    void MoveTree(const std::string& from, const std::string& to) {
        std::vector<std::pair<std::string, EntryState>> moved;
        for (const std::string& path : Subtree(entries_, from)) {
            moved.emplace_back(to + path.substr(from.size()), entries_[path]);
            entries_.erase(path);
        }
        for (auto& [path, state] : moved)
            entries_[path] = state;
        std::vector<std::pair<int, std::string>> wds;
        for (const std::string& dir : Subtree(pathWds_, from)) {
            wds.emplace_back(pathWds_[dir], to + dir.substr(from.size()));
            pathWds_.erase(dir);
        }
        for (auto& [wd, path] : wds)
            Remember(wd, path);
    }

    // The handler runs on the watching thread, so a slow one delays the reading of further events.
    // The filter limits reports, not the record, which the callers update regardless.
    void Emit(FileSystemEvent::ChangeKind kind, const std::string& path, const std::string& oldPath, bool isDir) {
        if ((isDir && !options_.IncludeDirectoryEvents) || stopped_.load(std::memory_order_acquire))
            return;
        std::u16string name = text::Utf8ToUtf16(NameOf(path));
        bool matches = MatchesFilter(name, options_.Filter);
        // A rename is reported when either name passes: with "*.cs", "a.tmp" becoming "a.cs"
        // counts, and so does the reverse.
        if (!matches && kind == FileSystemEvent::ChangeKind::Renamed)
            matches = MatchesFilter(text::Utf8ToUtf16(NameOf(oldPath)), options_.Filter);
        if (!matches)
            return;
        FileSystemEvent event;
        event.Kind = kind;
        event.FullPath = text::Utf8ToUtf16(path);
        if (!oldPath.empty())
            event.OldFullPath = text::Utf8ToUtf16(oldPath);
        event.IsDirectory = isDir;
        try {
            handler_(event);
        } catch (...) {
            // A failing handler must not stop the watcher.
        }
    }

    // Compares the old record with a fresh scan. A rename missed in the overflow therefore comes
    // out as a creation and a deletion. A folder's own time is not compared, as it moves whenever
    // an entry in it is added or removed.
    void Rescan() {
        std::map<std::string, EntryState> before = std::move(entries_);
        entries_.clear();
        AddTree(root_, false);
        for (auto& [path, state] : entries_) {
            auto old = before.find(path);
            if (old == before.end())
                Emit(FileSystemEvent::ChangeKind::Created, path, {}, state.IsDirectory);
            else if (!state.IsDirectory && (old->second.MtimeNs != state.MtimeNs || old->second.Size != state.Size))
                Emit(FileSystemEvent::ChangeKind::Changed, path, {}, false);
        }
        for (auto& [path, state] : before)
            if (!entries_.count(path)) {
                Emit(FileSystemEvent::ChangeKind::Deleted, path, {}, state.IsDirectory);
                if (state.IsDirectory)
                    Forget(path);
            }
    }

    struct PendingMove {
        uint32_t Cookie = 0;
        std::string Path;
        bool IsDirectory = false;
    };

    void FlushMove() {
        if (!pendingMove_)
            return;
        PendingMove move = std::move(*pendingMove_);
        pendingMove_.reset();
        Forget(move.Path);
        Emit(FileSystemEvent::ChangeKind::Deleted, move.Path, {}, move.IsDirectory);
    }

    void Handle(const inotify_event& ev) {
        if (ev.mask & IN_Q_OVERFLOW) {
            FlushMove();
            Rescan();
            return;
        }
        // The kernel sends this once a watch is gone, be it through a deleted folder or
        // inotify_rm_watch. After Forget there is nothing left to erase.
        if (ev.mask & IN_IGNORED) {
            auto it = wdPaths_.find(ev.wd);
            if (it != wdPaths_.end()) {
                pathWds_.erase(it->second);
                wdPaths_.erase(it);
            }
            return;
        }
        auto dirIt = wdPaths_.find(ev.wd);
        if (dirIt == wdPaths_.end() || ev.len == 0)
            return;
        std::string path = dirIt->second + "/" + ev.name;
        bool isDir = (ev.mask & IN_ISDIR) != 0;

        // Anything but the matching half settles the pending move first, which keeps reports in
        // order. With cookie 7 pending, only an IN_MOVED_TO with cookie 7 gets past, so a move
        // still pending below is the right one.
        if (pendingMove_ && !((ev.mask & IN_MOVED_TO) && ev.cookie == pendingMove_->Cookie))
            FlushMove();

        if (ev.mask & IN_MOVED_FROM) {
            pendingMove_ = PendingMove{ev.cookie, path, isDir};
        } else if (ev.mask & IN_MOVED_TO) {
            if (pendingMove_) {
                PendingMove move = std::move(*pendingMove_);
                pendingMove_.reset();
                // A rename may overwrite its target, so what was known under the new name goes
                // before the moved entries take its place.
                Forget(path);
                MoveTree(move.Path, path);
                if (auto state = Stat(path))
                    entries_[path] = *state;
                Emit(FileSystemEvent::ChangeKind::Renamed, path, move.Path, isDir);
            } else {
                // Moved in from outside the tree: when it replaces an entry we
                // knew, it is still new content under that name.
                Created(path, isDir, true);
            }
        } else if (ev.mask & IN_CREATE) {
            Created(path, isDir);
        } else if (ev.mask & IN_DELETE) {
            Forget(path);
            Emit(FileSystemEvent::ChangeKind::Deleted, path, {}, isDir);
        } else if (ev.mask & IN_CLOSE_WRITE) {
            if (auto state = Stat(path))
                entries_[path] = *state;
            Emit(FileSystemEvent::ChangeKind::Changed, path, {}, false);
        } else if (ev.mask & IN_ATTRIB) {
            std::optional<EntryState> state = Stat(path);
            if (!state)
                return;
            // Touching a file changes its modification time and is reported; a change of
            // permissions alone leaves the time as it was and is not.
            auto old = entries_.find(path);
            bool changed = old == entries_.end() || old->second.MtimeNs != state->MtimeNs;
            entries_[path] = *state;
            if (changed && !state->IsDirectory)
                Emit(FileSystemEvent::ChangeKind::Changed, path, {}, false);
        }
    }

    void Created(const std::string& path, bool isDir, bool movedIn = false) {
        // The scan of a new folder may have reported the entry already; an
        // entry moved in over a known one differs from what the scan saw.
        auto old = entries_.find(path);
        std::optional<EntryState> state = Stat(path);
        bool report = old == entries_.end() ||
                      (movedIn && state && (old->second.MtimeNs != state->MtimeNs || old->second.Size != state->Size));
        if (state)
            entries_[path] = *state;
        if (report)
            Emit(FileSystemEvent::ChangeKind::Created, path, {}, isDir);
        // Folders made in quick succession, such as a/b/c, may exist before "a" is watched. The
        // scan reports them, and events that still arrive for them find the entries known.
        if (isDir)
            AddTree(path, true);
    }

    std::string root_;
    Options options_;
    Handler handler_;
    text::UniqueFd inotify_;
    text::UniqueFd stop_;
    // wdPaths_ and pathWds_ mirror each other and change together. The maps keyed by path are
    // ordered because Subtree and Forget need the paths below a folder side by side.
    std::unordered_map<int, std::string> wdPaths_;
    std::map<std::string, int> pathWds_;
    std::map<std::string, EntryState> entries_;
    std::optional<PendingMove> pendingMove_;
    std::atomic<bool> stopped_{false};
};

FileSystemWatcher::FileSystemWatcher(const std::u16string& folder, Options options, Handler handler) : folder_(folder) {
    std::string root = text::Utf16ToUtf8(folder);
    // "/src//" becomes "/src", since paths are built as folder, slash and name; "/" alone is kept.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    impl_ = std::make_shared<Impl>(std::move(root), std::move(options), std::move(handler));
    // The thread shares the state, so a handler that drops its own watcher
    // leaves the loop running on valid state until it returns.
    thread_ = std::thread([impl = impl_] { impl->Run(); });
}

FileSystemWatcher::~FileSystemWatcher() {
    impl_->Stop();
    // A thread cannot join itself, so a handler that destroys its own watcher takes the first
    // branch. In the other case the join means no handler runs once the destructor has returned.
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

} // namespace quorvale::utils::filesystem
