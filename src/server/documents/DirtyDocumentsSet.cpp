/*
 * Queues edited documents and parses them one by one from the front, once editing has paused. Add
 * appends and postpones the due time; TryParseLazily, which a caller has to keep calling, checks
 * that time and takes out one document. One mutex guards the list, while the due time is an atomic
 * also written outside it.
 */
#include "server/documents/DirtyDocumentsSet.h"

#include <algorithm>

namespace quorvale::php::languageserver {

DirtyDocumentsSet::DirtyDocumentsSet(std::function<Clock::time_point()> now) : now_(std::move(now)) {
    due_.store((Now() + Delay).time_since_epoch().count(), std::memory_order_release);
}

void DirtyDocumentsSet::Add(std::shared_ptr<PhpTextDocument> document) {
    // Restarts the wait: adds at 0 ms and 200 ms put the due time at 450 ms, so a lazy parse tried
    // at 300 ms returns false.
    due_.store((Now() + Delay).time_since_epoch().count(), std::memory_order_release);
    if (!document)
        return;
    std::lock_guard lock(lock_);
    // A document already waiting keeps its place, so repeated edits do not push it behind the
    // others.
    if (std::find(documents_.begin(), documents_.end(), document) == documents_.end())
        documents_.push_back(std::move(document));
}

bool DirtyDocumentsSet::TryRemove(const quorvale::languageserver::textdocument::TextDocument* document) {
    if (dynamic_cast<const PhpTextDocument*>(document) == nullptr)
        return false;
    std::lock_guard lock(lock_);
    auto found = std::find_if(documents_.begin(), documents_.end(),
                              [document](const auto& held) { return held.get() == document; });
    if (found == documents_.end())
        return false;
    documents_.erase(found);
    return true;
}

bool DirtyDocumentsSet::TryParseLazily() {
    std::shared_ptr<PhpTextDocument> document;
    {
        std::lock_guard lock(lock_);
        Clock::time_point now = Now();
        if (documents_.empty() || now < DueTime())
            return false;
        // Set before the parse, so the next wait counts from its start, not its end.
        due_.store((now + Delay).time_since_epoch().count(), std::memory_order_release);
        document = std::move(documents_.front());
        documents_.erase(documents_.begin());
    }
    // Outside the lock: a parse may take long and edits keep adding.
    document->ParseDirty(u"parsing dirty lazily");
    return true;
}

void DirtyDocumentsSet::Clear() {
    std::lock_guard lock(lock_);
    documents_.clear();
}

bool DirtyDocumentsSet::IsEmpty() const {
    std::lock_guard lock(lock_);
    return documents_.empty();
}

bool DirtyDocumentsSet::HoldsTextOf(int32_t length) const {
    std::vector<std::shared_ptr<PhpTextDocument>> documents;
    {
        std::lock_guard lock(lock_);
        // The copied pointers keep the documents alive if another thread removes them meanwhile.
        documents = documents_;
    }
    // Read outside the set's lock: a document's snapshot takes its own.
    return std::any_of(documents.begin(), documents.end(), [length](const auto& document) {
        const auto snapshot = document->Snapshot();
        return snapshot && snapshot->TextLength() >= length;
    });
}

} // namespace quorvale::php::languageserver
