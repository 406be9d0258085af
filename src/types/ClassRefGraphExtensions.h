// Helpers over the class graph: base-type specifications to nodes, the
// declarations a set of classes inherits from, and declared-ness of a walk.
#pragma once

#include "types/ClassRefGraph.h"
#include "types/TypeNodeWithFlags.h"

#include <memory>
#include <span>
#include <vector>

namespace quorvale::php::controlflow {

class ClassRefGraphExtensions {
public:
    using TypeRefContext = typeref::TypeRefContext;

    /// Adds the declarations of every type `GetAssignableFrom` returns for
    /// `names`, merged declarations split into their parts; returns the
    /// number added. A null `graph` fails with an argument-null error naming "graph".
    static int32_t CollectTypeNodesTree(ClassRefGraph* graph, std::vector<TypeNodeWithFlags>& list,
                                        std::span<const syntax::QualifiedName> names, bool includeMixins);
    /// Adds the entry's declaration when it is a type node, or each part of a
    /// merged declaration, with the entry's flags.
    static void SplitToList(const MixinClassRefNode& entry, std::vector<TypeNodeWithFlags>& list);
    /// The node of one base-type specification of `declaration` while `node`
    /// is being built; null for an invalid specification. `refContext` is
    /// made on first need. A base of a bound node that has template
    /// parameters is bound from the node's own bindings.
    static ClassRefNode* Create(ClassRefGraph& graph, const nodes::tables::ITableType& declaration,
                                std::unique_ptr<TypeRefContext>& refContext,
                                const nodes::typeref::QualifiedNameSpec& nameSpec, ClassRefNode& node);
    /// True when the node and all its base types are declared; otherwise
    /// false with the first node met without declaration.
    static bool AllExists(ClassRefGraph& graph, ClassRefNode& node, ClassRefNode*& missing);
};

} // namespace quorvale::php::controlflow
