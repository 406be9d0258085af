#include "nodes/LazyFileNode.h"

#include "nodes/GlobalCodeNode.h"
#include "nodes/TreeCache.h"
#include "parser/CodeSourceUnit.h"

#include <mutex>

namespace quorvale::php::nodes {

LazyFileNode::LazyFileNode(text::SharedString path, TreeCache& cache) : path_(std::move(path)), cache_(cache) {}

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
    Remember(tree, false);
}

void LazyFileNode::Remember(const std::shared_ptr<const GlobalCodeNode>& tree, bool cache) const {
    if (!tree)
        return;
    tree_ = tree;
    treesMade_.fetch_add(1, std::memory_order_relaxed);
    touchedAt_.store(cache_.Kept(), std::memory_order_relaxed);
    if (cache)
        cache_.Keep(this, tree, TreeBytes(*tree));
}

std::shared_ptr<const GlobalCodeNode> LazyFileNode::TryGetTree() const {
    std::shared_lock lock(lock_);
    return tree_.lock();
}

std::shared_ptr<const GlobalCodeNode> LazyFileNode::Tree() const {
    if (auto tree = TryGetTree()) {
        // Marked again only once a fair share of the cache was replaced since.
        const uint64_t kept = cache_.Kept();
        uint64_t touched = touchedAt_.load(std::memory_order_relaxed);
        if (kept - touched > 16 && touchedAt_.compare_exchange_strong(touched, kept, std::memory_order_relaxed))
            cache_.Touch(this);
        return tree;
    }
    std::unique_lock lock(lock_);
    if (auto tree = tree_.lock())
        return tree;
    std::shared_ptr<const GlobalCodeNode> tree = Rebuild();
    Remember(tree, true);
    return tree;
}

} // namespace quorvale::php::nodes
