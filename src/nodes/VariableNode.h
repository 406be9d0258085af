// The base of the declaration nodes of variables and properties.
#pragma once

#include "nodes/BaseAstNode.h"

namespace quorvale::php::nodes {

class VariableNode : public BaseAstNode, public virtual IVariableNode {
public:
    /// The doc block's summary followed by the description of its first
    /// `@var` tag (or, without one, of its first `@staticvar` tag), joined
    /// by an empty line when both are present.
    bool TryGetSummary(text::SharedString& summary) const override;

protected:
    VariableNode(const BaseAstNode* parent, const syntax::ast::LangElement* element) noexcept
        : BaseAstNode(parent, element) {}
};

} // namespace quorvale::php::nodes
