// The walk of a workspace folder: every file below it, each folder entered
// once.
//
// A folder is known by its identity, its canonical path, not by the text it
// was reached by: a link to "." or to a folder the walk already entered (two
// links into one shared folder, or a link next to its own target) adds no
// second visit. A link to the walk's start folder or to one of its ancestors
// is never followed: it would walk the whole disk. A link to a folder
// elsewhere is walked like any folder.
//
// The walk is depth first in listing order (a folder's files, then its
// sub-folders one after another) and iterative, so deep trees cannot exhaust
// the stack. A folder that cannot be listed is logged and skipped; the walk
// goes on with the rest.
#pragma once

#include "server/FileSystemEntry.h"
#include "server/IFileSystem.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_set>

namespace quorvale::php::languageserver {

class FolderEnumerator {
public:
    /// What the walk asks of the project. Empty members take their default.
    struct Hooks {
        /// Empty: never disposed.
        std::function<bool()> IsDisposed;
        /// Whether the composer packages take the folder or file; empty: the
        /// project has no composer packages.
        std::function<bool(std::u16string_view path, bool flag)> ComposerTryHandle;
        /// Empty: no folder is the composer cache.
        std::function<bool(std::u16string_view path)> IsComposerCachePath;
        /// Asked for folders only; empty: nothing is ignored.
        std::function<bool(std::u16string_view path)> IsIgnoredFileName;
        /// A whole error line for the project's log.
        std::function<void(std::u16string_view line)> LogError;
    };
    using FileAction = std::function<void(std::u16string_view filePath)>;
    using FileMatcher = std::function<bool(std::u16string_view path)>;

    /// The identities (canonical paths) of the folders a walk has entered. One
    /// set may span several walks, which then share their visits.
    class VisitedSet {
    public:
        /// False when the identity was there already.
        bool Add(std::string identity) { return identities_.insert(std::move(identity)).second; }
        bool Contains(const std::string& identity) const { return identities_.contains(identity); }
        std::size_t Count() const noexcept { return identities_.size(); }
        void Clear() noexcept;

    private:
        std::unordered_set<std::string> identities_;
    };

    /// A visited set borrowed from a process-wide pool; given back emptied
    /// when the lease ends.
    class VisitedLease {
    public:
        VisitedLease();
        VisitedLease(VisitedLease&&) noexcept = default;
        VisitedLease& operator=(VisitedLease&&) noexcept;
        ~VisitedLease();
        VisitedSet& operator*() const noexcept { return *set_; }
        VisitedSet* operator->() const noexcept { return set_.get(); }

    private:
        std::unique_ptr<VisitedSet> set_;
    };
    static VisitedLease RentVisitedSet() { return VisitedLease(); }

    /// Both are used by every walk; the file system must outlive the
    /// enumerator.
    FolderEnumerator(IFileSystem& fileSystem, Hooks hooks);

    /// Calls `action` with every file below `path` (a local path or a file
    /// URI; nothing for a URI without a local path). Hooks and the action get
    /// local paths; a folder link's files come under the link's target. Stops
    /// as soon as `token` is cancelled or the project is disposed. Failures of
    /// the action and the hooks reach the caller. Concurrent walks are safe
    /// when each has its own visited set.
    void EnumerateFilesInFolder(std::u16string_view path, const FileAction& action, bool flag, VisitedSet& visited,
                                std::stop_token token = {}) const;

    /// Walks each start path in order, sharing one visited set, with the flag
    /// false, until `token` is cancelled. A file goes to `action` when the
    /// matcher of `pattern` and then `predicate` (when given) accept it.
    /// Nothing without an action.
    void EnumerateFiles(std::span<const std::u16string> startPaths, const FileAction& action,
                        std::u16string_view pattern, const FileMatcher& predicate, std::stop_token token) const;

    /// The test of a file path for a pattern, all comparisons ordinal and
    /// ignoring case: empty → every path; ".ext" → the path ends with it;
    /// "*rest" → the path ends with the rest; otherwise the file name equals
    /// the pattern.
    static FileMatcher MakeFileMatcher(std::u16string_view pattern);

private:
    IFileSystem& fileSystem_;
    Hooks hooks_;
};

} // namespace quorvale::php::languageserver
