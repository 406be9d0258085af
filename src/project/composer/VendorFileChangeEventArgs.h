// A file inside an installed package changed.
#pragma once

#include "project/composer/ComposerNode.h"
#include "text/Exceptions.h"

#include <memory>
#include <string>
#include <utility>

namespace quorvale::php::nodes::project {

struct VendorFileChangeEventArgs {
    /// A null node fails with an argument-null error naming "node", an empty
    /// path naming "pathOrUri".
    VendorFileChangeEventArgs(std::shared_ptr<ComposerNode> node, std::u16string pathOrUri)
        : Node(std::move(node)), PathOrUri(std::move(pathOrUri)) {
        if (!Node)
            throw ArgumentNullException("node");
        if (PathOrUri.empty())
            throw ArgumentNullException("pathOrUri");
    }

    /// The node whose vendor folder holds the file.
    std::shared_ptr<ComposerNode> Node;
    /// The changed path or URI as received.
    std::u16string PathOrUri;
};

} // namespace quorvale::php::nodes::project
