// The visitor's token stream for small fixtures: (code, text, span) tables.
#include "FormatterTestSupport.h"
#include "syntax/ast/Literals.h"

#include <gtest/gtest.h>

namespace quorvale::testing::formatter {
namespace {

// One row of an expected table, kept as plain integers so that a test can write it as a braced
// list. The rows leave out the closing END token, which ExpectStream checks itself.
struct Expected {
    Tokens Code;
    // Only a view: the rows point it at string literals, which live as long as the program.
    std::u16string_view Text;
    int32_t Start; // -1: the invalid span
    // Ignored when Start is negative.
    int32_t Length;
};

// Builds the failure message, one token to a line: the numeric code, the quoted text, then
// start+length, so a token at Span(11, 1) ends in "11+1". An invalid span prints as "inv".
std::string Describe(const std::vector<Handed>& tokens) {
    std::string out;
    for (const auto& t : tokens)
        out += std::to_string(int(t.Code)) + " '" + Utf8(t.Text) + "' " +
               (t.Where.IsValid() ? std::to_string(t.Where.Start()) + "+" + std::to_string(t.Where.Length()) : "inv") +
               "\n";
    return out;
}

// Parses the code, visits it and compares the whole stream with the table, so an extra token fails
// as surely as a missing one. A failed ASSERT returns from this helper only; a test that calls it
// several times goes on to its next call.
void ExpectStream(std::u16string code, std::vector<Expected> expected, bool withBuffer = true) {
    // The parameter is moved from here, so the messages below read document.Code.
    Document document(std::move(code));
    ASSERT_NE(document.Root(), nullptr) << Utf8(document.Code);
    auto tokens = VisitTokens(document, withBuffer);
    // Must come before back(), which is undefined on an empty vector.
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens.back().Code, Tokens::END);
    // END sits at the largest offset with no length, past the position of any real token.
    EXPECT_EQ(tokens.back().Where, Span(INT32_MAX, 0));
    tokens.pop_back();
    // Equal sizes are what keep tokens[i] in range in the loop below.
    ASSERT_EQ(tokens.size(), expected.size()) << Utf8(document.Code) << "\n" << Describe(tokens);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        Span where = expected[i].Start < 0 ? Span::Invalid() : Span(expected[i].Start, expected[i].Length);
        // EXPECT lets the loop run on, so one run reports each token that differs.
        EXPECT_EQ(tokens[i], (Handed{expected[i].Code, std::u16string(expected[i].Text), where}))
            << "token " << i << " of " << Utf8(document.Code) << "\n"
            << Describe(tokens);
    }
}

// Offsets count from the start of the source. "<?php " fills 0 to 5, so echo starts at 6 and the
// number, after one blank, at 11. Blanks yield no tokens.
TEST(TokenStreamTest, EchoHandsOverKeywordNumberSemicolonAndEnd) {
    // The open tag reaches the chain only through the gap filling.
    ExpectStream(u"<?php echo 1;",
                 {{Tokens::T_ECHO, u"echo", 6, 4}, {Tokens::T_LNUMBER, u"1", 11, 1}, {Tokens::T_SEMI, u";", 12, 1}});
}

// The class has one method with modifiers in an unusual order and one with none, so a single
// source shows both the order and the implicit public.
TEST(TokenStreamTest, ModifiersInSourceOrderAndImplicitPublicOnlyWithoutBuffer) {
    std::u16string code = u"<?php class A { static public function f() {} function g() {} }";
    Document document(code);
    auto withBuffer = VisitTokens(document, true);
    std::vector<Tokens> modifiers;
    // A public made up for g would add a third entry to the list and fail the comparison.
    for (const auto& t : withBuffer)
        if (t.Code == Tokens::T_STATIC || t.Code == Tokens::T_PUBLIC)
            modifiers.push_back(t.Code);
    EXPECT_EQ(modifiers, (std::vector<Tokens>{Tokens::T_STATIC, Tokens::T_PUBLIC}));

    auto empty = VisitTokens(document, false);
    int implicitPublic = 0;
    for (const auto& t : empty)
        if (t.Code == Tokens::T_PUBLIC) {
            EXPECT_FALSE(t.Where.IsValid());
            ++implicitPublic;
        }
    // f's written public and g's implicit one, both without positions.
    EXPECT_EQ(implicitPublic, 2);
}

