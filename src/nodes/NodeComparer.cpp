/*
 * Decides equality, order and hash of nodes and names without regard to case. Node equality
 * narrows from pointers to kinds to names, and CompareImpl asks it first, so equal nodes give 0
 * before any ordering is done. Both end in CompareOrdinalIgnoreCase, whose folding
 * HashOrdinalIgnoreCase must match, or equal names would land in different hash buckets.
 */
#include "nodes/NodeComparer.h"

#include "text/Unicode.h"

namespace quorvale::php::nodes {

bool NodeComparer::EqualsImpl(const INode* a, const INode* b) {
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    if (a->Kind() != b->Kind())
        return false;
    return EqualsImpl(a->Name(), b->Name());
}

bool NodeComparer::EqualsImpl(const text::SharedString& a, const text::SharedString& b) noexcept {
    if (a.IsSameInstance(b))
        return true;
    if (a.IsNull() || b.IsNull())
        return false;
    return EqualsImpl(a.View(), b.View());
}

bool NodeComparer::EqualsImpl(std::u16string_view a, std::u16string_view b) noexcept {
    if (a.data() == b.data() && a.size() == b.size())
        return true;
    // Folding maps one code unit to one, so names of different length cannot be equal and the
    // character loop is skipped.
    if (a.size() != b.size())
        return false;
    return CompareOrdinalIgnoreCase(a, b) == 0;
}

int32_t NodeComparer::CompareImpl(const INode* a, const INode* b) {
    if (EqualsImpl(a, b))
        return 0;
    if (!a)
        return -1;
    if (!b)
        return 1;
    auto kindA = static_cast<int32_t>(a->Kind());
    auto kindB = static_cast<int32_t>(b->Kind());
    if (kindA != kindB)
        return kindA - kindB;
    return CompareOrdinalIgnoreCase(a->Name().View(), b->Name().View());
}

int32_t NodeComparer::CompareOrdinalIgnoreCase(std::u16string_view a, std::u16string_view b) noexcept {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        char16_t x = a[i], y = b[i];
        if (x != y) {
            // Folding runs only on units that differ, and ASCII units skip the ToUpperSimple call.
            // For "ab" and "B", 'a' folds to 65 against 66 and the result is -1.
            x = x < 0x80 ? (x >= u'a' && x <= u'z' ? static_cast<char16_t>(x - 32) : x) : text::ToUpperSimple(x);
            y = y < 0x80 ? (y >= u'a' && y <= u'z' ? static_cast<char16_t>(y - 32) : y) : text::ToUpperSimple(y);
            if (x != y)
                return static_cast<int32_t>(x) - static_cast<int32_t>(y);
        }
    }
    if (a.size() == b.size())
        return 0;
    // The shared part is equal here, so the shorter text sorts first: "ab" comes before "ABC".
    return a.size() < b.size() ? -1 : 1;
}

int32_t NodeComparer::CompareOrdinal(std::u16string_view a, std::u16string_view b) noexcept {
    int result = a.compare(b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

std::size_t NodeComparer::HashOrdinalIgnoreCase(std::u16string_view text) noexcept {
    // FNV-1a over the upper-cased units.
    std::size_t hash = 1469598103934665603ull;
    for (char16_t c : text) {
        hash ^= static_cast<std::size_t>(text::ToUpperSimple(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace quorvale::php::nodes
