#include "nodes/LazyFileNode.h"

#include "nodes/GlobalCodeNode.h"
#include "nodes/TreeCache.h"
#include "parser/CodeSourceUnit.h"
#include "text/ReadEpochs.h"

#include <mutex>

namespace quorvale::php::nodes {

LazyFileNode::LazyFileNode(text::SharedString path, TreeCache& cache)
    : path_(std::move(path)), cache_(cache), lent_(std::make_shared<Lent>()) {}

LazyFileNode::~LazyFileNode() {
    cache_.Drop(this);
}

std::size_t LazyFileNode::TreeBytes(const GlobalCodeNode& tree) {
    const auto* unit = dynamic_cast<const syntax::CodeSourceUnit*>(tree.Root().SourceUnit());
    // Only read: the unit hands its arena out mutable alone.
    return unit ? const_cast<syntax::CodeSourceUnit*>(unit)->Arena().BytesReserved() : 0;
}

void LazyFileNode::SetFirstTree(const std::shared_ptr<const GlobalCodeNode>& tree) const {
    // Not cached: a load indexes thousands of files at once, and each first
    // tree is best freed by the thread that made it, as soon as its
    // declarations are taken.
    std::unique_lock lock(lock_);
    Remember(tree, false, true);
}

void LazyFileNode::Remember(const std::shared_ptr<const GlobalCodeNode>& tree, bool cache, bool made) const {
    if (!tree)
        return;
    tree_ = tree;
    if (made)
        treesMade_.fetch_add(1, std::memory_order_relaxed);
    touchedAt_.store(cache_.Kept(), std::memory_order_relaxed);
    if (cache)
        cache_.Keep(this, tree, TreeBytes(*tree));
}

std::shared_ptr<const GlobalCodeNode> LazyFileNode::Lendable(std::shared_ptr<const GlobalCodeNode> tree) const {
    struct Unpublish {
        std::shared_ptr<Lent> Slot;
        std::shared_ptr<const GlobalCodeNode> Tree;
        void operator()(const GlobalCodeNode* raw) {
            // Only a holder of this same tree publishes this address again
            // (a newer tree is made only once this one is freed, which is
            // after the clearing): clearing such a publication only sends
            // readers the slow way.
            const GlobalCodeNode* expected = raw;
            Slot->Tree.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
            // Readers that loaded the pointer before the clearing may walk
            // the tree until their scopes end.
            text::ReadEpochs::Instance().Retire([tree = std::move(Tree)] {});
        }
    };
    const GlobalCodeNode* raw = tree.get();
    std::shared_ptr<const GlobalCodeNode> held(raw, Unpublish{lent_, std::move(tree)});
    lent_->Tree.store(raw, std::memory_order_release);
    return held;
}

void LazyFileNode::MarkUsed() const {
    // Marked again only once a fair share of the cache was replaced since.
    const uint64_t kept = cache_.Kept();
    uint64_t touched = touchedAt_.load(std::memory_order_relaxed);
    if (kept - touched > 16 && touchedAt_.compare_exchange_strong(touched, kept, std::memory_order_relaxed))
        cache_.Touch(this);
}

const GlobalCodeNode* LazyFileNode::LendTree() const {
    if (const GlobalCodeNode* tree = lent_->Tree.load(std::memory_order_acquire)) {
        MarkUsed();
        return tree;
    }
    std::shared_ptr<const GlobalCodeNode> tree = Tree();
    const GlobalCodeNode* raw = tree.get();
    // A published tree outlives the read by itself: its last holder hands it
    // to the read epochs. The first tree, held only by its maker, is kept.
    if (raw && lent_->Tree.load(std::memory_order_acquire) != raw)
        text::ReadEpochs::KeepWhileReading(std::move(tree));
    return raw;
}

std::shared_ptr<const GlobalCodeNode> LazyFileNode::TryGetTree() const {
    std::shared_lock lock(lock_);
    if (auto tree = tree_.lock())
        return tree;
    return made_.lock();
}

std::shared_ptr<const GlobalCodeNode> LazyFileNode::Tree() const {
    if (auto tree = TryGetTree()) {
        MarkUsed();
        return tree;
    }
    std::unique_lock lock(lock_);
    if (auto tree = tree_.lock())
        return tree;
    // Nodes of the tree made last may still be held without its lending
    // holder: that tree is published again, so node identities hold.
    std::shared_ptr<const GlobalCodeNode> tree = made_.lock();
    const bool made = !tree;
    if (made) {
        tree = Rebuild();
        made_ = tree;
    }
    if (tree)
        tree = Lendable(std::move(tree));
    Remember(tree, true, made);
    return tree;
}

} // namespace quorvale::php::nodes
