// The plain forms the continuation composers' fast forms must equal: the
// token reading of NewIndent that starts at its construct for every line, and
// the sibling walk that looks at every earlier sibling.
#pragma once

#include "FormatterTestSupport.h"
#include "formatter/MergingComposer.h"
#include "formatter/NewSingleExprIndentComposer.h"
#include "formatter/PhpComposerBuilder.h"
#include "formatter/SingleExprIndentComposer.h"
#include "formatter/settings/FormatSettings.h"
#include "formatter/visitor/TokenVisitor.h"
#include "formatter/visitor/TreeContextExtensions.h"
#include "syntax/query/QueryExtensions.h"

#include <algorithm>
#include <string>
#include <vector>

namespace quorvale::testing::formatter {

/// The reading as written: recursive, from the construct's start each time.
class PlainIndentReading {
public:
    using Analyzer = php::formatter::PhpExpressionIndentAnalyzer;
    using Token = Analyzer::Token;

    // Keeps references and a view, no copies, so the buffer, the text and the line function must
    // outlive the object. The text must be the one the tokens were read from, since token starts
    // are used as offsets into it.
    PlainIndentReading(php::codesense::parser::TokensBuffer& tokens, std::u16string_view text,
                       const Analyzer::LineOf& lineOf)
        : tokens_(tokens), text_(text), lineOf_(lineOf) {}

