// Data derived from each file of a project and looked up by key across all
// files: the functions, types, constants, sub-types, trait users and globals
// of the project's own files, and the framework caches.
//
// For each file node a concrete cache extracts the values the file
// contributes (`GetNodes`), stores them under their keys (`GetKey`) and takes
// exactly those values out again when the file changes or goes. Where several
// files contribute unequal values under one key, the lookup merges them
// (`MergeNodes`). Equal values under one key are counted, so removing one of
// two files that contribute an equal value keeps it for the other.
//
// Threads: extraction runs on the thread that raised the project's event,
// outside any lock. Writers are serialised by a writer mutex. Lookups take
// no lock and touch no shared count: the key map is a `PublishedHashMap`,
// whose writer replaces an entry by a new one and frees the old once no
// lookup can hold it, so a lookup sees each key either before or after an
// update, never between. `EnumerateNodes` copies the file list's value
// arrays (shared, immutable) under the shared side of a reader-writer lock
// and walks them without one.
#pragma once

#include "project/container/FilePathComparer.h"
#include "project/container/IProjectContainer.h"
#include "syntax/QualifiedName.h"
#include "text/Exceptions.h"
#include "text/PublishedHashMap.h"
#include "text/ReadEpochs.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvale::php::nodes::project {

template <class TNode, class TKey, class TKeyHash = std::hash<TKey>, class TKeyEqual = std::equal_to<TKey>>
class ProjectTablesCache {
public:
    using Values = std::vector<TNode>;

    /// The values of every indexed file at the moment of the call, most
    /// recently indexed file first, each file's in extraction order.
    class NodesSnapshot {
    public:
        class iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = TNode;
            using difference_type = std::ptrdiff_t;
            using pointer = const TNode*;
            using reference = const TNode&;

            iterator() = default;
            iterator(const std::vector<std::shared_ptr<const Values>>* files, std::size_t file)
                : files_(files), file_(file) {
                SkipEmpty();
            }
            reference operator*() const { return (*(*files_)[file_])[item_]; }
            pointer operator->() const { return &**this; }
            iterator& operator++() {
                ++item_;
                SkipEmpty();
                return *this;
            }
            iterator operator++(int) {
                iterator copy = *this;
                ++*this;
                return copy;
            }
            friend bool operator==(const iterator& a, const iterator& b) noexcept {
                return a.file_ == b.file_ && a.item_ == b.item_;
            }

        private:
            void SkipEmpty() {
                while (files_ && file_ < files_->size() && item_ >= (*files_)[file_]->size()) {
                    ++file_;
                    item_ = 0;
                }
            }

            const std::vector<std::shared_ptr<const Values>>* files_ = nullptr;
            std::size_t file_ = 0;
            std::size_t item_ = 0;
        };

        iterator begin() const { return iterator(&files_, 0); }
        iterator end() const { return iterator(&files_, files_.size()); }
        /// Counts the values (walks the files).
        std::size_t Count() const {
            std::size_t count = 0;
            for (const auto& file : files_)
                count += file->size();
            return count;
        }

