/*
 * Keeps the errors of each file by kind and feeds the changed files to a publisher. Every change
 * takes the next sequence number and marks the path in an ordinary or a priority set.
 * `GetDirtyErrors` drains a set in batches, and each file it returns must then go through
 * `SendInOrder`, which drops lists older than the last one sent and settles the count of lists
 * taken. `lock_` guards the stored errors and marks, `sendLock_` the sending. Where both are
 * needed, `sendLock_` is taken first.
 */
#include "server/ErrorBucket.h"

#include "server/documents/PhpSourceUnit.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace quorvale::php::languageserver {

using quorvale::php::controlflow::analysis::errors::CommonError;

// A path keeps the place of its first mark and only its number moves on. Marking A, B, A with 1,
// 2, 3 gives the order A, B, with A at 3, so a file edited constantly is neither queued twice nor
// pushed back.
void ErrorBucket::DirtySet::Add(const std::u16string& path, uint64_t sequence) {
    auto [member, added] = Members.try_emplace(path, sequence);
    if (added)
        Order.push_back(path);
    else
        member->second = sequence;
}

// Needs `lock_` held. `entry` is null for a file without stored lists, whose number then lives in
// the set alone.
void ErrorBucket::MarkChanged(DirtySet& set, const std::u16string& path, FileErrors* entry) {
    uint64_t sequence = ++sequence_;
    if (entry)
        entry->Sequence = sequence;
    set.Add(path, sequence);
}

// Needs `lock_` held. True only for the call that ends the hold, and that caller has to mark the
// path, or the client keeps showing outdated errors.
bool ErrorBucket::TakeHeld(const std::u16string& path) {
    return !held_.empty() && held_.erase(path) != 0;
}

bool ErrorBucket::UpdateErrors(std::shared_ptr<const ErrorList> errors, int kind,
                               std::shared_ptr<const syntax::SourceUnit> unit, bool priority) {
    if (!unit)
        return false;
    // The path is copied out before the unit is moved into the call.
    std::u16string path(unit->FilePath());
    return Update(std::move(errors), kind, std::move(path), std::move(unit), nullptr, priority);
}

// A closed file has no unit, so its line breaks are stored to place the errors. Without them the
// call changes nothing.
void ErrorBucket::UpdateClosedAnalysisErrors(std::shared_ptr<const ErrorList> errors, std::u16string_view path,
                                             std::shared_ptr<const syntax::ILineBreaks> lines) {
    if (lines)
        Update(std::move(errors), FileErrors::AnalysisErrors, std::u16string(path), nullptr, std::move(lines), false);
}

// The result tells whether the file was marked for publishing. A null list counts as an empty one,
// and a kind out of range is refused.
bool ErrorBucket::Update(std::shared_ptr<const ErrorList> errors, int kind, std::u16string path,
                         std::shared_ptr<const syntax::SourceUnit> unit,
                         std::shared_ptr<const syntax::ILineBreaks> lines, bool priority) {
    if (kind < 0 || kind >= FileErrors::KindCount)
        return false;
    if (!errors)
        errors = ErrorsSnapshot::EmptyList();
    std::lock_guard lock(lock_);
    const bool held = TakeHeld(path);
    auto entry = errors_.find(path);
    if (errors->empty() && entry == errors_.end()) {
        // The client still shows what it had before the held lists.
        if (held)
            MarkChanged(priority ? priorityDirty_ : dirty_, path, nullptr);
        return held;
    }
    if (entry == errors_.end()) {
        entry = errors_.emplace(path, FileErrors{}).first;
        entry->second.Path = path;
    }
    // Lists with errors count as unchanged only for the same unit and line breaks. The same errors
    // found in a newer unit are stored and published again.
    ErrorsSnapshot& stored = entry->second.Snapshots[kind];
    // An empty list after an empty one shows nothing new, whichever text it
    // was found in: published again it would only follow the client's next
    // edit as an answer of the text before it.
    if ((errors->empty() && stored.Errors->empty()) ||
        (stored.Unit == unit && stored.Lines == lines &&
         ErrorsEqual(stored.Errors.get(), errors.get(), kind == FileErrors::AnalysisErrors))) {
        if (held)
            MarkChanged(priority ? priorityDirty_ : dirty_, path, &entry->second);
        return held;
    }
    // Read before `errors` is moved from. An empty list also drops its unit and lines, so a file
    // without errors keeps no tree alive.
    bool empty = errors->empty();
    stored.Errors = empty ? ErrorsSnapshot::EmptyList() : std::move(errors);
    stored.Unit = empty ? nullptr : std::move(unit);
    stored.Lines = empty ? nullptr : std::move(lines);
    // Marked before the erase, as marking writes through the entry. Once erased, the path is still
    // in the set and goes out as an empty list, which clears the client's.
    MarkChanged(priority ? priorityDirty_ : dirty_, path, &entry->second);
    if (entry->second.IsEmpty())
        errors_.erase(entry);
    return true;
}

