/*
 * Compares two nodes by qualified name when both have one and by plain name otherwise, with
 * CompareText of the derived comparer deciding each pair of texts. The two shared comparers hold
 * no state and are built on first use. Equality and hash go another way: they ignore case and
 * qualified names under either comparer.
 */
#include "nodes/NodeComparerByName.h"

namespace quorvale::php::nodes {

const NodeComparerByName& NodeComparerByName::Ordinal() {
    static const OrdinalComparer instance;
    return instance;
}

const NodeComparerByName& NodeComparerByName::OrdinalIgnoreCase() {
    static const OrdinalIgnoreCaseComparer instance;
    return instance;
}

int32_t NodeComparerByName::CompareNames(const INode& x, const INode& y) const {
    // The locals keep the strings alive while their views are compared.
    text::SharedString a = x.Name(), b = y.Name();
    return CompareText(a.View(), b.View());
}

int32_t NodeComparerByName::Compare(const INode& x, const INode& y) const {
    const INodeWithQualifiedName* qx = x.AsNodeWithQualifiedName();
    const INodeWithQualifiedName* qy = y.AsNodeWithQualifiedName();
    if (qx && qy)
        return Compare(qx->QualifiedName(), qy->QualifiedName());
    return CompareNames(x, y);
}

int32_t NodeComparerByName::Compare(const syntax::QualifiedName& a, const syntax::QualifiedName& b) const {
    std::span<const syntax::Name> partsA = a.Namespaces(), partsB = b.Namespaces();
    // The element of b at index i: a namespace part, its base name, or empty.
    auto elementOfB = [&](std::size_t i) -> std::u16string_view {
        if (i < partsB.size())
            return partsB[i].View();
        if (i == partsB.size())
            return b.Name().View();
        return {};
    };
    for (std::size_t i = 0; i < partsA.size(); ++i)
        if (int32_t c = CompareText(partsA[i].View(), elementOfB(i)))
            return c;
    // The base name of a meets whatever b holds at that index. For A\B against A\B\C, B meets the
    // namespace part B, all texts match, and 1 part against 2 gives -1.
    if (int32_t c = CompareText(a.Name().View(), elementOfB(partsA.size())))
        return c;
    if (partsA.size() == partsB.size())
        return 0;
    return partsA.size() < partsB.size() ? -1 : 1;
}

bool NodeComparerByName::Equals(const INode& x, const INode& y) const {
    text::SharedString a = x.Name(), b = y.Name();
    return NodeComparer::CompareOrdinalIgnoreCase(a.View(), b.View()) == 0;
}

std::size_t NodeComparerByName::GetHashCode(const INode& node) const {
    text::SharedString name = node.Name();
    return NodeComparer::HashOrdinalIgnoreCase(name.View());
}

} // namespace quorvale::php::nodes
