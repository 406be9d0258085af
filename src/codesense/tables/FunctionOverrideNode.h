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

    // The stub: "&" for a by-reference return, name, parameters with their native types, by-reference and
    // variadic marks and defaults, then the native return type. A type is
    // written only where the parent declares one natively (as the caret's
    // file must write it: resolved, `self` and `parent` as the classes they
    // name) and the level can declare it; a parameter the parent leaves
    // untyped stays untyped, since any narrower type would make the override
    // incompatible. Methods declared only by a doc comment have no native
    // signature to match: their parameters get the nearest declarable form
    // of the documented type.
    text::SharedString Replacement() const override;
    syntax::Span ReplacementSpan() const override { return syntax::Span::Invalid(); }

    nodes::NodeKind Kind() const override { return nodes::NodeKind::Method; }
    const nodes::tables::ITableTypeMember* AsTypeMember() const override { return Function()->AsTypeMember(); }

private:
    CaretContext context_;
    syntax::LanguageFeatures level_;
};

} // namespace quorvale::php::codesense::tables
