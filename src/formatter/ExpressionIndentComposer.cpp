/*
 * Adds continuation indentation in front of the first token of an output line when that token lies
 * inside a statement, declaration or header. ConsumeToken records which source positions land on
 * which output line, asks FindConstruct for the enclosing construct and leaves the amount to
 * IndentExprLine. OriginalExprIndentComposer computes that amount from the distance in the source,
 * corrected by the output column at which the construct was printed. Tokens must therefore arrive
 * in source order, the construct's start before its later lines.
 */
#include "formatter/ExpressionIndentComposer.h"

#include "formatter/helpers/SpanUtils.h"
#include "formatter/visitor/TreeContextExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "text/TextUtils.h"

#include <algorithm>

namespace quorvale::php::formatter {

using namespace syntax::ast;
using helpers::SpanUtils;
using syntax::Span;
using syntax::Tokens;
using visitor::TreeContextExtensions;

void ExprIndentComposer::ExpandLines(int32_t line, int64_t position) {
    if (line < 0)
        return;
    while (lines_.size() < static_cast<std::size_t>(line) + 1) {
        // A line without tokens starts right after the one before.
        int64_t start = lines_.empty() ? 1 : lines_.back().End + 1;
        lines_.push_back({start, start});
    }
    if (lines_.size() == static_cast<std::size_t>(line) + 1) {
        LineSpan& last = lines_.back();
        last.Start = std::min(last.Start, position);
        last.End = std::max(last.End, position);
    }
}

int32_t ExprIndentComposer::GetLineFromPosition(int64_t position) const {
    auto after = std::upper_bound(lines_.begin(), lines_.end(), position,
                                  [](int64_t p, const LineSpan& line) { return p < line.Start; });
    if (after == lines_.begin())
        return TreeContextExtensions::GetLineFromPosition(*Context(), position);
    return static_cast<int32_t>(after - lines_.begin() - 1);
}

bool ExprIndentComposer::LineStartsWithClose(int32_t line) const noexcept {
    return line >= 0 && static_cast<std::size_t>(line) < lines_.size() &&
           lines_[static_cast<std::size_t>(line)].StartsWithClose;
}

// A match or property hook counts only when it lies inside the construct; one that encloses the
// construct adds nothing.
int32_t ExprIndentComposer::BlockInsidesWithin(Span construct, bool propertyHooks) const {
    const visitor::TreeContext& context = *Context();
    auto within = [&](const LangElement* element) {
        return element && SpanUtils::Contains(construct, element->Span());
    };
    int32_t count = within(TreeContextExtensions::Get<MatchEx>(context)) ? 1 : 0;
    if (propertyHooks && within(TreeContextExtensions::Get<PropertyHookDecl>(context)))
        ++count;
    if (TreeContextExtensions::Get<TraitsUse>(
            context, [](const TraitsUse& use) { return use.TraitAdaptationBlock() != nullptr; }))
        ++count;
    return count;
}

// Only the text after the last line break counts towards the column. With a tab size of 4, a line
// break, a tab and "ab" give column 6; a tab always adds the full size and is not rounded to a tab
// stop.
void ExprIndentComposer::Advance(std::u16string_view text) noexcept {
    if (!recordColumns_)
        return;
    std::size_t last = text.find_last_of(u'\n');
    if (last != std::u16string_view::npos) {
        column_ = 0;
        text = text.substr(last + 1);
    }
    for (char16_t c : text)
        column_ += c == u'\t' ? TabSize() : 1;
}

// Gives -1 unless a recorded token starts exactly at the position. The binary search relies on
// columns_ being sorted by position.
int32_t ExprIndentComposer::OutputColumn(int32_t position) const {
    auto found = std::lower_bound(columns_.begin(), columns_.end(), position,
                                  [](const TokenColumn& c, int32_t p) { return c.Position < p; });
    return found != columns_.end() && found->Position == position ? found->Column : -1;
}

// Goes straight to the base class, so the indentation is not taken for a source token; that is why
// the column has to be advanced here as well.
void ExprIndentComposer::PrintIndent(std::u16string_view indent) {
    if (indent.empty())
        return;
    Advance(indent);
    IndentCountingComposer::ConsumeToken(Tokens::T_WHITESPACE, indent, Span::Invalid());
}

// The first test that succeeds decides the construct, so the order matters where several apply:
// statements and member declarations come before headers.
bool ExprIndentComposer::FindConstruct(Span token, Span& construct) const {
    const visitor::TreeContext& context = *Context();
    if (TreeContextExtensions::IsInStmt<ExpressionStmt>(context, construct) ||
        TreeContextExtensions::IsInStmt<TraitsUse>(context, construct) ||
        TreeContextExtensions::IsInStmt<FieldDecl>(context, construct) ||
        TreeContextExtensions::IsInStmt<ConstDeclList>(context, construct) ||
        TreeContextExtensions::IsInStmt<GlobalConstDeclList>(context, construct) ||
        TreeContextExtensions::IsInStmt<ClassConstantDecl>(context, construct) ||
        TreeContextExtensions::IsInStmt<JumpStmt>(context, construct) ||
        TreeContextExtensions::IsInStmt<EchoStmt>(context, construct) ||
        TreeContextExtensions::IsInStmt<UnsetStmt>(context, construct) ||
        // A multi-line initial value of a static or global variable continues its statement as an assignment does.
        TreeContextExtensions::IsInStmt<StaticStmt>(context, construct) ||
        TreeContextExtensions::IsInStmt<GlobalStmt>(context, construct))
        return true;
    return TreeContextExtensions::IsInStmntHeader(context, token, construct) ||
           TreeContextExtensions::IsInDeclHeader<visitor::DummyFunctionDeclHeader>(context, construct) ||
           TreeContextExtensions::IsInDeclHeader<visitor::DummyTypeDeclHeader>(context, construct) ||
           TreeContextExtensions::IsInDeclHeader<visitor::DummyMethodDeclHeader>(context, construct) ||
           TreeContextExtensions::IsInAttributeGroup(context, construct);
}

void ExprIndentComposer::ConsumeToken(Tokens token, std::u16string_view text, Span span) {
    if (span.IsValid())
        ExpandLines(Line(), span.Start());
    // The line's indentation has been written already: the first token after
    // it gets the continuation in front.
    if (AtLineStart() && token != Tokens::T_WHITESPACE && span.IsValid()) {
        // Set before IndentExprLine runs, so LineStartsWithClose already answers for the current
        // line.
        if (Line() >= 0 && static_cast<std::size_t>(Line()) < lines_.size())
            lines_[static_cast<std::size_t>(Line())].StartsWithClose =
                token == Tokens::T_RPAREN || token == Tokens::T_RBRACKET || token == Tokens::T_RBRACE;
        Span construct = Span::Invalid();
        if (FindConstruct(span, construct) && construct.IsValid() && SpanUtils::Contains(construct, span))
            IndentExprLine(token, construct, span);
    }
    // Recorded after the continuation indentation and before the token's own text, so the column
    // is where the token really starts. Taking only increasing positions keeps columns_ sorted for
    // OutputColumn.
    if (recordColumns_ && span.IsValid() && token != Tokens::T_WHITESPACE &&
        (columns_.empty() || columns_.back().Position < span.Start()))
        columns_.push_back({span.Start(), static_cast<int32_t>(std::min<int64_t>(column_, INT32_MAX))});
    Advance(text);
    IndentCountingComposer::ConsumeToken(token, text, span);
    // Line() is read again because a token with line breaks in it ends on a later output line than
    // it started on.
    if (span.IsValid())
        ExpandLines(Line(), SpanUtils::End(span));
}

OriginalExprIndentComposer::OriginalExprIndentComposer(visitor::TreeContext* context, IFormattingComposer* inner,
                                                       IWhiteSpaceService* whiteSpace,
                                                       settings::IFormatSettings* settings, int32_t tabSize,
                                                       std::u16string_view text)
    : ExprIndentComposer(context, inner, whiteSpace, tabSize), text_(text) {
    if (!settings)
        throw ArgumentNullException("settings");
    // IndentExprLine needs the output column of the construct's start, so recording has to be on
    // before the first token.
    RecordColumns();
}

int32_t OriginalExprIndentComposer::SourceColumn(const syntax::ILineBreaks& lines, int32_t position,
                                                 int32_t& line) const {
    int32_t column = 0;
    syntax::TextUtils::GetLineColumnFromPosition(lines, position, line, column);
    if (static_cast<std::size_t>(position) > text_.size())
        return column;
    // Widens the character column by the tabs before the position: after two tabs and with a tab
    // size of 4, column 2 becomes 8.
    int64_t width = 0;
    for (char16_t c : text_.substr(static_cast<std::size_t>(position - column), static_cast<std::size_t>(column)))
        width += c == u'\t' ? TabSize() : 1;
    return static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX));
}

