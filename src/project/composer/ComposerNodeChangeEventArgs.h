// An installed.json node added (null, new), re-read (old, new), gone or
// unreadable (old, null), or refreshed (node, node).
#pragma once

#include "project/composer/ComposerNode.h"

#include <memory>

namespace quorvale::php::nodes::project {

struct ComposerNodeChangeEventArgs {
    std::shared_ptr<ComposerNode> OldNode;
    std::shared_ptr<ComposerNode> NewNode;
};

} // namespace quorvale::php::nodes::project
