// Semantic tokens: what each element colours, the colour modes, the range
// filter, route parameters, heredoc interpolations and the relative encoding.
#include "services/SemanticTokensProvider.h"

#include "../flow/FlowTestSupport.h"
#include "flow/FlowAnalysis.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/projection/ITextProjection.h"
#include "syntax/ast/CallSignature.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/TypeRefs.h"
#include "text/LineBreaks.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quorvale::languageserver::services {
namespace {

namespace ast = php::syntax::ast;
using php::syntax::Span;

/// The text itself, or pieces of a source text copied into a projection.
class Projection final : public projection::ITextProjection {
public:
    // The mapping may be null, which the tests use when source and content are the same text.
    // Otherwise its entries tie content offsets back to source offsets.
    Projection(std::u16string_view source, std::u16string_view content,
               std::shared_ptr<const projection::ProjectionMappingList> mapping)
        : source_(php::syntax::LineBreaks::Create(source)), content_(php::syntax::LineBreaks::Create(content)),
          mapping_(std::move(mapping)) {}
    std::shared_ptr<const php::syntax::ILineBreaks> SourceSnapshot() const override { return source_; }
    std::shared_ptr<const php::syntax::ILineBreaks> ContentSnapshot() const override { return content_; }
    std::shared_ptr<const projection::ProjectionMappingList> ProjectionMapping() const override { return mapping_; }

private:
    std::shared_ptr<const php::syntax::ILineBreaks> source_;
    std::shared_ptr<const php::syntax::ILineBreaks> content_;
    std::shared_ptr<const projection::ProjectionMappingList> mapping_;
};

/// Route registrations as the framework would report them: a static call
/// named "get" on a class named Route, its first argument the URI.
class RouteDouble final : public IRouteRegistrations {
public:
    // Returns null for any call that is not a registration. The literal is a node of the call's
    // own tree, so it lives no longer than that tree.
    const ast::StringLiteral* RouteUri(const ast::DirectStMtdCall& call) const override {
        const std::optional<php::syntax::QualifiedName> target =
            call.TargetType() ? call.TargetType()->QualifiedName() : std::nullopt;
        // A call without a target type or with another name ends here, and so does one without
        // arguments, which protects the [0] below. The comparison is case-sensitive.
        if (!target || target->Name().Value().View() != u"Route" || call.MethodName().Name().Value().View() != u"get" ||
            call.CallSignature().Parameters().empty())
            return nullptr;
        // A first argument that is not a string literal, such as a variable, makes the cast yield
        // null, which means no URI.
        return dynamic_cast<const ast::StringLiteral*>(call.CallSignature().Parameters()[0].Expression());
    }
};

// Each call of Tokens builds its own project, so the cases of a table cannot see each other's
// declarations.
class SemanticTokensProviderTest : public ::testing::Test {
protected:
    void SetUp() override { php::controlflow::analysis::FlowAnalysis::Install(); }

