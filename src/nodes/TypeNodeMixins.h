// Mixins every project's framework classes have without declaring them: an
// Eloquent model answers the members of its query builders, and a builder
// those of the query builder and of the models it is bound to.
#pragma once

#include "types/MixinClassRefNode.h"
#include "types/nodes/TableInterfaces.h"

#include <vector>

namespace quorvale::php::controlflow {
class ClassRefGraph;
class ClassRefNode;
} // namespace quorvale::php::controlflow

namespace quorvale::php::nodes {

class TypeNodeMixins {
public:
    TypeNodeMixins() = delete;

    /// Appends the well-known mixins of `type`: `visited` is the class node
    /// whose declaration is asked (possibly bound), `start` the node the
    /// mixin walk started from.
    static void CollectWellKnownMixins(const tables::ITableType& type,
                                       std::vector<controlflow::MixinClassRefNode>& result,
                                       controlflow::ClassRefGraph& graph, const controlflow::ClassRefNode& visited,
                                       const controlflow::ClassRefNode* start);
};

} // namespace quorvale::php::nodes
