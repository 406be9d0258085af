// A hash map that many threads read without a lock and without touching a
// shared count, while one writer at a time changes it. A change never
// alters what a reader may be looking at: it links a new node in place of
// the old one (or a new table in place of the old table), and the old ones
// are freed through `ReadEpochs` once no reader can still hold them.
#pragma once

#include "text/ReadEpochs.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quorvale::text {

template <class TKey, class TValue, class THash = std::hash<TKey>, class TEqual = std::equal_to<TKey>>
class PublishedHashMap {
public:
    PublishedHashMap() : table_(new Table(InitialBuckets)) {}
    PublishedHashMap(const PublishedHashMap&) = delete;
    PublishedHashMap& operator=(const PublishedHashMap&) = delete;
    /// No reader may be inside the map any more.
    ~PublishedHashMap() {
        Publish();
        FreeTable(table_.load(std::memory_order_acquire), true);
    }

    /// The value of `key`, or null. A reader calls it inside a
    /// `ReadEpochs::ReadScope` and may use the value until the scope ends;
    /// the writer may call it without one.
    const TValue* Find(const TKey& key) const {
        const Table* table = table_.load(std::memory_order_acquire);
        const std::size_t hash = THash{}(key);
        for (const Node* node = table->Buckets[hash & table->Mask].load(std::memory_order_acquire); node;
             node = node->Next.load(std::memory_order_acquire))
            if (node->Hash == hash && TEqual{}(node->Key, key))
                return &node->Value;
        return nullptr;
    }

    // The writer's side: one thread at a time; `Publish` hands the replaced
    // nodes and tables over to be freed.

    /// Sets the value of `key`, replacing the node of an existing one.
    void Set(const TKey& key, TValue value) {
        Table* table = table_.load(std::memory_order_relaxed);
        const std::size_t hash = THash{}(key);
        std::atomic<Node*>& bucket = table->Buckets[hash & table->Mask];
        for (std::atomic<Node*>* link = &bucket;;) {
            Node* node = link->load(std::memory_order_relaxed);
            if (!node)
                break;
            if (node->Hash == hash && TEqual{}(node->Key, key)) {
                auto made = new Node{hash, node->Key, std::move(value), node->Next.load(std::memory_order_relaxed)};
                link->store(made, std::memory_order_release);
                garbageNodes_.push_back(node);
                return;
            }
            link = &node->Next;
        }
        bucket.store(new Node{hash, key, std::move(value), bucket.load(std::memory_order_relaxed)},
                     std::memory_order_release);
        if (++size_ > table->Mask + 1)
            Grow(*table);
    }

    /// Removes `key`; false when it was not there.
    bool Erase(const TKey& key) {
        Table* table = table_.load(std::memory_order_relaxed);
        const std::size_t hash = THash{}(key);
        for (std::atomic<Node*>* link = &table->Buckets[hash & table->Mask];;) {
            Node* node = link->load(std::memory_order_relaxed);
            if (!node)
                return false;
            if (node->Hash == hash && TEqual{}(node->Key, key)) {
                // A reader on the node goes on to the same rest of the chain.
                link->store(node->Next.load(std::memory_order_relaxed), std::memory_order_release);
                garbageNodes_.push_back(node);
                --size_;
                return true;
            }
            link = &node->Next;
        }
    }

    void Clear() {
        Table* old = table_.load(std::memory_order_relaxed);
        table_.store(new Table(InitialBuckets), std::memory_order_release);
        RetireTable(old);
        size_ = 0;
    }

    std::size_t Size() const noexcept { return size_; }

    /// Frees what the changes since the last call replaced, once no reader
    /// can hold it.
    void Publish() {
        if (garbageNodes_.empty() && garbageTables_.empty())
            return;
        auto garbage = std::make_shared<Garbage>();
        garbage->Nodes.swap(garbageNodes_);
        garbage->Tables.swap(garbageTables_);
        ReadEpochs::Instance().Retire([garbage] {
            for (Node* node : garbage->Nodes)
                delete node;
            for (Table* table : garbage->Tables)
                FreeTable(table, true);
        });
    }

private:
    static constexpr std::size_t InitialBuckets = 16;
    static constexpr std::size_t CacheLine = 64;

    struct Node {
        std::size_t Hash;
        TKey Key;
        TValue Value;
        std::atomic<Node*> Next;
    };
    struct Table {
        explicit Table(std::size_t buckets) : Mask(buckets - 1), Buckets(new std::atomic<Node*>[buckets]) {
            for (std::size_t i = 0; i < buckets; ++i)
                Buckets[i].store(nullptr, std::memory_order_relaxed);
        }
        std::size_t Mask;
        std::unique_ptr<std::atomic<Node*>[]> Buckets;
    };
    struct Garbage {
        std::vector<Node*> Nodes;
        std::vector<Table*> Tables;
    };

    static void FreeTable(Table* table, bool withNodes) {
        if (!table)
            return;
        if (withNodes)
            for (std::size_t i = 0; i <= table->Mask; ++i)
                for (Node* node = table->Buckets[i].load(std::memory_order_relaxed); node;) {
                    Node* next = node->Next.load(std::memory_order_relaxed);
                    delete node;
                    node = next;
                }
        delete table;
    }

    void RetireTable(Table* table) { garbageTables_.push_back(table); }

    /// A table of twice the buckets with copies of every node: readers still
    /// walking the old chains must find them unchanged.
    void Grow(Table& old) {
        auto made = std::make_unique<Table>((old.Mask + 1) * 2);
        for (std::size_t i = 0; i <= old.Mask; ++i)
            for (Node* node = old.Buckets[i].load(std::memory_order_relaxed); node;
                 node = node->Next.load(std::memory_order_relaxed)) {
                std::atomic<Node*>& bucket = made->Buckets[node->Hash & made->Mask];
                bucket.store(new Node{node->Hash, node->Key, node->Value, bucket.load(std::memory_order_relaxed)},
                             std::memory_order_relaxed);
            }
        table_.store(made.release(), std::memory_order_release);
        RetireTable(&old);
    }

    // The readers' one pointer has a cache line of its own: the writer's
    // fields beside it change on every update, and a shared line would make
    // each update cost every reader a miss.
    alignas(CacheLine) std::atomic<Table*> table_;
    alignas(CacheLine) std::size_t size_ = 0;
    std::vector<Node*> garbageNodes_;
    std::vector<Table*> garbageTables_;
};

} // namespace quorvale::text