// Swaps each older unit for a copy without its tree and leaves the errors alone. Nothing is
// marked, because what the client shows does not change.
void ErrorBucket::LetGoOfOlderTrees(std::u16string_view path, const syntax::SourceUnit* newest) {
    // Declared before the lock: the older trees are freed after it.
    std::vector<std::shared_ptr<const syntax::SourceUnit>> released;
    std::lock_guard lock(lock_);
    auto entry = errors_.find(std::u16string(path));
    if (entry == errors_.end())
        return;
    for (ErrorsSnapshot& stored : entry->second.Snapshots) {
        // The cast gives null for a null unit too, which covers empty lists and closed files.
        const auto* unit = dynamic_cast<const PhpSourceUnit*>(stored.Unit.get());
        if (!unit || unit == newest || !unit->HasTree())
            continue;
        std::shared_ptr<const syntax::SourceUnit> bare = unit->WithoutTree();
        released.push_back(std::exchange(stored.Unit, std::move(bare)));
    }
}

void ErrorBucket::UpdateParserErrors(std::shared_ptr<const ErrorList> errors,
                                     std::shared_ptr<const syntax::SourceUnit> unit, bool live, bool hasTree) {
    if (!unit)
        return;
    // Without a tree the stored analysis errors are cleared as well, but not for a live parse:
    // there they stay while the text being typed is broken.
    if (!hasTree && !live)
        UpdateAnalysisErrors(nullptr, unit, live);
    UpdateErrors(std::move(errors), FileErrors::SyntaxErrors, std::move(unit), live);
}

void ErrorBucket::UpdateAnalysisErrors(std::shared_ptr<const ErrorList> errors,
                                       std::shared_ptr<const syntax::SourceUnit> unit, bool live) {
    UpdateErrors(std::move(errors), FileErrors::AnalysisErrors, std::move(unit), live);
}

// Needs `lock_` held. A held path without an entry is marked here. With an entry, `held` tells the
// caller that it has to do the marking.
ErrorBucket::Entries::iterator ErrorBucket::FindTakingHeld(const std::u16string& key, bool& held) {
    held = TakeHeld(key);
    auto entry = errors_.find(key);
    // The client still shows what it had before the held lists.
    if (entry == errors_.end() && held)
        MarkChanged(dirty_, key, nullptr);
    return entry;
}

// `kind` indexes the snapshots directly, so it must be at least 0 and below `KindCount`.
void ErrorBucket::RemoveKind(std::u16string_view path, int kind) {
    std::lock_guard lock(lock_);
    bool held = false;
    auto entry = FindTakingHeld(std::u16string(path), held);
    if (entry == errors_.end())
        return;
    ErrorsSnapshot& stored = entry->second.Snapshots[kind];
    if (stored.Errors->empty()) {
        if (held)
            MarkChanged(dirty_, entry->first, &entry->second);
        return;
    }
    stored.Errors = ErrorsSnapshot::EmptyList();
    stored.Unit = nullptr;
    stored.Lines = nullptr;
    MarkChanged(dirty_, entry->first, &entry->second);
    if (entry->second.IsEmpty())
        errors_.erase(entry);
}

void ErrorBucket::NodeRemoved(std::u16string_view path) {
    std::lock_guard lock(lock_);
    const std::u16string key(path);
    bool held = false;
    auto entry = FindTakingHeld(key, held);
    if (entry == errors_.end())
        return;
    errors_.erase(entry);
    // Marked without an entry, so the publisher sends an empty list and the client drops the
    // file's errors.
    MarkChanged(dirty_, key, nullptr);
}

void ErrorBucket::AllDirty() {
    std::lock_guard lock(lock_);
    // A new number each, so that the lists are sent again.
    for (auto& [path, errors] : errors_)
        MarkChanged(dirty_, path, &errors);
}

// Drains one set per call, the priority set whenever it has anything. With A in it and B and C in
// the ordinary one, a maximum of 2 gives A first and B, C on the next call. Asking with `priority`
// never falls back to the ordinary set.
std::vector<FileErrors> ErrorBucket::GetDirtyErrors(int maximum, bool priority) {
    std::vector<FileErrors> result;
    if (maximum < 1)
        return result;
    std::lock_guard lock(lock_);
    bool fromPriority = priority || !priorityDirty_.Empty();
    DirtySet& source = fromPriority ? priorityDirty_ : dirty_;
    const DirtySet& other = fromPriority ? dirty_ : priorityDirty_;
    std::size_t taken = 0;
    for (; taken < source.Order.size() && result.size() < static_cast<std::size_t>(maximum); ++taken) {
        const std::u16string& path = source.Order[taken];
        auto member = source.Members.find(path);
        uint64_t sequence = member->second;
        source.Members.erase(member);
        // Counts a list as being out until `SendInOrder` has dealt with it. A list that never gets
        // there would keep the path's last sent number for good.
        ++taken_[path];
        auto entry = errors_.find(path);
        if (entry != errors_.end()) {
            // The copy carries the entry's newest number, which may be above the one marked. If
            // the other set yields the same state later, `SendInOrder` drops it as already sent.
            result.push_back(entry->second);
        } else {
            // The file's last change may be marked in the other set.
            if (auto later = other.Members.find(path); later != other.Members.end())
                sequence = std::max(sequence, later->second);
            FileErrors none;
            none.Path = path;
            none.Sequence = sequence;
            result.push_back(std::move(none));
        }
    }
    // The order is trimmed once, after the loop, because `path` refers into it until then.
    source.Order.erase(source.Order.begin(), source.Order.begin() + static_cast<std::ptrdiff_t>(taken));
    return result;
}

