#include "formatter/LambdaIndentComposer.h"

#include "formatter/helpers/SpanUtils.h"
#include "formatter/helpers/TokenExtensions.h"
#include "formatter/visitor/TreeContextExtensions.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statement.h"
#include "text/Exceptions.h"

#include <algorithm>

namespace quorvale::php::formatter {

using namespace syntax::ast;
using helpers::SpanUtils;
using syntax::Span;
using syntax::Tokens;
using visitor::TreeContext;
using visitor::TreeContextExtensions;

LambdaIndentComposer::LambdaIndentComposer(visitor::TreeContext* context, IFormattingComposer* inner,
                                           IWhiteSpaceService* whiteSpace, settings::IFormatSettings* settings,
                                           int32_t tabSize)
    : IndentCountingComposer(context, inner, whiteSpace, tabSize) {
    if (!settings)
        throw ArgumentNullException("settings");
}

int32_t LambdaIndentComposer::ClosureShift() const {
    const TreeContext& context = *Context();
    int32_t shift = 0;
    for (int32_t i = 0; i < context.CategoryCount(TreeContext::Category::Closure); ++i) {
        auto* closure =
            context.Scope()[context.CategoryIndex(TreeContext::Category::Closure, i)].As<LambdaFunctionExpr>();
        if (auto found = shifts_.find(closure); found != shifts_.end())
            shift = std::max(shift, found->second);
    }
    return shift;
}

void LambdaIndentComposer::PrintIndent(int32_t columns) {
    if (columns > 0)
        IndentCountingComposer::ConsumeToken(Tokens::T_WHITESPACE, WhiteSpace()->GetIndentationString(0, columns),
                                             Span::Invalid());
}

void LambdaIndentComposer::ConsumeToken(Tokens token, std::u16string_view text, Span span) {
    const TreeContext& context = *Context();
    auto* closure = TreeContextExtensions::Get<LambdaFunctionExpr>(context);
    if (AtLineStart())
        lineIndent_ = Column();
    if (auto* statement = TreeContextExtensions::Get<Statement>(context); statement && span.IsValid()) {
        Span whole = statement->Span();
        if (whole.IsValid() && whole.Start() <= SpanUtils::End(span) && span.Start() <= SpanUtils::End(whole)) {
            statementIndents_.emplace(statement, lineIndent_);
            statement_ = statement;
        }
    }
    // A blank line gets no shift: it would only trail. Nor does the bare
    // line indentation right after a line comment (which carries its own
    // line break): the token after it takes the shift, as it does after a
    // line break with its indentation, so statement columns are measured
    // the same way after a comment.
    bool blank = token == Tokens::T_WHITESPACE && text.find(u'\n') != std::u16string_view::npos;
    bool freshLine = AtLineStart() && (afterIndent_ || helpers::TokenExtensions::IsEndLine(LastToken(), LastText()));
    bool deferred = token == Tokens::T_WHITESPACE && !blank && freshLine &&
                    (LastToken() == Tokens::T_COMMENT || LastToken() == Tokens::T_DOC_COMMENT);
    afterIndent_ = deferred;
    bool firstOfLine = closure && !blank && !deferred && freshLine;
    // Taken before this closure's own shift is known: a `function` that
    // starts a line is where the shift is measured, not where it applies.
    int32_t shift = firstOfLine ? ClosureShift() : 0;
    if (closure && token == Tokens::T_FUNCTION && !NodeCast<ArrowFunctionExpr>(closure)) {
        auto stored = statement_ ? statementIndents_.find(statement_) : statementIndents_.end();
        shifts_.emplace(closure, lineIndent_ - (stored != statementIndents_.end() ? stored->second : 0));
    }
    if (firstOfLine) {
        PrintIndent(shift);
        lineIndent_ = Column();
    }
    IndentCountingComposer::ConsumeToken(token, text, span);
}

} // namespace quorvale::php::formatter
