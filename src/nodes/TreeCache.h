// The syntax trees of closed files that were made again recently, kept so
// that a file looked up over and over is not parsed each time. Bounded by
// the bytes the trees hold; a tree that leaves the cache lives on for as long
// as something holds one of its nodes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace quorvale::php::nodes {

/// Threads: every operation may be called from any thread. Trees are let go
/// outside the cache's lock, since freeing a tree may free its project and
/// with it files that leave the cache in turn.
class TreeCache {
public:
    /// The default budget: enough for the files an editing session touches
    /// at once, small beside a loaded workspace.
    static constexpr std::size_t DefaultBudget = std::size_t{64} << 20;
    /// What is kept once a workspace's bulk analysis ends: the trees it met
    /// last are seldom the ones the editor asks for next, and each holds its
    /// routines' analysis results too, which the budget does not count.
    static constexpr std::size_t IdleBudget = std::size_t{4} << 20;

    explicit TreeCache(std::size_t budget = DefaultBudget) : budget_(budget) {}
    TreeCache(const TreeCache&) = delete;
    TreeCache& operator=(const TreeCache&) = delete;

    /// The one cache of the process.
    static TreeCache& Instance();

    /// Keeps `tree` as the newest tree of `file` (replacing an older one),
    /// then lets go of the oldest trees until the budget holds again; a
    /// tree larger than the whole budget is not kept.
    void Keep(const void* file, std::shared_ptr<const void> tree, std::size_t bytes);
    /// Marks the file's tree as used again, so that it is kept the longest.
    void Touch(const void* file);
    /// Lets go of the file's tree.
    void Drop(const void* file);
    /// Lets go of every tree.
    void Clear();
    /// Lets go of the oldest trees until at most `bytes` are kept; the
    /// budget stays, so the cache fills up again as trees are asked for.
    void Shrink(std::size_t bytes);

    /// The budget in bytes; a smaller one lets go of trees at once.
    void SetBudget(std::size_t bytes);
    std::size_t Budget() const;
    /// The bytes of the trees kept now.
    std::size_t Bytes() const;
    /// How many trees are kept now.
    std::size_t Count() const;
    /// Counts the trees kept so far: a reader that touched its tree at some
    /// count need not touch it again until many newer trees came.
    uint64_t Kept() const noexcept { return kept_.load(std::memory_order_relaxed); }

private:
    struct Entry {
        const void* File;
        std::shared_ptr<const void> Tree;
        std::size_t Bytes;
    };
    using List = std::list<Entry>;

    /// Moves the trees beyond `bytes` out, oldest first.
    void TrimNoLock(List& released, std::size_t bytes);

    mutable std::mutex lock_;
    std::size_t budget_;
    std::size_t bytes_ = 0;
    // Newest first.
    List order_;
    std::unordered_map<const void*, List::iterator> index_;
    std::atomic<uint64_t> kept_{0};
};

} // namespace quorvale::php::nodes
