// A number that changes when what a file declares for other files changes:
// the names of its functions, types, methods, properties, class and global
// constants and enum cases, the bases and interfaces of its types, and the
// signatures of its routines (parameters and their flags, declared and
// documented types). Bodies do not count.
#pragma once

#include "types/nodes/ProjectInterfaces.h"

#include <cstdint>
#include <memory>

namespace quorvale::php::nodes {
class GlobalCodeNode;
}

namespace quorvale::php::controlflow::analysis {

class NodeFootPrint {
public:
    NodeFootPrint() = delete;

    /// What a file declares, and apart from it its documented types (read
    /// only where the doc comments are at hand: not for a file kept without
    /// its tree, which has just been read).
    struct Parts {
        uint32_t Declarations = 0;
        uint32_t DocTypes = 0;
        bool HasDocTypes = false;
    };
    /// Nothing for a node that is no file's code (or whose tree cannot be made).
    static Parts GetParts(const nodes::project::IFileInfo& node);
    static Parts GetParts(const nodes::GlobalCodeNode& tree, bool withDocTypes);
    /// Both parts in one value.
    static uint32_t GetFootPrint(const nodes::GlobalCodeNode& tree);

    /// The file's tree: the node itself, or the tree of a file kept without
    /// one (made again when nobody holds it); null for other nodes.
    static std::shared_ptr<const nodes::GlobalCodeNode>
    TreeOf(const std::shared_ptr<const nodes::project::IFileInfo>& node);
};

} // namespace quorvale::php::controlflow::analysis
