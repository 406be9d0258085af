// A file of a project kept without its syntax tree: the tables know what it
// declares by name and place, and its tree with its declaration nodes is
// made again by a parse when one of them is asked for.
#pragma once

#include "types/nodes/ProjectInterfaces.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <shared_mutex>

namespace quorvale::php::nodes {

class GlobalCodeNode;
class TreeCache;

/// A tree lives while anything holds one of its nodes, and a little longer
/// in the tree cache; while it lives every request gets that same tree, so
/// node identities hold. Only once nobody holds it is it parsed again, once
/// however many threads ask at the same time.
class LazyFileNode : public project::IFileInfo {
public:
    /// The node of the file at `path`; its trees are kept in `cache`, which
    /// must outlive it.
    LazyFileNode(text::SharedString path, TreeCache& cache);
    ~LazyFileNode() override;
    LazyFileNode(const LazyFileNode&) = delete;
    LazyFileNode& operator=(const LazyFileNode&) = delete;

    text::SharedString FilePath() const override { return path_; }

    /// The file's tree: the one still held, else a new parse of the text
    /// the file was indexed with. Null only when that parse fails.
    std::shared_ptr<const GlobalCodeNode> Tree() const;
    /// The tree when one is held now; never parses.
    std::shared_ptr<const GlobalCodeNode> TryGetTree() const;
    /// The file's tree lent until the calling thread's outermost read scope
    /// (`text::ReadEpochs::ReadScope`, which must be open) ends. A tree made
    /// again and still held is lent without a lock and without a count;
    /// otherwise this is `Tree()`, kept for the scope. Null only when the
    /// parse fails.
    const GlobalCodeNode* LendTree() const;
    /// How many trees were made for the file, the first one included.
    int32_t TreesMade() const noexcept { return treesMade_.load(std::memory_order_relaxed); }

    /// The bytes a tree holds, as the cache counts them.
    static std::size_t TreeBytes(const GlobalCodeNode& tree);

protected:
    /// Hands over the first tree (the one the file's declarations were taken
    /// from), which stays only while its maker holds it. Called once by the
    /// maker, before the node is shared.
    void SetFirstTree(const std::shared_ptr<const GlobalCodeNode>& tree) const;
    /// Parses the file's kept text again; null when it fails.
    virtual std::shared_ptr<const GlobalCodeNode> Rebuild() const = 0;

private:
    // The tree made again, for lending: set while a holder of the tree (the
    // cache or a caller) lives, cleared by the last one to let go, which
    // hands the tree to the read epochs, so a lent pointer stays valid
    // until its reader's scope ends. Shared with that last holder, which may
    // outlive the node.
    struct Lent {
        std::atomic<const GlobalCodeNode*> Tree{nullptr};
    };

    void Remember(const std::shared_ptr<const GlobalCodeNode>& tree, bool cache, bool made) const;
    /// `tree` behind a holder that publishes it for lending while it lives.
    std::shared_ptr<const GlobalCodeNode> Lendable(std::shared_ptr<const GlobalCodeNode> tree) const;
    /// Marks the held tree as used, now and then.
    void MarkUsed() const;

    text::SharedString path_;
    TreeCache& cache_;
    mutable std::shared_mutex lock_;
    mutable std::weak_ptr<const GlobalCodeNode> tree_;
    // The tree made last, without its lending holder: its nodes share the
    // tree itself, so it can outlive every holder of the lending one, and
    // while it does it is the file's tree.
    mutable std::weak_ptr<const GlobalCodeNode> made_;
    mutable std::atomic<int32_t> treesMade_{0};
    // The cache's count of kept trees when this file's tree was last marked
    // as used, so that a file read over and over takes the cache's lock only
    // now and then.
    mutable std::atomic<uint64_t> touchedAt_{0};
    const std::shared_ptr<Lent> lent_;
};

} // namespace quorvale::php::nodes