// Called for a file whose text has settled: if its list was held back, it is published ahead of
// ordinary changes. A file that is not held is left unmarked.
bool ErrorBucket::ReleaseHeld(std::u16string_view path) {
    std::lock_guard lock(lock_);
    const std::u16string key(path);
    if (!TakeHeld(key))
        return false;
    auto entry = errors_.find(key);
    MarkChanged(priorityDirty_, key, entry != errors_.end() ? &entry->second : nullptr);
    return true;
}

bool ErrorBucket::IsHeld(std::u16string_view path) const {
    std::lock_guard lock(lock_);
    return held_.contains(std::u16string(path));
}

// True only when `send` ran to its end. A superseded list is not sent and its path stays held
// until an update, a removal or `ReleaseHeld` takes it.
bool ErrorBucket::SendInOrder(const FileErrors& file, const std::function<void()>& send,
                              const std::function<bool()>& superseded) {
    std::lock_guard sending(sendLock_);
    // Runs however the send ends: the list has been offered.
    struct Offered {
        // Declared after the `sendLock_` guard, so its destructor runs while that lock is still
        // held, as erasing from `sent_` requires. No return below happens with `lock_` held, so it
        // can be taken here.
        ErrorBucket& bucket;
        const std::u16string& path;
        ~Offered() {
            std::lock_guard lock(bucket.lock_);
            auto taken = bucket.taken_.find(path);
            if (taken != bucket.taken_.end() && --taken->second == 0)
                bucket.taken_.erase(taken);
            // Quiet: no list of the file is out, none waits to be taken, so
            // every later list gets a number above all those sent.
            if (!bucket.taken_.contains(path) && !bucket.dirty_.Members.contains(path) &&
                !bucket.priorityDirty_.Members.contains(path))
                bucket.sent_.erase(path);
        }
    } offered{*this, file.Path};
    // After number 7 was sent, lists numbered 5 or 7 are dropped and 8 goes out.
    auto last = sent_.find(file.Path);
    if (last != sent_.end() && file.Sequence <= last->second)
        return false;
    if (superseded) {
        // Held before the question: a text settled after it finds the file
        // held and releases it, so the file is never left waiting for a
        // change that came already. (At worst the release publishes once
        // more what is sent here.)
        {
            std::lock_guard lock(lock_);
            held_.insert(file.Path);
        }
        // Asked without `lock_`, so the callback may query or update the bucket, but not through
        // `SendInOrder` or `SentCount`, which need the lock held here.
        if (superseded())
            return false;
        std::lock_guard lock(lock_);
        held_.erase(file.Path);
    }
    send();
    // Recorded after the send, so a send that throws does not count as the file's last.
    sent_.insert_or_assign(file.Path, file.Sequence);
    return true;
}

std::size_t ErrorBucket::SentCount() const {
    std::lock_guard lock(sendLock_);
    return sent_.size();
}

bool ErrorBucket::HasPriorityChanges() const {
    std::lock_guard lock(lock_);
    return !priorityDirty_.Empty();
}

// Returns copies, which the caller can read without the lock. The dirty marks are not touched.
std::vector<FileErrors> ErrorBucket::AllErrors() const {
    std::lock_guard lock(lock_);
    std::vector<FileErrors> result;
    result.reserve(errors_.size());
    for (const auto& [_, errors] : errors_)
        result.push_back(errors);
    return result;
}

// A file without stored errors gives an empty record that carries only its path.
FileErrors ErrorBucket::Get(std::u16string_view path) const {
    std::lock_guard lock(lock_);
    auto entry = errors_.find(std::u16string(path));
    if (entry != errors_.end())
        return entry->second;
    FileErrors none;
    none.Path = std::u16string(path);
    return none;
}

// Compares position by position, so the same errors in another order count as a change.
bool ErrorBucket::ErrorsEqual(const ErrorList* a, const ErrorList* b, bool compareMessages) {
    if (a == b)
        return true;
    if (!a || !b || a->size() != b->size())
        return false;
    for (std::size_t i = 0; i < a->size(); ++i)
        if (!ErrorsEqual((*a)[i], (*b)[i], compareMessages))
            return false;
    return true;
}

bool ErrorBucket::ErrorsEqual(const CommonError& a, const CommonError& b, bool compareMessages) {
    // The message texts are built last, and only when asked for and everything cheaper already
    // matches.
    return a.Info()->Code() == b.Info()->Code() && a.Severity() == b.Severity() &&
           a.Span().Start() == b.Span().Start() && a.Span().Length() == b.Span().Length() &&
           (!compareMessages || a.ToString() == b.ToString());
}

} // namespace quorvale::php::languageserver
