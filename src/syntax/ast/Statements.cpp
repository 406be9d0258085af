/*
 * Sends each statement node to the visitor method for its kind, and holds the constructors and
 * span computations that need more than the header offers. A `VisitMe` here makes one call and
 * does not walk into children, so descending is up to the visitor. Subclasses that share a kind,
 * such as the block and echo forms, share one `VisitMe` in their base. Spans of names are not
 * stored: they are rebuilt from a start offset and the length of the name, with a negative start
 * meaning no position.
 */
#include "syntax/ast/Statements.h"

#include "syntax/PHPDocBlock.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/ArgumentChecks.h"
#include "syntax/ast/Literals.h"

namespace quorvale::php::syntax::ast {

GlobalCode::GlobalCode(syntax::Span span, NodeArray<Statement> statements, syntax::SourceUnit* sourceUnit)
    : LangElementEntireSpan(span), statements_(statements), sourceUnit_(NotNull(sourceUnit, "sourceUnit")) {}
void GlobalCode::VisitMe(TreeVisitor& visitor) {
    visitor.VisitGlobalCode(*this);
}

// Null is accepted and leaves the declaration without a body; only a real body gets its containing
// element set.
void NamespaceDecl::SetBody(BlockStmt* body) noexcept {
    body_ = body;
    if (body)
        body->SetContainingElement(this);
}

// `body_` stays null until `SetBody` is called.
NamespaceDecl::NamespaceDecl(syntax::Span span, QualifiedNameRef name, const NamingContext* naming)
    : Statement(span), name_(std::move(name)), naming_(naming), isUnbracketed_(true) {}
// The body is only stored here; unlike `SetBody`, this does not touch its containing element.
NamespaceDecl::NamespaceDecl(syntax::Span span, QualifiedNameRef name, BlockStmt* body, const NamingContext* naming)
    : Statement(span), name_(std::move(name)), naming_(naming), body_(body), isUnbracketed_(false) {}
void NamespaceDecl::VisitMe(TreeVisitor& visitor) {
    visitor.VisitNamespaceDecl(*this);
}

// Brace and colon blocks both arrive as a `BlockStmt`, so a visitor that needs the closing token
// has to down-cast.
void BlockStmt::VisitMe(TreeVisitor& visitor) {
    visitor.VisitBlockStmt(*this);
}
void ExpressionStmt::VisitMe(TreeVisitor& visitor) {
    visitor.VisitExpressionStmt(*this);
}
void EmptyStmt::VisitMe(TreeVisitor& visitor) {
    visitor.VisitEmptyStmt(*this);
}
void HaltCompiler::VisitMe(TreeVisitor& visitor) {
    visitor.VisitHaltCompiler(*this);
}

// The check sits in the base initializer because the base is built first and already calls
// `Span()` on the pointer.
PHPDocStmt::PHPDocStmt(syntax::PHPDocBlock* phpDoc) : Statement(NotNull(phpDoc, "phpDoc")->Span()), phpDoc_(phpDoc) {}
void PHPDocStmt::VisitMe(TreeVisitor& visitor) {
    visitor.VisitPHPDocStmt(*this);
}

void UnsetStmt::VisitMe(TreeVisitor& visitor) {
    visitor.VisitUnsetStmt(*this);
}
void GlobalStmt::VisitMe(TreeVisitor& visitor) {
    visitor.VisitGlobalStmt(*this);
}

// For `$count` at offset 10 the name has 5 characters, which gives the span (10, 6).
syntax::Span StaticVarDecl::NameSpan() const {
    return nameStart_ < 0 ? syntax::Span::Invalid() : syntax::Span(nameStart_, name_.Value().Length() + 1);
}
// The end is either an element to ask or a plain offset, with -1 beside an element. The missing
// start is tested first, so a declaration without position has no end even if its initializer has
// one.
SpanBound StaticVarDecl::EndBound() const {
    if (nameStart_ < 0)
        return {nullptr, -1};
    if (initializer_)
        return {initializer_, -1};
    return {nullptr, NameSpan().End()};
}
syntax::Span StaticVarDecl::Span() const {
    if (nameStart_ < 0)
        return syntax::Span::Invalid();
    return initializer_ ? ComputedSpan(this) : NameSpan();
}
void StaticVarDecl::VisitMe(TreeVisitor& visitor) {
    visitor.VisitStaticVarDecl(*this);
}
void StaticStmt::VisitMe(TreeVisitor& visitor) {
    visitor.VisitStaticStmt(*this);
}
void DeclareStmt::VisitMe(TreeVisitor& visitor) {
    visitor.VisitDeclareStmt(*this);
}

// The index is unsigned, so a negative argument wraps to a huge value and is refused too; an empty
// sequence refuses every index.
ast::Expression* EchoStmt::ParametersEnumerable::operator[](std::size_t index) const {
    if (index >= count_)
        throw IndexOutOfRangeException();
    return items_[index];
}
void EchoStmt::VisitMe(TreeVisitor& visitor) {
    visitor.VisitEchoStmt(*this);
}

// The conversion to `Expression*` needs the full `StringLiteral` class, which the header only
// declares.
EchoStmt::HtmlCode::HtmlCode(syntax::Span span, StringLiteral* text) : EchoStmt(span), text_(text) {}
// The cast back is exact because the constructor, which takes a `StringLiteral`, is the only place
// that sets `text_`.
StringLiteral* EchoStmt::HtmlCode::Text() const noexcept {
    return static_cast<StringLiteral*>(text_);
}

void IfStmt::VisitMe(TreeVisitor& visitor) {
    visitor.VisitIfStmt(*this);
}

// The statement starts with its keyword, so a loop at offset 20 has the keyword span (20, 5), the
// length of "while".
WhileStmt::WhileStmt(syntax::Span span, ast::Expression* condition, syntax::Span conditionSpan, ast::Statement* body)
    : Statement(span), condition_(condition), body_(body), conditionSpan_(conditionSpan),
      whileKeywordSpan_(span.IsValid() ? syntax::Span(span.Start(), 5) : syntax::Span::Invalid()),
      loopKind_(Type::While) {}
// Here the keyword follows the body, at an offset the statement's start cannot give, so the caller
// passes it.
WhileStmt::WhileStmt(syntax::Span span, ast::Statement* body, ast::Expression* condition, syntax::Span conditionSpan,
                     syntax::Span whileKeywordSpan)
    : Statement(span), condition_(condition), body_(body), conditionSpan_(conditionSpan),
      whileKeywordSpan_(whileKeywordSpan), loopKind_(Type::Do) {}
void WhileStmt::VisitMe(TreeVisitor& visitor) {
    visitor.VisitWhileStmt(*this);
}

void ForStmt::VisitMe(TreeVisitor& visitor) {
    visitor.VisitForStmt(*this);
}
void ForeachStmt::VisitMe(TreeVisitor& visitor) {
    visitor.VisitForeachStmt(*this);
}
void CaseItem::VisitMe(TreeVisitor& visitor) {
    visitor.VisitCaseItem(*this);
}
void DefaultItem::VisitMe(TreeVisitor& visitor) {
    visitor.VisitDefaultItem(*this);
}
void SwitchStmt::VisitMe(TreeVisitor& visitor) {
    visitor.VisitSwitchStmt(*this);
}
void JumpStmt::VisitMe(TreeVisitor& visitor) {
    visitor.VisitJumpStmt(*this);
}
void GotoStmt::VisitMe(TreeVisitor& visitor) {
    visitor.VisitGotoStmt(*this);
}

// A label has no "$", so nothing is added to the length: `end` at offset 40 gives (40, 3).
syntax::Span LabelStmt::LabelSpan() const {
    return nameStart_ < 0 ? syntax::Span::Invalid() : syntax::Span(nameStart_, static_cast<int32_t>(name_.size()));
}
void LabelStmt::VisitMe(TreeVisitor& visitor) {
    visitor.VisitLabelStmt(*this);
}
void CatchItem::VisitMe(TreeVisitor& visitor) {
    visitor.VisitCatchItem(*this);
}
void FinallyItem::VisitMe(TreeVisitor& visitor) {
    visitor.VisitFinallyItem(*this);
}
void TryStmt::VisitMe(TreeVisitor& visitor) {
    visitor.VisitTryStmt(*this);
}

// In `use A\B as C;` the name covers 4 to 7 and the alias 11 to 12, so the answer is true. An
// alias covering 6 to 7, the `B` of the name itself, gives false.
bool SimpleUse::HasSeparateAlias() const noexcept {
    syntax::Span alias = alias_.Span();
    syntax::Span name = name_.Span();
    if (!alias.IsValid())
        return false;
    // A valid alias beside a name without position counts as separate, and so does one that only
    // partly overlaps the name.
    bool inside = name.IsValid() && alias.Start() >= name.Start() && alias.End() <= name.End();
    return !inside;
}
// The clauses ignore visitors, so a visitor has to read them from `Uses()` itself.
void UseStatement::VisitMe(TreeVisitor& visitor) {
    visitor.VisitUseStatement(*this);
}

} // namespace quorvale::php::syntax::ast
