// One declaration standing for several declarations of one name (a class
// declared in two files, a function from the sources and from a stub).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace quorvale::php::controlflow::analysis::tables {

/// The parts of a merged declaration whose contract is T, in order.
template <class T>
class IMergedTableNode {
public:
    virtual ~IMergedTableNode() = default;
    virtual std::span<const std::shared_ptr<const T>> Parts() const noexcept = 0;
    int32_t Count() const noexcept { return static_cast<int32_t>(Parts().size()); }
    const std::shared_ptr<const T>& operator[](int32_t index) const { return Parts()[static_cast<size_t>(index)]; }
};

/// The base of the merged kinds. `TSelf` (final) is the merged kind, `T` the
/// contract of its parts. A merged node is immutable and has at least two
/// parts, kept in the order given, duplicates included; the operations here
/// unfold merged parts, so they never nest one merged node in another.
template <class TSelf, class T>
class MergedTableNode : public IMergedTableNode<T> {
public:
    using Part = std::shared_ptr<const T>;

    std::span<const Part> Parts() const noexcept override { return parts_; }

    /// None for none, the entry itself for one, else a new merged node over a copy.
    static Part Merge(std::span<const Part> items) {
        if (items.empty())
            return nullptr;
        if (items.size() == 1)
            return items[0];
        return Part(std::make_shared<const TSelf>(std::vector<Part>(items.begin(), items.end())));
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
        parts = {};
        const TSelf* merged = node ? dynamic_cast<const TSelf*>(node) : nullptr;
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
