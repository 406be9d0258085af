// A PHPDoc tag offered in a doc comment, with the snippet it inserts.
#pragma once

#include "types/nodes/NodeInterfaces.h"

namespace quorvale::php::codesense::tables {

class DocTagKeywordNode final : public virtual nodes::INodeWithSnippet, public virtual nodes::IKeywordNode {
public:
    /// A missing `tag` fails naming "tag"; `snippet` may be missing.
    DocTagKeywordNode(text::SharedString tag, text::SharedString snippet);

    /// The snippet's text with its placeholders' defaults, else "@" and the tag.
    text::SharedString Name() const override { return name_; }
    text::SharedString Summary() const override { return {}; }
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Keyword; }
    text::SharedString Snippet() const override { return snippet_; }
    bool IsApplicableIn(const nodes::IKeywordContext&) const override { return true; }
    const text::SharedString& Tag() const noexcept { return tag_; }

private:
    text::SharedString tag_;
    text::SharedString snippet_;
    text::SharedString name_;
};

/// A type keyword offered where a doc comment expects a type.
class PrimitiveTypeNode final : public virtual nodes::IKeywordNode {
public:
    /// An empty name fails naming "name".
    explicit PrimitiveTypeNode(text::SharedString name);

    text::SharedString Name() const override { return name_; }
    text::SharedString Summary() const override { return {}; }
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Keyword; }
    bool IsApplicableIn(const nodes::IKeywordContext&) const override { return true; }

private:
    text::SharedString name_;
};

} // namespace quorvale::php::codesense::tables
