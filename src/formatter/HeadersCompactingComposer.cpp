/*
 * Joins a class or closure header that is spread over several lines. A `class` or `function` token
 * sets inHeader_, and white space with a line break is then collapsed instead of passed on, until
 * `{`, `implements`, `:` or `;` clears the flag.
 */
#include "formatter/HeadersCompactingComposer.h"

#include "formatter/visitor/TreeContextExtensions.h"
#include "syntax/ast/Expressions.h"

namespace quorvale::php::formatter {

using syntax::Tokens;
using visitor::TreeContext;
using visitor::TreeContextExtensions;

void HeadersCompactingComposer::ConsumeToken(Tokens token, std::u16string_view text, syntax::Span span) {
    const TreeContext& context = *Context();
    syntax::Span header = syntax::Span::Invalid();
    bool inTypeHeader = TreeContextExtensions::IsInDeclHeader<visitor::DummyTypeDeclHeader>(context, header);
    if ((token == Tokens::T_CLASS && inTypeHeader) ||
        (token == Tokens::T_FUNCTION && context.CategoryCount(TreeContext::Category::Closure) > 0))
        inHeader_ = true;
    else if (token == Tokens::T_LBRACE || token == Tokens::T_IMPLEMENTS || token == Tokens::T_COLON ||
             token == Tokens::T_SEMI)
        inHeader_ = false;
    // The flag stays set until an ending token comes, so the tree context is checked too. White
    // space at a line start is passed on.
    if (inHeader_ && token == Tokens::T_WHITESPACE && !AtLineStart() && text.find(u'\n') != std::u16string_view::npos &&
        (inTypeHeader || TreeContextExtensions::IsInLambdaFunctionHeader(context))) {
        Collapse();
        return;
    }
    WrapperComposer::ConsumeToken(token, text, span);
}

} // namespace quorvale::php::formatter
