// One declaration standing for several declarations of one name (a class
// declared in two files, a function from the sources and from a stub).
#pragma once

#include "types/nodes/NodeInterfaces.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace quorvale::php::controlflow::analysis::tables {

template <class T = void>
class IMergedTableNode;

/// Any merged declaration, whatever the contract of its parts.
template <>
class IMergedTableNode<void> {
public:
    virtual ~IMergedTableNode() = default;
    virtual int32_t Count() const noexcept = 0;
    /// The part at `index` as a semantic node, or none when it is not one.
    virtual std::shared_ptr<const nodes::INode> NodeAt(int32_t index) const = 0;
    /// The parts that are semantic nodes, in order.
    std::vector<std::shared_ptr<const nodes::INode>> Nodes() const {
        std::vector<std::shared_ptr<const nodes::INode>> nodes;
        for (int32_t i = 0, count = Count(); i < count; ++i)
            if (std::shared_ptr<const nodes::INode> node = NodeAt(i))
                nodes.push_back(std::move(node));
        return nodes;
    }
};

/// The parts of a merged declaration whose contract is T, in order.
template <class T>
class IMergedTableNode : public IMergedTableNode<void> {
public:
    virtual std::span<const std::shared_ptr<const T>> Parts() const noexcept = 0;
    int32_t Count() const noexcept override { return static_cast<int32_t>(Parts().size()); }
    const std::shared_ptr<const T>& operator[](int32_t index) const { return Parts()[static_cast<size_t>(index)]; }
    std::shared_ptr<const nodes::INode> NodeAt(int32_t index) const override {
        const std::shared_ptr<const T>& part = (*this)[index];
        const auto* node = dynamic_cast<const nodes::INode*>(part.get());
        return node ? std::shared_ptr<const nodes::INode>(part, node) : nullptr;
    }
};

/// The base of the merged kinds. `TSelf` (final) is the merged kind, `T` the
/// contract of its parts. A merged node is immutable and has at least two
/// parts, kept in the order given, duplicates included; the operations here
/// unfold merged parts, so they never nest one merged node in another.
template <class TSelf, class T>
class MergedTableNode : public IMergedTableNode<T>, public nodes::IHasSummary {
public:
    using Part = std::shared_ptr<const T>;

    std::span<const Part> Parts() const noexcept override { return parts_; }

    /// The summary of the first part that has one to give.
    bool TryGetSummary(text::SharedString& summary) const override {
        for (const Part& part : parts_)
            if (const auto* has = dynamic_cast<const nodes::IHasSummary*>(part.get()))
                if (has->TryGetSummary(summary))
                    return true;
        summary = text::SharedString();
        return false;
    }

    /// None for none, the entry itself for one, else a new merged node over a copy.
    static Part Merge(std::span<const Part> items) {
        if (items.empty())
            return nullptr;
        if (items.size() == 1)
            return items[0];
        return Part(std::make_shared<const TSelf>(std::vector<Part>(items.begin(), items.end())));
    }

    /// The merge of the entries whose index bit is set in `mask` (indexes 0
    /// to 31): none for no bit, the list's merge when every entry of a list
    /// of at most four is selected, the entry itself for a single bit.
    static Part Merge(std::span<const Part> items, uint32_t mask) {
        if (mask == 0)
            return nullptr;
        if (items.size() <= 4 && mask == (uint32_t{1} << items.size()) - 1)
            return Merge(items);
        if ((mask & (mask - 1)) == 0) {
            std::size_t index = static_cast<std::size_t>(std::countr_zero(mask));
            if (index < items.size())
                return items[index];
        }
        std::vector<Part> selected;
        for (std::size_t i = 0; i < items.size() && i < 32 && (mask >> i) != 0; ++i)
            if ((mask >> i) & 1u)
                selected.push_back(items[i]);
        if (selected.size() < 2)
            return selected.empty() ? nullptr : std::move(selected[0]);
        return Part(std::make_shared<const TSelf>(std::move(selected)));
    }

    /// Either missing gives the other; otherwise one merged node over the
    /// parts of both (a merged input is unfolded), nothing removed.
    static Part Merge(const Part& a, const Part& b) {
        if (!a)
            return b;
        if (!b)
            return a;
        std::vector<Part> all;
        SplitToList(a, all);
        SplitToList(b, all);
        return Part(std::make_shared<const TSelf>(std::move(all)));
    }

    /// The parts of a merged node, the node alone, or nothing for none.
    static std::vector<Part> Split(const Part& node) {
        std::vector<Part> parts;
        SplitToList(node, parts);
        return parts;
    }

    /// True with the parts when `node` is this merged kind.
    static bool IsMerged(const T* node, std::span<const Part>& parts) {
        static_assert(std::is_final_v<TSelf>);
        parts = {};
        // The kind is final, so its exact type tells; a cast through the
        // parts' hierarchy is paid only by a node that is merged, while
        // nearly every lookup merges plain declarations.
        if (!node || typeid(*node) != typeid(TSelf))
            return false;
        const TSelf* merged = dynamic_cast<const TSelf*>(node);
        if (!merged)
            return false;
        parts = merged->Parts();
        return true;
    }

    /// Appends the parts of a merged node, or the node itself; nothing for none.
    static void SplitToList(const Part& node, std::vector<Part>& list) {
        std::span<const Part> parts;
        if (IsMerged(node.get(), parts))
            list.insert(list.end(), parts.begin(), parts.end());
        else if (node)
            list.push_back(node);
    }

protected:
    explicit MergedTableNode(std::vector<Part> parts) noexcept : parts_(std::move(parts)) {}

private:
    std::vector<Part> parts_;
};

} // namespace quorvale::php::controlflow::analysis::tables
