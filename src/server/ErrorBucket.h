// The diagnostics of every file of one project, by kind, with the files whose
// diagnostics changed since they were last published. Producers on any
// thread replace a kind of a file as a whole; the server's steps drain the
// changed files. Files open in the editor have a set of their own, drained
// first. Every change is numbered, and publishing goes through SendInOrder,
// so of two drains that took the same file one after the other the older
// lists are never sent after the newer ones.
//
// Threads: every operation may be called from any thread; producers never
// wait for the client (only SendInOrder holds the send lock while it writes).
#pragma once

#include "server/FileErrors.h"

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quorvale::php::languageserver {

class ErrorBucket {
public:
    /// Replaces one kind of the unit's file. False when nothing changed: an
    /// empty list where the kind has none (of any unit, or for a file without
    /// diagnostics), or an equal list from the same unit. A changed file is marked in the priority set when
    /// `priority`, else in the ordinary one.
    bool UpdateErrors(std::shared_ptr<const ErrorList> errors, int kind, std::shared_ptr<const syntax::SourceUnit> unit,
                      bool priority);
    /// The syntax errors of a parse. `live` tells that the unit is the parse
    /// of a document open in the editor with its newest text; `hasTree`
    /// whether the parse made a tree. A unit without a tree that is not live
    /// also drops the file's analysis errors.
    void UpdateParserErrors(std::shared_ptr<const ErrorList> errors, std::shared_ptr<const syntax::SourceUnit> unit,
                            bool live, bool hasTree);
    void UpdateAnalysisErrors(std::shared_ptr<const ErrorList> errors, std::shared_ptr<const syntax::SourceUnit> unit,
                              bool live);
    /// The analysis errors of a file kept without its tree: publishing needs
    /// only the line map of the text they were found in. The same map with
    /// an equal list changes nothing.
    void UpdateClosedAnalysisErrors(std::shared_ptr<const ErrorList> errors, std::u16string_view path,
                                    std::shared_ptr<const syntax::ILineBreaks> lines);
    /// A newer tree of the file was published: the lists still found in an
    /// older tree keep that unit without its tree (the same text, line map
    /// and projection, so they publish and map as before). Without this a
    /// kind whose next run went stale (the hints of a text edited again
    /// before they ran) would hold a whole older tree, with its analyses,
    /// until its next run.
    void LetGoOfOlderTrees(std::u16string_view path, const syntax::SourceUnit* newest);
    void RemoveAnalysisErrors(std::u16string_view path) { RemoveKind(path, FileErrors::AnalysisErrors); }
    void RemoveHints(std::u16string_view path) { RemoveKind(path, FileErrors::Hints); }
    /// Only open files are checked for unused members.
    void RemoveUnusedFunctions(std::u16string_view path) { RemoveKind(path, FileErrors::UnusedFunctions); }
    /// Forgets the file; when it had diagnostics it is published once more,
    /// with none.
    void NodeRemoved(std::u16string_view path);
    /// Marks every file that has diagnostics as changed.
    void AllDirty();
    /// Takes up to `maximum` changed files out of the priority set when
    /// `priority` is asked or that set is not empty, else out of the other
    /// set. A file that another thread took first is not taken again.
    std::vector<FileErrors> GetDirtyErrors(int maximum, bool priority);
    /// Runs `send` (which writes the file's notification) unless lists of
    /// the file taken later than `file` have been sent already; the test and
    /// the send are one step under the bucket's send lock. False when skipped.
    /// A file's last number sent is kept only while lists of it may still
    /// come late: taken and not yet offered here, or marked changed. Once it
    /// is quiet the number is let go (any later list has a higher one), so
    /// files that closed or left the workspace leave nothing behind.
    /// `superseded`, when given, is asked last: true when the lists were
    /// computed for a text the file's document no longer has (an edit came
    /// after them and its parse is due). Such lists are not sent: the file is
    /// held until its next change, which then publishes it whatever it brings
    /// (`ReleaseHeld` too, for a text settled without a change).
    bool SendInOrder(const FileErrors& file, const std::function<void()>& send,
                     const std::function<bool()>& superseded = {});
    /// Marks a held file changed (once the text it waited for is settled).
    /// False when the file was not held.
    bool ReleaseHeld(std::u16string_view path);
    /// Whether the file's lists wait for a newer text.
    bool IsHeld(std::u16string_view path) const;
    /// The files whose last number sent is kept.
    std::size_t SentCount() const;
    /// Whether files open in the editor wait to be published.
    bool HasPriorityChanges() const;
    /// Every file that has diagnostics now (the changed sets stay as they are).
    std::vector<FileErrors> AllErrors() const;
    /// The diagnostics held for one file (four empty kinds when none).
    FileErrors Get(std::u16string_view path) const;

    /// Same list object, or same count with pairwise equal diagnostics.
    static bool ErrorsEqual(const ErrorList* a, const ErrorList* b, bool compareMessages = false);
    /// Same definition code, severity and span; the message text too when
    /// `compareMessages` (an analysis that names another file's class says
    /// something new when only that name changed).
    static bool ErrorsEqual(const quorvale::php::controlflow::analysis::errors::CommonError& a,
                            const quorvale::php::controlflow::analysis::errors::CommonError& b,
                            bool compareMessages = false);

private:
    void RemoveKind(std::u16string_view path, int kind);
    bool Update(std::shared_ptr<const ErrorList> errors, int kind, std::u16string path,
                std::shared_ptr<const syntax::SourceUnit> unit, std::shared_ptr<const syntax::ILineBreaks> lines,
                bool priority);

    // A set of paths that hands them out oldest change first, each with the
    // sequence number of its last change (which a file without an entry
    // keeps nowhere else).
    struct DirtySet {
        std::vector<std::u16string> Order;
        std::unordered_map<std::u16string, uint64_t> Members;
        void Add(const std::u16string& path, uint64_t sequence);
        bool Empty() const noexcept { return Members.empty(); }
    };

    /// Numbers a change of the file (its entry, when it has one, keeps the
    /// number) and marks it in `set`.
    void MarkChanged(DirtySet& set, const std::u16string& path, FileErrors* entry);
    using Entries = std::unordered_map<std::u16string, FileErrors>;

    /// Takes the file out of the held ones; true when it was held (its next
    /// change must be marked even if it changes nothing).
    bool TakeHeld(const std::u16string& path);
    /// The file's entry, taking it out of the held ones (`held` tells); a
    /// held file without an entry is marked changed.
    Entries::iterator FindTakingHeld(const std::u16string& key, bool& held);

    mutable std::mutex lock_;
    Entries errors_;
    DirtySet dirty_;
    DirtySet priorityDirty_;
    uint64_t sequence_ = 0;
    // Lists handed out by GetDirtyErrors and not yet offered to SendInOrder, per file.
    std::unordered_map<std::u16string, uint32_t> taken_;
    // Files whose lists were not sent for a newer text of their document:
    // their next change is marked whatever it brings. Open files only, and
    // each leaves at its next change.
    std::unordered_set<std::u16string> held_;

    // Never taken while lock_ is held (lock_ may be taken inside it):
    // producers do not wait for a slow client.
    mutable std::mutex sendLock_;
    std::unordered_map<std::u16string, uint64_t> sent_;
};

} // namespace quorvale::php::languageserver
