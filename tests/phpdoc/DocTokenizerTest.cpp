/*
 * Pins down how doc comment text is split into tokens and how the parser on top of it reads words,
 * names, variables and whole descriptions. Position lives in a DocTokenizerState that successive
 * reads move forward, so the statements inside a test depend on their order. A successful read
 * leaves the state's span on what it read. A failed read must leave the state as it was, which the
 * tests check by comparing it with a saved copy.
 */
#include "phpdoc/DocTokenizer.h"
#include "phpdoc/DocParser.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace quorvale::php::doccomments;
using quorvale::php::syntax::Span;
using quorvale::text::Utf16ToUtf8;
using quorvale::text::Utf8ToUtf16;

// The short names appear literally in the expected strings below. With no default label, a
// compiler that checks enum switches can report a kind added later; until then it prints as "?".
const char* KindName(DocTokenKind kind) {
    switch (kind) {
    case DocTokenKind::Text:
        return "Text";
    case DocTokenKind::Tag:
        return "Tag";
    case DocTokenKind::Variable:
        return "Var";
    case DocTokenKind::NewLine:
        return "NL";
    case DocTokenKind::DocOpen:
        return "Open";
    case DocTokenKind::DocClose:
        return "Close";
    case DocTokenKind::DocPrefix:
        return "Prefix";
    }
    return "?";
}

// Every token as Kind[text], space separated.
std::string Tokens(std::u16string_view text) {
    DocTokenizer tokenizer(text);
    auto state = DocTokenizerState::Initial();
    std::string out;
    int guard = 0;
    // The guard ends the loop if a read keeps succeeding without moving forward. It is tested
    // after the read, so at most 999 tokens are printed.
    while (tokenizer.TryRead(state) && ++guard < 1000) {
        if (!out.empty())
            out += ' ';
        out += KindName(state.Kind);
        out += '[';
        out += Utf16ToUtf8(text.substr(state.Span.Start(), state.Span.Length()));
        out += ']';
    }
    return out;
}

// The converted string is a temporary that lives until the call returns, long enough for the view
// into it; the result owns its characters.
std::string Tokens(std::string_view text) {
    return Tokens(Utf8ToUtf16(text));
}