// The cast's text and span differ in length: "( int )" covers 7 characters from offset 11, while
// the text handed over is the 5 characters of "(int)".
TEST(TokenStreamTest, CastWithoutBlanksTrailingCommasAndNumString) {
    ExpectStream(u"<?php $a = ( int ) $b;", {{Tokens::T_VARIABLE, u"$a", 6, 2},
                                             {Tokens::T_EQ, u"=", 9, 1},
                                             {Tokens::T_INT_CAST, u"(int)", 11, 7},
                                             {Tokens::T_VARIABLE, u"$b", 19, 2},
                                             {Tokens::T_SEMI, u";", 21, 1}});
    // A parameter list hands its trailing "," over where the source has it.
    // A call's trailing "," comes back too (the tree keeps it as an empty
    // argument); without the buffer neither is made up.
    Document document(u"<?php function f($a,) {} f(1,); f(2);");
    // The lists "($a,)" and "(1,)" give one comma each and "(2)" gives none, hence 2.
    int commas = 0;
    for (const auto& t : VisitTokens(document))
        commas += t.Code == Tokens::T_COMMA && t.Where.IsValid();
    EXPECT_EQ(commas, 2);
    commas = 0;
    // Here a comma counts even without a position, so 0 means that none was handed over at all.
    for (const auto& t : VisitTokens(document, false))
        commas += t.Code == Tokens::T_COMMA;
    EXPECT_EQ(commas, 0);
    // Inside a simple interpolation the index 0 is T_NUM_STRING, not the T_LNUMBER it would be in
    // ordinary code.
    ExpectStream(u"<?php \"$a[0]\";", {{Tokens::T_DOUBLE_QUOTES, u"\"", 6, 1},
                                       {Tokens::T_VARIABLE, u"$a", 7, 2},
                                       {Tokens::T_LBRACKET, u"[", 9, 1},
                                       {Tokens::T_NUM_STRING, u"0", 10, 1},
                                       {Tokens::T_RBRACKET, u"]", 11, 1},
                                       {Tokens::T_DOUBLE_QUOTES, u"\"", 12, 1},
                                       {Tokens::T_SEMI, u";", 13, 1}});
}

// PHP leaves the line break before the closing label out of the string's value, yet the token must
// still carry it, or the text could not be written back as it was.
TEST(TokenStreamTest, HeredocLastTextKeepsItsLineBreak) {
    std::u16string code = u"<?php $x = <<<EOT\nab $c\nEOT;\n";
    Document document(code);
    auto tokens = VisitTokens(document);
    std::u16string last;
    // Each match overwrites the one before, so the text after $c remains, not the "ab " in front
    // of it.
    for (const auto& t : tokens)
        if (t.Code == Tokens::T_ENCAPSED_AND_WHITESPACE)
            last = t.Text;
    EXPECT_EQ(last, u"\n");
    bool sawEnd = false;
    for (const auto& t : tokens)
        sawEnd |= t.Code == Tokens::T_END_HEREDOC && t.Text == u"EOT";
    EXPECT_TRUE(sawEnd) << Describe(tokens);
}

