// Removed spaces never glue two tokens into others: the quick pre-test is
// sound against the lexer, the composer keeps a space only where the source
// had one, and every style keeps the operands of "." and of unary signs apart.
#include "FormatterCases.h"
#include "GlueTable.h"
#include "formatter/GlueGuardComposer.h"
#include "syntax/SyntaxFacts.h"

#include <string>

namespace quorvale::testing::formatter {
namespace {

using php::formatter::GlueGuardComposer;
using php::formatter::settings::CodeStyle;
using php::formatter::settings::KnownSettings;
using php::syntax::LanguageFeatures;

/// Canonical texts of the codes the guard looks at, and the texts of
/// numbers, names, variables, strings and operators without one.
std::vector<std::u16string> Texts() {
    std::vector<std::u16string> texts;
    // Asks the guard itself which codes matter, so a code it starts to look at joins the pair test
    // without a change here.
    for (int code = 0; code < 512; ++code) {
        auto token = static_cast<Tokens>(code);
        if (!GlueGuardComposer::ReadsAsCode(token))
            continue;
        try {
            // A code without a fixed text, such as a name or a number, makes GetTokenText throw
            // and is left out; the handwritten list below supplies samples for those.
            texts.emplace_back(php::syntax::SyntaxFacts::GetTokenText(token));
        } catch (const std::exception&) {
        }
    }
    for (const char16_t* text :
         {u"0",   u"1",    u"12", u"1.5", u".5",  u"1.",      u"1e3",  u"0x1F", u"0b1", u"0o7", u"1_000", u"a",
          u"b",   u"B",    u"e",  u"x",   u"_",   u"ab",      u"é",    u"$a",   u"$b",  u"$",   u"'s'",   u"\"s\"",
          u"\\",  u"A\\B", u"++", u"--",  u"->",  u"?->",     u"::",   u"=>",   u"...", u"**",  u"??",    u"?\?=",
          u"<=>", u"<<",   u">>", u"<<=", u">>=", u"&&",      u"||",   u"!",    u"!=",  u"!==", u"==",    u"===",
          u"<>",  u"<=",   u">=", u".=",  u"+=",  u"-=",      u"*=",   u"/=",   u"%=",  u"**=", u"&=",    u"|=",
          u"^=",  u"?",    u":",  u"@",   u"#[",  u"/* c */", u"// c", u"(int)"})
        texts.emplace_back(text);
    return texts;
}

// Runs over the ordered pairs of texts, since "1" before "." and "." before "1" glue in different
// ways. Only one direction is an error: MayGlue may say yes to a harmless pair, which costs one
// more lexer run, but a no for a pair that lexes differently would lose a needed space.
TEST(GlueGuardTest, QuickTestNeverSparesAPairTheLexerReadsOtherwise) {
    std::vector<std::u16string> texts = Texts();
    // Too short a list would let the loops pass without testing much, so the test stops here if
    // the texts went missing.
    ASSERT_GT(texts.size(), 150u);
    int lexed = 0, glued = 0;
    for (const std::u16string& left : texts)
        for (const std::u16string& right : texts) {
            bool differs = GlueGuardComposer::LexesDifferently(left, right, LanguageFeatures::PhpLevel84);
            ++lexed;
            glued += differs;
            // LexesDifferently is the slow, exact answer; the quick test is held against it only
            // where it would skip the lexer.
            if (!GlueGuardComposer::MayGlue(left, right)) {
                EXPECT_FALSE(differs) << Utf8(left) << " " << Utf8(right);
            }
        }
    // The pairs the guard exists for do glue.
    EXPECT_GT(glued, 1000) << lexed;
    struct Pair {
        const char16_t* Left;
        const char16_t* Right;
        bool Glues;
    };
    for (Pair pair : {Pair{u"1", u".", true},
                      {u".", u"5", true},
                      {u"-", u"-", true},
                      {u"+", u"+", true},
                      {u"new", u"A", true},
                      {u"/", u"/* c */", true},
                      {u"?", u">", true},
                      {u"b", u"'s'", true},
                      {u"$", u"a", true},
                      {u"-", u">", true},
                      {u"$a", u".", false},
                      {u".", u"$b", false},
                      {u"-", u"$a", false},
                      {u"(", u"int", false},
                      {u"1", u";", false},
                      {u"'s'", u".", false},
                      {u"=", u"&", false}})
        EXPECT_EQ(GlueGuardComposer::WouldGlue(pair.Left, pair.Right, LanguageFeatures::PhpLevel84), pair.Glues)
            << Utf8(pair.Left) << Utf8(pair.Right);
}

TEST(GlueGuardTest, KeepsASpaceOnlyWhereTheSourceHadOne) {
    // Feeds handmade tokens through the guard into a recorder and joins the texts that come out.
    // The spans play the source: a gap between two of them is a space the source had, and a
    // missing whitespace token is a space the formatter removed. No tree and no buffer are given,
    // so the result rests on codes, texts and spans alone.
    auto run = [](std::vector<Handed> tokens) {
        RecordingComposer sink;
        php::formatter::visitor::TreeContext context(nullptr);
        GlueGuardComposer guard(&context, &sink, nullptr, LanguageFeatures::PhpLevel84);
        for (const Handed& token : tokens)
            guard.ConsumeToken(token.Code, token.Text, token.Where);
        std::u16string text;
        for (const Handed& token : sink.Tokens)
            text += token.Text;
        return Utf8(text);
    };
    // "1 . 5" with its spaces removed, and "1.5" as one float.
    EXPECT_EQ(run({{Tokens::T_LNUMBER, u"1", Span(0, 1)},
                   {Tokens::T_DOT, u".", Span(2, 1)},
                   {Tokens::T_LNUMBER, u"5", Span(4, 1)}}),
              "1 . 5");
    EXPECT_EQ(run({{Tokens::T_DNUMBER, u"1.5", Span(0, 3)}}), "1.5");
    // Apart in the source but separated in the output: nothing added.
    EXPECT_EQ(run({{Tokens::T_MINUS, u"-", Span(0, 1)},
                   {Tokens::T_WHITESPACE, u" ", Span::Invalid()},
                   {Tokens::T_MINUS, u"-", Span(2, 1)}}),
              "- -");
    // Adjacent in the source: the pair was read that way already.
    EXPECT_EQ(run({{Tokens::T_VARIABLE, u"$a", Span(0, 2)}, {Tokens::T_DOT, u".", Span(2, 1)}}), "$a.");
    // Inside strings the code rules say nothing.
    EXPECT_EQ(run({{Tokens::T_ENCAPSED_AND_WHITESPACE, u"b", Span(0, 1)}, {Tokens::T_VARIABLE, u"$a", Span(3, 2)}}),
              "b$a");
}

TEST(GlueGuardTest, EveryStyleKeepsOperandsApart) {
    std::u16string table = GlueTable();
    Document document(table);
    // Checks the table itself first, so that a statement that doesn't parse shows up here and not
    // as a fault of some style.
    ASSERT_NE(document.Root(), nullptr);
    for (int style = 0; style < static_cast<int>(CodeStyle::Count); ++style)
        for (bool concatenationSpaces : {true, false}) {
            StyledCase c{"glue table",
                         table,
                         {Set(KnownSettings::SpaceAroundConcatenation, concatenationSpaces)},
                         {},
                         CodeStyle(style)};
            // Names the style and the setting in failures raised inside FormatStyled, which can't
            // tell the loop rounds apart.
            SCOPED_TRACE("style " + std::to_string(style) + (concatenationSpaces ? "" : ", no concatenation spaces"));
            FormatStyled(c); // the edit check and the token check
        }
}

TEST(GlueGuardTest, MendedCases) {
    const std::vector<Setting> tight{Set(KnownSettings::SpaceAroundConcatenation, false)};
    // A case gives its name, the input, the settings that differ from the default, and the
    // expected output. In "$a . 5" only the right space stays, because "$a." reads as before while
    // ".5" would be a float. "- +" closes up to "-+", which is no operator, while "- -" has to
    // stay open.
    RunStyledCases({
        {"a number before . stays a number", u"<?php\n$x = 1 . 5;\n", tight, u"<?php\n$x = 1 . 5;\n"},
        {"a number after . stays a number", u"<?php\n$y = $a . 5;\n", tight, u"<?php\n$y = $a. 5;\n"},
        {"variables glue to .", u"<?php\n$z = $a . $b;\n", tight, u"<?php\n$z = $a.$b;\n"},
        {"two minus signs are no decrement",
         u"<?php\n$v = - -$a;\n$u = + +$a;\n$t = - +$a;\n",
         {},
         u"<?php\n$v = - -$a;\n$u = + +$a;\n$t = -+$a;\n"},
        {"format-off lines keep their bytes",
         u"<?php\n// @php-format off\n$x  =  1 . 5;\n// @php-format on\n$y=1 . 5;\n", tight,
         u"<?php\n// @php-format off\n$x  =  1 . 5;\n// @php-format on\n$y = 1 . 5;\n"},
    });
}

} // namespace
} // namespace quorvale::testing::formatter
