// A template type name declared by a template tag of a doc comment.
#pragma once

#include "types/nodes/NodeInterfaces.h"

#include <memory>

namespace quorvale::php::doccomments {
class TemplateTag;
}
namespace quorvale::php::syntax::ast {
class LangElement;
}

namespace quorvale::php::codesense::tables {

/// Its place is the identifier in the tag, in the file of the element that
/// owns the doc comment (mapped into the outer document for embedded PHP).
/// Everything is read when the node is made, so it holds no tree pointer.
class TemplateTypeNode final : public virtual nodes::INodeWithQualifiedName,
                               public virtual nodes::INodeWithCompletionText,
                               public virtual nodes::INodeWithSpan,
                               public virtual nodes::INodeSpan,
                               public std::enable_shared_from_this<TemplateTypeNode> {
public:
    /// A null `tag` fails naming "tag"; `element` (the owner of the doc
    /// comment) may be null, and the node then has no place.
    TemplateTypeNode(const doccomments::TemplateTag* tag, const syntax::ast::LangElement* element);

    text::SharedString Name() const override { return name_; }
    /// The bound between backquotes and a line feed, then the description; trimmed.
    text::SharedString Summary() const override { return summary_; }
    nodes::NodeKind Kind() const override { return static_cast<nodes::NodeKind>(262160); }
    const syntax::QualifiedName& QualifiedName() const override { return qualifiedName_; }
    text::SharedString Replacement() const override { return name_; }
    syntax::Span ReplacementSpan() const override { return syntax::Span::Invalid(); }
    /// This node when the owning element is known (make it with `make_shared`).
    std::shared_ptr<const nodes::INodeSpan> NodeSpan() const override {
        return place_ ? weak_from_this().lock() : nullptr;
    }

    text::SharedString FileName() const override { return place_ ? place_->FileName() : text::SharedString(); }
    syntax::ShortPosition Position() const override;
    syntax::ShortPosition PositionInFile() const override;
    nodes::PositionRange RangeInFile() const override;
    bool IsPseudoCode() const override { return false; }

private:
    text::SharedString name_;
    text::SharedString summary_;
    syntax::QualifiedName qualifiedName_;
    std::shared_ptr<const nodes::INodeSpan> place_;
    bool hasIdentifierSpan_ = false;
    int32_t identifierLength_ = 0;
};

} // namespace quorvale::php::codesense::tables
