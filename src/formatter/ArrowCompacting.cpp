/*
 * Holds white space back until the next token shows whether it stands before the "=>" of a
 * multi-line arrow function. There a single line break replaces it, and the next white space to
 * arrive is collapsed. Elsewhere the held text goes out as it came, ahead of its token.
 */
#include "formatter/ArrowCompacting.h"

#include "formatter/visitor/TreeContextExtensions.h"
#include "syntax/ast/Expressions.h"

namespace quorvale::php::formatter {

using namespace syntax::ast;
using syntax::Tokens;

void ArrowCompacting::ConsumeToken(Tokens token, std::u16string_view text, syntax::Span span) {
    auto* header = Context()->Scope().FirstOrDefault().As<visitor::DummyDeclHeader>();
    auto* arrow = header ? NodeCast<ArrowFunctionExpr>(header->Decl()) : nullptr;
    if (token == Tokens::T_WHITESPACE) {
        if (arrowMoved_) {
            arrowMoved_ = false;
            Collapse();
            return;
        }
        // Only a view is kept, so the characters must stay alive until the next token arrives.
        heldText_ = text;
        heldSpan_ = span;
        return;
    }
    if (token == Tokens::T_DOUBLE_ARROW && arrow &&
        visitor::TreeContextExtensions::IsMultiline(*Context(), arrow->Span())) {
        WrapperComposer::ConsumeToken(Tokens::T_WHITESPACE, WhiteSpace()->NewLinesString(1), syntax::Span::Invalid());
        WrapperComposer::ConsumeToken(token, text, span);
        heldText_ = {};
        heldSpan_ = syntax::Span::Invalid();
        arrowMoved_ = true;
        return;
    }
    if (!heldText_.empty())
        WrapperComposer::ConsumeToken(Tokens::T_WHITESPACE, heldText_, heldSpan_);
    heldText_ = {};
    heldSpan_ = syntax::Span::Invalid();
    WrapperComposer::ConsumeToken(token, text, span);
}

} // namespace quorvale::php::formatter
