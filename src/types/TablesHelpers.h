// Lookups over declarations that may be merged.
#pragma once

#include "types/MergedTableNode.h"

#include <memory>

namespace quorvale::php::controlflow::analysis::tables {

class TablesHelpers {
public:
    /// The node as the contract `T`: the node itself when it implements it,
    /// otherwise the first part of a merged node that does (depth first).
    /// False with none when neither does.
    template <class T, class TNode>
    static bool TryGetNodeContract(const std::shared_ptr<const TNode>& node, std::shared_ptr<const T>& result) {
        result = nullptr;
        if (!node)
            return false;
        if (const T* typed = dynamic_cast<const T*>(node.get())) {
            result = std::shared_ptr<const T>(node, typed);
            return true;
        }
        if (const auto* merged = dynamic_cast<const IMergedTableNode<TNode>*>(node.get())) {
            for (const std::shared_ptr<const TNode>& part : merged->Parts())
                if (TryGetNodeContract<T, TNode>(part, result))
                    return true;
        }
        return false;
    }
};

} // namespace quorvale::php::controlflow::analysis::tables