    private:
        friend class ProjectTablesCache;
        std::vector<std::shared_ptr<const Values>> files_;
    };

    /// A null project fails with an argument-null error naming "project".
    /// The concrete cache calls `Initialize` once it is completely built.
    explicit ProjectTablesCache(IProjectContainer* project) : project_(project) {
        if (!project)
            throw ArgumentNullException("project");
    }
    virtual ~ProjectTablesCache() { Dispose(); }
    ProjectTablesCache(const ProjectTablesCache&) = delete;
    ProjectTablesCache& operator=(const ProjectTablesCache&) = delete;

    IProjectContainer& Project() const noexcept { return *project_; }

    /// Follows the project's node events, then indexes the nodes it already
    /// holds (an update during this pass is not lost: indexing a file twice
    /// leaves the same lookups).
    void Initialize() {
        {
            std::lock_guard lock(subscriptionLock_);
            if (subscribed_)
                return;
            following_.store(true, std::memory_order_release);
            updatedToken_ = project_->NodeUpdated().Add([this](const NodeUpdatedEventArgs& e) {
                if (e.Node)
                    UpdateFollowedNode(e.FilePath, GetNodes(e.Node));
            });
            removedToken_ =
                project_->NodeRemoved().Add([this](const NodeRemovedEventArgs& e) { RemoveNode(e.FilePath); });
            subscribed_ = true;
        }
        for (const auto& node : project_->Files())
            if (node)
                UpdateNode(node->FilePath(), GetNodes(node));
    }

    /// Stops following the project; lookups answer from the last state.
    void Dispose() {
        std::lock_guard lock(subscriptionLock_);
        if (!subscribed_)
            return;
        following_.store(false, std::memory_order_release);
        project_->NodeUpdated().Remove(updatedToken_);
        project_->NodeRemoved().Remove(removedToken_);
        subscribed_ = false;
    }

    /// Forgets every value, also those of `AddToDictionary`. An owner that is
    /// disposed with its project calls it: the values keep their files' trees
    /// alive, and those trees their project.
    void Clear() {
        FileList fileList;
        {
            std::lock_guard writer(writerLock_);
            {
                std::unique_lock exclusive(lock_);
                fileList.swap(fileList_);
            }
            files_.clear();
            map_.Clear();
            map_.Publish();
        }
        version_.fetch_add(1, std::memory_order_acq_rel);
    }

    /// Replaces the values of one file; an empty array forgets the file.
    void UpdateNode(std::u16string_view filePath, Values values) {
        std::lock_guard writer(writerLock_);
        UpdateNodeNoWriterLock(filePath, std::move(values));
    }

    /// Forgets the values of one file; an unknown file changes nothing.
    void RemoveNode(std::u16string_view filePath) {
        std::lock_guard writer(writerLock_);
        auto old = files_.find(filePath);
        if (old == files_.end())
            return;
        Changes changes;
        Remove(changes, **old->second);
        Commit(changes);
        {
            std::unique_lock exclusive(lock_);
            fileList_.erase(old->second);
        }
        files_.erase(old);
        version_.fetch_add(1, std::memory_order_acq_rel);
    }

    /// Values that belong to no file: never removed, not enumerated.
    void AddToDictionary(const Values& values) {
        if (values.empty())
            return;
        {
            std::lock_guard writer(writerLock_);
            Changes changes;
            Add(changes, values);
            Commit(changes);
        }
        version_.fetch_add(1, std::memory_order_acq_rel);
    }

    /// The value of the key, the merge of several, or `TNode{}` for none.
    TNode GetNode(const TKey& key) const {
        Values many;
        {
            text::ReadEpochs::ReadScope reading;
            const Entry* entry = map_.Find(key);
            if (!entry)
                return TNode{};
            if (!entry->Many)
                return entry->One.Value;
            many.reserve(entry->Many->size());
            for (const Counted& c : *entry->Many)
                many.push_back(c.Value);
        }
        return MergeNodes(std::span<const TNode>(many));
    }

    /// Every value of the key, unmerged, in insertion order; empty for none.
    Values GetValues(const TKey& key) const {
        Values values;
        text::ReadEpochs::ReadScope reading;
        const Entry* entry = map_.Find(key);
        if (!entry)
            return values;
        if (!entry->Many) {
            values.push_back(entry->One.Value);
            return values;
        }
        values.reserve(entry->Many->size());
        for (const Counted& c : *entry->Many)
            values.push_back(c.Value);
        return values;
    }

    NodesSnapshot EnumerateNodes() const {
        NodesSnapshot snapshot;
        std::shared_lock shared(lock_);
        snapshot.files_.assign(fileList_.begin(), fileList_.end());
        return snapshot;
    }

    /// Changes after every change of the maps.
    int32_t Version() const noexcept { return version_.load(std::memory_order_acquire); }

    /// The position of the first value equal to `value`, or -1.
    static int32_t IndexOf(std::span<const TNode> list, const TNode& value) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == value)
                return static_cast<int32_t>(i);
        return -1;
    }

protected:
    /// The values one file contributes; empty for none. Runs without a lock.
    virtual Values GetNodes(const std::shared_ptr<const IFileInfo>& node) const = 0;
    virtual TKey GetKey(const TNode& value) const = 0;
    /// One value for several of one key, given in insertion order. Runs
    /// outside the cache's lock, on a copy.
    virtual TNode MergeNodes(std::span<const TNode> values) const = 0;

