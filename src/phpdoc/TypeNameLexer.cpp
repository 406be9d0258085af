/*
 * Cuts a PHPDoc type text into tokens by looking at the first unit at the current position.
 * MoveNext picks the token kind from that unit, pushes a local end offset over the rest of the
 * token, and only then stores kind, span and position together. A call that cannot form a token
 * returns before that store, so the previous token and the position stay as they were. At the end
 * of the text it does store a result: Eof with an empty span placed at the text's length.
 * GetTokenValue turns such spans back into views of the same text.
 */
#include "phpdoc/TypeNameLexer.h"

#include "text/Exceptions.h"
#include "text/TextUtils.h"
#include "text/Unicode.h"

#include <array>
#include <unicode/uchar.h>

namespace quorvale::php::doccomments {

using syntax::Span;

namespace {

// The single-character tokens; "." and "/" only start longer tokens.
constexpr std::array<TypeNameToken, 128> BuildCharTable() {
    // Entries not set below keep the enum's zero value. MoveNext reads Eof in this table as "no
    // single-character token", so the table relies on Eof being that zero value.
    std::array<TypeNameToken, 128> table{};
    table[u'|'] = TypeNameToken::PIPE;
    table[u'&'] = TypeNameToken::AMP;
    table[u','] = TypeNameToken::COMMA;
    table[u':'] = TypeNameToken::COLON;
    table[u'?'] = TypeNameToken::QUESTION;
    table[u'('] = TypeNameToken::LPAREN;
    table[u')'] = TypeNameToken::RPAREN;
    table[u'{'] = TypeNameToken::LBRACE;
    table[u'}'] = TypeNameToken::RBRACE;
    table[u'['] = TypeNameToken::LBRACKET;
    table[u']'] = TypeNameToken::RBRACKET;
    table[u'<'] = TypeNameToken::LT;
    table[u'>'] = TypeNameToken::GT;
    table[u'='] = TypeNameToken::EQ;
    table[u'$'] = TypeNameToken::DOLLAR;
    table[u'*'] = TypeNameToken::ASTERISK;
    table[u'!'] = TypeNameToken::EXCLAMATION;
    return table;
}

constexpr std::array<TypeNameToken, 128> CharTable = BuildCharTable();

int32_t LengthOfLineBreak(std::u16string_view text, size_t at) {
    return syntax::TextUtils::LengthOfLineBreak(text.substr(at));
}

} // namespace

// Looks at one UTF-16 unit, so half of a surrogate pair has its own category and is no number. In
// MoveNext this only extends a number: the first digit must be 0 to 9.
bool TypeNameLexer::IsNumber(char16_t c) noexcept {
    switch (u_charType(c)) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
        return true;
    default:
        return false;
    }
}

