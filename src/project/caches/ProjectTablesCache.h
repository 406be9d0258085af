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
// update, never between; `VisitValues` lends a key's values for the length
// of a call instead of copying them. `EnumerateNodes` copies the file list's value
// arrays (shared, immutable) under the shared side of a reader-writer lock
// and walks them without one. Events of one file that arrive out of order
// leave the values of the node the project stores last.
//
// Cost: a key with several values keeps them in small shared chunks with a
// writer-side index from each value's hash to its chunk, so adding or
// removing a file's values costs about its own values, not the values the
// other files keep under the same keys.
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
                    UpdateFollowedNode(e.FilePath, e.Node.get(), GetNodes(e.Node));
            });
            removedToken_ = project_->NodeRemoved().Add(
                [this](const NodeRemovedEventArgs& e) { UpdateFollowedNode(e.FilePath, nullptr, Values()); });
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
            indexes_.clear();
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
            if (!entry->IsList)
                return entry->One.Value;
            many.reserve(entry->Size());
            for (const auto& chunk : entry->Chunks)
                for (const Counted& c : chunk->Items)
                    many.push_back(c.Value);
        }
        return MergeNodes(std::span<const TNode>(many));
    }

    /// Every value of the key, unmerged, in insertion order; empty for none.
    Values GetValues(const TKey& key) const {
        Values values;
        VisitValues(key, [&](const TNode& value) { values.push_back(value); });
        return values;
    }

    /// Lends every value of the key, unmerged and in insertion order, to
    /// `visit` (called as `visit(const TNode&)`), and returns how many it lent.
    /// The values are valid only during the call: nothing is copied, so a
    /// lookup writes no count that other readers of the key share. A writer
    /// may replace them meanwhile; what it replaced is freed after the call.
    template <class Visit>
    std::size_t VisitValues(const TKey& key, Visit&& visit) const {
        text::ReadEpochs::ReadScope reading;
        const Entry* entry = map_.Find(key);
        if (!entry)
            return 0;
        if (!entry->IsList) {
            visit(entry->One.Value);
            return 1;
        }
        std::size_t lent = 0;
        for (const auto& chunk : entry->Chunks)
            for (const Counted& c : chunk->Items) {
                visit(c.Value);
                ++lent;
            }
        return lent;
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
    // A key's list is a row of small immutable chunks, so that an update
    // copies the row of chunk pointers and the one chunk it changes, never
    // the values of the whole list: popular bases and traits hold thousands
    // of values under one key.
    static constexpr std::size_t ChunkSize = 32;
    struct Chunk {
        // Stable while the chunk's values change; the writer's index refers
        // to chunks by it.
        uint32_t Id = 0;
        std::vector<Counted> Items;
    };
    using ChunkPtr = std::shared_ptr<const Chunk>;
    // One value is stored inline; a list exists only once a second, unequal
    // value arrives under the key. Entries in the map are never changed, only
    // replaced, and chunks are shared between an entry and its successor.
    struct Entry {
        Counted One;
        bool IsList = false;
        std::vector<ChunkPtr> Chunks;

        bool IsEmpty() const noexcept { return IsList ? Chunks.empty() : One.Count == 0; }
        std::size_t Size() const noexcept {
            std::size_t size = 0;
            for (const ChunkPtr& chunk : Chunks)
                size += chunk->Items.size();
            return size;
        }
    };
    // The writer's map from a list's values to the chunks that hold them:
    // each value has one record under its hash, so finding an equal value
    // costs the values of that hash, not the whole list.
    struct ListIndex {
        std::unordered_multimap<std::size_t, uint32_t> Where;
        uint32_t NextChunkId = 0;
    };
    using FileList = std::list<std::shared_ptr<const Values>>;
    // The new entries of the keys one update touches, applied together.
    using Changes = std::unordered_map<TKey, Entry, TKeyHash, TKeyEqual>;

    /// Values without a hash share one record hash, which is correct and
    /// as slow as a scan of the list.
    static std::size_t HashOf(const TNode& value) {
        if constexpr (requires { std::hash<TNode>{}(value); })
            return std::hash<TNode>{}(value);
        else
            return 0;
    }

    /// The working copy of `key`'s entry: the one in the map, or an empty one.
    Entry& Working(Changes& changes, const TKey& key) {
        auto found = changes.find(key);
        if (found != changes.end())
            return found->second;
        const Entry* current = map_.Find(key);
        Entry copy = current ? *current : Entry{Counted{TNode{}, 0}, false, {}};
        return changes.emplace(key, std::move(copy)).first->second;
    }

    static std::size_t ChunkPosition(const Entry& entry, uint32_t id) {
        for (std::size_t i = 0; i < entry.Chunks.size(); ++i)
            if (entry.Chunks[i]->Id == id)
                return i;
        return entry.Chunks.size();
    }

    /// Where a value equal to `value` sits in a list: its index record,
    /// chunk and item, or the record end when there is none.
    struct Place {
        typename std::unordered_multimap<std::size_t, uint32_t>::iterator Record;
        std::size_t Chunk = 0;
        std::size_t Item = 0;
    };
    static Place Find(const Entry& entry, ListIndex& index, std::size_t hash, const TNode& value) {
        auto [it, end] = index.Where.equal_range(hash);
        for (; it != end; ++it) {
            const std::size_t chunk = ChunkPosition(entry, it->second);
            if (chunk == entry.Chunks.size())
                continue;
            const auto& items = entry.Chunks[chunk]->Items;
            for (std::size_t item = 0; item < items.size(); ++item)
                if (items[item].Value == value)
                    return Place{it, chunk, item};
        }
        return Place{index.Where.end(), 0, 0};
    }

    /// A private copy of one chunk of the working entry, to change.
    static Chunk& Own(Entry& entry, std::size_t chunk) {
        auto copy = std::make_shared<Chunk>(*entry.Chunks[chunk]);
        Chunk& own = *copy;
        entry.Chunks[chunk] = std::move(copy);
        return own;
    }

    void Append(Entry& entry, ListIndex& index, std::size_t hash, Counted value) {
        if (entry.Chunks.empty() || entry.Chunks.back()->Items.size() >= ChunkSize) {
            auto chunk = std::make_shared<Chunk>();
            chunk->Id = index.NextChunkId++;
            chunk->Items.reserve(ChunkSize);
            entry.Chunks.push_back(std::move(chunk));
        }
        Chunk& last = Own(entry, entry.Chunks.size() - 1);
        index.Where.emplace(hash, last.Id);
        last.Items.push_back(std::move(value));
    }

    void Add(Changes& changes, const Values& values) {
        for (const TNode& value : values) {
            const TKey key = GetKey(value);
            Entry& entry = Working(changes, key);
            if (!entry.IsList) {
                if (entry.One.Count == 0) {
                    entry.One = Counted{value, 1};
                } else if (entry.One.Value == value) {
                    ++entry.One.Count;
                } else {
                    ListIndex& index = indexes_[key];
                    index = ListIndex{};
                    Counted first = std::move(entry.One);
                    entry.One = Counted{};
                    entry.IsList = true;
                    const std::size_t firstHash = HashOf(first.Value);
                    Append(entry, index, firstHash, std::move(first));
                    Append(entry, index, HashOf(value), Counted{value, 1});
                }
                continue;
            }
            ListIndex& index = indexes_[key];
            const std::size_t hash = HashOf(value);
            Place place = Find(entry, index, hash, value);
            if (place.Record != index.Where.end())
                ++Own(entry, place.Chunk).Items[place.Item].Count;
            else
                Append(entry, index, hash, Counted{value, 1});
        }
    }

    void Remove(Changes& changes, const Values& values) {
        for (const TNode& value : values) {
            TKey key = GetKey(value);
            if (!changes.contains(key) && !map_.Find(key))
                continue;
            Entry& entry = Working(changes, key);
            if (!entry.IsList) {
                if (entry.One.Count > 0 && entry.One.Value == value && --entry.One.Count == 0)
                    entry.One = Counted{TNode{}, 0};
                continue;
            }
            // A list that shrinks to one value stays a list.
            ListIndex& index = indexes_[key];
            Place place = Find(entry, index, HashOf(value), value);
            if (place.Record == index.Where.end())
                continue;
            Chunk& chunk = Own(entry, place.Chunk);
            if (--chunk.Items[place.Item].Count > 0)
                continue;
            chunk.Items.erase(chunk.Items.begin() + static_cast<std::ptrdiff_t>(place.Item));
            index.Where.erase(place.Record);
            if (chunk.Items.empty())
                entry.Chunks.erase(entry.Chunks.begin() + static_cast<std::ptrdiff_t>(place.Chunk));
        }
    }

    /// Each touched key goes from its old entry to its new one in one step.
    void Commit(Changes& changes) {
        for (auto& [key, entry] : changes) {
            if (entry.IsEmpty()) {
                map_.Erase(key);
                indexes_.erase(key);
            } else {
                map_.Set(key, std::move(entry));
            }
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

    /// The events of one file may arrive out of order, since a project
    /// raises them after its store and outside its lock. The project's node
    /// is read under the writer lock: an event whose node is no longer the
    /// stored one (null for a removal) is stale, and the event of the node
    /// that replaced it comes after this test.
    void UpdateFollowedNode(std::u16string_view filePath, const IFileInfo* node, Values values) {
        std::lock_guard writer(writerLock_);
        if (!following_.load(std::memory_order_acquire))
            return;
        if (project_->GetNode(filePath).get() != node)
            return;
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
    // The index of each list entry of `map_`; the writer's alone.
    std::unordered_map<TKey, ListIndex, TKeyHash, TKeyEqual> indexes_;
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
