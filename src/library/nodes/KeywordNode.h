// The nodes of PHP language keywords: their manual texts and help links,
// and whether completion offers them at the caret.
#pragma once

#include "nodes/BaseNode.h"
#include "types/nodes/IKeywordContext.h"

#include <functional>

namespace quorvale::php::syntax::ast {
class TypeDecl;
}

namespace quorvale::php::library {

class KeywordNode : public nodes::BaseNode, public virtual nodes::IKeywordNode {
public:
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Keyword; }
    /// The manual text "php_keyword_" + name in the documentation culture.
    bool TryGetSummary(text::SharedString& summary) const override;
    /// The manual text "php_keyword_" + name + "_url", or none.
    text::SharedString F1HelpUrl() const override;
    bool IsApplicableIn(const nodes::IKeywordContext&) const override { return true; }

protected:
    KeywordNode() = default;
};

class CommonKeywordNode final : public KeywordNode, public virtual nodes::INodeWithSnippet {
public:
    using Predicate = std::function<bool(const nodes::IKeywordContext&)>;

    /// A missing name fails with an argument error naming "name"; no
    /// predicate means applicable everywhere.
    explicit CommonKeywordNode(text::SharedString name, Predicate isApplicable = {}, text::SharedString snippet = {});

    text::SharedString Name() const override { return name_; }
    bool IsApplicableIn(const nodes::IKeywordContext& context) const override;
    /// The completion snippet, or missing.
    text::SharedString Snippet() const override { return snippet_; }
    const nodes::INodeWithSnippet* AsNodeWithSnippet() const override { return snippet_.IsNull() ? nullptr : this; }

private:
    text::SharedString name_;
    Predicate isApplicable_;
    text::SharedString snippet_;
};

/// "self", "static" and "parent" inside a type declaration; the declaration
/// must stay alive (its source unit held) while the node is used.
class TypeKeywordNode : public KeywordNode {
public:
    const syntax::ast::TypeDecl* DeclaringType() const noexcept { return declaringType_; }
    /// The page of the manual on classes and objects.
    text::SharedString F1HelpUrl() const override;

protected:
    explicit TypeKeywordNode(const syntax::ast::TypeDecl* declaringType) noexcept : declaringType_(declaringType) {}

private:
    const syntax::ast::TypeDecl* declaringType_;
};

class SelfNode final : public TypeKeywordNode {
public:
    explicit SelfNode(const syntax::ast::TypeDecl* declaringType) noexcept : TypeKeywordNode(declaringType) {}
    text::SharedString Name() const override;
    /// "Current class ({0})." with the declaring type's name.
    bool TryGetSummary(text::SharedString& summary) const override;
};

class StaticNode final : public TypeKeywordNode {
public:
    explicit StaticNode(const syntax::ast::TypeDecl* declaringType) noexcept : TypeKeywordNode(declaringType) {}
    text::SharedString Name() const override;
};

class ParentNode final : public TypeKeywordNode {
public:
    explicit ParentNode(const syntax::ast::TypeDecl* declaringType) noexcept : TypeKeywordNode(declaringType) {}
    text::SharedString Name() const override;
    /// "Parent class ({0})." with the base class's name; none without one.
    bool TryGetSummary(text::SharedString& summary) const override;
};

} // namespace quorvale::php::library
