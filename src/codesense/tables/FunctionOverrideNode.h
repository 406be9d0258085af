// A method of a base type, or a magic method or function, offered for
// declaration in the class being written: its stub is the replacement text.
#pragma once

#include "codesense/tables/CaretContext.h"
#include "syntax/LanguageFeatures.h"
#include "types/nodes/ForwardedFunctionNode.h"
#include "types/nodes/NodeInterfaces.h"

#include <memory>

namespace quorvale::php::codesense::tables {

/// Every member but `Kind` and the completion text is the wrapped node's.
class FunctionOverrideNode final : public nodes::ForwardedFunctionNode, public virtual nodes::INodeWithCompletionText {
public:
    /// A null `function` fails naming "function". `level` is the project's PHP
    /// level: the stub declares only the types that level can declare.
    FunctionOverrideNode(std::shared_ptr<const nodes::IFunctionNode> function, CaretContext context,
                         syntax::LanguageFeatures level);

    const parser::CodeSenseContext& Context() const noexcept { return context_.Context; }

    /// The stub: `DeclarableType::OverrideSignature` for the caret's naming context.
    text::SharedString Replacement() const override;
    syntax::Span ReplacementSpan() const override { return syntax::Span::Invalid(); }

    nodes::NodeKind Kind() const override { return nodes::NodeKind::Method; }
    const nodes::tables::ITableTypeMember* AsTypeMember() const override { return Function()->AsTypeMember(); }

private:
    CaretContext context_;
    syntax::LanguageFeatures level_;
};

} // namespace quorvale::php::codesense::tables