TEST(TokenStreamTest, NamesKeywordsAndAlternativeSyntax) {
    // throw as the last part of a name stays a name; without the buffer the
    // name's own parts are placed from the span's start.
    {
        Document document(u"<?php A\\throw();");
        auto tokens = VisitTokens(document, false);
        ASSERT_GE(tokens.size(), 3u);
        EXPECT_EQ(tokens[0], (Handed{Tokens::T_STRING, u"A", Span(6, 1)}));
        EXPECT_EQ(tokens[1], (Handed{Tokens::T_NS_SEPARATOR, u"\\", Span(7, 1)}));
        EXPECT_EQ(tokens[2], (Handed{Tokens::T_STRING, u"throw", Span(8, 5)}));
    }
    // Alternative if: T_IF once, elseif and else from the colon blocks, then endif ;.
    {
        Document document(u"<?php if ($a): elseif ($b): else: endif;");
        std::vector<Tokens> keywords;
        // The bodies are empty, so the one semicolon collected is the one after endif.
        for (const auto& t : VisitTokens(document))
            if (t.Code == Tokens::T_IF || t.Code == Tokens::T_ELSEIF || t.Code == Tokens::T_ELSE ||
                t.Code == Tokens::T_ENDIF || t.Code == Tokens::T_SEMI)
                keywords.push_back(t.Code);
        EXPECT_EQ(keywords, (std::vector<Tokens>{Tokens::T_IF, Tokens::T_ELSEIF, Tokens::T_ELSE, Tokens::T_ENDIF,
                                                 Tokens::T_SEMI}));
    }
    ExpectStream(u"<?php switch ($a): endswitch;", {{Tokens::T_SWITCH, u"switch", 6, 6},
                                                    {Tokens::T_LPAREN, u"(", 13, 1},
                                                    {Tokens::T_VARIABLE, u"$a", 14, 2},
                                                    {Tokens::T_RPAREN, u")", 16, 1},
                                                    {Tokens::T_COLON, u":", 17, 1},
                                                    {Tokens::T_ENDSWITCH, u"endswitch", 19, 9},
                                                    {Tokens::T_SEMI, u";", 28, 1}});
    // A qualified name is handed over as separate parts, A, the separator and B, where PHP 8's own
    // lexer gives a single token.
    ExpectStream(u"<?php namespace A\\B; f();", {{Tokens::T_NAMESPACE, u"namespace", 6, 9},
                                                 {Tokens::T_STRING, u"A", 16, 1},
                                                 {Tokens::T_NS_SEPARATOR, u"\\", 17, 1},
                                                 {Tokens::T_STRING, u"B", 18, 1},
                                                 {Tokens::T_SEMI, u";", 19, 1},
                                                 {Tokens::T_STRING, u"f", 21, 1},
                                                 {Tokens::T_LPAREN, u"(", 22, 1},
                                                 {Tokens::T_RPAREN, u")", 23, 1},
                                                 {Tokens::T_SEMI, u";", 24, 1}});
}

// die and exit share the code T_EXIT and differ only in their text. A die without parentheses must
// not gain any.
TEST(TokenStreamTest, DieExitAndIntersectionInsideUnion) {
    ExpectStream(u"<?php die; exit(1);", {{Tokens::T_EXIT, u"die", 6, 3},
                                          {Tokens::T_SEMI, u";", 9, 1},
                                          {Tokens::T_EXIT, u"exit", 11, 4},
                                          {Tokens::T_LPAREN, u"(", 15, 1},
                                          {Tokens::T_LNUMBER, u"1", 16, 1},
                                          {Tokens::T_RPAREN, u")", 17, 1},
                                          {Tokens::T_SEMI, u";", 18, 1}});
    Document document(u"<?php function f((A&B)|null $x) {}");
    std::vector<Tokens> type;
    // The range 17 to 27 runs from the inner "(" through null. It leaves out the parameter list's
    // own "(" at 16 and $x at 28.
    for (const auto& t : VisitTokens(document))
        if (t.Where.IsValid() && t.Where.Start() >= 17 && t.Where.Start() < 28)
            type.push_back(t.Code);
    EXPECT_EQ(type, (std::vector<Tokens>{Tokens::T_LPAREN, Tokens::T_STRING,
                                         Tokens::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG, Tokens::T_STRING,
                                         Tokens::T_RPAREN, Tokens::T_PIPE, Tokens::T_STRING}));
}

