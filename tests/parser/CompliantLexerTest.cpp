// The token adapter: trivia, levels, names next to separators and doc-comment extents.
#include "ParserTestSupport.h"

#include "syntax/PHPDocBlock.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

namespace quorvale::php::syntax::testing {
namespace {

using LF = LanguageFeatures;
using Names = std::vector<std::string>;

TEST(CompliantLexerTest, TagsAndTrivia) {
    EXPECT_EQ(AdapterTokens("<?= $a ?>", LF::PhpLevel82), (Names{"T_ECHO", "T_VARIABLE", "T_SEMI", "END"}));
    EXPECT_EQ(AdapterTokens("<?=\\Foo ?>", LF::PhpLevel80),
              (Names{"T_ECHO", "T_NS_SEPARATOR", "T_STRING", "T_SEMI", "END"}));
    EXPECT_EQ(AdapterTokens("<?php /* c */ // d\n /** e */ $a;", LF::PhpLevel82),
              (Names{"T_VARIABLE", "T_SEMI", "END"}));
    EXPECT_EQ(AdapterTokens("", LF::PhpLevel82), (Names{"END"}));
}

TEST(CompliantLexerTest, KeywordsNewerThanTheLevelAreNames) {
    struct Case {
        const char* Word;
        LF Below;
        LF At;
        const char* Keyword;
    } cases[] = {
        {"fn", LF::PhpLevel73, LF::PhpLevel74, "T_FN"},
        {"match", LF::PhpLevel74, LF::PhpLevel80, "T_MATCH"},
        {"enum", LF::PhpLevel80, LF::PhpLevel81, "T_ENUM"},
        {"readonly", LF::PhpLevel80, LF::PhpLevel81, "T_READONLY"},
        {"__PROPERTY__", LF::PhpLevel83, LF::PhpLevel84, "T_PROPERTY_C"},
    };
    for (const Case& c : cases) {
        std::string code = std::string("<?php ") + c.Word + " x;";
        EXPECT_EQ(AdapterTokens(code, c.Below)[0], "T_STRING") << c.Word;
        EXPECT_EQ(AdapterTokens(code, c.At)[0], c.Keyword) << c.Word;
    }
}

TEST(CompliantLexerTest, ReservedWordsInNamespacedNames) {
    EXPECT_EQ(AdapterTokens("<?php Foo\\list\\Bar;", LF::PhpLevel80),
              (Names{"T_STRING", "T_NS_SEPARATOR", "T_STRING", "T_NS_SEPARATOR", "T_STRING", "T_SEMI", "END"}));
    EXPECT_EQ(AdapterTokens("<?php Foo\\list\\Bar;", LF::PhpLevel74)[2], "T_LIST");
    // A space between the keyword and the separator keeps the keyword.
    EXPECT_EQ(AdapterTokens("<?php list \\Bar;", LF::PhpLevel80)[0], "T_LIST");
    EXPECT_EQ(AdapterTokens("<?php Foo\\namespace\\Bar;", LF::PhpLevel80)[2], "T_STRING");
    EXPECT_EQ(AdapterTokens("<?php namespace Foo;", LF::PhpLevel80)[0], "T_NAMESPACE");
}

TEST(CompliantLexerTest, RelativeNameKeepsTheNamespaceKeyword) {
    // Reverses the reading of namespace directly before a separator as a name:
    // namespace\f is a name relative to the current namespace.
    EXPECT_EQ(AdapterTokens("<?php namespace\\f();", LF::PhpLevel80),
              (Names{"T_NAMESPACE", "T_NS_SEPARATOR", "T_STRING", "T_LPAREN", "T_RPAREN", "T_SEMI", "END"}));
}

struct DocRun {
    std::u16string Source;
    Span Extent;
    std::size_t Count;
};

DocRun DocExtent(const std::string& utf8) {
    DocRun run{text::Utf8ToUtf16(utf8), Span::Invalid(), 0};
    LexerTokenProvider lexer(run.Source, LF::PhpLevel85);
    CompliantLexer adapter(lexer, LF::PhpLevel85);
    while (adapter.GetNextToken() != 0) {
    }
    run.Count = adapter.DocBlocks().Count();
    if (run.Count)
        run.Extent = adapter.DocBlocks().At(0)->Extent();
    return run;
}

TEST(CompliantLexerTest, DocCommentExtentGrowsOverTriviaAndAttributes) {
    {
        std::string code = "<?php\n\n/** d */\n#[A([1, [2]])]\nfunction f() {}";
        DocRun run = DocExtent(code);
        ASSERT_EQ(run.Count, 1u);
        // Widened back over the line break before it, forward to the function keyword.
        EXPECT_EQ(run.Extent.Start(), 6);
        EXPECT_EQ(run.Extent.End(), static_cast<int32_t>(code.find("function")));
    }
    {
        std::string code = "<?php /** d */ $a; function f() {}";
        DocRun run = DocExtent(code);
        EXPECT_EQ(run.Extent.End(), static_cast<int32_t>(code.find("$a")));
    }
    {
        std::string code = "<?php /** d */\n// line\nfunction f() {}";
        DocRun run = DocExtent(code);
        EXPECT_EQ(run.Extent.End(), static_cast<int32_t>(code.find("function")));
    }
}

} // namespace
} // namespace quorvale::php::syntax::testing

namespace quorvale::php::syntax::testing {
namespace {

TEST(CompliantLexerTest, SyntaxErrorNamesTheTokenHandedOutNotTheLookahead) {
    // At 8.0 the adapter reads past a keyword to see whether a separator
    // follows; the error must still name the keyword, not the token after it.
    for (const char* code : {"<?php $a = $b class;", "<?php $a = $b class \n;"}) {
        ParseOutcome outcome = ParsePhp(std::string(code), LF::PhpLevel82);
        EXPECT_FALSE(outcome.Accepted);
        ASSERT_EQ(outcome.Errors.size(), 1u) << code;
        EXPECT_EQ(outcome.Errors[0].Position, Span(14, 5)) << code;
        EXPECT_EQ(outcome.Errors[0].Args[0], u"unexpected token 'class'") << code;
    }
}

} // namespace
} // namespace quorvale::php::syntax::testing
