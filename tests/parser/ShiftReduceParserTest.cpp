// The engine: default reductions, positions, the first syntax error, and the parser frame.
#include "ParserTestSupport.h"

#include "syntax/FatalErrors.h"
#include "syntax/Tokens.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace quorvale::php::syntax::testing {
namespace {

/// A token stream built by hand: each token with its text and span.
class HandTokens final : public ITokenProvider<std::string, Span> {
public:
    struct Token {
        Tokens Code;
        std::string Text;
        Span Position;
    };
    explicit HandTokens(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    int32_t GetNextToken() override {
        if (++Reads == ThrowAtRead)
            throw std::runtime_error("read failed");
        if (next_ >= tokens_.size()) {
            current_ = Token{Tokens::END, "", Span(0, 0)};
            return 0;
        }
        current_ = tokens_[next_++];
        return static_cast<int32_t>(current_.Code);
    }
    std::string TokenValue() const override { return current_.Text; }
    Span TokenPosition() const override { return current_.Position; }
    std::u16string_view TokenTextMemory() const override { return {}; }
    PHPDocBlock* CurrentDocBlock() const override { return nullptr; }
    void ReportError(const std::vector<std::string>* expected) override {
        ++ErrorReports;
        ExpectedGiven = expected != nullptr;
        if (expected)
            Expected = *expected;
        ErrorAt = current_.Text;
    }

    int32_t Reads = 0;
    int32_t ThrowAtRead = 0; // the read that fails, when not 0
    int32_t ErrorReports = 0;
    bool ExpectedGiven = false;
    std::vector<std::string> Expected;
    std::string ErrorAt;

private:
    std::vector<Token> tokens_;
    std::size_t next_ = 0;
    Token current_{Tokens::END, "", Span(0, 0)};
};

TEST(ShiftReduceParserTest, FirstSyntaxErrorEndsTheParse) {
    // $a = ; $b;
    HandTokens tokens({{Tokens::T_VARIABLE, "$a", Span(0, 2)},
                       {Tokens::T_EQ, "=", Span(3, 1)},
                       {Tokens::T_SEMI, ";", Span(5, 1)},
                       {Tokens::T_VARIABLE, "$b", Span(7, 2)},
                       {Tokens::T_SEMI, ";", Span(9, 1)}});
    TreeRecognizer parser;
    EXPECT_FALSE(parser.Run(tokens));
    EXPECT_EQ(tokens.ErrorReports, 1);
    EXPECT_EQ(tokens.ErrorAt, ";");
    EXPECT_EQ(tokens.Reads, 3); // nothing is read after the offending token
    ASSERT_TRUE(tokens.ExpectedGiven);
    EXPECT_NE(std::find(tokens.Expected.begin(), tokens.Expected.end(), "T_VARIABLE"), tokens.Expected.end());
    EXPECT_EQ(std::find(tokens.Expected.begin(), tokens.Expected.end(), "T_SEMI"), tokens.Expected.end());
}

TEST(ShiftReduceParserTest, PositionsCombineOverTheLocatedSymbols) {
    // $a + $b;
    HandTokens tokens({{Tokens::T_VARIABLE, "$a", Span(6, 2)},
                       {Tokens::T_PLUS, "+", Span(9, 1)},
                       {Tokens::T_VARIABLE, "$b", Span(11, 2)},
                       {Tokens::T_SEMI, ";", Span(13, 1)}});
    TreeRecognizer parser;
    ASSERT_TRUE(parser.Run(tokens));
    bool sawSum = false, sawStatement = false, sawList = false;
    for (const Reduction& r : parser.Reductions) {
        if (r.Rule == 439) { // expr + expr
            sawSum = true;
            EXPECT_TRUE(r.HasPosition);
            EXPECT_EQ(r.Position, Span(6, 7));
        }
        if (r.Rule == 162) { // expr ;
            sawStatement = true;
            EXPECT_EQ(r.Position, Span(6, 8));
        }
        if (r.Rule == 87) { // an empty list (no position) and a statement: no position
            sawList = true;
            EXPECT_FALSE(r.HasPosition);
            EXPECT_FALSE(r.Position.IsValid());
        }
        if (r.Rule == 88 || r.Rule == 2) { // empty rules
            EXPECT_FALSE(r.HasPosition);
            EXPECT_EQ(r.Position.Length(), -1);
        }
    }
    EXPECT_TRUE(sawSum && sawStatement && sawList);
}

TEST(ShiftReduceParserTest, ReuseWithoutClearStartsAfresh) {
    TreeRecognizer parser;
    for (int i = 0; i < 2; ++i) {
        HandTokens tokens({{Tokens::T_VARIABLE, "$a", Span(0, 2)}, {Tokens::T_SEMI, ";", Span(2, 1)}});
        parser.Reductions.clear();
        EXPECT_TRUE(parser.Run(tokens)) << "parse " << i;
        EXPECT_EQ(parser.Reductions.front().Rule, 2);
    }
}

TEST(ShiftReduceParserTest, AParseThrownOutOfLeavesTheParserReusable) {
    // The provider fails with symbols on the stack, in the middle of an
    // expression; the next parse on the same parser reduces as a fresh one.
    const std::vector<HandTokens::Token> statement{{Tokens::T_VARIABLE, "$a", Span(0, 2)},
                                                   {Tokens::T_EQ, "=", Span(3, 1)},
                                                   {Tokens::T_VARIABLE, "$b", Span(5, 2)},
                                                   {Tokens::T_SEMI, ";", Span(7, 1)}};
    TreeRecognizer parser;
    HandTokens failing(statement);
    failing.ThrowAtRead = 4;
    EXPECT_THROW(parser.Run(failing), std::runtime_error);

    HandTokens tokens(statement);
    parser.Reductions.clear();
    ASSERT_TRUE(parser.Run(tokens));
    TreeRecognizer fresh;
    HandTokens again(statement);
    ASSERT_TRUE(fresh.Run(again));
    ASSERT_EQ(parser.Reductions.size(), fresh.Reductions.size());
    for (std::size_t i = 0; i < fresh.Reductions.size(); ++i) {
        EXPECT_EQ(parser.Reductions[i].Rule, fresh.Reductions[i].Rule) << i;
        EXPECT_EQ(parser.Reductions[i].Children, fresh.Reductions[i].Children) << i;
        EXPECT_EQ(parser.Reductions[i].Position, fresh.Reductions[i].Position) << i;
    }
}

/// Per rule of the PHP tables, whether it has at most `markUpTo` symbols.
struct RuleMarks {
    explicit RuleMarks(int32_t markUpTo) : Marks(std::make_unique<std::atomic<uint8_t>[]>(Parser::RuleTable().size())) {
        const std::vector<Rule>& rules = Parser::RuleTable();
        for (std::size_t i = 0; i < rules.size(); ++i)
            Marks[i].store(static_cast<int32_t>(rules[i].Rhs().size()) <= markUpTo ? 1 : 0);
    }
    std::unique_ptr<std::atomic<uint8_t>[]> Marks;
};

/// The recognizer's text actions over the PHP tables, with the rules of up
/// to `markUpTo` symbols marked as having no action: the engine keeps its
/// default value and position for them without calling `DoAction`. The marks
/// come first, so they exist before the engine takes them.
class MarkedRecognizer final : private RuleMarks, public TreeRecognizer {
public:
    explicit MarkedRecognizer(int32_t markUpTo) : RuleMarks(markUpTo), TreeRecognizer(Marks.get()) {}
};

TEST(ShiftReduceParserTest, RulesMarkedWithoutActionKeepTheDefaultValueAndPosition) {
    // Empty and unit rules pass on what the text actions would make of them
    // (the empty text, the one symbol's text and position), so skipping them
    // must leave every other reduction as it was.
    const std::string source = "<?php namespace A;\n"
                               "function f(int $a = 1, ...$b): ?int { static $c; return $a + $b[0] * -$c; }\n"
                               "class C extends B implements I { const K = [1, 'x' => 2]; public ?int $p = null;\n"
                               "  function m() { return $this->p ?? self::K['x']; } }\n"
                               "if ($x) { echo \"a{$y}b\"; } elseif ($z) {} else {}\n"
                               "if ($x): elseif ($z): else: endif;\n"
                               "foreach ($l as $k => [$u, $v]) { f(...$l); new C(); }";
    for (int32_t markUpTo : {0, 1}) {
        ParseOutcome all = ParsePhp(source, LanguageFeatures::PhpLevel82);
        ASSERT_TRUE(all.Accepted);

        std::u16string text = text::Utf8ToUtf16(source);
        LexerTokenProvider lexer(text, LanguageFeatures::PhpLevel82);
        CompliantLexer adapter(lexer, LanguageFeatures::PhpLevel82);
        TextValueProvider provider(adapter);
        MarkedRecognizer marked(markUpTo);
        ASSERT_TRUE(marked.Run(provider)) << markUpTo;

        std::vector<Reduction> expected;
        for (const Reduction& r : all.Reductions)
            if (static_cast<int32_t>(r.Children.size()) > markUpTo)
                expected.push_back(r);
        ASSERT_EQ(marked.Reductions.size(), expected.size()) << markUpTo;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(marked.Reductions[i].Rule, expected[i].Rule) << i;
            EXPECT_EQ(marked.Reductions[i].Children, expected[i].Children) << i;
            EXPECT_EQ(marked.Reductions[i].Position, expected[i].Position) << i;
            EXPECT_EQ(marked.Reductions[i].HasPosition, expected[i].HasPosition) << i;
        }
    }
}

TEST(ShiftReduceParserTest, CharToString) {
    using Engine = ShiftReduceParser<std::string, Span>;
    EXPECT_EQ(Engine::CharToString(u'\t'), "'\\t'");
    EXPECT_EQ(Engine::CharToString(0), "'\\0'");
    EXPECT_EQ(Engine::CharToString(13), "'\\r'");
    EXPECT_EQ(Engine::CharToString(1), std::string("'\x01'"));
    EXPECT_EQ(Engine::CharToString(u'&'), "'&'");
}

TEST(ShiftReduceParserTest, ParserNamesTerminalsAndCombinesPositions) {
    Parser parser;
    EXPECT_EQ(parser.TerminalToString(static_cast<int32_t>(Tokens::T_SEMI)), "T_SEMI");
    EXPECT_EQ(parser.TerminalToString(38), "'&'");
    EXPECT_EQ(parser.CombinePositions(Span(2, 3), Span::Invalid()), Span(2, 3));
    EXPECT_EQ(parser.CombinePositions(Span::Invalid(), Span(4, 1)), Span(4, 1));
    EXPECT_EQ(parser.CombinePositions(Span(2, 3), Span(10, 4)), Span(2, 12));
}

TEST(ShiftReduceParserTest, ParserFrame) {
    Parser parser;
    try {
        parser.Parse(nullptr, LanguageFeatures::PhpLevel82);
        ADD_FAILURE() << "a null provider must be refused";
    } catch (const ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "lexer");
    }

