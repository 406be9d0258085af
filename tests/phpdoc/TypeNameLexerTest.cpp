/*
 * Checks the raw token stream of TypeNameLexer and, above it, the rewinding cursor CompoundLexer.
 * The lexer is tested through a table that turns a whole stream, including the place where it
 * stopped, into one string. The cursor tests walk a short text step by step and watch State, the
 * index of the current token, with -1 before the first one. They cover replay after a rewind,
 * rejected positions, use after Dispose and the step limit.
 */
#include "phpdoc/TypeNameLexer.h"
#include "phpdoc/CompoundLexer.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

namespace {

using namespace quorvale::php::doccomments;
using quorvale::php::syntax::Span;

// The enumerator's value is the index, so the table has to list the names in the enum's own order.
// A token kind added in the middle of the enum needs its name at the same place here.
const char* Name(TypeNameToken t) {
    static const char* const names[] = {
        "EOF",         "PIPE",       "AMP",      "COMMA",       "COLON", "QUESTION", "LPAREN", "RPAREN",   "LBRACE",
        "RBRACE",      "LBRACKET",   "RBRACKET", "LT",          "GT",    "EQ",       "DOLLAR", "ELLIPSIS", "ASTERISK",
        "EXCLAMATION", "Whitespace", "Comment",  "DoubleColon", "NL",    "Id",       "Num",    "Str"};
    return names[static_cast<int>(t)];
}

// Every token as Kind[start,length], then where the stream stopped.
std::string Tokens(std::u16string_view text) {
    TypeNameLexer lexer(text);
    std::string out;
    while (lexer.MoveNext()) {
        out += Name(lexer.Token());
        out +=
            "[" + std::to_string(lexer.TokenSpan().Start()) + "," + std::to_string(lexer.TokenSpan().Length()) + "] ";
    }
    // The part after the bar is what the lexer holds once MoveNext has returned false. EOF at the
    // text's length means it read to the end. The last token repeated means it stopped at
    // something unreadable, and EOF[0,0] for a text that isn't empty means that nothing was read.
    out += "| " + std::string(Name(lexer.Token())) + "[" + std::to_string(lexer.TokenSpan().Start()) + "," +
           std::to_string(lexer.TokenSpan().Length()) + "]";
    return out;
}

TEST(TypeNameLexerTest, Tokens) {
    struct Case {
        std::u16string text;
        std::string tokens;
    };
    // Spans count UTF-16 units. A line break swallows the indentation, one asterisk and a blank
    // after it, so "\n * int" starts with NL[0,4]; with two asterisks only the first belongs to
    // the break. A hyphen inside a word stays in the identifier, which makes "a-1" one Id of
    // length 3.
    const Case cases[] = {
        {u"", "| EOF[0,0]"},
        {u"int|string", "Id[0,3] PIPE[3,1] Id[4,6] | EOF[10,0]"},
        {u"Foo::BAR", "Id[0,3] DoubleColon[3,2] Id[5,3] | EOF[8,0]"},
        {u"a:b", "Id[0,1] COLON[1,1] Id[2,1] | EOF[3,0]"},
        {u"1.5", "Num[0,3] | EOF[3,0]"},
        {u"10", "Num[0,2] | EOF[2,0]"},
        // "1." is the number and then an unreadable "."; the last token stays put.
        {u"1.", "Num[0,1] | Num[0,1]"},
        // A minus sign is part of a number it touches, and no token by itself.
        {u"-1", "Num[0,2] | EOF[2,0]"},
        {u"-1.5", "Num[0,4] | EOF[4,0]"},
        {u"1|-2", "Num[0,1] PIPE[1,1] Num[2,2] | EOF[4,0]"},
        {u"- 1", "| EOF[0,0]"},
        {u"-x", "| EOF[0,0]"},
        {u"--1", "| EOF[0,0]"},
        {u"+1", "| EOF[0,0]"},
        {u"a-1", "Id[0,3] | EOF[3,0]"},
        {u"'it\\'s'", "Str[0,7] | EOF[7,0]"},
        {u"\"a\nb\"", "Str[0,5] | EOF[5,0]"},
        {u"'open", "| EOF[0,0]"},
        {u"x 'open", "Id[0,1] Whitespace[1,1] | Whitespace[1,1]"},
        {u"\n * int", "NL[0,4] Id[4,3] | EOF[7,0]"},
        {u"\r\n\t*\tint", "NL[0,5] Id[5,3] | EOF[8,0]"},
        {u"\n ** x", "NL[0,3] ASTERISK[3,1] Whitespace[4,1] Id[5,1] | EOF[6,0]"},
        {u"\n\n", "NL[0,1] NL[1,1] | EOF[2,0]"},
        {u"\u2028x", "NL[0,1] Id[1,1] | EOF[2,0]"},
        {u"// note\nint", "Comment[0,7] NL[7,1] Id[8,3] | EOF[11,0]"},
        {u"..", "| EOF[0,0]"},
        {u"...", "ELLIPSIS[0,3] | EOF[3,0]"},
        {u"/x", "| EOF[0,0]"},
        {u"\u00c4", "| EOF[0,0]"},
        {u"ab\u00c4c", "Id[0,2] | Id[0,2]"},
        {u"class-string non-empty-list \\Foo\\Bar T1 @x",
         "Id[0,12] Whitespace[12,1] Id[13,14] Whitespace[27,1] Id[28,8] Whitespace[36,1] Id[37,2] "
         "Whitespace[39,1] Id[40,2] | EOF[42,0]"},
        {u" \t ", "Whitespace[0,3] | EOF[3,0]"},
        {u"\f", "| EOF[0,0]"},
        {u"1\u0663", "Num[0,2] | EOF[2,0]"},
        {u"|&,:?(){}[]<>=$*!", "PIPE[0,1] AMP[1,1] COMMA[2,1] COLON[3,1] QUESTION[4,1] LPAREN[5,1] RPAREN[6,1] "
                               "LBRACE[7,1] RBRACE[8,1] LBRACKET[9,1] RBRACKET[10,1] LT[11,1] GT[12,1] EQ[13,1] "
                               "DOLLAR[14,1] ASTERISK[15,1] EXCLAMATION[16,1] | EOF[17,0]"},
        {u"#", "| EOF[0,0]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tokens(c.text), c.tokens) << quorvale::text::Utf16ToUtf8(c.text);
}

// Comparing data() with the address inside text shows that nothing is copied, so the text has to
// outlive both the lexer and the returned view. Span(5, 3) ends at 8 in a text of 7 units and is
// refused.
TEST(TypeNameLexerTest, GetTokenValueIsAViewAndChecksTheSpan) {
    const std::u16string text = u"Foo|Bar";
    TypeNameLexer lexer(text);
    EXPECT_EQ(lexer.GetTokenValue(Span(4, 3)), u"Bar");
    EXPECT_EQ(lexer.GetTokenValue(Span(4, 3)).data(), text.data() + 4);
    EXPECT_THROW(lexer.GetTokenValue(Span(5, 3)), quorvale::ArgumentOutOfRangeException);
}

TEST(CompoundLexerTest, ReplaysRecordedTokensAfterRewind) {
    const std::u16string text = u"A|B";
    CompoundLexer cursor(text);
    EXPECT_EQ(cursor.State(), -1);
    EXPECT_EQ(cursor.Current(), TypeNameTokenRef{});
    // The three tokens A, | and B take the states 0, 1 and 2. The fourth move fails but still
    // steps to 3, where Current is empty, and further moves stay there.
    ASSERT_TRUE(cursor.MoveNext());
    ASSERT_TRUE(cursor.MoveNext());
    ASSERT_TRUE(cursor.MoveNext());
    EXPECT_FALSE(cursor.MoveNext());
    EXPECT_EQ(cursor.State(), 3); // one past the end, transiently
    EXPECT_EQ(cursor.Current(), TypeNameTokenRef{});
    EXPECT_FALSE(cursor.MoveNext());
    EXPECT_EQ(cursor.State(), 3);

    // Rewinding to -1 makes the next move deliver token 0 again, which is what lets a parser give
    // up one alternative and try another.
    cursor.SetState(-1);
    ASSERT_TRUE(cursor.MoveNext());
    EXPECT_EQ(cursor.Current().Token, TypeNameToken::Identifier);
    EXPECT_EQ(cursor.Current().TokenSpan, Span(0, 1));
    // Lookup peeks at the following token and leaves State at 0.
    EXPECT_EQ(cursor.Lookup(), TypeNameToken::PIPE);
    EXPECT_EQ(cursor.State(), 0);

    TypeNameTokenRef token;
    // A mismatch must leave the position alone and the output empty; only a match advances and
    // fills the token.
    EXPECT_FALSE(cursor.TryConsume(TypeNameToken::AMP, token));
    EXPECT_EQ(token, TypeNameTokenRef{});
    EXPECT_EQ(cursor.State(), 0);
    EXPECT_TRUE(cursor.TryConsume(TypeNameToken::PIPE, token));
    EXPECT_EQ(token.TokenSpan, Span(1, 1));
    EXPECT_EQ(cursor.State(), 1);
}

TEST(CompoundLexerTest, MisuseFails) {
    const std::u16string text = u"A";
    CompoundLexer cursor(text);
    // Caught by hand rather than with EXPECT_THROW so that the parameter name can be checked as
    // well. State 0 is refused because no token has been recorded yet.
    try {
        cursor.SetState(0); // never read
        FAIL() << "no failure";
    } catch (const quorvale::ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "value");
    }
    cursor.MoveNext();
    EXPECT_THROW(cursor.SetState(-2), quorvale::ArgumentOutOfRangeException);
    // After Dispose the position reads -1 as in a new cursor, but moving throws instead of
    // returning false.
    cursor.Dispose();
    EXPECT_EQ(cursor.State(), -1);
    EXPECT_THROW(cursor.MoveNext(), quorvale::InvalidOperationException);
}

TEST(CompoundLexerTest, StepLimitEndsTheStream) {
    const std::u16string text = u"A|B|C";
    // The text has five tokens, so it is the limit of 3 that ends the stream. Two moves and one
    // lookup fit; the next move fails and State stays at 1, whereas the real end of the text would
    // step one past the last token.
    CompoundLexer cursor(text, 3);
    EXPECT_TRUE(cursor.MoveNext());
    EXPECT_EQ(cursor.Lookup(), TypeNameToken::PIPE);
    EXPECT_TRUE(cursor.MoveNext());
    EXPECT_FALSE(cursor.LimitReached());
    EXPECT_FALSE(cursor.MoveNext());
    EXPECT_TRUE(cursor.LimitReached());
    EXPECT_EQ(cursor.State(), 1);
}

} // namespace
