// The record every caret recognition returns.
#pragma once

#include "codesense/parser/INodeInfo.h"

#include <memory>

namespace quorvale::php::codesense::parser::implementation {

/// Immutable once its rule's action returned it.
class NodeInfo final : public ICodeSenseNodeInfo, public std::enable_shared_from_this<NodeInfo> {
public:
    struct Fields {
        std::optional<std::u16string> ElementName;
        const syntax::ast::LangElement* IsMemberOf = nullptr;
        std::optional<std::vector<syntax::QualifiedName>> TypeNames;
        const syntax::ast::LangElement* ArrayExpression = nullptr;
        std::vector<std::u16string> Expected;
        std::vector<std::u16string> Except;
        languageserver::protocol::NodeKind NodeKind = languageserver::protocol::NodeKind::Unknown;
        NodeUsage Usage = NodeUsage::None;
        syntax::Span ElementSpan = syntax::Span::Invalid();
        syntax::QualifiedName TypeName;
        /// Equal to `ElementSpan` unless set.
        std::optional<syntax::Span> NameSpan;
    };

    NodeInfo(CodeSenseContext context, Fields fields) : context_(context), fields_(std::move(fields)) {}
    /// `owner` keeps alive what the context and the fields point into (the
    /// source unit, the routines, the recognition's synthetic nodes); records
    /// derived through `With` share it.
    NodeInfo(CodeSenseContext context, Fields fields, std::shared_ptr<const void> owner)
        : context_(context), fields_(std::move(fields)), owner_(std::move(owner)) {}

    const void* File() const override { return context_.File; }
    const syntax::ast::LangElement* Scope() const override { return context_.RoutineElement(); }
    const std::optional<std::u16string>& ElementName() const override { return fields_.ElementName; }
    syntax::Span ElementSpan() const override { return fields_.ElementSpan; }
    languageserver::protocol::NodeKind NodeKind() const override { return fields_.NodeKind; }
    /// The explicit list when set; else `TypeName` alone, or none when its
    /// base name is empty.
    std::vector<syntax::QualifiedName> TypeNames() const override;

    const CodeSenseContext& Context() const override { return context_; }
    NodeUsage Usage() const override { return fields_.Usage; }
    const syntax::ast::LangElement* IsMemberOf() const override { return fields_.IsMemberOf; }
    const syntax::ast::LangElement* ArrayExpression() const override { return fields_.ArrayExpression; }
    syntax::Span NameSpan() const override { return fields_.NameSpan.value_or(fields_.ElementSpan); }
    const std::vector<std::u16string>& Expected() const override { return fields_.Expected; }
    const std::vector<std::u16string>& Except() const override { return fields_.Except; }
    std::shared_ptr<const ICodeSenseNodeInfo> With(const std::shared_ptr<const INodeInfo>& other) const override;

    const syntax::QualifiedName& TypeName() const noexcept { return fields_.TypeName; }
    const Fields& Values() const noexcept { return fields_; }
    const std::shared_ptr<const void>& Owner() const noexcept { return owner_; }
    /// The owner's text and "->" before the name for a member; the type and
    /// "::" before it for a static member; else the name.
    std::u16string PreviewText() const;
    std::u16string ToString() const { return PreviewText(); }

private:
    CodeSenseContext context_;
    Fields fields_;
    std::shared_ptr<const void> owner_;
};

/// What an element rule of the caret grammar returns: the record's context
/// and fields, kept in the recognition's arena until the result is made.
struct RecognizedNode {
    CodeSenseContext Context;
    NodeInfo::Fields Fields;
};

} // namespace quorvale::php::codesense::parser::implementation
