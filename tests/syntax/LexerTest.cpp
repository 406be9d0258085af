/*
 * Tests the lexer on small inputs, mostly by running it to END through the helpers Lex and
 * LexValues. The first flattens the tokens into one string for comparing whole sequences; the
 * second keeps a copy of each token's value for checks on decoded strings, numbers, heredoc labels
 * and reports. Later tests drive the lexer call by call, because they look at positions, saved
 * states, doc blocks or the two ways of reading a token. The expected token lists do not contain
 * END.
 */
#include "syntax/lexer/Lexer.h"
#include "syntax/Errors.h"
#include "syntax/PhpStringBuilder.h"
#include "syntax/Tokens.h"
#include "syntax/Warnings.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

using namespace quorvale::php::syntax;

namespace {

// Keeps the first argument alone, as a copy of its own, since the sink receives the arguments as
// views.
struct Report {
    int32_t Id;
    Span Where;
    std::u16string Arg;
};

// Overriding one Error would hide the other overloads of the base, so the using declaration brings
// them back into scope.
class CollectingSink final : public IErrorSink<Span> {
public:
    using IErrorSink<Span>::Error;
    void Error(Span span, const ErrorInfo& info, std::span<const std::u16string_view> args) override {
        Reports.push_back({info.Id(), span, args.empty() ? u"" : std::u16string(args[0])});
    }
    std::vector<Report> Reports;
};

std::string U8(std::u16string_view s) {
    return quorvale::text::Utf16ToUtf8(s);
}

// For a token whose name is just its number, shows the character instead: 43 becomes '+' in
// quotes. This is for reading failures and for the names compared below.
std::string Name(Tokens t) {
    std::string name = ToString(t);
    if (name.find_first_not_of("0123456789") == std::string::npos)
        return std::string("'") + static_cast<char>(static_cast<int32_t>(t)) + "'";
    return name;
}

/// "NAME(text) NAME(text) ..." of the whole input.
std::string Lex(std::u16string_view text, LanguageFeatures features = LanguageFeatures::PhpLevel85,
                LexicalStates state = LexicalStates::INITIAL) {
    // The state given here is the one the lexer starts in, which lets a test enter it without the
    // text that normally leads there.
    Lexer lexer(text, {}, nullptr, features, {}, 0, state);
    std::string out;
    for (Tokens t; (t = lexer.GetNextToken()) != Tokens::END;) {
        if (!out.empty())
            out += ' ';
        out += Name(t) + "(" + U8(lexer.TokenTextView()) + ")";
    }
    return out;
}

// Holds the text by value, because the lexer's view of the current token is taken anew for each
// one.
struct Lexed {
    Tokens Token;
    std::u16string Text;
    LexerTokenValue Value;
};

// Token 0 is the open tag in inputs that start with "<?php ", so tests that index the result begin
// at 1.
std::vector<Lexed> LexValues(std::u16string_view text, IErrorSink<Span>* sink = nullptr,
                             LanguageFeatures features = LanguageFeatures::PhpLevel85) {
    Lexer lexer(text, {}, sink, features);
    std::vector<Lexed> out;
    for (Tokens t; (t = lexer.GetNextToken()) != Tokens::END;)
        out.push_back({t, std::u16string(lexer.TokenTextView()), lexer.TokenValue()});
    return out;
}

// Returns the first match by reference into the caller's vector, which must outlive the result. A
// miss yields an END token instead of failing, so a wrong kind or an empty value shows up in the
// checks that follow.
const Lexed& Find(const std::vector<Lexed>& tokens, Tokens token) {
    for (const auto& t : tokens)
        if (t.Token == token)
            return t;
    static Lexed none{Tokens::END, {}, {}};
    return none;
}

} // namespace

