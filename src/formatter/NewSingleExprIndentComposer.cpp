/*
 * Indents the continuation lines of a construct by levels that an analyser reads from the token
 * buffer. IndentExprLine gets the construct's analyser from AnalyzerFor and prints the level left
 * after the blocks inside are taken off. Analysers stay in open_ for later lines, so positions
 * must not go backwards.
 */
#include "formatter/NewSingleExprIndentComposer.h"

#include "formatter/helpers/SpanUtils.h"
#include "text/Exceptions.h"

namespace quorvale::php::formatter {

using helpers::SpanUtils;
using syntax::Span;
using syntax::Tokens;

NewSingleExprIndentComposer::NewSingleExprIndentComposer(visitor::TreeContext* context, IFormattingComposer* inner,
                                                         IWhiteSpaceService* whiteSpace,
                                                         settings::IFormatSettings* settings, int32_t tabSize,
                                                         codesense::parser::TokensBuffer* tokens,
                                                         std::u16string_view text)
    : ExprIndentComposer(context, inner, whiteSpace, tabSize), tokens_(tokens), text_(text) {
    if (!settings)
        throw ArgumentNullException("settings");
    if (!tokens)
        throw ArgumentNullException("tokens");
    // The lambda holds `this`, so the object must stay at one address.
    lineOf_ = [this](int64_t position) { return GetLineFromPosition(position); };
}

// A construct ending at 50 is dropped once the position is 50. Reuse goes by the start alone, and
// the returned reference survives growth of open_ because the analyser sits behind a pointer.
PhpExpressionIndentAnalyzer& NewSingleExprIndentComposer::AnalyzerFor(Span construct, int32_t position) {
    // Constructs nest (a statement in a closure's body inside a statement):
    // those the line has left are done.
    while (!open_.empty() && SpanUtils::End(open_.back().Construct) <= position)
        open_.pop_back();
    for (auto it = open_.rbegin(); it != open_.rend(); ++it)
        if (it->Construct.Start() == construct.Start())
            return *it->Analyzer;
    open_.push_back({construct, std::make_unique<PhpExpressionIndentAnalyzer>(tokens_, text_, construct.Start())});
    return *open_.back().Analyzer;
}

void NewSingleExprIndentComposer::IndentExprLine(Tokens, Span expression, Span tokenSpan) {
    if (GetLineFromPosition(expression.Start()) == GetLineFromPosition(tokenSpan.Start()))
        return;
    PhpExpressionIndentAnalyzer& analyzer = AnalyzerFor(expression, tokenSpan.Start());
    int32_t level = analyzer.GetIndentOnPos(lineOf_, tokenSpan.Start());
    if (observer_)
        observer_(lineOf_, expression.Start(), tokenSpan.Start(), level);
    // The observer has already seen the full level. Level 3 with one block step inside prints 2;
    // zero or less prints nothing.
    level -= BlockInsidesWithin(expression, false);
    if (level > 0)
        PrintIndent(WhiteSpace()->GetIndentationString(level, 0));
}

} // namespace quorvale::php::formatter
