// A file or folder offered in an include path, and the named arguments of a
// call: the two synthetic nodes that stand for a name alone.
#pragma once

#include "types/nodes/NodeInterfaces.h"

#include <memory>

namespace quorvale::php::codesense::tables {

/// Its own place: line 0, column 0 of the file. Made with `make_shared`, so
/// that `NodeSpan` can hand itself out.
class FileNode final : public virtual nodes::INodeWithSpan,
                       public virtual nodes::INodeSpan,
                       public virtual nodes::INodeWithCompletionText,
                       public std::enable_shared_from_this<FileNode> {
public:
    /// A missing `path` fails naming "path".
    FileNode(text::SharedString path, syntax::Span replacementSpan);

    text::SharedString Name() const override { return path_; }
    text::SharedString Summary() const override { return {}; }
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Path; }
    std::shared_ptr<const nodes::INodeSpan> NodeSpan() const override { return weak_from_this().lock(); }
    text::SharedString Replacement() const override { return {}; }
    syntax::Span ReplacementSpan() const override { return replacementSpan_; }

    text::SharedString FileName() const override { return path_; }
    syntax::ShortPosition Position() const override { return {0, 0}; }
    syntax::ShortPosition PositionInFile() const override { return {0, 0}; }
    nodes::PositionRange RangeInFile() const override { return nodes::PositionRange(0, 0, 0, 0); }
    bool IsPseudoCode() const override { return false; }

private:
    text::SharedString path_;
    syntax::Span replacementSpan_;
};

/// A parameter of a call's function offered as a named argument.
class NamedArgNode final : public virtual nodes::INodeWithSpan,
                           public virtual nodes::IVariableNode,
                           public virtual nodes::INodeWithCompletionText {
public:
    /// A null `function` fails naming "function".
    NamedArgNode(std::shared_ptr<const nodes::IFunctionNode> function, int32_t index);

    text::SharedString Name() const override { return function_->GetParameterName(index_); }
    text::SharedString Summary() const override { return function_->GetParameterSummary(index_); }
    nodes::NodeKind Kind() const override { return nodes::NodeKind::NamedArgument; }
    text::SharedString Replacement() const override { return Name(); }
    syntax::Span ReplacementSpan() const override { return syntax::Span::Invalid(); }
    std::shared_ptr<const nodes::INodeSpan> NodeSpan() const override { return nullptr; }
    text::SharedString VariableKeyword() const override;
    text::SharedString InitialValue() const override { return function_->GetParameterInitValue(index_); }
    nodes::typeref::TypeRefMask GetExpectedType(nodes::typeref::TypeRefContext& table,
                                                const nodes::typeref::ICallSiteContext* callSite,
                                                int32_t flags) const override;

    const std::shared_ptr<const nodes::IFunctionNode>& Function() const noexcept { return function_; }
    int32_t Index() const noexcept { return index_; }

private:
    std::shared_ptr<const nodes::IFunctionNode> function_;
    int32_t index_;
};

} // namespace quorvale::php::codesense::tables