TEST(DocTokenizerTest, TokenStreams) {
    struct Case {
        const char* text;
        const char* tokens;
    };
    const Case cases[] = {
        {"/** @var int $x */", "Open[/**] Text[ ] Tag[@var] Text[ int ] Var[$x] Close[*/]"},
        {"/**\n * Foo", "Open[/**] NL[\n] Prefix[ * ] Text[Foo]"},
        {"/**\n */", "Open[/**] NL[\n] Close[*/]"},
        {"/**\n **/", "Open[/**] NL[\n] Prefix[ *] Close[*/]"},
        {"/**\n  Foo", "Open[/**] NL[\n] Text[  Foo]"},
        {"/** a@b a @b */", "Open[/**] Text[ a@b a ] Tag[@b] Close[*/]"},
        {"/** {@inheritDoc} */", "Open[/**] Text[ {] Tag[@inheritDoc] Text[}] Close[*/]"},
        {"/** @phpstan-param @since2 */",
         "Open[/**] Text[ ] Tag[@phpstan-param] Text[ ] Tag[@since] Text[2] Close[*/]"},
        {"@x", "Text[@x]"},
        {"/** $this->x $1 */", "Open[/**] Text[ ] Var[$this] Text[->x $1] Close[*/]"},
        {"/** foo*/", "Open[/**] Text[ foo] Close[*/]"},
        {"/** foo */ bar */", "Open[/**] Text[ foo */ bar] Close[*/]"},
        {"/** @ x @@y @1 */", "Open[/**] Text[ @ x @@y @1] Close[*/]"},
        {"/** x\r\ny\rz */", "Open[/**] Text[ x] NL[\r\n] Text[y] NL[\r] Text[z] Close[*/]"},
        {"/***/", "Open[/**] Close[*/]"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tokens(std::string_view(c.text)), c.tokens) << c.text;
}

TEST(DocTokenizerTest, UnicodeLineSeparatorAndStarOnlyLines) {
    // U+2028 ends a line by itself, as "\n" does. No star follows it here, so no Prefix token
    // appears.
    std::u16string text = u"/** a\u2028b */";
    EXPECT_EQ(Tokens(text), "Open[/**] Text[ a] NL[\u2028] Text[b] Close[*/]");
    // A variable name continues through Unicode digits, not Unicode letters.
    EXPECT_EQ(Tokens(std::u16string(u"/** $x\u0663y\u00e9 */")),
              "Open[/**] Text[ ] Var[$x\u0663y] Text[\u00e9] Close[*/]");
}

TEST(DocTokenizerTest, ReadingOperationsLeaveTheStateOnFailure) {
    const std::u16string text = u"/**\n * next\n  abc def (a(b)c) d (a";
    DocTokenizer tokenizer(text);
    auto state = DocTokenizerState::Initial();
    ASSERT_TRUE(tokenizer.TryRead(state)); // /**
    ASSERT_TRUE(tokenizer.TryRead(state)); // \n
    auto saved = state;
    EXPECT_FALSE(tokenizer.TryReadWord(state)); // never starts in a gutter
    EXPECT_EQ(state, saved);
    // Reading the gutter " * " takes the state off the line start, so the word read that just
    // failed now succeeds.
    ASSERT_TRUE(tokenizer.TryRead(state)); // gutter
    ASSERT_TRUE(tokenizer.TryReadWord(state));
    EXPECT_EQ(text.substr(state.Span.Start(), state.Span.Length()), u"next");
    ASSERT_TRUE(tokenizer.TryRead(state)); // \n
    // This line has no star and thus no gutter token to read. Clearing the flag by hand lets the
    // word read proceed; it skips the two blanks and its span covers "abc" alone.
    state.AtLineStart = false;
    ASSERT_TRUE(tokenizer.TryReadWord(state));
    EXPECT_EQ(text.substr(state.Span.Start(), state.Span.Length()), u"abc");
    ASSERT_TRUE(tokenizer.TryReadWord(state));
    ASSERT_TRUE(tokenizer.TryReadWhitespace(state));
    saved = state;
    EXPECT_FALSE(tokenizer.TryConsumeEnclosed(state, u'[', u']'));
    EXPECT_EQ(state, saved);
    // Nested pairs are counted: stopping at the first ")" would give "(a(b)" instead of "(a(b)c)".
    ASSERT_TRUE(tokenizer.TryConsumeEnclosed(state, u'(', u')'));
    EXPECT_EQ(text.substr(state.Span.Start(), state.Span.Length()), u"(a(b)c)");
    ASSERT_TRUE(tokenizer.TryReadWord(state)); // d
    ASSERT_TRUE(tokenizer.TryReadWhitespace(state));
    saved = state;
    EXPECT_FALSE(tokenizer.TryConsumeEnclosed(state, u'(', u')')); // unclosed
    EXPECT_EQ(state, saved);
    EXPECT_FALSE(tokenizer.TryConsume(state, u'x'));
    EXPECT_EQ(state, saved);
}

TEST(DocTokenizerTest, TypeNamesAreMeasuredWithoutLeadingBlanks) {
    const std::u16string text = u"/** @param   array<int, string> $x */";
    DocTokenizer tokenizer(text);
    DocTokenizerState state;
    state.Span = Span(0, 10); // just after "@param"
    state.AtLineStart = false;
    DocToken token;
    ASSERT_TRUE(tokenizer.TryReadTypeNames(state, token));
    EXPECT_EQ(text.substr(token.Span.Start(), token.Span.Length()), u"array<int, string>");
    EXPECT_EQ(state.Span, token.Span);
    // No type: the state stays, blanks included.
    auto saved = state;
    ASSERT_TRUE(tokenizer.TryReadWhitespace(state));
    ASSERT_TRUE(tokenizer.TryRead(state)); // $x
    saved = state;
    EXPECT_FALSE(tokenizer.TryReadTypeNames(state, token));
    EXPECT_EQ(state, saved);
    EXPECT_EQ(token.Span, Span(0, 0));
}

std::string ReadAll(std::string_view comment) {
    const auto text = Utf8ToUtf16(comment);
    auto parser = DocParser::Create(text, 0, DocTokenizerState::Initial());
    Span span;
    return Utf16ToUtf8(parser->ReadAllText(span));
}

TEST(DocParserTest, ReadAllTextRemovesGuttersAndCommonIndentation) {
    // The star-only line becomes an empty line. Of the three blanks before "indented." one goes
    // with the gutter and two remain. Reading stops at "@param" because it begins a line; the
    // "@support" case below stays text because it is in mid-line.
    EXPECT_EQ(ReadAll("/**\n * Summary line.\n *\n * Description\n *   indented.\n * @param int $x The x.\n */"),
              "Summary line.\n\nDescription\n  indented.");
    EXPECT_EQ(ReadAll("/** x\n * a\n *b\n *  c\n */"), "x\na\nb\nc");
    EXPECT_EQ(ReadAll("/**\n * Ask @support for details\n */"), "Ask @support for details");
    EXPECT_EQ(ReadAll("/** unterminated\n * text"), "unterminated\ntext");
    EXPECT_EQ(ReadAll("/**   */"), "");
    // Without stars no gutter sets the line start, so tags stay text.
    EXPECT_EQ(ReadAll("/**\n  a\n  @b c\n*/"), "  a\n  @b c");
}

TEST(DocParserTest, ReadingOperations) {
    const std::u16string text = u"\\Foo\\Bar baz $x $x->y $x[0] :x";
    // The offset 100 is added to reported spans: "$x" at unit 13 of the text comes back as 113.
    auto parser = DocParser::Create(text, 100, DocTokenizerState::Initial());
    auto& p = *parser;
    quorvale::php::syntax::QualifiedName name;
    Span span;
    ASSERT_TRUE(p.TryReadFQN(name, span));
    EXPECT_TRUE(name.IsFullyQualifiedName());
    // The leading backslash is kept as the fully qualified flag, not in the name's text, yet the
    // span of 8 units includes it.
    EXPECT_EQ(name.ToString(), u"Foo\\Bar");
    EXPECT_EQ(span, Span(100, 8));
    auto saved = p.TokenizerState;
    EXPECT_FALSE(p.TryReadFQN(name, span)); // a leading blank
    EXPECT_EQ(p.TokenizerState, saved);
    EXPECT_TRUE(p.TryReadWord(u"baz"));
    std::u16string_view variable;
    ASSERT_TRUE(p.TryReadVariableName(variable, span));
    EXPECT_EQ(variable, u"$x");
    EXPECT_EQ(span, Span(113, 2));
    saved = p.TokenizerState;
    // The next text is "$x->y". A variable followed by "->" or "[" is refused as a plain name, and
    // the span is made invalid, but the state stays so that the whole expression can be read as a
    // word.
    EXPECT_FALSE(p.TryReadVariableName(variable, span));
    EXPECT_FALSE(span.IsValid());
    EXPECT_EQ(p.TokenizerState, saved);
    EXPECT_TRUE(p.TryReadWord(u"$x->y"));
    EXPECT_FALSE(p.TryReadVariableName(variable, span));
    EXPECT_TRUE(p.TryReadWord(u"$x[0]"));
    p.SkipWhitespace();
    saved = p.TokenizerState;
    // The first colon of ":x" matches and the second does not; a partial match must consume
    // nothing.
    EXPECT_FALSE(p.TryConsume(u"::"));
    EXPECT_EQ(p.TokenizerState, saved);
    EXPECT_TRUE(p.TryConsume(u""));
    // The text is only 30 units long, so this span reaches past it and must throw rather than be
    // clipped.
    EXPECT_THROW(p.GetSource(Span(0, 1000)), quorvale::ArgumentOutOfRangeException);
}

TEST(DocParserTest, TryIntern) {
    // Compares identity, not content: two calls with the same word must give the same shared
    // instance.
    EXPECT_TRUE(DocParser::TryIntern(u"return").IsSameInstance(DocParser::TryIntern(u"return")));
    EXPECT_TRUE(DocParser::TryIntern(u"$this").IsImmortal());
    // Lookup respects case, so "Return" must not turn into the shared "return".
    EXPECT_FALSE(DocParser::TryIntern(u"Return") == u"return");
    // Empty input gives an empty string that is still distinct from null.
    EXPECT_TRUE(DocParser::TryIntern(u"").IsEmpty());
    EXPECT_FALSE(DocParser::TryIntern(u"").IsNull());
}

} // namespace
