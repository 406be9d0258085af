// Where the declarations of a library node have their help link and their
// source position.
#pragma once

#include "text/SharedString.h"
#include "types/nodes/NodeInterfaces.h"

#include <memory>

namespace quorvale::php::library {

class ILibraryNodeLocation {
public:
    virtual ~ILibraryNodeLocation() = default;
    virtual std::shared_ptr<const nodes::INodeSpan> GetNodeSpan(const nodes::INode& node) const = 0;
    virtual bool TryGetHelpUri(const nodes::INode& node, text::SharedString& uri) const = 0;
};

} // namespace quorvale::php::library
