// The semantic factory's records: comments, directives, regions, unit flags,
// the synthetic variadic parameter, casing marks, deprecations, strict types.
#include "SemanticParseSupport.h"

#include "syntax/ast/Statements.h"
#include "types/cfg/ControlFlowGraph.h"

#include "nodes/CodeCommentDirectiveParser.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

namespace quorvale::php::nodes {
namespace {

using namespace syntax::ast;
using testing::FindAll;
using testing::ParseSemantic;

// Argument is compared only when Kind is not 0, so the rows without a directive leave it empty.
struct DirectiveCase {
    const char16_t* Code;
    int32_t Kind; // 0: no directive
    const char16_t* Argument;
};

TEST(SourceUnitTest, DirectivesOfLineComments) {
    const DirectiveCase cases[] = {
        {u"<?php\n// region Imports\n", CodeCommentDirective::RegionStart, u"Imports"},
        {u"<?php\n// REGION Imports\n", CodeCommentDirective::RegionStart, u"Imports"},
        {u"<?php\n// regions of code\n", 0, u""},
        {u"<?php\n//endregion\n", CodeCommentDirective::RegionEnd, u""},
        {u"<?php\n# phpcs:ignore\n", CodeCommentDirective::CodeSniffer, u"ignore"},
        {u"<?php\n/* phpcs:ignore */\n", 0, u""},
        {u"<?php\n// @phpstan-ignore-line\n", CodeCommentDirective::PhpStanIgnore, u"-line"},
        {u"<?php\n// @phpstan-ignored\n", 0, u""},
        {u"<?php\n// abc\n", 0, u""},
        {u"<?php\n// @formatter:off\n", CodeCommentDirective::Formatter, u"off"},
    };
    // The rows pair near misses with matches: a keyword must end at a word boundary (`regions` and
    // `@phpstan-ignored` give nothing), and a block comment gives no directive even with the text
    // that works after `#`.
    for (const DirectiveCase& c : cases) {
        auto parse = ParseSemantic(c.Code);
        const auto& directives = parse->Unit->Comments()->Directives();
        SCOPED_TRACE(std::string(std::u16string_view(c.Code).begin(), std::u16string_view(c.Code).end()));
        if (c.Kind == 0) {
            EXPECT_TRUE(directives.empty());
            continue;
        }
        // This has to be an ASSERT, since the lines below index the first directive.
        ASSERT_EQ(directives.size(), 1u);
        EXPECT_EQ(directives[0].Kind, c.Kind);
        EXPECT_EQ(directives[0].Argument, c.Argument);
        // Each code opens with `<?php` and a line feed, six units, so index 6 is the first
        // character of the comment. The directive's span must start on that same character, `/` or
        // `#`, and not on the keyword.
        EXPECT_EQ(std::u16string_view(parse->Unit->Code()).substr(directives[0].Span.Start(), 2).substr(0, 1),
                  std::u16string_view(c.Code).substr(6, 1));
    }
}

TEST(SourceUnitTest, CommentsAndRegions) {
    // The regions are `<?php ... ?>`, `<?= 2 ?>` and the final `<?php echo 3;`; `html` and `tail`
    // lie between them. The doc comment is counted apart from the block comments, hence one of
    // each kind.
    auto parse = ParseSemantic(u"<?php /** doc */ // line\n/* block */ echo 1; ?>html<?= 2 ?>tail<?php echo 3;");
    const CodeComments& comments = *parse->Unit->Comments();
    EXPECT_EQ(comments.LineComments().size(), 1u);
    EXPECT_EQ(comments.BlockComments().size(), 1u);
    EXPECT_EQ(comments.PhpDocBlocks().size(), 1u);
    // Two closed regions, then one open at the end of input.
    ASSERT_EQ(comments.PhpRegions().size(), 3u);
    EXPECT_EQ(comments.PhpRegions()[0].first.Start(), 0);
    // The last region has no closing tag, so its second span starts at the length of the text.
    EXPECT_EQ(comments.PhpRegions()[2].second.Start(), static_cast<int32_t>(parse->Unit->Code().size()));
}

TEST(SourceUnitTest, DirectiveParserTrimsAndNeedsFourCharacters) {
    CodeCommentDirective directive;
    // The text is six units long, but only `ab` is left once the slashes and blanks are gone,
    // which is below the minimum of four.
    EXPECT_FALSE(CodeCommentDirectiveParser::TryParser(u"//  ab", syntax::Span(0, 6), directive));
    ASSERT_TRUE(CodeCommentDirectiveParser::TryParser(u"## region  Title \n", syntax::Span(3, 17), directive));
    EXPECT_EQ(directive.Prefix, u"region");
    EXPECT_EQ(directive.Argument, u"Title");
    // The span comes back just as it was passed in; it is not narrowed to the keyword or the
    // argument.
    EXPECT_EQ(directive.Span, syntax::Span(3, 17));
}

TEST(SourceUnitTest, UnitFlags) {
    // The predicate is set on the class and not on one factory, so it reaches the factories that
    // ParseSemantic creates inside the loop. It must be cleared at the end, or later tests in the
    // same process would run with it.
    PhpNodesFactory::SetIsViewClass([](const syntax::QualifiedName& name) {
        return name.Name().View() == u"View" || name.Name().View() == u"Blade";
    });
    struct Case {
        const char16_t* Code;
        int32_t Flags;
    } cases[] = {
        {u"<?php foo();", 0},
        {u"<?php Foo::bar();", 4},
        {u"<?php blade::directive('x');", 4 | 8}, // 8 wins over 16
        {u"<?php View::make('x');", 4 | 16},
        {u"<?php $c::make('x');", 4}, // not a written name
        {u"<?php $this->loadViewsFrom(1, 2);", 32},
        {u"<?php $this->LOADTRANSLATIONSFROM(1);", 32},
        {u"<?php loadViewsFrom(1);", 0},
        {u"<?php class P { function configurePackage($p) {} }", 64},
    };
    // The whole flag value is compared, so a surplus bit fails a row just as a missing one does:
    // `View::make` must give exactly 4 | 16, which is 20.
    for (const Case& c : cases) {
        auto parse = ParseSemantic(c.Code);
        EXPECT_EQ(parse->Unit->Flags(), c.Flags)
            << std::string(c.Code, c.Code + std::char_traits<char16_t>::length(c.Code));
    }
    PhpNodesFactory::SetIsViewClass(nullptr);
}

TEST(SourceUnitTest, FuncGetArgsAddsSyntheticVariadicToInnermostRoutine) {
    // The four functions cover one rule each: the call sits in a closure inside `f`, is fully
    // qualified in `h`, meets an existing variadic in `k`, and names a function of another
    // namespace in `m`.
    auto parse = ParseSemantic(u"<?php function f($a) { $g = function () { return func_get_args(); }; }\n"
                               u"function h() { return \\func_num_args(); }\n"
                               u"function k(...$rest) { return func_get_arg(0); }\n"
                               u"function m() { return Other\\func_get_args(); }");
    auto functions = parse->Unit->DeclaredFunctions();
    ASSERT_EQ(functions.size(), 4u);
    // `f` keeps only `$a`, because the call belongs to the closure. The closure is not among the
    // declared functions; it is looked up through LambdaExpressions.
    EXPECT_EQ(functions[0]->Signature().Parameters.size(), 1u);
    ASSERT_EQ(parse->Unit->LambdaExpressions().size(), 1u);
    auto closureParameters = parse->Unit->LambdaExpressions()[0]->Signature().Parameters;
    ASSERT_EQ(closureParameters.size(), 1u);
    EXPECT_TRUE(closureParameters[0]->IsVariadicParam());
    // An empty name and an invalid span tell the synthetic parameter from a written one. Code that
    // walks parameters must expect both.
    EXPECT_TRUE(closureParameters[0]->Name().View().empty());
    EXPECT_FALSE(closureParameters[0]->Span().IsValid());
    ASSERT_EQ(functions[1]->Signature().Parameters.size(), 1u);
    EXPECT_TRUE(functions[1]->Signature().Parameters[0]->IsVariadicParam());
    EXPECT_EQ(functions[2]->Signature().Parameters.size(), 1u); // already variadic
    EXPECT_EQ(functions[3]->Signature().Parameters.size(), 0u); // a namespaced function of that name
}

TEST(SourceUnitTest, ClassNameConstantsAndMagicConstantsCarryTheCasingMark) {
    auto parse = ParseSemantic(u"<?php echo Foo::class, Foo::CLASS, __LINE__, __line__, Foo::BAR;");
    // FindAll returns nodes in source order, so index 0 is the lower-case `Foo::class` and index 1
    // is `Foo::CLASS`. The magic constants below follow the same order.
    auto pseudo = FindAll<PseudoClassConstUse>(parse->Root());
    ASSERT_EQ(pseudo.size(), 2u);
    EXPECT_FALSE(InvalidLetterCasingFlag::HasInvalidLetterCasingFlag(pseudo[0]));
    EXPECT_TRUE(InvalidLetterCasingFlag::HasInvalidLetterCasingFlag(pseudo[1]));
    auto magic = FindAll<syntax::ast::PseudoConstUse>(parse->Root());
    ASSERT_EQ(magic.size(), 2u);
    EXPECT_FALSE(InvalidLetterCasingFlag::HasInvalidLetterCasingFlag(magic[0]));
    EXPECT_TRUE(InvalidLetterCasingFlag::HasInvalidLetterCasingFlag(magic[1]));
    // Only `Foo::BAR` counts here: the two `::class` uses are nodes of another class, and the cast
    // does not match them.
    EXPECT_EQ(FindAll<DirectClassConstUse>(parse->Root()).size(), 1u);
}

TEST(SourceUnitTest, DollarBraceInterpolationIsDeprecatedFromPhp82) {
    auto at82 = ParseSemantic(u"<?php $a = \"x ${b} y\";", syntax::LanguageFeatures::PhpLevel82);
    // The full list of codes is compared, so one interpolation must give one report and nothing
    // else. The two parses further down change one thing each, first the language level and then
    // the brace form, and must stay silent.
    ASSERT_EQ(at82->Codes(), std::vector<int32_t>{6403});
    EXPECT_EQ(at82->Sink->Errors()[0].ToString(), u"${} string interpolation '$b' is deprecated since PHP 8.2");
    auto at81 = ParseSemantic(u"<?php $a = \"x ${b} y\";", syntax::LanguageFeatures::PhpLevel81);
    EXPECT_TRUE(at81->Codes().empty());
    auto braces = ParseSemantic(u"<?php $a = \"x {$b} y\";", syntax::LanguageFeatures::PhpLevel82);
    EXPECT_TRUE(braces->Codes().empty());
}

TEST(SourceUnitTest, StrictTypes) {
    struct Case {
        const char16_t* Code;
        bool Strict;
    } cases[] = {
        {u"<?php declare(strict_types=1);", true},
        {u"<?php declare(strict_types=0);", false},
        {u"<?php declare(ticks=1);", false},
        // PHP reads the directive in any letter case: this reverses "the same
        // name in capitals with the value 1 leaves it clear".
        {u"<?php declare(STRICT_TYPES=1);", true},
        {u"<?php echo 1;", false},
    };
    // The temporary from ParseSemantic lives until the end of the full expression, so the raw unit
    // pointer stays valid during the call. Storing that pointer in a variable first would leave it
    // dangling.
    for (const Case& c : cases)
        EXPECT_EQ(AstHelpers::HasStrictTypes(ParseSemantic(c.Code)->Unit.get()), c.Strict)
            << std::string(c.Code, c.Code + std::char_traits<char16_t>::length(c.Code));
}

TEST(SourceUnitTest, RecordsAndEmptyFile) {
    auto empty = ParseSemantic(u"<?php echo 1;");
    EXPECT_TRUE(AstHelpers::GetDeclaredTypes(empty->Root()).empty());
    EXPECT_TRUE(AstHelpers::GetDeclaredFunctions(empty->Root()).empty());
    EXPECT_TRUE(AstHelpers::GetDeclaredConstants(empty->Root()).empty());
    EXPECT_TRUE(AstHelpers::GetLambdaExpressions(empty->Root()).empty());
    // A null root is accepted and gives an empty list.
    EXPECT_TRUE(AstHelpers::GetDeclaredTypes(nullptr).empty());

    auto full = ParseSemantic(u"<?php namespace N; const A = 1, B = 2; define('C', 3); define('D::E', 4);\n"
                              u"class K {} interface I {} $x = new class {}; function f() {} $l = fn() => 1;");
    // The three types are `K`, `I` and the anonymous class. The arrow function counts as a lambda
    // and not as a declared function.
    EXPECT_EQ(AstHelpers::GetDeclaredTypes(full->Root()).size(), 3u);
    EXPECT_EQ(AstHelpers::GetDeclaredFunctions(full->Root()).size(), 1u);
    EXPECT_EQ(AstHelpers::GetLambdaExpressions(full->Root()).size(), 1u);
    const auto& constants = AstHelpers::GetDeclaredConstants(full->Root());
    // `A`, `B` and `C` are recorded, in source order. `define('D::E', 4)` is left out, since its
    // name has the form of a class constant.
    ASSERT_EQ(constants.size(), 3u);
    syntax::QualifiedName name;
    syntax::Span span;
    Expression* value = nullptr;
    php::ast::docblock::IDocBlock* doc = nullptr;
    ASSERT_TRUE(constants[0].TryResolveConstant(nullptr, name, span, value, doc));
    // A `const` statement takes the namespace as a prefix, giving `N\A`, while the name passed to
    // `define` stands as written, so `C` has none.
    EXPECT_EQ(name.ToString(), u"N\\A");
    ASSERT_TRUE(constants[2].TryResolveConstant(nullptr, name, span, value, doc));
    EXPECT_EQ(name.ToString(), u"C");
}

TEST(SourceUnitTest, LiteralSourceText) {
    const char16_t* code = u"<?php $a = [0x1F, 7, 1.5];";
    auto kept = ParseSemantic(code);
    std::vector<std::optional<std::u16string_view>> texts;
    for (auto* literal : FindAll<syntax::ast::Literal>(kept->Root()))
        texts.push_back(literal->SourceText());
    // A single digit keeps no text: it is its own value.
    EXPECT_EQ(texts, (std::vector<std::optional<std::u16string_view>>{u"0x1F", std::nullopt, u"1.5"}));

    // The sink is declared first and so destroyed last, after the factory and unit that were given
    // a pointer to it.
    controlflow::analysis::errors::ErrorSink sink;
    std::unique_ptr<AstSourceUnit> unit;
    std::unique_ptr<PhpNodesFactory> factory;
    AstHelpers::CreateUnit(code, u"a.php", &sink, unit, factory);
    // The switch must be set before Parse, as the literals are created there. ParseSemantic has
    // already parsed when it returns, so the unit is built by hand here.
    factory->KeepLiteralText = false;
    unit->Parse(*factory, sink);
    for (auto* literal : FindAll<syntax::ast::Literal>(unit->Ast()))
        EXPECT_FALSE(literal->SourceText().has_value());
}

TEST(SourceUnitTest, ParseTwiceFails) {
    auto parse = ParseSemantic(u"<?php echo 1;");
    std::u16string text;
    // A unit gives out its snapshot only before parsing; the fresh unit below still returns its
    // text.
    EXPECT_FALSE(parse->Unit->TryGetSnapshot(text));
    EXPECT_THROW(parse->Unit->Parse(*parse->Factory, *parse->Sink), InvalidOperationException);
    controlflow::analysis::errors::ErrorSink sink;
    AstSourceUnit fresh(u"<?php", u"a.php", syntax::LanguageFeatures::PhpLevel84);
    EXPECT_TRUE(fresh.TryGetSnapshot(text));
    EXPECT_EQ(text, u"<?php");
    // The sink is mandatory: a null one makes the constructor throw.
    EXPECT_THROW(PhpNodesFactory(&fresh, nullptr, syntax::LanguageFeatures::PhpLevel84), ArgumentNullException);
}

TEST(SourceUnitTest, AttachedDocCommentsStayOutOfTheGraph) {
    // An inline @var block documents the assigned variable and also stays in
    // the statement list; the graph keeps only the free-standing comment.
    auto parse = ParseSemantic(u"<?php\n/** @var int $x */\n$x = f();\n/** Free. */\ng();\n"
                               u"foreach ($a as /** @var int $v */ $v) {}\n");
    const auto docStatements = FindAll<syntax::ast::PHPDocStmt>(parse->Root());
    // The doc statements must be present in the tree; otherwise their absence from the graph would
    // prove nothing.
    ASSERT_GE(docStatements.size(), 2u);
    auto graph = controlflow::ControlFlowGraph::Build(parse->Root()->Statements());
    std::vector<std::u16string> kept;
    // The top-level code up to the loop runs straight through, so its statements are looked up in
    // the start block. Each comment's text is cut from the source by its span, which shows which
    // one was kept.
    for (syntax::ast::Statement* statement : graph->Start()->Statements())
        if (auto* doc = syntax::ast::NodeCast<syntax::ast::PHPDocStmt>(statement))
            kept.emplace_back(parse->Unit->Code().substr(doc->Span().Start(), doc->Span().Length()));
    EXPECT_EQ(kept, std::vector<std::u16string>{u"/** Free. */"});
}

} // namespace
} // namespace quorvale::php::nodes
