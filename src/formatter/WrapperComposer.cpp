/*
 * Forwards tokens to the inner composer while remembering the last token, its text and whether the
 * output stands at a line start.
 */
#include "formatter/WrapperComposer.h"

#include "formatter/helpers/SpanUtils.h"
#include "formatter/helpers/TokenExtensions.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"

namespace quorvale::php::formatter {

using namespace syntax::ast;
using syntax::Tokens;

void WrapperComposer::ConsumeToken(Tokens token, std::u16string_view text, syntax::Span span) {
    lastToken_ = token;
    // Kept as a view, so the text must stay alive for as long as LastText is read.
    lastText_ = text;
    Composer()->ConsumeToken(token, text, span);
    if (helpers::TokenExtensions::IsEndLine(token, text))
        atLineStart_ = true;
    else if (token != Tokens::T_WHITESPACE)
        atLineStart_ = false;
}

template <class T>
bool WrapperComposer::IsIn(const LangElement* element, syntax::Span span) {
    return NodeCast<T>(element) && helpers::SpanUtils::Contains(element->Span(), span);
}

bool WrapperComposer::IsInCallLike(const LangElement* element, syntax::Span span) {
    if (IsIn<DeclareStmt>(element, span))
        return true;
    // Parentheses count only when their direct parent is an exit or include expression.
    if (IsIn<ParenthesisExpression>(element, span)) {
        LangElement* parent = element->ContainingElement();
        if (NodeCast<ExitEx>(parent) || NodeCast<IncludingEx>(parent))
            return true;
    }
    return IsIn<ExitEx>(element, span) || IsIn<IssetEx>(element, span) || IsIn<UnsetStmt>(element, span) ||
           IsIn<EmptyEx>(element, span) || IsIn<EvalEx>(element, span) || IsIn<FunctionCall>(element, span);
}

} // namespace quorvale::php::formatter
