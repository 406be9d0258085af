/*
 * Collapses the line break between an assignment and the heredoc it assigns, and passes other
 * tokens on unchanged. insideHeredoc_ is set from the start marker to the end marker, so breaks
 * within the heredoc stay.
 */
#include "formatter/HeredocCompacting.h"

#include "formatter/visitor/TreeContextExtensions.h"
#include "syntax/ast/Expressions.h"

namespace quorvale::php::formatter {

using namespace syntax::ast;
using syntax::Tokens;

void HeredocCompacting::ConsumeToken(Tokens token, std::u16string_view text, syntax::Span span) {
    if (token == Tokens::T_START_HEREDOC)
        insideHeredoc_ = true;
    else if (token == Tokens::T_END_HEREDOC)
        insideHeredoc_ = false;
    if (!insideHeredoc_ && token == Tokens::T_WHITESPACE && !AtLineStart() &&
        text.find(u'\n') != std::u16string_view::npos && !(!LastText().empty() && LastText().back() == u'\r')) {
        auto* string = visitor::TreeContextExtensions::Get<StringEncapsedExpression>(*Context());
        LangElement* owner = string ? string->ContainingElement() : nullptr;
        // The heredoc must be the direct child of a value or reference assignment; one passed as a
        // call argument keeps its line break.
        if (string && string->OpenToken() == Tokens::T_START_HEREDOC &&
            (NodeCast<ValueAssignEx>(owner) || NodeCast<RefAssignEx>(owner))) {
            Collapse();
            return;
        }
    }
    WrapperComposer::ConsumeToken(token, text, span);
}

} // namespace quorvale::php::formatter
