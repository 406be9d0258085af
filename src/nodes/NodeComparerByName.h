// Orders declaration nodes by name (qualified names part by part) under one
// string comparison, and finds all nodes of a name in an array sorted so.
#pragma once

#include "nodes/NodeComparer.h"
#include "syntax/QualifiedName.h"
#include "types/nodes/NodeInterfaces.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quorvale::php::nodes {

class NodeComparerByName {
public:
    class OrdinalComparer;
    class OrdinalIgnoreCaseComparer;

    virtual ~NodeComparerByName() = default;

    /// Names compared exactly.
    static const NodeComparerByName& Ordinal();
    /// Names compared ignoring case.
    static const NodeComparerByName& OrdinalIgnoreCase();

    /// The string comparison of this comparer: negative, 0 or positive.
    virtual int32_t CompareText(std::u16string_view a, std::u16string_view b) const noexcept = 0;

    /// Qualified names when both nodes have one, else the names.
    int32_t Compare(const INode& x, const INode& y) const;
    /// Part by part, the namespace parts first; a prefix sorts first.
    int32_t Compare(const syntax::QualifiedName& a, const syntax::QualifiedName& b) const;
    /// Names equal ignoring case (in both comparers).
    bool Equals(const INode& x, const INode& y) const;
    std::size_t GetHashCode(const INode& node) const;

    /// The run of items of `sorted` (sorted by name under this comparer)
    /// whose name equals `name`; empty when there is none.
    template <class T>
    std::span<const T> BinarySearch(std::span<const T> sorted, std::u16string_view name) const {
        if (sorted.empty() || name.empty())
            return {};
        if (sorted.size() == 1)
            return CompareText(NameOf(sorted[0]).View(), name) == 0 ? sorted : std::span<const T>();
        std::ptrdiff_t low = 0, high = static_cast<std::ptrdiff_t>(sorted.size()) - 1, found = -1;
        while (low <= high) {
            std::ptrdiff_t mid = (low + high) / 2;
            int32_t c = CompareText(name, NameOf(sorted[mid]).View());
            if (c < 0) {
                high = mid - 1;
            } else if (c > 0) {
                low = mid + 1;
            } else {
                found = mid;
                break;
            }
        }
        if (found < 0)
            return {};
        std::ptrdiff_t first = found, last = found;
        while (first > 0 && CompareText(NameOf(sorted[first - 1]).View(), name) == 0)
            --first;
        while (last + 1 < static_cast<std::ptrdiff_t>(sorted.size()) &&
               CompareText(NameOf(sorted[last + 1]).View(), name) == 0)
            ++last;
        return sorted.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1));
    }
    template <class T>
    std::span<const T> BinarySearch(const std::vector<T>& sorted, std::u16string_view name) const {
        return BinarySearch(std::span<const T>(sorted), name);
    }

    /// Sorts by name under this comparer, keeping the order of equal names.
    template <class T>
    void Sort(std::vector<T>& items) const {
        std::stable_sort(items.begin(), items.end(), [this](const T& a, const T& b) {
            return CompareText(NameOf(a).View(), NameOf(b).View()) < 0;
        });
    }

private:
    // A member's name is read where the member keeps it, so the search holds
    // no reference counts; any other node's name is kept while it is
    // compared (a node may make it on request).
    template <class T>
    static decltype(auto) NameOf(const T& item) {
        if constexpr (std::is_pointer_v<T> || requires { item.get(); }) {
            if constexpr (requires { item->MemberName().Value(); })
                return (item->MemberName().Value());
            else
                return item->Name();
        } else {
            if constexpr (requires { item.MemberName().Value(); })
                return (item.MemberName().Value());
            else
                return item.Name();
        }
    }
    int32_t CompareNames(const INode& x, const INode& y) const;
};

class NodeComparerByName::OrdinalComparer final : public NodeComparerByName {
public:
    int32_t CompareText(std::u16string_view a, std::u16string_view b) const noexcept override {
        return NodeComparer::CompareOrdinal(a, b);
    }
};

class NodeComparerByName::OrdinalIgnoreCaseComparer final : public NodeComparerByName {
public:
    int32_t CompareText(std::u16string_view a, std::u16string_view b) const noexcept override {
        return NodeComparer::CompareOrdinalIgnoreCase(a, b);
    }
};

} // namespace quorvale::php::nodes