    // A syntax error is reported once by the lexer, as "unexpected token".
    std::u16string source = u"<?php if ($a) { $b = ; }";
    RecordingSink lexerErrors, parserErrors;
    LexerTokenProvider lexer(source, LanguageFeatures::PhpLevel82, &lexerErrors);
    EXPECT_EQ(parser.Parse(&lexer, LanguageFeatures::PhpLevel82, &parserErrors), nullptr);
    ASSERT_EQ(lexerErrors.Errors.size(), 1u);
    EXPECT_EQ(lexerErrors.Errors[0].Id, FatalErrors::syntax_error.Id());
    EXPECT_EQ(lexerErrors.Errors[0].Position, Span(21, 1));
    ASSERT_EQ(lexerErrors.Errors[0].Args.size(), 1u);
    EXPECT_EQ(lexerErrors.Errors[0].Args[0], u"unexpected token ';'");
    EXPECT_TRUE(parserErrors.Errors.empty());

    // Cleared, the parser serves the next parse; the scope markers balance.
    parser.Clear();
    std::u16string good = u"<?php if ($a) { while ($b) {} }";
    LexerTokenProvider lexer2(good, LanguageFeatures::PhpLevel82, &lexerErrors);
    parser.Parse(&lexer2, LanguageFeatures::PhpLevel82);
    EXPECT_EQ(lexerErrors.Errors.size(), 1u);
    EXPECT_FALSE(parser.isConditional());
}

} // namespace
} // namespace quorvale::php::syntax::testing
