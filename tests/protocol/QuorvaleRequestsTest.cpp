// The wire form of the server-specific requests of the client and the values
// their payloads compute.
#include "protocol/RpcContext.h"
#include "protocol/custom/DidReadFileParams.h"
#include "protocol/custom/EditorOptions.h"
#include "protocol/custom/GetStubsParams.h"
#include "protocol/custom/GetStubsResponse.h"
#include "protocol/custom/PhpArtifact.h"
#include "protocol/custom/PhpDocumentRangeFormattingParams.h"
#include "protocol/custom/QuorvaleConventions.h"
#include "protocol/custom/ResolveTokenParams.h"
#include "protocol/custom/ResolveTokenResult.h"
#include "protocol/custom/TestCaseResult.h"
#include "protocol/custom/TodoLocation.h"
#include "text/Exceptions.h"
#include "text/LineBreaks.h"

#include <gtest/gtest.h>

namespace {

namespace rpc = quorvale::languageserver::jsonrpc;
namespace lsp = quorvale::languageserver::protocol;
namespace qv = quorvale::languageserver::protocol::custom;
namespace phpqv = quorvale::php::languageserver::protocol::custom;
using quorvale::php::syntax::LineBreaks;
using quorvale::php::syntax::TokenCategory;
using quorvale::php::syntax::Tokens;
using PhpRpcContext = quorvale::php::languageserver::protocol::RpcContext;
using Writing = rpc::JsonSerializer<PhpRpcContext::WriteInstance>;
using Reading = rpc::JsonSerializer<PhpRpcContext::ReadInstance>;

TEST(ResolveTokenResultTest, FlagsFollowTheCategoryUnderPascalCaseNames) {
    struct Case {
        TokenCategory category;
        bool comment;
        bool whitespace;
    };
    const Case cases[] = {{TokenCategory::Comment, true, false},
                          {TokenCategory::LineComment, true, false},
                          {TokenCategory::WhiteSpace, false, true},
                          {TokenCategory::Html, false, false}};
    for (const Case& c : cases) {
        qv::ResolveTokenResult result(Tokens::T_INLINE_HTML, c.category, lsp::RangeSpan{0, -1}, 3);
        std::string flags = std::string(R"("IsWhitespace":)") + (c.whitespace ? "true" : "false") + R"(,"IsComment":)" +
                            (c.comment ? "true" : "false");
        EXPECT_EQ(Writing::Serialize(result), R"({"Token":321,"Span":{"start":0,"length":-1},"Line":3,"Category":)" +
                                                  std::to_string(static_cast<int>(c.category)) + "," + flags + "}");
    }
    // Reading sets the stored members; the flags are computed, never read.
    auto read = Reading::Deserialize<qv::ResolveTokenResult>(
        R"({"IsComment":false,"Category":4,"Token":321,"Line":2,"Span":{"start":5,"length":6},"x":[1]})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Token, Tokens::T_INLINE_HTML);
    EXPECT_EQ(read->Span, (lsp::RangeSpan{5, 6}));
    EXPECT_EQ(read->Line, 2);
    EXPECT_TRUE(read->IsComment());
}

TEST(PhpArtifactTest, CreateSafeKeepsTheInnerSpanInsideTheOuter) {
    // Lines start at 0, 4 and 9.
    auto text = LineBreaks::Create(u"<?p\nhtml\n<?php x ?>");
    struct Case {
        int32_t outerStart, outerEnd, innerStart, innerEnd;
        int32_t start, end, left, right;
    };
    const Case cases[] = {
        {0, 12, 10, 5, 0, 12, 10, 2},  // a negative inner length becomes an empty inner span at 10
        {12, 8, 10, 20, 10, 20, 0, 0}, // the outer span grows to hold the inner one
        {9, 19, 14, 16, 9, 19, 5, 3},
        {0, 40, 2, 30, 0, 40, 2, 10}, // neither span is clamped to the text
    };
    for (const Case& c : cases) {
        auto artifact =
            phpqv::PhpArtifact::CreateSafe(phpqv::PhpArtifactLanguage::PHP, c.outerStart, c.outerEnd, c.innerStart,
                                           c.innerEnd, *text, phpqv::PhpArtifactLocationKind::HTML);
        EXPECT_EQ(artifact.outerSpan().Start(), c.start) << c.outerStart;
        EXPECT_EQ(artifact.outerSpan().End(), c.end) << c.outerStart;
        EXPECT_EQ(artifact.leftSeparatorLength(), c.left) << c.outerStart;
        EXPECT_EQ(artifact.rightSeparatorLength(), c.right) << c.outerStart;
    }
    auto artifact = phpqv::PhpArtifact::CreateSafe(phpqv::PhpArtifactLanguage::PHP, 9, 19, 14, 16, *text,
                                                   phpqv::PhpArtifactLocationKind::HTML);
    EXPECT_EQ(artifact.range(), lsp::Range(lsp::Position(2, 0), lsp::Position(2, 10)));
    EXPECT_EQ(artifact.innerRange(), lsp::Range(lsp::Position(2, 5), lsp::Position(2, 7)));

    using quorvale::ArgumentOutOfRangeException;
    EXPECT_THROW(phpqv::PhpArtifact::CreateSafe(phpqv::PhpArtifactLanguage::PHP, 0, 5, -1, 3, *text, {}),
                 ArgumentOutOfRangeException);
    EXPECT_THROW(phpqv::PhpArtifact::CreateSafe(phpqv::PhpArtifactLanguage::PHP, -2, 5, 1, 3, *text, {}),
                 ArgumentOutOfRangeException);
}

TEST(PhpArtifactTest, WireFormShowsTheSpanMembersAndNeverTheInnerRange) {
    auto text = LineBreaks::Create(u"ab\n<?php ?>");
    auto artifact = phpqv::PhpArtifact::CreateSafe(phpqv::PhpArtifactLanguage::Blade, 3, 11, 8, 9, *text,
                                                   phpqv::PhpArtifactLocationKind{});
    const std::string json = Writing::Serialize(std::vector<phpqv::PhpArtifact>{artifact});
    EXPECT_EQ(json, R"([{"language":4,"outerSpan":{"Start":3,"End":11,"Length":8,"IsEmpty":false,"IsValid":true},)"
                    R"("range":{"start":{"line":1,"character":0},"end":{"line":1,"character":8}},)"
                    R"("leftSeparatorLength":5,"rightSeparatorLength":2,"locationKind":0}])");
    // Only the location kind can be set by reading.
    auto read = Reading::Deserialize<std::vector<phpqv::PhpArtifact>>(
        R"([{"language":1,"outerSpan":{"Start":3},"leftSeparatorLength":9,"locationKind":2}])");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ((*read)[0].locationKind, phpqv::PhpArtifactLocationKind::HtmlAttribute);
    EXPECT_EQ((*read)[0].leftSeparatorLength(), 0);
    EXPECT_EQ(static_cast<int>((*read)[0].language()), 0);
    // Enumerations travel as numbers only.
    EXPECT_FALSE(Reading::Deserialize<phpqv::PhpArtifact>(R"({"locationKind":"2"})"));
}

TEST(QuorvalePayloadsTest, WrittenMembersFollowTheirRules) {
    qv::TestCaseResult test;
    test.MethodName = u"testIt";
    test.LineNumber = 7;
    EXPECT_EQ(Writing::Serialize(test), R"({"fnname":"testIt","line":7})");
    test.Groups = std::vector<std::u16string>{};
    EXPECT_EQ(Writing::Serialize(test), R"({"fnname":"testIt","line":7,"groups":[]})");

    EXPECT_EQ(Writing::Serialize(qv::TodoLocation{}),
              R"({"location":{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}}},)"
              R"("tagRange":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}}})");

    EXPECT_EQ(Writing::Serialize(phpqv::GetStubsResponse{}), R"({"stubs":[]})");
    EXPECT_EQ(Writing::Serialize(phpqv::GetStubsParams{}), "{}");
    EXPECT_TRUE(Reading::Deserialize<phpqv::GetStubsParams>(R"({"a":[1,{"b":2}]})"));

    phpqv::PhpDocumentRangeFormattingParams formatting;
    formatting.HtmlEdits = std::vector<lsp::TextEdit>{lsp::TextEdit(lsp::Range(), u"x")};
    formatting.TextDocument.Uri = u"file:///a.php";
    const std::string json = Writing::Serialize(formatting);
    EXPECT_EQ(json.rfind(R"({"htmlEdits":[{)", 0), 0u) << json;
    EXPECT_NE(json.find(R"(,"textDocument":{"uri":"file:///a.php"},"range":)"), std::string::npos) << json;
}

TEST(QuorvalePayloadsTest, ParamsReadLeniently) {
    auto token = Reading::Deserialize<qv::ResolveTokenParams>(
        R"({"source":"<?php echo;","source_is_eval":true,"position":{"line":"1","character":2}})");
    ASSERT_TRUE(token);
    EXPECT_FALSE(token->TextDocument);
    EXPECT_EQ(token->SourceCode, u"<?php echo;");
    EXPECT_TRUE(token->SourceCodeIsEval);
    EXPECT_EQ(token->Position, lsp::Position(1, 2));

    auto noFiles = Reading::Deserialize<qv::DidReadFileParams>("{}");
    ASSERT_TRUE(noFiles);
    EXPECT_FALSE(noFiles->files);
    auto files = Reading::Deserialize<qv::DidReadFileParams>(R"({"files":[{"uri":"file:///a","content":"x"}]})");
    ASSERT_TRUE(files && files->files);
    EXPECT_EQ((*files->files)[0].content, u"x");

    auto options = Reading::Deserialize<phpqv::EditorOptions>(R"({"tabSize":"4","insertSpaces":true})");
    ASSERT_TRUE(options);
    EXPECT_EQ(options->TabSize, 4);
    EXPECT_TRUE(options->InsertSpaces);
    // A string where a boolean is expected fails the read.
    EXPECT_FALSE(Reading::Deserialize<phpqv::EditorOptions>(R"({"insertSpaces":"yes"})"));
}

TEST(QuorvaleConventionsTest, CodeActionsComeFirstWithTheirFiveValues) {
    std::vector<lsp::CodeActionInfo> actions(2);
    actions[0].ConventionName = u"php_fix_a";
    actions[0].Description = u"Fix A";
    actions[1].ConventionName = u"php_fix_b";
    actions[1].Description = u"Fix B";
    std::vector<phpqv::FormatterConvention> settings{{u"php_format_x", u"X"}, {u"php_fix_a", u"Replaced"}};
    auto conventions = phpqv::QuorvaleConventions::Collect(actions, settings);
    const char* values = R"("values":["false","autofix","message","warning","error"])";
    // A later entry with a known key replaces the earlier value in place.
    EXPECT_EQ(Writing::Serialize(conventions), std::string(R"({"php_fix_a":{"desc":"Replaced"},)") +
                                                   R"("php_fix_b":{"desc":"Fix B",)" + values +
                                                   R"(},"php_format_x":{"desc":"X"}})");
}

} // namespace
