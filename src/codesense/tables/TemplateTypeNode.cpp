/*
 * Reads a template tag once, at construction, into a name, a summary and a place, so later calls
 * touch neither the tag nor the tree. The place can exist without a usable identifier: the file is
 * then still known, but the positions and the range are invalid. That is why the position methods
 * test both the place and the identifier flag.
 */
#include "codesense/tables/TemplateTypeNode.h"

#include "nodes/AstSpanRef.h"
#include "phpdoc/TypeAliasTag.h"
#include "syntax/ast/LangElement.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"

namespace quorvale::php::codesense::tables {

TemplateTypeNode::TemplateTypeNode(const doccomments::TemplateTag* tag, const syntax::ast::LangElement* element) {
    if (!tag)
        throw ArgumentNullException("tag");
    name_ = tag->IdentifierName().IsNull() ? text::SharedString::EmptyString() : tag->IdentifierName();
    qualifiedName_ = syntax::QualifiedName(syntax::Name(name_.View()));
    std::u16string summary;
    // A bound `Foo` with the text "Item type" gives the bound in backquotes, a line feed and the
    // text. Without a text, the trim below removes the line feed.
    if (!tag->TypeName().IsEmpty())
        summary.append(u"`").append(tag->TypeName().View()).append(u"`\n");
    summary.append(tag->Text().View());
    summary_ = text::SharedString::Make(text::TrimWhiteSpace(summary));

    const syntax::Span identifier = tag->Identifier().Span();
    hasIdentifierSpan_ = identifier.IsValid() && !name_.IsEmpty();
    identifierLength_ = name_.Length();
    const auto* root = element ? syntax::ast::LookupContainingElement<syntax::ast::GlobalCode>(element) : nullptr;
    if (root && root->SourceUnit())
        place_ = std::make_shared<nodes::AstSpanRef>(*root->SourceUnit(),
                                                     hasIdentifierSpan_ ? identifier : syntax::Span(0, -1));
}

syntax::ShortPosition TemplateTypeNode::Position() const {
    return place_ && hasIdentifierSpan_ ? place_->Position() : syntax::ShortPosition{-1, -1};
}

syntax::ShortPosition TemplateTypeNode::PositionInFile() const {
    // Whenever this test fails it fails in `Position` too, so the fallback gives -1, -1.
    return place_ && hasIdentifierSpan_ ? place_->PositionInFile() : Position();
}

nodes::PositionRange TemplateTypeNode::RangeInFile() const {
    if (!place_ || !hasIdentifierSpan_)
        return nodes::PositionRange::Invalid();
    return nodes::PositionRange(PositionInFile(), identifierLength_);
}

} // namespace quorvale::php::codesense::tables