// The level has to be read while f is being handed over, so the probe looks at the context in the
// middle of the visit.
TEST(TokenStreamTest, BracelessIfBodyIsInsideABlockDummy) {
    Document document(u"<?php if ($a) f();");
    RecordingComposer composer;
    // Filled in by VisitTokens through its address. The probe captures it by reference and so sees
    // the value set after the lambda was made.
    php::formatter::visitor::TreeContext* context = nullptr;
    // Stays -1 if f never reaches the composer, which the final check then catches too.
    int levelAtCall = -1;
    composer.Probe = [&](Tokens code, std::u16string_view text, Span) {
        if (code == Tokens::T_STRING && text == u"f")
            levelAtCall = php::formatter::visitor::TreeContextExtensions::ContextLevel(*context);
    };
    VisitTokens(document, true, &context, &composer);
    EXPECT_EQ(levelAtCall, 1);
}

// The literal is visited twice: first as a hand-made node, then as the parser builds it. Both must
// give the source text, quotes and escape included.
TEST(TokenStreamTest, ByteStringLiteralIsOneTokenWithItsSourceText) {
    //                       0123456789012345678
    Document document(u"<?php $a = \"x\\xff\";");
    ASSERT_NE(document.Root(), nullptr);
    // The decoded value, x and the byte 0xff. The expected token has the seven characters of the
    // source instead, escape sequence and all.
    uint8_t bytes[] = {0x78, 0xff};
    php::syntax::ast::BinaryStringLiteral literal(Span(11, 7), std::span<const uint8_t>(bytes));
    RecordingComposer sink;
    php::formatter::visitor::TreeContext context(document.Root());
    php::formatter::visitor::TokenVisitor visitor(&context, &sink, document.Buffer.get());
    // Visits the node alone, without VisitTokens, so the sink holds just its one token and no END.
    visitor.VisitElement(&literal);
    ASSERT_EQ(sink.Tokens.size(), 1u);
    EXPECT_EQ(sink.Tokens[0], (Handed{Tokens::T_CONSTANT_ENCAPSED_STRING, u"\"x\\xff\"", Span(11, 7)}));
    // Parsed, the same text comes back whole.
    auto tokens = VisitTokens(document);
    // The literal is the third token, after $a and "=".
    ASSERT_GE(tokens.size(), 3u);
    EXPECT_EQ(tokens[2], (Handed{Tokens::T_CONSTANT_ENCAPSED_STRING, u"\"x\\xff\"", Span(11, 7)}));
}

// The four characters a, backslash, $ and b must come as one text token from offset 7, with no
// T_VARIABLE among them.
TEST(TokenStreamTest, ShellCommandKeepsItsEscapesAsWritten) {
    // The decoded value would turn "\$" into "$", which reads back as a
    // variable; found by the identity fuzz target.
    //            0123456789012345
    ExpectStream(u"<?php `a\\$b`;", {{Tokens::T_BACKQUOTE, u"`", 6, 1},
                                     {Tokens::T_ENCAPSED_AND_WHITESPACE, u"a\\$b", 7, 4},
                                     {Tokens::T_BACKQUOTE, u"`", 11, 1},
                                     {Tokens::T_SEMI, u";", 12, 1}});
}

// The brackets hold nothing but the comma, so the comma can't be tied to a written element; it
// must still appear, at offset 7.
TEST(TokenStreamTest, CommaAfterALoneEmptyElementIsKept) {
    // PHP refuses "[,]" only when it compiles the file; the text must still
    // come back as written (found by the identity fuzz target).
    ExpectStream(u"<?php [,];", {{Tokens::T_LBRACKET, u"[", 6, 1},
                                 {Tokens::T_COMMA, u",", 7, 1},
                                 {Tokens::T_RBRACKET, u"]", 8, 1},
                                 {Tokens::T_SEMI, u";", 9, 1}});
}

} // namespace
} // namespace quorvale::testing::formatter
