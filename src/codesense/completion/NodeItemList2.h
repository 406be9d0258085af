// The completion item list: the text each candidate is offered under, the
// namespace levels and use aliases, the declarations of other namespaces for
// automatic import, without duplicates and in the producers' order.
#pragma once

#include "codesense/completion/EnumerableMany.h"
#include "codesense/completion/NodeItem.h"
#include "codesense/parser/INodeInfo.h"
#include "text/ObjectPool.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quorvale::php::codesense::completion {

using NodeSequence = EnumerableMany<std::shared_ptr<const nodes::INode>>;

class NodeItemList2 {
public:
    /// A use alias and the node kinds it may name.
    struct AliasInfo {
        syntax::Name Name;
        int32_t Mask = 0;
    };

    /// The items of one listing in the order added, with an index that finds
    /// an equal item under the owning comparer. Pooled by the comparer.
    class ItemSet;

    /// Equality, hash and order of items; one shared immutable instance per
    /// duplicity mode, each with its own pool of sets.
    class NodeItemComparer {
    public:
        virtual ~NodeItemComparer();
        /// 0 compares the node objects, 1 the kind and the text, 2 also the
        /// qualified names; any other mode fails naming "mode".
        static const NodeItemComparer& GetComparer(int32_t mode);

        virtual bool Equals(const NodeItem& a, const NodeItem& b) const = 0;
        /// The text's hash ignoring case, XOR the node's type-kind bits.
        static int32_t GetHashCode(const NodeItem& item) noexcept;
        /// The same from the text's hash ignoring case, known beforehand (a
        /// name carries its own).
        static int32_t GetHashCode(const NodeItem& item, int32_t textHash) noexcept;
        /// The texts after one leading "$", ignoring case, over at most 16
        /// characters; then the flags.
        static int32_t Compare(const NodeItem& a, const NodeItem& b) noexcept;

        /// A cleared set using this comparer; give it back with `Free`.
        std::unique_ptr<ItemSet> Allocate() const;
        void Free(std::unique_ptr<ItemSet> set) const;

    protected:
        NodeItemComparer();

    private:
        mutable syntax::ObjectPool<ItemSet> pool_;
    };

    NodeItemList2() = default;

    /// Replaces `Items` with the offer for `nodes` at the caret `ctx`. Null
    /// arguments fail naming "nodes" or "ctx" and leave `Items` as it was.
    void ResolveDisplayText(const NodeSequence* nodes, const parser::ICodeSenseNodeInfo* ctx, bool autoImportFull,
                            int32_t duplicityMode, bool sort);

    const std::vector<NodeItem>& Items() const noexcept { return items_; }

private:
    std::vector<NodeItem> items_;
};

class NodeItemList2::ItemSet {
public:
    explicit ItemSet(const NodeItemComparer& comparer) noexcept : comparer_(&comparer) {}
    /// False when an equal item is already present (the first one stays).
    bool Add(NodeItem item);
    /// `Add` for an item whose text's hash ignoring case is `textHash`.
    bool Add(NodeItem item, int32_t textHash);
    /// Room for `count` items without growing.
    void Reserve(std::size_t count);
    const std::vector<NodeItem>& Items() const noexcept { return items_; }
    std::vector<NodeItem> TakeItems();
    void Clear();

private:
    bool Insert(NodeItem&& item, int32_t hash);
    void Grow(std::size_t slots);

    const NodeItemComparer* comparer_;
    std::vector<NodeItem> items_;
    std::vector<int32_t> hashes_;
    /// Open addressing: index + 1 into `items_`, 0 for a free slot.
    std::vector<int32_t> slots_;
};

} // namespace quorvale::php::codesense::completion