void OriginalExprIndentComposer::IndentExprLine(Tokens, Span expression, Span tokenSpan) {
    const syntax::ILineBreaks* lines = Context()->LineBreaks();
    if (!lines || tokenSpan.Start() > lines->TextLength())
        return;
    int32_t constructLine = 0, tokenLine = 0;
    int32_t constructColumn = SourceColumn(*lines, expression.Start(), constructLine);
    int32_t tokenColumn = SourceColumn(*lines, tokenSpan.Start(), tokenLine);
    // A token that shared the construct's source line has no distance of its own to keep, even if
    // it now opens an output line.
    if (constructLine == tokenLine)
        return;
    // The distance is kept from where the construct's start went in the
    // output (its line's indentation and spacing may have changed), with tabs
    // expanded: a second run then keeps the layout.
    int32_t start = OutputColumn(expression.Start());
    // With the construct at source column 4 and the token at 8, the distance is 4. If the
    // construct was printed at column 2 and the current line is already at 2, 4 + 2 - 2 adds 4
    // columns; if the line is already at 6, nothing is added. Without a recorded output column the
    // source distance is used alone.
    int64_t extra = int64_t(tokenColumn) - constructColumn;
    if (start >= 0)
        extra += int64_t(start) - Column();
    if (extra > 0)
        PrintIndent(WhiteSpace()->GetIndentationString(0, static_cast<int32_t>(std::min<int64_t>(extra, INT32_MAX))));
}

} // namespace quorvale::php::formatter