    /// The tokens of `code`, sorted as encoded, each as «text:type», with
    /// "+doc" for the documentation modifier. `filtered` (a piece of the
    /// code) makes it a range request over that piece.
    std::vector<std::string> Tokens(const std::u16string& code, int32_t colorMode = 0,
                                    std::u16string_view filtered = {}, std::u16string path = u"/w/a.php",
                                    const IRouteRegistrations* routes = nullptr) {
        auto project = php::controlflow::analysis::testing::FlowProject::CreateWithLibrary();
        // One declaration of each kind, so that a test can tell interface and enum from plain
        // types. Classes and traits both show as "type".
        project->Add(u"/w/decl.php", u"<?php namespace Foo; interface Bar {} enum E {} class K {} trait T {}");
        auto file = project->Add(std::move(path), code);
        SemanticTokensRequest request;
        request.ColorMode = colorMode;
        // The request holds only a raw pointer, so this local has to keep the tables alive until
        // CollectTokens has returned.
        const auto tables = project->Tables();
        request.Tables = tables.get();
        if (!filtered.empty()) {
            // Takes the first occurrence, so a test must pick a piece that does not turn up
            // earlier in its code.
            const std::size_t at = code.find(filtered);
            EXPECT_NE(at, std::u16string::npos);
            request.Filter = Span(static_cast<int32_t>(at), static_cast<int32_t>(filtered.size()));
        }
        // CollectTokens is the stage before encoding, so its tokens still have absolute offsets.
        // They are sorted here for comparison, and the stable sort keeps the collected order of
        // tokens with the same start.
        std::vector<SourceSemanticToken> tokens =
            SemanticTokensProvider(true, routes).CollectTokens(file->Root(), request);
        std::stable_sort(tokens.begin(), tokens.end(), [](const auto& a, const auto& b) { return a.Start < b.Start; });
        std::vector<std::string> shown;
        for (const SourceSemanticToken& token : tokens) {
            std::string text = quorvale::text::Utf16ToUtf8(code.substr(static_cast<std::size_t>(token.Start),
                                                                       static_cast<std::size_t>(token.Length))) +
                               ":" + quorvale::text::Utf16ToUtf8(SemanticTokensProvider::TypeName(token.Type));
            // This is an equality and not a bit test, so documentation combined with another
            // modifier shows up as a number instead of passing for "+doc".
            if (token.Modifiers == SemanticTokenModifiers::Documentation)
                text += "+doc";
            else if (token.Modifiers != 0)
                text += "+" + std::to_string(token.Modifiers);
            shown.push_back(std::move(text));
        }
        return shown;
    }
};

using Shown = std::vector<std::string>;

TEST_F(SemanticTokensProviderTest, WhatEachElementColours) {
    struct Case {
        const char* name;
        std::u16string code;
        Shown expected;
    };
    // Some entries expect less than one might think. The name in a use import gets no token, the
    // undeclared Nope still shows as "type", and a template parameter carries the documentation
    // modifier where it is declared but not where it is used. In a doc comment the literal 10 is
    // coloured and the single character 1 is not, while the index 1 inside a heredoc is.
    const Case cases[] = {
        {"code type names by kind, namespace prefix plain",
         u"<?php use Foo\\Bar; function f(Bar $a, \\Foo\\E $e, Foo\\K $k, Nope $n): int {}",
         {"Bar:interface", "E:enum", "K:type", "Nope:type", "int:keyword"}},
        {"param tag: tag keyword, last segment interface, variable",
         u"<?php /** @param Foo\\Bar $x */ function f($x) {}",
         {"@param:keyword", "Bar:interface+doc", "$x:variable+doc"}},
        {"template tag and its use",
         u"<?php /**\n * @template T\n * @return T\n */ function f() {}",
         {"@template:keyword", "T:typeParameter+doc", "@return:keyword", "T:typeParameter"}},
        {"array shape keys and keyword types",
         u"<?php /** @var array{a: int, b?: string} $v */ $v = [];",
         {"@var:keyword", "array:keyword", "a:property", "int:keyword+doc", "b:property", "string:keyword+doc",
          "$v:variable+doc"}},
        {"names resolve through the doc block's uses",
         u"<?php namespace N; use Foo\\E as Alias;\n/** @return Alias */ function f() {}",
         {"@return:keyword", "Alias:enum+doc"}},
        {"self and static are keywords",
         u"<?php class C { /** @return static|self */ function f() {} }",
         {"@return:keyword", "static:keyword+doc", "self:keyword+doc"}},
        {"a heredoc interpolation",
         u"<?php $a = [1]; echo <<<EOT\n{$a[1]} x\nEOT;\n",
         {"{:decorator", "$a:variable", "1:number", "}:decorator"}},
        {"the same interpolation in a double-quoted string", u"<?php $a = [1]; echo \"{$a[1]} x\";", {}},
        {"a trait use's doc comment",
         u"<?php class C {\n /** @use T<int> */\n use \\Foo\\T; }",
         {"@use:keyword", "T:type+doc", "int:keyword+doc", "T:type"}},
        {"a see reference", u"<?php /** @see \\Foo\\Bar::x() */ function f() {}", {"@see:keyword", "\\Foo\\Bar:type"}},
        {"literals longer than one character",
         u"<?php /** @param 10|'a'|1 $x */ function f($x) {}",
         {"@param:keyword", "10:number", "'a':number", "$x:variable+doc"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tokens(c.code), c.expected) << c.name;
}

// Mode 1 puts one token over a doc comment's whole type, without the documentation modifier, and
// leaves type references in code plain, so the parameter's int is missing from the list. Mode 2
// yields nothing, not even the tag.
TEST_F(SemanticTokensProviderTest, ColourModes) {
    const std::u16string code = u"<?php /** @param Foo\\Bar|int $x */ function f(int $x) {}";
    EXPECT_EQ(Tokens(code, 1), (Shown{"@param:keyword", "Foo\\Bar|int:type", "$x:variable+doc"}));
    EXPECT_EQ(Tokens(code, 2), Shown{});
}

TEST_F(SemanticTokensProviderTest, ARangeColoursWhatTouchesIt) {
    const std::u16string code = u"<?php\n/** @var int $a */\n$a = 1;\n/** @var int $b */\n$b = <<<EOT\n{$a}\nEOT;\n"
                                u"function g(int $p) {}\n";
    // Doc blocks and type references outside the range go; the interpolation stays.
    EXPECT_EQ(Tokens(code, 0, u"$b */"), (Shown{"@var:keyword", "int:keyword+doc", "$b:variable+doc", "{:decorator",
                                                "$a:variable", "}:decorator"}));
    // A type reference that merely touches the range's end is kept.
    EXPECT_EQ(Tokens(code, 0, u"function g("), (Shown{"{:decorator", "$a:variable", "}:decorator", "int:keyword"}));
}

// Two conditions must both hold: a folder named exactly "routes" in the path, and an
// IRouteRegistrations that recognises the call.
TEST_F(SemanticTokensProviderTest, RouteParametersOnlyUnderARoutesFolder) {
    const RouteDouble routes;
    // Of the three brace groups the last has a blank after its brace and is not taken as a
    // parameter, while the optional form with a question mark is.
    const std::u16string code = u"<?php Route::get('/users/{id}/{name?}/{ bad}', 'f');";
    EXPECT_EQ(Tokens(code, 0, {}, u"/w/routes/web.php", &routes),
              (Shown{"Route:type", "{id}:parameter", "{name?}:parameter"}));
    // The folder has to match as a whole segment, so "myroutes" does not count. The class name
    // keeps its token in each of these cases.
    EXPECT_EQ(Tokens(code, 0, {}, u"/w/myroutes/web.php", &routes), Shown{"Route:type"});
    EXPECT_EQ(Tokens(code, 0, {}, u"/w/app/web.php", &routes), Shown{"Route:type"});
    EXPECT_EQ(Tokens(code, 0, {}, u"/w/routes/web.php", nullptr), Shown{"Route:type"});
}

// Encode takes content offsets and must map them to the source, sort them and drop duplicates
// before it forms the deltas, as each delta depends on the token kept before it.
TEST_F(SemanticTokensProviderTest, EncodingIsRelativeAndDropsOnlyWhatCannotBeMapped) {
    // The projected text "xx<doc>" copies source offsets 0..5 to offset 2.
    const std::u16string source = u"/**/\nab";
    auto mapping = std::make_shared<projection::ProjectionMappingList>();
    mapping->emplace_back(4, 2, Span(0, 7), Span(0, 7));
    const Projection projected(source, u"xx/**/\nab", mapping);
    using T = SemanticTokenTypes;
    const std::vector<SourceSemanticToken> tokens{
        {7, 1, T::Variable, 0},                                    // line 1, character 0
        {2, 3, T::Keyword, SemanticTokenModifiers::Documentation}, // source 0:0: kept
        {0, 1, T::Type, 0},                                        // maps nowhere: dropped
        {8, 1, T::Number, 0},                                      // line 1, character 1
        {8, 2, T::String, 0},                                      // same position: the first stays
        {3, 1, T::Enum, 0},                                        // line 0, character 1
    };
    // Read in fives: the keyword at 0:0 with modifier bit 256, the enum one character further on,
    // the variable on the next line at column 0, and the number one character after it. The second
    // token given for offset 8 leaves no trace, not even in a delta.
    EXPECT_EQ(SemanticTokensProvider::Encode(tokens, projected),
              (std::vector<uint32_t>{0, 0, 3, 15, 256, 0, 1, 1, 3, 0, 1, 0, 1, 8, 0, 0, 1, 1, 19, 0}));

    // The document itself: a token at the first character is kept too.
    const Projection plain(u"<?php\n$x", u"<?php\n$x", nullptr);
    // Here offsets map to themselves. The variable at offset 6 follows the line break, so it is
    // encoded as line delta 1 and column 0, not relative to the keyword.
    EXPECT_EQ(SemanticTokensProvider::Encode({{0, 5, T::Keyword, 0}, {6, 2, T::Variable, 0}}, plain),
              (std::vector<uint32_t>{0, 0, 5, 15, 0, 1, 0, 2, 8, 0}));
}

// Clients receive bare numbers and look them up in the legend, so the position of an entry is part
// of the contract. Keyword at 15 and documentation at 8 match the 15 and the 256, which is 1
// shifted by 8, in the encoding test. Moving an entry without its enumerator would recolour
// tokens.
TEST_F(SemanticTokensProviderTest, LegendAndTextForm) {
    const protocol::SemanticTokensLegend& legend = SemanticTokensProvider::Legend();
    ASSERT_EQ(legend.TokenTypes->size(), 23u);
    ASSERT_EQ(legend.TokenModifiers->size(), 10u);
    EXPECT_EQ((*legend.TokenTypes)[22], u"decorator");
    EXPECT_EQ((*legend.TokenTypes)[15], u"keyword");
    EXPECT_EQ((*legend.TokenModifiers)[8], u"documentation");
    // The text form shows the exclusive end, 3 + 4 = 7, and not the length.
    EXPECT_EQ((SourceSemanticToken{3, 4, SemanticTokenTypes::Interface, 0}.ToString()), u"[3..7]: interface");
}

// Goes through ResolveTokens, which collects and encodes in one call, where the tests above look
// at the two stages separately.
TEST_F(SemanticTokensProviderTest, AWholeRequestAndADisabledProvider) {
    auto project = php::controlflow::analysis::testing::FlowProject::CreateWithLibrary();
    project->Add(u"/w/decl.php", u"<?php interface I {}");
    const std::u16string code = u"<?php\nfunction f(I $i) {}\n";
    auto file = project->Add(u"/w/a.php", code);
    const Projection plain(code, code, nullptr);
    const auto answer = SemanticTokensProvider().ResolveTokens(file->Root(), plain, 0);
    ASSERT_TRUE(answer && answer->data);
    EXPECT_EQ(*answer->data, (std::vector<uint32_t>{1, 11, 1, 4, 0}));
    // A disabled provider gives no answer object at all, which callers can tell apart from an
    // answer with empty data.
    EXPECT_FALSE(SemanticTokensProvider(false).ResolveTokens(file->Root(), plain, 0));
}

} // namespace
} // namespace quorvale::languageserver::services