    // Returns the level of the line that the token at position begins, counted from start. The
    // counters are not reset here, so an object serves a single query; CompareReadings makes a new
    // one for each line.
    int32_t GetIndentOnPos(int32_t start, int32_t position) {
        tokens_.GetTokens(Span(start, 1));
        index_ = tokens_.FindTokenIndex(start);
        tokens_.GetTokens(Span(position, 1));
        end_ = tokens_.FindTokenIndex(position);
        current_ = startLine_ = lineOf_(start);
        InsideExpression(false, 0);
        Token target = At(end_);
        if (!Analyzer::IsIgnored(target) && IsNewLine(target))
            NewLine(target);
        // A line that begins with one of these tokens goes one level back: 2 becomes 1, while 1
        // and 0 become 0. For a call broken after its parenthesis, the closing line is read at
        // level 1 and returned as 0.
        if (target.Code == Tokens::T_RPAREN || target.Code == Tokens::T_SEMI || target.Code == Tokens::T_RBRACKET ||
            target.Code == Tokens::T_LBRACE || target.Code == Tokens::T_RBRACE)
            indent_ = indent_ >= 2 ? indent_ - 1 : 0;
        return indent_;
    }

private:
    Token At(int32_t i) { return Analyzer::TokenAt(tokens_, i); }
    // True if the token begins on a later line than the last one counted, or has a line break
    // within it. The second part lets whitespace count the break before the next token is read,
    // and covers strings and comments that span lines.
    bool IsNewLine(const Token& t) {
        if (t.Start < 0)
            return false;
        if (lineOf_(t.Start) > current_)
            return true;
        if (t.Category == php::syntax::TokenCategory::WhiteSpace || t.Code == Tokens::T_WHITESPACE)
            return lineOf_(int64_t(t.Start) + t.Length) > lineOf_(t.Start);
        return text_.substr(static_cast<std::size_t>(t.Start), static_cast<std::size_t>(t.Length)).find(u'\n') !=
               std::u16string_view::npos;
    }
    bool StartsNewLine(const Token& t) { return t.Start >= 0 && lineOf_(t.Start) > current_; }
    // Turns the bracket balance since the last break into levels. A rise counts once, however
    // large, but a fall counts in full: foo([ has balance 2 and gives one level, and the ]) that
    // closes it has -2, which brings 1 down to 0 and not below.
    void NewLine(const Token& t) {
        int32_t old = current_++;
        if (pending_ < 0)
            indent_ = std::max(0, indent_ + pending_);
        else if (pending_ > 0)
            ++indent_;
        pending_ = 0;
        // From here on it concerns the first break after the start, which gives at least one level
        // even with no bracket open, as in $a followed by + 1 on the next line. A line that opens
        // with a bracket, brace or semicolon is exempt. Read has already moved index_ past the
        // whitespace, so the scan begins at the token after it.
        if (old != startLine_)
            return;
        Tokens code = t.Code;
        if (t.Category == php::syntax::TokenCategory::WhiteSpace) {
            int32_t i = index_;
            while (At(i).Code != Tokens::END && At(i).Category == php::syntax::TokenCategory::WhiteSpace)
                ++i;
            code = At(i).Code;
        }
        if (code != Tokens::T_LPAREN && code != Tokens::T_SEMI && code != Tokens::T_LBRACKET &&
            code != Tokens::T_LBRACE)
            indent_ = std::max(indent_, 1);
    }
    // The line break is counted before the caller sees the code, so a bracket affects the lines
    // after it and not the line it begins.
    Tokens Read() {
        Token t = At(index_++);
        if (IsNewLine(t))
            NewLine(t);
        return t.Code;
    }
    void SkipIgnored() {
        while (Analyzer::IsIgnored(At(index_)) && index_ < end_)
            Read();
    }
    // Looks ahead without counting line breaks, and is not bounded by end_. It can thus see the
    // target token itself, which is how a line that starts with -> gets the level of its own
    // chain.
    Token Peek() {
        int32_t i = index_;
        while (At(i).Code != Tokens::END && Analyzer::IsIgnored(At(i)))
            ++i;
        return At(i);
    }
    // Starts at index_ - 2 because index_ - 1 is the comma just read.
    Tokens Lookback() {
        for (int32_t i = index_ - 2; i >= 0; --i)
            if (At(i).Category != php::syntax::TokenCategory::WhiteSpace && At(i).Code != Tokens::T_WHITESPACE)
                return At(i).Code;
        return Tokens::END;
    }
    // With stop set, the caller has already counted an opening bracket and passes depth 1; the
    // call returns once that bracket is closed. The outermost call passes false and 0 and runs up
    // to end_.
    void InsideExpression(bool stop, int32_t depth) {
        while (index_ < end_) {
            Tokens code = Read();
            if (Analyzer::IsOpening(code)) {
                ++pending_;
                ++depth;
            } else if (code == Tokens::T_LBRACE) {
                if (!(depth == 0 && indent_ > 0)) {
                    ++pending_;
                    ++depth;
                }
            } else if (Analyzer::IsClosing(code)) {
                --depth;
                --pending_;
                if (stop && depth == 0)
                    return;
            } else if (code == Tokens::T_COMMA) {
                // Keeps the level of a bracket that is still open. In foo(bar( broken after both,
                // the two brackets gave one level; the parenthesis closing bar leaves a balance of
                // -1, which would put the next argument of foo at 0. Clearing it at the comma
                // keeps that argument at 1.
                if (StartsNewLine(Peek()) && depth >= indent_ && Lookback() == Tokens::T_RPAREN)
                    pending_ = 0;
            }
            Tokens next = Peek().Code;
            if (Analyzer::IsMemberAccessOperator(next))
                InsideMember();
            else if (next == Tokens::T_DOUBLE_ARROW)
                InsideArrayValue();
        }
    }
    // Follows a chain link by link. Once one operator has started a line, broken stays set, and
    // each link takes back its level before the next adds its own. The -1 and +1 cancel out, so
    // the second and third broken lines stay at the same level as the first.
    void InsideMember() {
        bool broken = false;
        if (StartsNewLine(Peek())) {
            ++pending_;
            broken = true;
        }
        SkipIgnored();
        if (!Analyzer::IsMemberAccessOperator(Read()))
            return;
        while (index_ < end_) {
            Tokens next = Peek().Code;
            if (next == Tokens::T_STRING || next == Tokens::T_VARIABLE) {
                SkipIgnored();
                Read();
                if (Peek().Code == Tokens::T_LPAREN) {
                    SkipIgnored();
                    Read();
                    ++pending_;
                    InsideExpression(true, 1);
                }
                if (broken)
                    --pending_;
            }
            Token op = Peek();
            if (!Analyzer::IsMemberAccessOperator(op.Code))
                return;
            if (broken || StartsNewLine(op)) {
                ++pending_;
                broken = true;
            }
            SkipIgnored();
            Read();
        }
    }
    // Reads the value after a double arrow, with one more level if the value starts on its own
    // line. Nested parentheses and square brackets are read whole, so their commas do not end the
    // value. The closing bracket of the array is just peeked at and left for the caller to count.
    void InsideArrayValue() {
        if (Peek().Code != Tokens::T_DOUBLE_ARROW)
            return;
        SkipIgnored();
        Read();
        bool broken = false;
        if (StartsNewLine(Peek())) {
            ++pending_;
            broken = true;
        }
        while (index_ < end_) {
            Tokens code = Read();
            if (code == Tokens::T_COMMA) {
                if (broken)
                    --pending_;
                return;
            }
            if (code == Tokens::T_LPAREN || code == Tokens::T_LBRACKET) {
                ++pending_;
                InsideExpression(true, 1);
            }
            Tokens next = Peek().Code;
            if (next == Tokens::T_RBRACKET || next == Tokens::T_RPAREN) {
                if (broken)
                    --pending_;
                return;
            }
        }
    }