bool TypeNameLexer::MoveNext() {
    const auto n = static_cast<int32_t>(text_.size());
    if (position_ >= n) {
        token_ = TypeNameToken::Eof;
        tokenSpan_ = Span(n, 0);
        return false;
    }
    const int32_t start = position_;
    const char16_t c = text_[start];
    // Reads past the end give a null unit, which matches none of the lookahead tests, so these
    // need no bounds check of their own.
    auto at = [&](int32_t i) -> char16_t { return i < n ? text_[i] : u'\0'; };
    TypeNameToken kind;
    int32_t end = start + 1;

    // The range test must come first because it guards the table index. A ":" is taken as one
    // token unless a second one touches it.
    if (c < 128 && CharTable[c] != TypeNameToken::Eof) {
        kind = CharTable[c];
        if (c == u':' && at(start + 1) == u':') {
            kind = TypeNameToken::DoubleColon;
            end = start + 2;
        }
    } else if (text::IsBlank(c)) {
        kind = TypeNameToken::Whitespace;
        while (end < n && text::IsBlank(text_[end]))
            ++end;
    } else if (IsIdentifierFirstChar(c)) {
        kind = TypeNameToken::Identifier;
        while (end < n && IsIdentifierChar(text_[end]))
            ++end;
    } else if (int32_t lb = LengthOfLineBreak(text_, start); lb > 0) {
        // A type may go on after the gutter of the next comment line.
        kind = TypeNameToken::DocCommentNewLine;
        // The break, the blanks, one "*" and the blanks after it form a single token: a line feed
        // followed by « * int» gives a token of four units and then «int».
        end = start + lb;
        while (end < n && text::IsBlank(text_[end]))
            ++end;
        if (at(end) == u'*') {
            ++end;
            while (end < n && text::IsBlank(text_[end]))
                ++end;
        }
    } else if ((c >= u'0' && c <= u'9') || (c == u'-' && at(start + 1) >= u'0' && at(start + 1) <= u'9')) {
        // A minus sign belongs to the number it touches («-1», «int<-1, max>»);
        // on its own it starts no token.
        // PHP's own number forms read as one literal: prefixed bases, "_"
        // between digits and exponents («0x1F», «1_000», «1e3»).
        kind = TypeNameToken::NumberLiteral;
        // Skips the sign so that the base prefix is looked for at the digits: in «-0x1F» the "0"
        // is at offset 1 and the "x" at 2.
        const int32_t digits = c == u'-' ? start + 1 : start;
        // Setting bit 0x20 folds ASCII capitals to small letters, so «0X1F» and «0x1F» take the
        // same path.
        const char16_t prefix = static_cast<char16_t>(at(digits + 1) | 0x20);
        const int32_t base = prefix == u'x' ? 16 : prefix == u'o' ? 8 : prefix == u'b' ? 2 : 0;
        auto isDigitOf = [](char16_t d, int32_t radix) {
            const int32_t value = d >= u'0' && d <= u'9'                     ? d - u'0'
                                  : (d | 0x20) >= u'a' && (d | 0x20) <= u'f' ? (d | 0x20) - u'a' + 10
                                                                             : radix;
            return value < radix;
        };
        auto run = [&](auto&& isDigit) {
            // An underscore is taken only when a digit follows it, so «1_000» is one literal while
            // «1_» ends after the 1.
            while (end < n && (isDigit(text_[end]) || (text_[end] == u'_' && end + 1 < n && isDigit(text_[end + 1]))))
                ++end;
        };
        // A prefix counts only with a valid digit behind it. «0x1F» jumps to offset 2 and runs to
        // 4; «0x» alone yields the number 0 and leaves the "x" for the next call.
        if (at(digits) == u'0' && base != 0 && isDigitOf(at(digits + 2), base)) {
            end = digits + 2;
            run([&](char16_t d) { return isDigitOf(d, base); });
        } else {
            run(IsNumber);
            if (at(end) == u'.' && end + 1 < n && IsNumber(text_[end + 1])) {
                end += 2;
                run(IsNumber);
            }
            // The exponent is probed before end moves. For «1e-3» end is 1, exponent goes from 2
            // to 3 and finds a digit, so the literal takes all four units; «1e» stays the number
            // 1.
            int32_t exponent = end + 1;
            if (at(exponent) == u'+' || at(exponent) == u'-')
                ++exponent;
            if ((at(end) | 0x20) == u'e' && at(exponent) >= u'0' && at(exponent) <= u'9') {
                end = exponent;
                run([](char16_t d) { return d >= u'0' && d <= u'9'; });
            }
        }
    } else if (c == u'"' || c == u'\'') {
        kind = TypeNameToken::StringLiteral;
        int32_t i = start + 1;
        bool closed = false;
        while (i < n) {
            if (text_[i] == u'\\') {
                // A backslash hides the next unit, so an escaped quote does not close the string.
                // This may step past n, which ends the loop with closed still false.
                i += 2;
            } else if (text_[i] == c) {
                closed = true;
                break;
            } else {
                ++i;
            }
        }
        if (!closed)
            return false;
        end = i + 1;
    } else if (c == u'.' && at(start + 1) == u'.' && at(start + 2) == u'.') {
        kind = TypeNameToken::ELLIPSIS;
        end = start + 3;
    } else if (c == u'/' && at(start + 1) == u'/') {
        kind = TypeNameToken::Comment;
        end = start + 2;
        // Stops before the line break, which then becomes a token of its own that the parser's gap
        // rule expects after a comment.
        while (end < n && LengthOfLineBreak(text_, end) == 0)
            ++end;
    } else {
        return false;
    }

    token_ = kind;
    tokenSpan_ = Span(start, end - start);
    position_ = end;
    return true;
}

std::u16string_view TypeNameLexer::GetTokenValue(Span span) const {
    if (!span.IsValid() || span.End() > static_cast<int32_t>(text_.size()))
        throw ArgumentOutOfRangeException("span");
    return text_.substr(static_cast<size_t>(span.Start()), static_cast<size_t>(span.Length()));
}

} // namespace quorvale::php::doccomments