// Each expected string lists all tokens with their exact text, white space and line breaks
// included. The texts in brackets, joined together, give the input again, so a lost or doubled
// character shows as well as a wrong kind.
TEST(LexerTest, TokenSequences) {
    // Numbers take the longest valid start and leave the rest: "1__0" is 1 and the name __0,
    // because a separator needs a digit right after it, and "1e" is 1 and the name e. The word
    // enum depends on what follows: a name makes it T_ENUM, while "extends" or "(" leaves it an
    // ordinary name.
    struct Case {
        // Where a heredoc's last line break and indentation go depends on what comes before the
        // label. After text they belong to the text token, as in "  a\n  ". After a variable they
        // belong to the end token, "\nEOT". With an empty body the indentation goes to the end
        // token, "  EOT". A line that merely starts with the label, like EOTX, does not close it.
        const char16_t* Input;
        // A closing brace with no open one is T_ERROR, not T_RBRACE. Later tests use this to tell
        // whether the stack of states is intact.
        const char* Expected;
    } cases[] = {
        {u"", ""},
        {u"abc<?php echo", "T_INLINE_HTML(abc) T_OPEN_TAG(<?php ) T_ECHO(echo)"},
        {u"<?php\r\n$x", "T_OPEN_TAG(<?php\r\n) T_VARIABLE($x)"},
        {u"<?PHP\n", "T_OPEN_TAG(<?PHP\n)"},
        {u"a<?xml b", "T_INLINE_HTML(a<?xml b)"},
        {u"<?= 1 ?>\nx", "T_OPEN_TAG_WITH_ECHO(<?=) T_WHITESPACE( ) T_LNUMBER(1) T_WHITESPACE( ) T_CLOSE_TAG(?>\n) "
                         "T_INLINE_HTML(x)"},
        {u"<?php 1__0 1e 0x 1. .5", "T_OPEN_TAG(<?php ) T_LNUMBER(1) T_STRING(__0) T_WHITESPACE( ) T_LNUMBER(1) "
                                    "T_STRING(e) T_WHITESPACE( ) T_LNUMBER(0) T_STRING(x) T_WHITESPACE( ) "
                                    "T_DNUMBER(1.) T_WHITESPACE( ) T_DNUMBER(.5)"},
        {u"<?php ( int )(integer)(int\n)", "T_OPEN_TAG(<?php ) T_INT_CAST(( int )) T_INT_CAST((integer)) T_LPAREN(() "
                                           "T_STRING(int) T_WHITESPACE(\n) T_RPAREN())"},
        {u"<?php & $x", "T_OPEN_TAG(<?php ) T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG(&) T_WHITESPACE( ) T_VARIABLE($x)"},
        {u"<?php &&$x &...", "T_OPEN_TAG(<?php ) T_BOOLEAN_AND(&&) T_VARIABLE($x) T_WHITESPACE( ) "
                             "T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG(&) T_ELLIPSIS(...)"},
        {u"<?php enum Foo", "T_OPEN_TAG(<?php ) T_ENUM(enum) T_WHITESPACE( ) T_STRING(Foo)"},
        {u"<?php enum extends", "T_OPEN_TAG(<?php ) T_STRING(enum) T_WHITESPACE( ) T_EXTENDS(extends)"},
        {u"<?php enum( Enum  Foo", "T_OPEN_TAG(<?php ) T_STRING(enum) T_LPAREN(() T_WHITESPACE( ) T_ENUM(Enum) "
                                   "T_WHITESPACE(  ) T_STRING(Foo)"},
        {u"<?php yield  from yield/**/from", "T_OPEN_TAG(<?php ) T_YIELD_FROM(yield  from) T_WHITESPACE( ) "
                                             "T_YIELD(yield) T_COMMENT(/**/) T_STRING(from)"},
        {u"<?php format ELSEIF true", "T_OPEN_TAG(<?php ) T_STRING(format) T_WHITESPACE( ) T_ELSEIF(ELSEIF) "
                                      "T_WHITESPACE( ) T_STRING(true)"},
        {u"<?php // note ?>x", "T_OPEN_TAG(<?php ) T_COMMENT(// note ) T_CLOSE_TAG(?>) T_INLINE_HTML(x)"},
        {u"<?php # a\n#[A]", "T_OPEN_TAG(<?php ) T_COMMENT(# a\n) T_ATTRIBUTE(#[) T_STRING(A) T_RBRACKET(])"},
        {u"<?php /** d */ /* c", "T_OPEN_TAG(<?php ) T_DOC_COMMENT(/** d */) T_WHITESPACE( ) T_COMMENT(/* c)"},
        {u"<?php }", "T_OPEN_TAG(<?php ) T_ERROR(})"},
        {u"<?php \x01$", "T_OPEN_TAG(<?php ) T_ERROR(\x01) T_DOLLAR($)"},
        {u"<?php $a?->b->c", "T_OPEN_TAG(<?php ) T_VARIABLE($a) T_NULLSAFE_OBJECT_OPERATOR(?->) T_STRING(b) "
                             "T_OBJECT_OPERATOR(->) T_STRING(c)"},
        {u"<?php $a->class", "T_OPEN_TAG(<?php ) T_VARIABLE($a) T_OBJECT_OPERATOR(->) T_STRING(class)"},
        {u"<?php public(set) |> \\A", "T_OPEN_TAG(<?php ) T_PUBLIC_SET(public(set)) T_WHITESPACE( ) "
                                      "T_PIPE_OPERATOR(|>) T_WHITESPACE( ) T_NS_SEPARATOR(\\) T_STRING(A)"},
        {u"<?php \u00e9t\u00e9", "T_OPEN_TAG(<?php ) T_STRING(\u00e9t\u00e9)"},
        // strings
        {u"<?php \"abc\" b'x'", "T_OPEN_TAG(<?php ) T_CONSTANT_ENCAPSED_STRING(\"abc\") T_WHITESPACE( ) "
                                "T_CONSTANT_ENCAPSED_STRING(b'x')"},
        {u"<?php \"a $x b\"", "T_OPEN_TAG(<?php ) T_DOUBLE_QUOTES(\") T_ENCAPSED_AND_WHITESPACE(a ) T_VARIABLE($x) "
                              "T_ENCAPSED_AND_WHITESPACE( b) T_DOUBLE_QUOTES(\")"},
        {u"<?php \"$x\"", "T_OPEN_TAG(<?php ) T_DOUBLE_QUOTES(\") T_VARIABLE($x) T_DOUBLE_QUOTES(\")"},
        {u"<?php \"{$a[1]}\"", "T_OPEN_TAG(<?php ) T_DOUBLE_QUOTES(\") T_CURLY_OPEN({) T_VARIABLE($a) T_LBRACKET([) "
                               "T_LNUMBER(1) T_RBRACKET(]) T_RBRACE(}) T_DOUBLE_QUOTES(\")"},
        {u"<?php \"$a[1]$a[01]$a[x]$a->b\"",
         "T_OPEN_TAG(<?php ) T_DOUBLE_QUOTES(\") T_VARIABLE($a) T_LBRACKET([) T_NUM_STRING(1) T_RBRACKET(]) "
         "T_VARIABLE($a) T_LBRACKET([) T_NUM_STRING(01) T_RBRACKET(]) T_VARIABLE($a) T_LBRACKET([) T_STRING(x) "
         "T_RBRACKET(]) T_VARIABLE($a) T_OBJECT_OPERATOR(->) T_STRING(b) T_DOUBLE_QUOTES(\")"},
        {u"<?php \"${name}${f()}\"", "T_OPEN_TAG(<?php ) T_DOUBLE_QUOTES(\") T_DOLLAR_OPEN_CURLY_BRACES(${) "
                                     "T_STRING_VARNAME(name) T_RBRACE(}) T_DOLLAR_OPEN_CURLY_BRACES(${) T_STRING(f) "
                                     "T_LPAREN(() T_RPAREN()) T_RBRACE(}) T_DOUBLE_QUOTES(\")"},
        {u"<?php \"$a?->b\"", "T_OPEN_TAG(<?php ) T_DOUBLE_QUOTES(\") T_VARIABLE($a) "
                              "T_ENCAPSED_AND_WHITESPACE(?->b) T_DOUBLE_QUOTES(\")"},
        {u"<?php \"abc", "T_OPEN_TAG(<?php ) T_DOUBLE_QUOTES(\") T_ENCAPSED_AND_WHITESPACE(abc)"},
        {u"<?php 'ab", "T_OPEN_TAG(<?php ) T_ENCAPSED_AND_WHITESPACE('ab)"},
        {u"<?php `ls $d`", "T_OPEN_TAG(<?php ) T_BACKQUOTE(`) T_ENCAPSED_AND_WHITESPACE(ls ) T_VARIABLE($d) "
                           "T_BACKQUOTE(`)"},
        // heredocs
        {u"<?php <<<EOT\n  a\n  EOT;", "T_OPEN_TAG(<?php ) T_START_HEREDOC(<<<EOT\n) "
                                       "T_ENCAPSED_AND_WHITESPACE(  a\n  ) T_END_HEREDOC(EOT) T_SEMI(;)"},
        {u"<?php <<<EOT\nEOTX\nEOT;", "T_OPEN_TAG(<?php ) T_START_HEREDOC(<<<EOT\n) "
                                      "T_ENCAPSED_AND_WHITESPACE(EOTX\n) T_END_HEREDOC(EOT) T_SEMI(;)"},
        {u"<?php <<<\"EOT\"\n  EOT\n", "T_OPEN_TAG(<?php ) T_START_HEREDOC(<<<\"EOT\"\n) T_END_HEREDOC(  EOT) "
                                       "T_WHITESPACE(\n)"},
        {u"<?php <<<EOT\n$x\nEOT;", "T_OPEN_TAG(<?php ) T_START_HEREDOC(<<<EOT\n) T_VARIABLE($x) "
                                    "T_END_HEREDOC(\nEOT) T_SEMI(;)"},
        // a closing label after "\r\n", after text and after an interpolation
        {u"<?php <<<EOT\r\n  a\r\n  EOT;", "T_OPEN_TAG(<?php ) T_START_HEREDOC(<<<EOT\r\n) "
                                           "T_ENCAPSED_AND_WHITESPACE(  a\r\n  ) T_END_HEREDOC(EOT) T_SEMI(;)"},
        {u"<?php <<<EOT\r\n$x\r\nEOT;", "T_OPEN_TAG(<?php ) T_START_HEREDOC(<<<EOT\r\n) T_VARIABLE($x) "
                                        "T_END_HEREDOC(\r\nEOT) T_SEMI(;)"},
        // A heredoc in an interpolation of another: the outer label closes the outer body again.
        {u"<?php <<<A\n{$a[<<<B\nb\nB]}\nB\nA;",
         "T_OPEN_TAG(<?php ) T_START_HEREDOC(<<<A\n) T_CURLY_OPEN({) T_VARIABLE($a) T_LBRACKET([) "
         "T_START_HEREDOC(<<<B\n) T_ENCAPSED_AND_WHITESPACE(b\n) T_END_HEREDOC(B) T_RBRACKET(]) T_RBRACE(}) "
         "T_ENCAPSED_AND_WHITESPACE(\nB\n) T_END_HEREDOC(A) T_SEMI(;)"},
        {u"<?php \"${a[<<<B\nb\nB]}\";", "T_OPEN_TAG(<?php ) T_DOUBLE_QUOTES(\") T_DOLLAR_OPEN_CURLY_BRACES(${) "
                                         "T_STRING_VARNAME(a) T_LBRACKET([) T_START_HEREDOC(<<<B\n) "
                                         "T_ENCAPSED_AND_WHITESPACE(b\n) T_END_HEREDOC(B) T_RBRACKET(]) T_RBRACE(}) "
                                         "T_DOUBLE_QUOTES(\") T_SEMI(;)"},
        {u"<?php <<<'N'\n$a\\n\nN;", "T_OPEN_TAG(<?php ) T_START_HEREDOC(<<<'N'\n) T_ENCAPSED_AND_WHITESPACE($a\\n\n) "
                                     "T_END_HEREDOC(N) T_SEMI(;)"},
        // Only spaces and tabs indent a closing label.
        {u"<?php <<<EOT\n\u00a0EOT\nEOT;", "T_OPEN_TAG(<?php ) T_START_HEREDOC(<<<EOT\n) "
                                           "T_ENCAPSED_AND_WHITESPACE(\u00a0EOT\n) T_END_HEREDOC(EOT) T_SEMI(;)"},
        // The rest after __halt_compiler(); is data, whatever it holds.
        {u"<?php __halt_compiler(); <?php echo 1;", "T_OPEN_TAG(<?php ) T_HALT_COMPILER(__halt_compiler) T_LPAREN(() "
                                                    "T_RPAREN()) T_SEMI(;) T_INLINE_HTML( <?php echo 1;)"},
        {u"<?php __HALT_COMPILER() ?>\n<?= x", "T_OPEN_TAG(<?php ) T_HALT_COMPILER(__HALT_COMPILER) T_LPAREN(() "
                                               "T_RPAREN()) T_WHITESPACE( ) T_CLOSE_TAG(?>\n) T_INLINE_HTML(<?= x)"},
        // Inside braces the halt is the parser's error, and the code goes on.
        {u"<?php { __halt_compiler(); } x", "T_OPEN_TAG(<?php ) T_LBRACE({) T_WHITESPACE( ) "
                                            "T_HALT_COMPILER(__halt_compiler) T_LPAREN(() T_RPAREN()) T_SEMI(;) "
                                            "T_WHITESPACE( ) T_RBRACE(}) T_WHITESPACE( ) T_STRING(x)"},
        {u"<?php { __halt_compiler() ?>x<?php }", "T_OPEN_TAG(<?php ) T_LBRACE({) T_WHITESPACE( ) "
                                                  "T_HALT_COMPILER(__halt_compiler) T_LPAREN(() T_RPAREN()) "
                                                  "T_WHITESPACE( ) T_CLOSE_TAG(?>) T_INLINE_HTML(x) "
                                                  "T_OPEN_TAG(<?php ) T_RBRACE(})"},
        // "<?php" at the very end of the input is an open tag.
        {u"x<?php", "T_INLINE_HTML(x) T_OPEN_TAG(<?php)"},
        // "&", line breaks and a variable: a by-reference marker, as PHP reads it.
        {u"<?php f(&\n$x)", "T_OPEN_TAG(<?php ) T_STRING(f) T_LPAREN(() T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG(&) "
                            "T_WHITESPACE(\n) T_VARIABLE($x) T_RPAREN())"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lex(c.Input), c.Expected) << U8(c.Input);
}

TEST(LexerTest, ShortOpenTagFollowsTheFeature) {
    // Without the feature "<?" is plain text. With it the tag is those two characters, and the
    // space after it is a token of its own, unlike the space after "<?php".
    EXPECT_EQ(Lex(u"<? x"), "T_INLINE_HTML(<? x)");
    EXPECT_EQ(Lex(u"<? x", LanguageFeatures::PhpLevel85 | LanguageFeatures::AllowShortOpenTag),
              "T_OPEN_TAG(<?) T_WHITESPACE( ) T_STRING(x)");
}

TEST(LexerTest, VoidCastFollowsTheLevel) {
    // From PHP 8.5 one token; before, a constant in parentheses, as PHP reads it.
    EXPECT_EQ(Lex(u"<?php (void)( VOID )f"),
              "T_OPEN_TAG(<?php ) T_VOID_CAST((void)) T_VOID_CAST(( VOID )) T_STRING(f)");
    // One level lower, the same characters split into parentheses, white space and a name.
    EXPECT_EQ(Lex(u"<?php ( void\t)f", LanguageFeatures::PhpLevel84),
              "T_OPEN_TAG(<?php ) T_LPAREN(() T_WHITESPACE( ) T_STRING(void) T_WHITESPACE(\t) T_RPAREN()) T_STRING(f)");
    // Inside a string the cast must not be recognised, so the whole literal stays one token.
    EXPECT_EQ(Lex(u"<?php \"(void)\"", LanguageFeatures::PhpLevel85),
              "T_OPEN_TAG(<?php ) T_CONSTANT_ENCAPSED_STRING(\"(void)\")");
}

// 9223372036854775807 is the largest 64-bit signed integer and stays an integer; one more turns
// into a double and is reported. Hexadecimal follows the same limit. Separators are dropped before
// conversion, so "1_0.5e1_0" is 10.5e10. "1e999" overflows to infinity without a report, as it was
// written as a double to begin with.
TEST(LexerTest, NumberValuesAndWarnings) {
    struct Case {
        const char16_t* Input;
        // Long is compared for T_LNUMBER and Double for the others; the field not used by a case
        // is set to 0.
        Tokens Token;
        int64_t Long;
        double Double;
        bool Warns;
    } cases[] = {
        {u"9223372036854775807", Tokens::T_LNUMBER, INT64_MAX, 0, false},
        {u"9223372036854775808", Tokens::T_DNUMBER, 0, 9223372036854775808.0, true},
        {u"25000000000000000000", Tokens::T_DNUMBER, 0, 2.5e19, true},
        {u"0x7FFF_FFFF_FFFF_FFFF", Tokens::T_LNUMBER, INT64_MAX, 0, false},
        {u"0x8000000000000000", Tokens::T_DNUMBER, 0, 9223372036854775808.0, true},
        {u"1_000", Tokens::T_LNUMBER, 1000, 0, false},
        {u"0777", Tokens::T_LNUMBER, 511, 0, false},
        {u"0o17", Tokens::T_LNUMBER, 15, 0, false},
        {u"0b101", Tokens::T_LNUMBER, 5, 0, false},
        {u"089", Tokens::T_LNUMBER, 0, 0, false},
        {u"1_0.5e1_0", Tokens::T_DNUMBER, 0, 10.5e10, false},
        {u"1e999", Tokens::T_DNUMBER, 0, HUGE_VAL, false},
    };
    for (const auto& c : cases) {
        CollectingSink sink;
        std::u16string input = std::u16string(u"<?php ") + c.Input;
        auto tokens = LexValues(input, &sink);
        // The open tag and the number, nothing else: the whole literal has to be one token.
        ASSERT_EQ(tokens.size(), 2u) << U8(c.Input);
        EXPECT_EQ(tokens[1].Token, c.Token) << U8(c.Input);
        if (c.Token == Tokens::T_LNUMBER)
            EXPECT_EQ(tokens[1].Value.Long(), c.Long) << U8(c.Input);
        else
            EXPECT_EQ(tokens[1].Value.Double(), c.Double) << U8(c.Input);
        // An ASSERT, because the lines below read the first report.
        ASSERT_EQ(sink.Reports.size(), c.Warns ? 1u : 0u) << U8(c.Input);
        if (c.Warns) {
            EXPECT_EQ(sink.Reports[0].Id, Warnings::too_big_int_conversion.Id());
            // The report carries the literal as written, prefix included, and its span starts at
            // 6, just after "<?php ".
            EXPECT_EQ(sink.Reports[0].Arg, c.Input);
            EXPECT_EQ(sink.Reports[0].Where, Span(6, static_cast<int32_t>(input.size()) - 6));
        }
    }
}

TEST(LexerTest, NumStringBeyond64BitsKeepsItsText) {
    auto tokens = LexValues(u"<?php \"$a[99999999999999999999]\"");
    const auto& num = Find(tokens, Tokens::T_NUM_STRING);
    ASSERT_EQ(num.Token, Tokens::T_NUM_STRING);
    // The digits do not fit in 64 bits. The number is held at the largest value, so the text is
    // what still tells the index exactly.
    EXPECT_EQ(num.Value.String().View(), u"99999999999999999999");
    EXPECT_EQ(num.Value.Long(), INT64_MAX);
    auto small = LexValues(u"<?php \"$a[42]\"");
    EXPECT_EQ(Find(small, Tokens::T_NUM_STRING).Value.Long(), 42);
}

TEST(LexerTest, StringValues) {
    struct Case {
        const char16_t* Input;
        const char16_t* Value;
        int32_t Quote;
    } cases[] = {
        {u"\"abc\"", u"abc", '"'},
        {u"B\"abc\"", u"abc", '"'},
        {u"'a\\nb\\'c\\\\'", u"a\\nb'c\\", '\''},
        {u"\"\\x41\\101\\t\\$\\q\\u{48}\"", u"AA\t$\\qH", '"'},
        {u"\"\\u{1F600}\\u{}\\u\"", u"\U0001F600\\u{}\\u", '"'},
        {u"\"\\`\"", u"\\`", '"'},
    };
    for (const auto& c : cases) {
        auto tokens = LexValues(std::u16string(u"<?php ") + c.Input);
        ASSERT_EQ(tokens.size(), 2u) << U8(c.Input);
        EXPECT_EQ(tokens[1].Token, Tokens::T_CONSTANT_ENCAPSED_STRING);
        EXPECT_EQ(tokens[1].Value.String().View(), c.Value) << U8(c.Input);
        // Kind holds the quote character; a b or B in front of the literal changes neither it nor
        // the value.
        EXPECT_EQ(tokens[1].Value.Kind(), c.Quote);
    }
}

// Escapes can name bytes that are no text in UTF-8, so the literal is held as chunks of bytes and
// characters. Octal 777 is 511, of which the low eight bits remain, 255. The result is "a"
// followed by two FF bytes.
TEST(LexerTest, EscapesThatProduceBytes) {
    auto tokens = LexValues(u"<?php \"a\\xFF\\777\"");
    auto* literal = std::get_if<std::shared_ptr<const ast::IStringLiteralValue>>(&tokens[1].Value.Object);
    // Checks two things: that the value holds this alternative at all, and that the pointer in it
    // is not null.
    ASSERT_TRUE(literal && *literal);
    EXPECT_TRUE((*literal)->Contains8bitText());
    auto* value = dynamic_cast<const PhpStringBuilder::StringLiteralValue*>(literal->get());
    ASSERT_NE(value, nullptr);
    std::string bytes;
    for (int32_t i = 0; i < value->Chunks().Count(); ++i) {
        const auto& chunk = value->Chunks().Chunks()[static_cast<size_t>(i)];
        // Reads chunk.Length elements and not the vector's size, since the length is what says how
        // much of the buffer counts.
        if (auto* b = std::get_if<std::vector<std::uint8_t>>(&chunk.Data))
            bytes.append(b->begin(), b->begin() + chunk.Length);
        else if (auto* ch = std::get_if<std::vector<char16_t>>(&chunk.Data))
            bytes += U8(std::u16string_view(ch->data(), static_cast<size_t>(chunk.Length)));
    }
    EXPECT_EQ(bytes, "a\xFF\xFF");
}

TEST(LexerTest, UnicodeEscapeLevelAndInvalidCodePoints) {
    // Code point escapes came with PHP 7, so at the 5.6 level the text stays as written.
    auto old = LexValues(u"<?php \"\\u{48}\"", nullptr, LanguageFeatures::PhpLevel56);
    EXPECT_EQ(old[1].Value.String().View(), u"\\u{48}");
    CollectingSink sink;
    auto bad = LexValues(u"<?php \"x\\u{D800}\"", &sink);
    // D800 is half of a surrogate pair and no code point of its own. The escape is kept undecoded
    // and reported once, with the value in lower case.
    EXPECT_EQ(bad[1].Value.String().View(), u"x\\u{D800}");
    ASSERT_EQ(sink.Reports.size(), 1u);
    EXPECT_EQ(sink.Reports[0].Id, Errors::invalid_code_point.Id());
    EXPECT_EQ(sink.Reports[0].Arg, u"d800");
    EXPECT_EQ(sink.Reports[0].Where, Span(10, 6)); // "{D800}"
}

TEST(LexerTest, PiecesAndHeredocValues) {
    auto pieces = LexValues(u"<?php \"a\\tb $x\"");
    const auto& piece = Find(pieces, Tokens::T_ENCAPSED_AND_WHITESPACE);
    // The value has two texts: String with the escapes decoded and Object2 with the source as
    // written.
    EXPECT_EQ(piece.Value.String().View(), u"a\tb ");
    EXPECT_EQ(piece.Value.Object2.View(), u"a\\tb ");

    auto heredoc = LexValues(u"<?php <<<\"EOT\"\n    a\\tb\n    EOT;");
    const auto& start = Find(heredoc, Tokens::T_START_HEREDOC);
    EXPECT_EQ(start.Value.Kind(), '"');
    EXPECT_EQ(start.Value.HereDocValue()->Label().View(), u"EOT");
    // The text keeps the indentation of its own line but not the last line break or the
    // indentation of the label. The amount to remove is known at the end token, which carries it
    // below.
    EXPECT_EQ(Find(heredoc, Tokens::T_ENCAPSED_AND_WHITESPACE).Value.String().View(), u"    a\tb");
    const auto& end = Find(heredoc, Tokens::T_END_HEREDOC);
    EXPECT_EQ(end.Value.HereDocValue()->Indentation().View(), u"    ");

    // Nested: each end carries its own label, and the inner start knows the enclosing one.
    auto nested = LexValues(u"<?php <<<A\n  {$a[<<<B\n    b\n    B]}\n  A;");
    std::vector<std::u16string> labels;
    for (const auto& t : nested)
        if (t.Token == Tokens::T_START_HEREDOC || t.Token == Tokens::T_END_HEREDOC)
            labels.emplace_back(t.Value.HereDocValue()->Label().View());
    // The starts and ends nest, so each end has to name the heredoc opened last and still open.
    EXPECT_EQ(labels, (std::vector<std::u16string>{u"A", u"B", u"B", u"A"}));
    // Starts at index 2 to pass over the open tag and the outer start; the next start found is the
    // one for B.
    const auto& inner = *std::find_if(nested.begin() + 2, nested.end(),
                                      [](const auto& t) { return t.Token == Tokens::T_START_HEREDOC; });
    ASSERT_NE(inner.Value.HereDocValue()->Enclosing(), nullptr);
    EXPECT_EQ(inner.Value.HereDocValue()->Enclosing()->Label().View(), u"A");
    // Find returns the first end, which is B's, with four spaces. The outer label A has two, so
    // mixing up the levels would show.
    EXPECT_EQ(Find(nested, Tokens::T_END_HEREDOC).Value.HereDocValue()->Indentation().View(), u"    ");
    // Equal labels along different enclosing chains are different values.
    auto a = std::make_shared<HereDocTokenValue>(quorvale::text::SharedString::Make(u"A"));
    auto b = std::make_shared<HereDocTokenValue>(quorvale::text::SharedString::Make(u"B"));
    // Compares the enclosing chain by content: a clone of A is another object but counts as equal.
    EXPECT_EQ(HereDocTokenValue(quorvale::text::SharedString::Make(u"X"), {}, a),
              HereDocTokenValue(quorvale::text::SharedString::Make(u"X"), {}, a->Clone()));
    EXPECT_FALSE(HereDocTokenValue(quorvale::text::SharedString::Make(u"X"), {}, a) ==
                 HereDocTokenValue(quorvale::text::SharedString::Make(u"X"), {}, b));
    EXPECT_FALSE(HereDocTokenValue(quorvale::text::SharedString::Make(u"X"), {}, a) ==
                 HereDocTokenValue(quorvale::text::SharedString::Make(u"X")));

    auto nowdoc = LexValues(u"<?php <<<'N'\n$a\\t\r\nN;");
    EXPECT_EQ(Find(nowdoc, Tokens::T_START_HEREDOC).Value.Kind(), '\'');
    // A nowdoc body is not decoded, so "\t" stays a backslash and a t. The line break before the
    // label is cut off whole, both characters of "\r\n".
    EXPECT_EQ(Find(nowdoc, Tokens::T_ENCAPSED_AND_WHITESPACE).Value.String().View(), u"$a\\t");
}

TEST(LexerTest, KeywordAndNameValues) {
    auto tokens = LexValues(u"<?php ELSEIF Foo $bar");
    // The kind does not depend on case, but the text keeps the spelling of the source. A
    // variable's value leaves out the "$".
    EXPECT_EQ(tokens[1].Value.Kind(), static_cast<int32_t>(Tokens::T_ELSEIF));
    EXPECT_EQ(tokens[1].Value.String().View(), u"ELSEIF");
    EXPECT_EQ(tokens[3].Value.String().View(), u"Foo");
    EXPECT_EQ(tokens[5].Value.String().View(), u"bar");
}

// With a shift of 100, each token must start where the last one ended, and the last must end at
// 100 plus the length of the text. After that, further calls keep returning END.
TEST(LexerTest, PositionsAreAdjacentFromTheShift) {
    std::u16string text = u"<?php $a = \"x $y\"; // c\n";
    Lexer lexer(text, {}, nullptr, LanguageFeatures::PhpLevel85, {}, 100);
    int32_t expected = 100;
    for (Tokens t; (t = lexer.GetNextToken()) != Tokens::END;) {
        EXPECT_EQ(lexer.TokenPosition().Start(), expected);
        expected = lexer.TokenPosition().End();
    }
    EXPECT_EQ(expected, 100 + static_cast<int32_t>(text.size()));
    EXPECT_EQ(lexer.GetNextToken(), Tokens::END);
    EXPECT_EQ(lexer.GetNextToken(), Tokens::END);
}

TEST(LexerTest, DocBlocksAreMadeAndClearedByBraces) {
    std::vector<std::u16string> made;
    LexerDocBlockFactory factory = [&](Span, quorvale::text::SharedString text) {
        // Records every call, so the final check proves that the factory ran once for the one doc
        // comment, with its full text.
        made.push_back(text.ToU16String());
        return std::make_shared<int>(1);
    };
    std::u16string text = u"<?php /** a */ function f() {}";
    Lexer lexer(text, {}, nullptr, LanguageFeatures::PhpLevel85, factory);
    // These loops have no way out at the end of the input, where the lexer keeps returning END.
    // The text must therefore contain the token waited for.
    while (lexer.GetNextToken() != Tokens::T_DOC_COMMENT) {
    }
    EXPECT_NE(lexer.LastDocBlock(), nullptr);
    while (lexer.GetNextToken() != Tokens::T_RBRACE) {
    }
    // The closing brace of the function drops the comment, so it cannot be taken for the
    // documentation of what follows.
    EXPECT_EQ(lexer.LastDocBlock(), nullptr);
    EXPECT_EQ(made, std::vector<std::u16string>{u"/** a */"});
}

TEST(LexerTest, CompressedStateRestoresTheStack) {
    // Inside "{$" of a string inside a block: two different states on the stack.
    std::u16string text = u"<?php { \"{$a} x\"; }";
    Lexer lexer(text, {}, nullptr, LanguageFeatures::PhpLevel85);
    while (lexer.GetNextToken() != Tokens::T_CURLY_OPEN) {
    }
    Lexer::CompressedState saved(lexer);
    // The state was saved just after "{", so the tail has to start at that token's end. It begins
    // with "$a}".
    std::u16string tail = text.substr(static_cast<size_t>(lexer.TokenPosition().End()));
    std::vector<std::string> rest;
    for (Tokens t; (t = lexer.GetNextToken()) != Tokens::END;)
        rest.push_back(Name(t));

    Lexer other(tail, {}, nullptr, LanguageFeatures::PhpLevel85);
    other.Initialize(tail, LexicalStates::INITIAL, 0);
    // Must follow Initialize, which sets the state to INITIAL; the restored state then replaces it
    // together with its stack.
    other.RestoreCompressedState(saved);
    std::vector<std::string> again;
    for (Tokens t; (t = other.GetNextToken()) != Tokens::END;)
        again.push_back(Name(t));
    EXPECT_EQ(again, rest);
    // The last brace closes the block opened before the saved point. With its stack lost, the
    // second lexer would give T_ERROR here.
    EXPECT_EQ(rest.back(), "T_RBRACE");

    // Equality: stacks by identity, heredoc values by value.
    Lexer a(text, {}, nullptr, LanguageFeatures::PhpLevel85);
    Lexer b(text, {}, nullptr, LanguageFeatures::PhpLevel85);
    a.GetNextToken();
    b.GetNextToken();
    // Just after the open tag nothing has been pushed yet, so two separate lexers compare equal.
    EXPECT_EQ(Lexer::CompressedState(a), Lexer::CompressedState(b));
    a.GetNextToken();
    a.GetNextToken();
    b.GetNextToken();
    b.GetNextToken(); // both inside "{"
    Lexer::CompressedState sa(a), sb(b);
    // Both lexers read the same tokens but pushed onto stacks of their own, so the states differ.
    // Their hashes agree all the same, which is allowed: equal states need equal hashes, not the
    // other way round.
    EXPECT_EQ(sa.GetHashCode(), sb.GetHashCode());
    EXPECT_FALSE(sa == sb);
}

TEST(LexerTest, EmptyStackStatesDoNotStall) {
    // Entered directly, the property and halt states have nothing to pop to.
    EXPECT_EQ(Lex(u"+", LanguageFeatures::PhpLevel85, LexicalStates::ST_LOOKING_FOR_PROPERTY), "T_ERROR(+)");
    EXPECT_EQ(Lex(u"x", LanguageFeatures::PhpLevel85, LexicalStates::ST_HALT_COMPILER1), "T_STRING(x)");
    // A number that is no lexical state has to raise an exception and not read past a table.
    EXPECT_THROW(Lex(u"", LanguageFeatures::PhpLevel85, static_cast<LexicalStates>(40)),
                 quorvale::IndexOutOfRangeException);
}

// The large inputs are ten times the small ones. Linear work takes about 10 times as long,
// quadratic work about 100 times, so the factor 20 lies between the two. The half second on top
// absorbs noise when the small run is very short: with 0.01 s the limit is 0.7 s.
TEST(LexerTest, LargeInputsLexInLinearTime) {
    auto seconds = [](auto&& f) {
        auto start = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto heredoc = [](size_t lines) {
        std::u16string text = u"<?php <<<EOT\n";
        for (size_t i = 0; i < lines; ++i)
            text += u"some heredoc body text $x\n";
        // Each line has 26 characters, so 40,000 of them make about a million. The variable on
        // each line interrupts the body, which makes the lexer return to the heredoc state again
        // and again.
        return text + u"EOT;\n";
    };
    // For n = 3 this is "<?php {{{}}}", so the stack grows to n states before it shrinks.
    auto braces = [](size_t n) { return u"<?php " + std::u16string(n, u'{') + std::u16string(n, u'}'); };
    auto count = [](const std::u16string& text) {
        Lexer lexer(text, {}, nullptr, LanguageFeatures::PhpLevel85);
        size_t n = 0;
        while (lexer.GetNextToken() != Tokens::END)
            ++n;
        return n;
    };
    // about 1 MB of heredoc, and 100,000 nested braces
    double small = seconds([&] { count(heredoc(4000)); });
    double large = seconds([&] { EXPECT_GT(count(heredoc(40000)), 40000u); });
    EXPECT_LT(large, 20 * small + 0.5);
    double fewBraces = seconds([&] { count(braces(10000)); });
    // 100,000 opening and 100,000 closing braces and the open tag. The exact count also shows that
    // no brace was lost at that depth.
    double manyBraces = seconds([&] { EXPECT_EQ(count(braces(100000)), 200001u); });
    EXPECT_LT(manyBraces, 20 * fewBraces + 0.5);
}

// Most tokens take a short way through `GetNextToken`, the rest (and every
// `NextToken`) the full one; either way, and any mix of the two, must read the
// same tokens, positions, values and states. The inputs end tokens at the end
// of the input, back up after a longer attempt, and cross heredoc lines.
TEST(LexerTest, ShortAndFullWaysReadTheSameTokens) {
    const char16_t* inputs[] = {
        u"<?php $a->b?->c['x'] = 1e3 + 1e + 0x1F + 1. + .5 + 07_7 ( int )( $x ) (int\n) ?>t<?= $y",
        u"<?php\nfunction f(int ...$a): ?A\\B { return \"v $a[0] {$b->c} ${d}\" . 'q\\'' . `e $f`; }\n",
        u"<?php /** doc */ /* c */ // l\n# h\n#[A] class C { public(set) int $p; } __halt_compiler(); x",
        u"<?php <<<EOT\n  a $x\n  b\n  EOT . <<<'N'\nn\nN;\n$z <= $y ** 2 <=> 3 ?? 4 ?\?= 5 |> f(...);\n",
        u"x<?php 1.e",
        u"<?php $",
        u"<?php (",
    };
    using Read = Tokens (*)(Lexer&, int32_t);
    const Read shortWay = [](Lexer& lexer, int32_t) {
        Tokens t = lexer.GetNextToken();
        lexer.TokenText(); // a cached text must not change the next token
        return t;
    };
    const Read fullWay = [](Lexer& lexer, int32_t) {
        Tokens t = lexer.NextToken();
        // NextToken is followed by this call so that TokenPosition can be compared with what
        // GetNextToken leaves.
        lexer.UpdateTokenPosition();
        return t;
    };
    const Read mixed = [](Lexer& lexer, int32_t i) {
        // Every third call takes the full way: calls 1, 4 and 7 do, 0, 2, 3, 5 and 6 do not. The
        // switch thus happens in both directions, and state kept by one way has to suit the other.
        if (i % 3 != 1)
            return lexer.GetNextToken();
        Tokens t = lexer.NextToken();
        lexer.UpdateTokenPosition();
        return t;
    };
    const auto lex = [](std::u16string_view input, Read read) {
        Lexer lexer(input, {}, nullptr, LanguageFeatures::PhpLevel85);
        std::vector<std::string> out;
        // The limit ends the test when a lexer stops advancing and does not reach END. It must
        // stay above the token count of the longest input, or the tail would go unchecked.
        for (int32_t i = 0; i < 200; ++i) {
            Tokens t = read(lexer, i);
            const auto& v = lexer.TokenValue();
            // Puts all that can be seen after a token into one line, the lexical state included. A
            // state that differs thus shows at once and not first at a later token. The line for
            // END is recorded too, before the loop ends.
            out.push_back(Name(t) + " " + std::to_string(lexer.TokenPosition().Start()) + "+" +
                          std::to_string(lexer.TokenPosition().Length()) + " " + U8(lexer.TokenTextView()) + " " +
                          std::to_string(v.Scalar) + " " + U8(v.String().View()) + " " + U8(v.Object2.View()) + " " +
                          std::to_string(static_cast<int32_t>(lexer.CurrentLexicalState())));
            if (t == Tokens::END)
                break;
        }
        return out;
    };
    for (const char16_t* input : inputs) {
        // The full way is the reference that both others have to match, token by token.
        const auto expected = lex(input, fullWay);
        EXPECT_EQ(lex(input, shortWay), expected) << U8(input);
        EXPECT_EQ(lex(input, mixed), expected) << U8(input);
    }
}
