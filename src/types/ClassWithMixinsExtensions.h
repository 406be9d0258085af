// Collecting the classes that a declaration's mixin tags name.
#pragma once

#include "types/ClassRefNode.h"
#include "types/nodes/NodeInterfaces.h"

#include "text/Exceptions.h"

#include <vector>

namespace quorvale::php::controlflow {

class ClassWithMixinsExtensions {
public:
    /// Lets the declaration append its mixins, then ORs `flags` into every
    /// entry it appended. An appended entry without node fails with an
    /// argument-null error naming "classRefNode".
    static void CollectMixins(const nodes::IClassWithMixins& type, std::vector<MixinClassRefNode>& list,
                              ClassRefGraph& graph, const ClassRefNode& node, const ClassRefNode& start,
                              int32_t flags) {
        const std::size_t first = list.size();
        type.CollectMixins(list, graph, node, start);
        for (std::size_t i = first; i < list.size(); ++i) {
            if (!list[i].Node)
                throw ArgumentNullException("classRefNode");
            list[i].Flags |= flags;
        }
    }
};

} // namespace quorvale::php::controlflow
