// Keys sets of candidate nodes by name, so that producers offer a name once.
#pragma once

#include "nodes/NodeComparer.h"
#include "types/nodes/NodeInterfaces.h"

#include <cstddef>
#include <memory>

namespace quorvale::php::codesense::completion {

/// Hash and equality of nodes by `Name`, exactly or ignoring case. The hash
/// ignores case in both modes, so it agrees with either equality.
class NodeNameComparer {
public:
    explicit NodeNameComparer(bool ignoreCase = true) noexcept : ignoreCase_(ignoreCase) {}

    bool operator()(const nodes::INode* a, const nodes::INode* b) const {
        if (a == b)
            return true;
        if (!a || !b)
            return false;
        const text::SharedString x = a->Name(), y = b->Name();
        return ignoreCase_ ? nodes::NodeComparer::CompareOrdinalIgnoreCase(x.View(), y.View()) == 0
                           : x.View() == y.View();
    }
    bool operator()(const std::shared_ptr<const nodes::INode>& a, const std::shared_ptr<const nodes::INode>& b) const {
        return (*this)(a.get(), b.get());
    }
    std::size_t operator()(const nodes::INode* node) const {
        return node ? nodes::NodeComparer::HashOrdinalIgnoreCase(node->Name().View()) : 0;
    }
    std::size_t operator()(const std::shared_ptr<const nodes::INode>& node) const { return (*this)(node.get()); }

private:
    bool ignoreCase_;
};

} // namespace quorvale::php::codesense::completion
