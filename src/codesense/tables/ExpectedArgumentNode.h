// An expected argument value of a call: a literal the frameworks or a
// literal-type text name for the parameter at the caret, or the `declare`
// snippets after the opening tag.
#pragma once

#include "types/nodes/NodeInterfaces.h"

#include <memory>

namespace quorvale::php::codesense::tables {

class ExpectedArgumentNode final : public virtual nodes::INodeWithSpan, public virtual nodes::INodeWithCompletionText {
public:
    /// `code` is the value as PHP code; `location` and `summary` may be
    /// none. A missing `code` fails naming "code".
    ExpectedArgumentNode(text::SharedString code, std::shared_ptr<const nodes::INodeSpan> location,
                         text::SharedString summary, bool isConstantUse = false);

    text::SharedString Name() const override { return code_; }
    text::SharedString Summary() const override { return summary_; }
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Value; }
    std::shared_ptr<const nodes::INodeSpan> NodeSpan() const override { return location_; }
    text::SharedString Replacement() const override { return code_; }
    syntax::Span ReplacementSpan() const override { return syntax::Span::Invalid(); }
    /// The value names a constant (`Foo::BAR`, `SORT_ASC`).
    bool IsConstantUse() const noexcept { return isConstantUse_; }

private:
    text::SharedString code_;
    std::shared_ptr<const nodes::INodeSpan> location_;
    text::SharedString summary_;
    bool isConstantUse_;
};

} // namespace quorvale::php::codesense::tables
