/*
 * Finds the range to format after a character was typed by walking the tokens backwards from it.
 * GetFormatRange reads one token at a time and moves startIndex_ left until it meets the border of
 * the statement. The helpers share currentIndex_, the next token to read, so each goes on where
 * the last one stopped; a startIndex_ of -1 means that no start was taken yet.
 */
#include "formatter/FormatOnTypeHelper.h"

namespace quorvale::php::formatter {

using syntax::Tokens;

namespace {

bool IsIgnored(Tokens token) noexcept {
    return token == Tokens::T_COMMENT || token == Tokens::T_WHITESPACE;
}

bool IsOpenTag(Tokens token) noexcept {
    return token == Tokens::T_OPEN_TAG || token == Tokens::T_OPEN_TAG_WITH_ECHO;
}

} // namespace

Tokens FormatOnTypeHelper::KindAt(int32_t index) {
    return (*tokens_)[index < 0 ? 0 : index].Token;
}

Tokens FormatOnTypeHelper::Read() {
    if (currentIndex_ < 0)
        return KindAt(0);
    return KindAt(currentIndex_--);
}

Tokens FormatOnTypeHelper::Peek() {
    return KindAt(currentIndex_);
}

syntax::Span FormatOnTypeHelper::Done() {
    int32_t index = startIndex_ == -1 ? currentIndex_ + 1 : startIndex_;
    int32_t start = (*tokens_)[index].Span.Start();
    // If the start token begins after the typed position, it is pulled back so that the length
    // stays at least 1: start 40 with end_ 38 gives one character at 38.
    if (start > end_)
        start = end_;
    return syntax::Span(start, end_ - start + 1);
}

Tokens FormatOnTypeHelper::SkipIgnored() {
    Tokens token = Peek();
    if (!IsIgnored(token))
        return token;
    while (currentIndex_ >= 0) {
        token = Read();
        if (!IsIgnored(token)) {
            ++currentIndex_; // give it back
            return token;
        }
    }
    return Peek();
}

template <class IsOpen, class IsClose>
void FormatOnTypeHelper::SkipPair(int32_t depth, IsOpen isOpen, IsClose isClose) {
    // Going right to left, a closer raises the depth and an opener lowers it. The outer closer was
    // read already, hence a depth of 1: `((1), 2)` gives 1, 2, 1, 0. currentIndex_ ends just
    // before the matching opener, or at -1 without one.
    while (currentIndex_ >= 0 && depth != 0) {
        Tokens token = Read();
        if (isClose(token))
            ++depth;
        else if (isOpen(token))
            --depth;
    }
}

void FormatOnTypeHelper::SkipParens(int32_t depth) {
    SkipPair(
        depth, [](Tokens t) { return t == Tokens::T_LPAREN; }, [](Tokens t) { return t == Tokens::T_RPAREN; });
}

void FormatOnTypeHelper::SkipBraces(int32_t depth) {
    SkipPair(
        depth,
        [](Tokens t) {
            // `{$` and `${` in strings also end with a plain `}`, so they must count as openers to
            // keep the depth balanced.
            return t == Tokens::T_LBRACE || t == Tokens::T_CURLY_OPEN || t == Tokens::T_DOLLAR_OPEN_CURLY_BRACES;
        },
        [](Tokens t) { return t == Tokens::T_RBRACE; });
}

void FormatOnTypeHelper::SkipBrackets(int32_t depth) {
    SkipPair(
        depth, [](Tokens t) { return t == Tokens::T_LBRACKET; }, [](Tokens t) { return t == Tokens::T_RBRACKET; });
}

bool FormatOnTypeHelper::ContinueAfterLeftBrace() {
    if (SkipIgnored() == Tokens::T_DO) {
        // Despite the false result the start moves to `do`, so a `;` typed after `do { } while
        // ($x)` formats the whole loop.
        startIndex_ = currentIndex_;
        --currentIndex_;
        return false;
    }
    if (SkipIgnored() != Tokens::T_RPAREN)
        return false;
    --currentIndex_;
    SkipParens(1);
    if (SkipIgnored() == Tokens::T_USE) {
        --currentIndex_;
        if (SkipIgnored() == Tokens::T_RPAREN) {
            --currentIndex_;
            SkipParens(1);
        }
    }
    Tokens token = SkipIgnored();
    if (token == Tokens::T_FUNCTION || SkipIgnored() == Tokens::T_MATCH) {
        startIndex_ = currentIndex_;
        --currentIndex_;
        return true;
    }
    return false;
}

syntax::Span FormatOnTypeHelper::GetFormatRange() {
    while (currentIndex_ >= 0) {
        Tokens token = Read();
        switch (token) {
        case Tokens::T_RPAREN:
            SkipParens(1);
            startIndex_ = currentIndex_ + 1;
            break;
        case Tokens::T_SEMI:
            // The typed `;` finds no start and becomes it; the next one met belongs to the
            // statement before. In `$a = 1; $b = 2;` the range starts at `$b`.
            if (startIndex_ != -1)
                return Done();
            startIndex_ = currentIndex_ + 1;
            break;
        case Tokens::T_RBRACKET:
            SkipBrackets(1);
            startIndex_ = currentIndex_ + 1;
            break;
        case Tokens::T_LBRACE:
            if (startIndex_ == -1) {
                startIndex_ = currentIndex_ + 1;
                break;
            }
            if (ContinueAfterLeftBrace()) {
                startIndex_ = currentIndex_ + 1;
                break;
            }
            return Done();
        case Tokens::T_RBRACE: {
            // Taken before ContinueAfterLeftBrace, which may set startIndex_ itself and so hide
            // that this brace was the typed one.
            bool typed = startIndex_ == -1;
            SkipBraces(1);
            bool closure = ContinueAfterLeftBrace();
            if (typed) {
                if (closure)
                    return Done();
                startIndex_ = currentIndex_ + 1;
            } else {
                if (!closure)
                    return Done();
                startIndex_ = currentIndex_ + 1;
            }
            break;
        }
        case Tokens::T_INLINE_HTML:
        case Tokens::T_COMMENT:
        case Tokens::T_DOC_COMMENT:
        case Tokens::T_WHITESPACE:
            break;
        case Tokens::T_OPEN_TAG:
        case Tokens::T_OPEN_TAG_WITH_ECHO:
        case Tokens::T_CLOSE_TAG:
            if (startIndex_ != -1)
                return Done();
            SkipIgnored();
            if (IsOpenTag(Peek())) {
                --currentIndex_;
                return Done();
            }
            break;
        default:
            startIndex_ = currentIndex_ + 1;
            break;
        }
    }
    return Done();
}

} // namespace quorvale::php::formatter