private:
    struct Counted {
        TNode Value;
        int32_t Count = 1;
    };
    // One value is stored inline; a list exists only once a second, unequal
    // value arrives under the key. Entries in the map are never changed, only
    // replaced.
    struct Entry {
        Counted One;
        std::unique_ptr<std::vector<Counted>> Many;

        Entry() = default;
        Entry(Counted one, std::unique_ptr<std::vector<Counted>> many) : One(std::move(one)), Many(std::move(many)) {}
        Entry(const Entry& other)
            : One(other.One), Many(other.Many ? std::make_unique<std::vector<Counted>>(*other.Many) : nullptr) {}
        Entry(Entry&&) noexcept = default;
        Entry& operator=(Entry&&) noexcept = default;
        bool IsEmpty() const noexcept { return Many ? Many->empty() : One.Count == 0; }
    };
    using FileList = std::list<std::shared_ptr<const Values>>;
    // The new entries of the keys one update touches, applied together.
    using Changes = std::unordered_map<TKey, Entry, TKeyHash, TKeyEqual>;

    /// The working copy of `key`'s entry: the one in the map, or an empty one.
    Entry& Working(Changes& changes, const TKey& key) {
        auto found = changes.find(key);
        if (found != changes.end())
            return found->second;
        const Entry* current = map_.Find(key);
        Entry copy = current ? Entry(*current) : Entry(Counted{TNode{}, 0}, nullptr);
        return changes.emplace(key, std::move(copy)).first->second;
    }

    void Add(Changes& changes, const Values& values) {
        for (const TNode& value : values) {
            Entry& entry = Working(changes, GetKey(value));
            if (!entry.Many) {
                if (entry.One.Count == 0) {
                    entry.One = Counted{value, 1};
                } else if (entry.One.Value == value) {
                    ++entry.One.Count;
                } else {
                    entry.Many = std::make_unique<std::vector<Counted>>();
                    entry.Many->reserve(2);
                    entry.Many->push_back(std::move(entry.One));
                    entry.Many->push_back(Counted{value, 1});
                    entry.One = Counted{};
                }
                continue;
            }
            bool counted = false;
            for (Counted& c : *entry.Many)
                if (c.Value == value) {
                    ++c.Count;
                    counted = true;
                    break;
                }
            if (!counted)
                entry.Many->push_back(Counted{value, 1});
        }
    }

    void Remove(Changes& changes, const Values& values) {
        for (const TNode& value : values) {
            TKey key = GetKey(value);
            if (!changes.contains(key) && !map_.Find(key))
                continue;
            Entry& entry = Working(changes, key);
            if (!entry.Many) {
                if (entry.One.Count > 0 && entry.One.Value == value && --entry.One.Count == 0)
                    entry.One = Counted{TNode{}, 0};
                continue;
            }
            // A list that shrinks to one value stays a list.
            auto& many = *entry.Many;
            for (auto it = many.begin(); it != many.end(); ++it)
                if (it->Value == value) {
                    if (--it->Count == 0)
                        many.erase(it);
                    break;
                }
        }
    }

    /// Each touched key goes from its old entry to its new one in one step.
    void Commit(Changes& changes) {
        for (auto& [key, entry] : changes) {
            if (entry.IsEmpty())
                map_.Erase(key);
            else
                map_.Set(key, std::move(entry));
        }
        map_.Publish();
    }

    IProjectContainer* project_;

    std::mutex subscriptionLock_;
    bool subscribed_ = false;
    // Cleared by `Dispose` before the owner's `Clear`; tested under the writer
    // lock, so an update raised while the project is disposed cannot store
    // values (and the trees they keep) after the clear.
    std::atomic<bool> following_{false};

    void UpdateFollowedNode(std::u16string_view filePath, Values values) {
        std::lock_guard writer(writerLock_);
        if (following_.load(std::memory_order_acquire))
            UpdateNodeNoWriterLock(filePath, std::move(values));
    }

    void UpdateNodeNoWriterLock(std::u16string_view filePath, Values values) {
        auto old = files_.find(filePath);
        bool known = old != files_.end();
        if (values.empty() && !known)
            return;
        Changes changes;
        if (known)
            Remove(changes, **old->second);
        std::shared_ptr<const Values> shared;
        if (!values.empty()) {
            shared = std::make_shared<const Values>(std::move(values));
            Add(changes, *shared);
        }
        Commit(changes);
        {
            std::unique_lock exclusive(lock_);
            if (known)
                fileList_.erase(old->second);
            if (shared)
                fileList_.push_front(shared);
        }
        if (!known)
            files_.emplace(std::u16string(filePath), fileList_.begin());
        else if (!shared)
            files_.erase(old);
        else
            old->second = fileList_.begin();
        version_.fetch_add(1, std::memory_order_acq_rel);
    }

    IProjectContainer::NodeUpdatedEvent::Token updatedToken_ = 0;
    IProjectContainer::NodeRemovedEvent::Token removedToken_ = 0;

    // Held by writers for the whole update, so only one at a time reads the
    // file map and then changes the maps.
    std::mutex writerLock_;
    // Guards the file list against `EnumerateNodes`; lookups never take it.
    mutable std::shared_mutex lock_;
    text::PublishedHashMap<TKey, Entry, TKeyHash, TKeyEqual> map_;
    FileList fileList_;
    // Written and read by writers under `writerLock_`.
    std::unordered_map<std::u16string, typename FileList::iterator, FilePathComparer::HashFn, FilePathComparer::EqualFn>
        files_;
    std::atomic<int32_t> version_{0};
};

/// A cache of table declarations keyed by their qualified name.
template <class TNode>
class ProjectTablesCacheByQualifiedName : public ProjectTablesCache<TNode, syntax::QualifiedName> {
public:
    using ProjectTablesCache<TNode, syntax::QualifiedName>::ProjectTablesCache;

protected:
    syntax::QualifiedName GetKey(const TNode& value) const override { return value->QualifiedName(); }
};

} // namespace quorvale::php::nodes::project