    php::codesense::parser::TokensBuffer& tokens_;
    std::u16string_view text_;
    const Analyzer::LineOf& lineOf_;
    // pending_ is the balance since the last counted break and indent_ the level reached so far.
    // current_ goes up by one per counted break, so it may lag behind lineOf_ after blank lines.
    int32_t index_ = 0, end_ = 0, indent_ = 0, current_ = 0, startLine_ = 0, pending_ = 0;
};

struct ReadingDifference {
    int Lines = 0, Differing = 0;
    std::string First;
};

/// The source's tokens through the NewIndent composer alone (so output lines
/// are source lines), each level compared with the plain reading.
inline ReadingDifference CompareReadings(const Document& document) {
    using namespace php::formatter;
    ReadingDifference result;
    auto s = std::make_shared<settings::FormatSettings>();
    visitor::TreeContext context(document.Root());
    PhpComposerBuilder builder(s.get(), document.Buffer.get(), &context);
    RecordingComposer sink;
    NewSingleExprIndentComposer composer(&context, &sink, &builder, s.get(), builder.TabSize(), document.Buffer.get(),
                                         builder.SourceText());
    // The observer must be set before the visitor runs, as the visit is what pushes tokens through
    // the composer. It receives the composer's own line function, so both readings see the same
    // lines.
    composer.SetObserver(
        [&](const PhpExpressionIndentAnalyzer::LineOf& lineOf, int32_t start, int32_t position, int32_t level) {
            ++result.Lines;
            int32_t plain = PlainIndentReading(*document.Buffer, document.Code, lineOf).GetIndentOnPos(start, position);
            // Differing goes up on each mismatch, but the text is written for the first one alone.
            if (plain != level && result.Differing++ == 0)
                result.First = " at " + std::to_string(position) + ": plain " + std::to_string(plain) + ", resumed " +
                               std::to_string(level);
        });
    MergingComposer merging(document.Buffer.get(), builder.SourceText(), &composer);
    visitor::TokenVisitor visitor(&context, &merging, document.Buffer.get());
    visitor.VisitElement(document.Root());
    return result;
}

struct SiblingDifference {
    int Elements = 0, Differing = 0;
};

/// For every element, from the line of its start and of its end, the indexed
/// walk against the plain one, with source lines.
inline SiblingDifference CompareSiblingWalks(const Document& document) {
    using namespace php::formatter;
    SiblingDifference result;
    auto s = std::make_shared<settings::FormatSettings>();
    visitor::TreeContext context(document.Root());
    // One composer serves the whole tree, so whatever it keeps between queries is put to the test
    // too. No tokens are sent through it, which is why it gets no inner composer and no builder.
    SingleExprIndentComposer composer(&context, nullptr, nullptr, s.get(), 4);
    SingleExprIndentComposer::LineOf lineOf = [&](int64_t position) {
        return visitor::TreeContextExtensions::GetLineFromPosition(context, position);
    };
    std::vector<php::syntax::ast::LangElement*> stack{document.Root()};
    while (!stack.empty()) {
        php::syntax::ast::LangElement* element = stack.back();
        stack.pop_back();
        for (php::syntax::ast::LangElement* child : php::syntax::query::QueryExtensions::Children(element))
            if (child)
                stack.push_back(child);
        Span span = element->Span();
        // The children are already on the stack at this point, so an element without a valid span
        // is left out but its subtree is still compared.
        if (!span.IsValid())
            continue;
        // Two positions per element, so Elements counts comparisons and not tree nodes. The sum is
        // made in 64 bits to keep it from overflowing.
        for (int64_t at : {int64_t(span.Start()), int64_t(span.Start()) + span.Length()}) {
            ++result.Elements;
            int32_t line = lineOf(at);
            if (SingleExprIndentComposer::UpdateLineBasedOnPreviousSiblingsPlain(line, element, lineOf) !=
                composer.UpdateCurrentLineBasedOnPreviousSiblings(line, element, lineOf))
                ++result.Differing;
        }
    }
    return result;
}

} // namespace quorvale::testing::formatter
