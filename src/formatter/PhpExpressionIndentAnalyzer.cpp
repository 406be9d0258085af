/*
 * Finds the indent level of a line by reading the tokens of its construct up to the line's first
 * token. GetIndentOnPos runs Step until the bottom frame ends; each step calls the handler of the
 * top frame, and expressions, member chains and array values nest as frames in nodes_. Brackets
 * and broken chains only move Pending, which NewLine turns into a change of Indent when it meets a
 * break in the output. The state is kept between calls, so lineOf must go on giving the same lines
 * for positions already read.
 */
#include "formatter/PhpExpressionIndentAnalyzer.h"

#include "syntax/lexer/TokensBuffer.h"

#include <algorithm>

namespace quorvale::php::formatter {

using syntax::TokenCategory;
using syntax::Tokens;

PhpExpressionIndentAnalyzer::PhpExpressionIndentAnalyzer(codesense::parser::TokensBuffer* tokens,
                                                         std::u16string_view text, int32_t start)
    : tokens_(tokens), text_(text), start_(start) {
    tokens_->GetTokens(syntax::Span(start, 1));
    startIndex_ = tokens_->FindTokenIndex(start);
}

// An index without a valid token gives the default Token: its END code stops the peeking loops,
// and its Start of -1 makes both line tests answer false.
PhpExpressionIndentAnalyzer::Token PhpExpressionIndentAnalyzer::TokenAt(codesense::parser::TokensBuffer& tokens,
                                                                        int32_t index) {
    codesense::parser::TokenInfo info = tokens[index];
    if (!info.Span.IsValid())
        return {};
    return {info.Token, info.Span.Start(), info.Span.Length(), info.Category};
}

bool PhpExpressionIndentAnalyzer::IsIgnored(const Token& token) noexcept {
    return token.Code == Tokens::T_COMMENT || token.Code == Tokens::T_DOC_COMMENT ||
           token.Code == Tokens::T_WHITESPACE || token.Category == TokenCategory::WhiteSpace;
}

bool PhpExpressionIndentAnalyzer::IsMemberAccessOperator(Tokens code) noexcept {
    return code == Tokens::T_OBJECT_OPERATOR || code == Tokens::T_NULLSAFE_OBJECT_OPERATOR ||
           code == Tokens::T_DOUBLE_COLON;
}

bool PhpExpressionIndentAnalyzer::IsOpening(Tokens code) noexcept {
    // The braces of "{$" and "${" close with a plain "}": counting them keeps
    // an interpolation from closing a bracket it never opened.
    return code == Tokens::T_LPAREN || code == Tokens::T_LBRACKET || code == Tokens::T_ATTRIBUTE ||
           code == Tokens::T_CURLY_OPEN || code == Tokens::T_DOLLAR_OPEN_CURLY_BRACES;
}

bool PhpExpressionIndentAnalyzer::IsClosing(Tokens code) noexcept {
    return code == Tokens::T_RPAREN || code == Tokens::T_RBRACKET || code == Tokens::T_RBRACE;
}

// Tokens are looked at through here so that Touched covers peeks and lookbacks as well as reads; a
// look that bypassed it could let GetIndentOnPos save a state that already depends on the line's
// first token.
PhpExpressionIndentAnalyzer::Token PhpExpressionIndentAnalyzer::Info(State& s, int32_t index) {
    s.Touched = std::max(s.Touched, index);
    return TokenAt(*tokens_, index);
}

bool PhpExpressionIndentAnalyzer::Before(State& s) {
    s.Touched = std::max(s.Touched, s.Index);
    return s.Index < end_;
}

bool PhpExpressionIndentAnalyzer::IsNewLine(const Token& token, const State& s) const {
    if (token.Start < 0)
        return false;
    if ((*lineOf_)(token.Start) > s.CurrentLine)
        return true;
    // The breaks of the source's white space are what the formatter rewrites:
    // white space breaks a line where the output has a break in it, or a
    // second run would read differently the breaks the first one moved.
    if (token.Category == TokenCategory::WhiteSpace || token.Code == Tokens::T_WHITESPACE)
        return (*lineOf_)(int64_t(token.Start) + token.Length) > (*lineOf_)(token.Start);
    auto from = static_cast<std::size_t>(token.Start);
    return from < text_.size() &&
           text_.substr(from, static_cast<std::size_t>(token.Length)).find(u'\n') != std::u16string_view::npos;
}

bool PhpExpressionIndentAnalyzer::StartsNewLine(const Token& token, const State& s) const {
    return token.Start >= 0 && (*lineOf_)(token.Start) > s.CurrentLine;
}

// The break is counted before the caller acts on the token, so a bracket that opens a line changes
// Pending for the next line and not for its own.
Tokens PhpExpressionIndentAnalyzer::Read(State& s) {
    Token token = Info(s, s.Index++);
    if (IsNewLine(token, s))
        NewLine(s, token);
    return token.Code;
}

void PhpExpressionIndentAnalyzer::NewLine(State& s, const Token& token) {
    int32_t old = s.CurrentLine++;
    // However many brackets a line opens, the next one gains a single level: "foo([" leaves
    // Pending at 2 and Indent goes from 0 to 1. Closings count in full but stop at 0, so Pending
    // -2 takes Indent 1 to 0.
    if (s.Pending < 0)
        s.Indent = std::max(0, s.Indent + s.Pending);
    else if (s.Pending > 0)
        ++s.Indent;
    s.Pending = 0;
    if (old != s.StartLine)
        return;
    // The construct's first line break: a continuation that does not open
    // with a bracket or end the statement gets a level.
    Tokens code = token.Code;
    if (token.Category == TokenCategory::WhiteSpace) {
        int32_t i = s.Index;
        Token next = Info(s, i);
        while (next.Code != Tokens::END && next.Category == TokenCategory::WhiteSpace)
            next = Info(s, ++i);
        code = next.Code;
    }
    // max keeps the two sources of a level from adding up: after "foo(" Pending has already given
    // 1 and it stays 1, while "$a = $b" broken before "+ $c" has nothing pending and gets its 1
    // here.
    if (code != Tokens::T_LPAREN && code != Tokens::T_SEMI && code != Tokens::T_LBRACKET && code != Tokens::T_LBRACE)
        s.Indent = std::max(s.Indent, 1);
}

void PhpExpressionIndentAnalyzer::SkipIgnored(State& s) {
    // Skipped tokens still go through Read, since a line break in the white space between two
    // tokens has to be counted.
    while (IsIgnored(Info(s, s.Index)) && Before(s))
        Read(s);
}

PhpExpressionIndentAnalyzer::Token PhpExpressionIndentAnalyzer::PeekNextNotIgnored(State& s) {
    int32_t i = s.Index;
    Token token = Info(s, i);
    while (token.Code != Tokens::END && IsIgnored(token))
        token = Info(s, ++i);
    return token;
}

Tokens PhpExpressionIndentAnalyzer::LookbackNonWhitespaceToken(State& s) {
    for (int32_t i = s.Index - 2; i >= 0; --i) {
        Token token = Info(s, i);
        if (token.Category != TokenCategory::WhiteSpace && token.Code != Tokens::T_WHITESPACE)
            return token.Code;
    }
    return Tokens::END;
}

// Popped nodes stay in the vector and a push appends a new one, so the chain of parents that a
// saved state refers to is left alone.
void PhpExpressionIndentAnalyzer::Push(State& s, Frame frame) {
    nodes_.push_back({s.Top, s.Rest});
    s.Rest = static_cast<int32_t>(nodes_.size()) - 1;
    s.Top = frame;
}

void PhpExpressionIndentAnalyzer::Pop(State& s) {
    if (s.Rest < 0) {
        s.Running = false;
        return;
    }
    const Node& node = nodes_[static_cast<std::size_t>(s.Rest)];
    s.Top = node.Below;
    s.Rest = node.Parent;
}

void PhpExpressionIndentAnalyzer::StepExpression(State& s) {
    // One token of the loop; a nested reading ends the step.
    Frame& f = s.Top;
    if (!Before(s)) {
        Pop(s);
        return;
    }
    Tokens code = Read(s);
    if (IsOpening(code)) {
        ++s.Pending;
        ++f.Depth;
    } else if (code == Tokens::T_LBRACE) {
        // A block's brace at the top, once the construct is indented, is
        // left to the line indentation.
        if (!(f.Depth == 0 && s.Indent > 0)) {
            ++s.Pending;
            ++f.Depth;
        }
    } else if (IsClosing(code)) {
        --f.Depth;
        --s.Pending;
        // The opening bracket was read by the frame below, which pushed this one with Depth 1.
        // Returning here leaves the token after the closing bracket to that frame, which looks for
        // the next link or the end of the value itself.
        if (f.Flag && f.Depth == 0) {
            Pop(s);
            return;
        }
    } else if (code == Tokens::T_COMMA) {
        // In "foo(bar(1)," with a break after the comma, Pending and Depth are both 1; Pending
        // goes to 0 because the comma follows a ")", and the next line keeps the level of this
        // one, apart from the rule for the first break.
        Token next = PeekNextNotIgnored(s);
        if (StartsNewLine(next, s) && f.Depth >= s.Indent && LookbackNonWhitespaceToken(s) == Tokens::T_RPAREN)
            s.Pending = 0;
    }
    Token next = PeekNextNotIgnored(s);
    if (IsMemberAccessOperator(next.Code))
        Push(s, {Kind::Member, Pc::Start, false, 0});
    else if (next.Code == Tokens::T_DOUBLE_ARROW)
        Push(s, {Kind::Value, Pc::Start, false, 0});
}

void PhpExpressionIndentAnalyzer::BreakIfNextStartsLine(State& s) {
    // A chain or value broken over lines opens a level.
    if (StartsNewLine(PeekNextNotIgnored(s), s)) {
        ++s.Pending;
        s.Top.Flag = true;
    }
}

void PhpExpressionIndentAnalyzer::StepMember(State& s) {
    Frame& f = s.Top;
    if (f.At == Pc::Start) {
        BreakIfNextStartsLine(s);
        SkipIgnored(s);
        if (!IsMemberAccessOperator(Read(s))) {
            Pop(s);
            return;
        }
        f.At = Pc::Loop;
        return;
    }
    if (f.At == Pc::Loop) {
        if (!Before(s))
            return Pop(s);
        Token next = PeekNextNotIgnored(s);
        if (next.Code == Tokens::T_STRING || next.Code == Tokens::T_VARIABLE) {
            SkipIgnored(s);
            Read(s);
            if (PeekNextNotIgnored(s).Code == Tokens::T_LPAREN) {
                SkipIgnored(s);
                Read(s);
                ++s.Pending;
                // Must be set before Push: f refers to s.Top, which Push stores and then
                // overwrites with the new frame.
                f.At = Pc::AfterCall;
                Push(s, {Kind::Expression, Pc::Loop, true, 1});
                return;
            }
            if (f.Flag)
                --s.Pending;
        }
    } else if (f.At == Pc::AfterCall) {
        if (f.Flag)
            --s.Pending;
    }
    // The next link of the chain, if any.
    Token next = PeekNextNotIgnored(s);
    if (!IsMemberAccessOperator(next.Code)) {
        Pop(s);
        return;
    }
    // A broken chain takes its level back after a link and adds it again before the next, so the
    // links line up. With "$a", "->b()" and "->c()" on lines of their own, Pending goes to 1, to 0
    // at the break, to -1 after b() and back to 0, and both links get level 1.
    if (f.Flag || StartsNewLine(next, s)) {
        ++s.Pending;
        f.Flag = true;
    }
    SkipIgnored(s);
    Read(s);
    f.At = Pc::Loop;
}

void PhpExpressionIndentAnalyzer::StepValue(State& s) {
    Frame& f = s.Top;
    if (f.At == Pc::Start) {
        if (PeekNextNotIgnored(s).Code != Tokens::T_DOUBLE_ARROW) {
            Pop(s);
            return;
        }
        SkipIgnored(s);
        Read(s);
        BreakIfNextStartsLine(s);
        f.At = Pc::Loop;
        return;
    }
    if (f.At == Pc::Loop) {
        if (!Before(s))
            return Pop(s);
        Tokens code = Read(s);
        // The comma ends the value and is used up here, so the comma rule of StepExpression does
        // not see it; a level opened after "=>" is taken back for the next item.
        if (code == Tokens::T_COMMA) {
            if (f.Flag)
                --s.Pending;
            Pop(s);
            return;
        }
        if (code == Tokens::T_LPAREN || code == Tokens::T_LBRACKET) {
            ++s.Pending;
            f.At = Pc::AfterValue;
            Push(s, {Kind::Expression, Pc::Loop, true, 1});
            return;
        }
    }
    Tokens next = PeekNextNotIgnored(s).Code;
    // The closing bracket is only peeked at: it belongs to the expression frame below, which must
    // read it to lower its Depth.
    if (next == Tokens::T_RBRACKET || next == Tokens::T_RPAREN) {
        if (f.Flag)
            --s.Pending;
        Pop(s);
        return;
    }
    f.At = Pc::Loop;
}

void PhpExpressionIndentAnalyzer::Step(State& s) {
    switch (s.Top.FrameKind) {
    case Kind::Expression:
        StepExpression(s);
        break;
    case Kind::Member:
        StepMember(s);
        break;
    case Kind::Value:
        StepValue(s);
        break;
    }
}

int32_t PhpExpressionIndentAnalyzer::GetIndentOnPos(const LineOf& lineOf, int32_t position) {
    lineOf_ = &lineOf;
    tokens_->GetTokens(syntax::Span(position, 1));
    end_ = tokens_->FindTokenIndex(position);
    State s;
    if (saved_ && end_ >= savedEnd_) {
        s = savedState_;
        nodes_.resize(savedNodes_);
    } else {
        nodes_.clear();
        s.Index = startIndex_;
        s.CurrentLine = s.StartLine = lineOf(start_);
        s.Top = {Kind::Expression, Pc::Loop, false, 0};
    }
    saved_ = false;
    State checkpoint;
    std::size_t checkpointNodes = 0;
    while (s.Running) {
        if (!saved_) {
            checkpoint = s;
            checkpointNodes = nodes_.size();
        }
        Step(s);
        if (!saved_ && s.Touched >= end_) {
            // Up to here nothing depended on this line's first token or on
            // what follows: a later line reads the same way to this point.
            saved_ = true;
            savedState_ = checkpoint;
            savedNodes_ = checkpointNodes;
            savedEnd_ = end_;
        }
    }
    // The line's first token itself: a reading that ended inside a member
    // access has read past it.
    Token target = Info(s, end_);
    if (!IsIgnored(target) && IsNewLine(target, s))
        NewLine(s, target);
    // A line that opens with a closing bracket, ";" or "{" stands one level further out than its
    // content: 2 becomes 1, and 1 or 0 becomes 0.
    if (target.Code == Tokens::T_RPAREN || target.Code == Tokens::T_SEMI || target.Code == Tokens::T_RBRACKET ||
        target.Code == Tokens::T_LBRACE || target.Code == Tokens::T_RBRACE)
        s.Indent = s.Indent >= 2 ? s.Indent - 1 : 0;
    lineOf_ = nullptr;
    return s.Indent;
}

} // namespace quorvale::php::formatter
