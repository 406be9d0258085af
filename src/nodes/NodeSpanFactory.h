// The one factory of declaration spans of parsed files: a reference into an
// entry of a phar archive when the unit's project is one, else into the file.
#pragma once

#include "types/nodes/NodeInterfaces.h"

#include <memory>

namespace quorvale::php::nodes {

class NodeSpanFactory final : public INodeSpanFactory {
public:
    /// The shared instance every finished unit carries.
    static const std::shared_ptr<const NodeSpanFactory>& Instance();

    /// A `PharNodeSpan` when the project of the root's unit is a phar
    /// project, otherwise an `AstSpanRef`; null for a root without a unit.
    std::shared_ptr<const INodeSpan> CreateSpanRef(const syntax::ast::GlobalCode& root,
                                                   syntax::Span span) const override;
};

} // namespace quorvale::php::nodes
