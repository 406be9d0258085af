// The statement actions: blocks, if chains, loops, switch, match, try, declare, attributes and global constants.
#include "ParserTestSupport.h"
#include "TreeDump.h"

#include "parser/BasicNodesFactory.h"
#include "parser/CodeSourceUnit.h"
#include "parser/LexerTokenProvider.h"
#include "parser/Parser.h"
#include "syntax/FatalErrors.h"
#include "syntax/PHPDocBlockHelper.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace quorvale::php::syntax {
namespace {

using testing::RecordingSink;

// Keep the returned unit in scope for as long as the tree is read, because the tests work with
// plain pointers into it. The level is fixed at PHP 8.2, so a test about newer syntax has to call
// CodeSourceUnit::ParseCode itself. Without a sink, a test sees a failed parse as a null tree; a
// test that checks diagnostics passes a RecordingSink.
std::unique_ptr<CodeSourceUnit> Parse(const std::u16string& code, IErrorSink<Span>* errors = nullptr) {
    return CodeSourceUnit::ParseCode(code, u"test.php", nullptr, errors, LanguageFeatures::PhpLevel82,
                                     LexicalStates::INITIAL, 0);
}

// Spans are offsets into the parsed text, so `code` must be the same string that was given to the
// parser. In "<?php if ($a) A;" the span [10,12) gives "$a". An invalid span yields a marker text,
// which makes a comparison fail readably instead of handing substr a meaningless start.
std::u16string Text(const std::u16string& code, Span span) {
    return span.IsValid() ? code.substr(span.Start(), span.Length()) : u"<invalid>";
}

// Failure messages are streamed as narrow strings, so the UTF-16 sources are converted before they
// go into one.
std::string Utf8(const std::u16string& text) {
    return text::Utf16ToUtf8(text);
}

// A failed cast is recorded but does not stop the test: a fatal ASSERT can only be used in a
// function returning void, and this one returns the pointer. Callers therefore follow it with
// their own ASSERT_NE before they dereference the result.
template <class T>
T* As(ast::LangElement* element) {
    auto* typed = dynamic_cast<T*>(element);
    // typeid on a dereferenced null pointer would throw, so a null element is named by hand. A
    // null input also gives a null result, and so counts as a failure here.
    EXPECT_NE(typed, nullptr) << (element ? typeid(*element).name() : "null");
    return typed;
}

/// The top-level statements of a parse that must give a tree with `count` of them.
std::vector<ast::Statement*> TopStatements(CodeSourceUnit& unit, std::size_t count) {
    // The expectation records the missing tree and the check below it leaves early, since the next
    // step would dereference it.
    EXPECT_NE(unit.Ast(), nullptr);
    if (!unit.Ast())
        return {};
    auto statements = unit.Ast()->Statements();
    EXPECT_EQ(statements.size(), count);
    // A wrong count gives an empty vector rather than a partial one. One
    // ASSERT_FALSE(statements.empty()) in the caller is then enough to make the indexes 0 to count
    // - 1 valid. This needs a count above zero, since an empty result could not be told from a
    // failure otherwise.
    if (statements.size() != count)
        return {};
    return std::vector<ast::Statement*>(statements.begin(), statements.end());
}

/// The only top-level statement of a parse that must give a tree.
ast::Statement* OnlyStatement(CodeSourceUnit& unit) {
    // A missing tree or an empty one gives null, which As() then reports again as "null" and the
    // caller's assertion turns into a stop.
    EXPECT_NE(unit.Ast(), nullptr);
    if (!unit.Ast())
        return nullptr;
    // More than one statement is a recorded failure too, but the first one is still returned so
    // that the test can go on and report more.
    EXPECT_EQ(unit.Ast()->Statements().size(), 1u);
    return unit.Ast()->Statements().empty() ? nullptr : unit.Ast()->Statements()[0];
}

// One golden dump per family of statements.
TEST(ParserStatementsTest, GoldenTrees) {
    struct Case {
        const char16_t* Code;
        // One line per node, indented two spaces per level: the node type, its half-open source
        // range and the text of that range. Text longer than 40 characters is cut there and ends
        // in "...". The first statement usually starts at 6 because "<?php " takes the offsets 0
        // to 5.
        const char* Dump;
    };
    // The ranges pin down rules that are easy to change by accident. An if chain in the colon form
    // is one flat IfStmt that stops before its last keyword: with "endif" at 43 it is [6,43). A
    // for loop in the same form does include "endfor;". Declarations start after their attributes,
    // so "function f() {}" is [23,38) although its first group is the child at [6,17). Optional
    // parts that are left out, such as the empty for expressions, the hole in list($x, , $y) and
    // the stray ";" that opens a switch body, give no line at all.
    const Case cases[] = {
        {u"<?php if ($a) A; else B;", "GlobalCode\n"
                                      "  IfStmt [6,24) \"if ($a) A; else B;\"\n"
                                      "    DirectVarUse::LocalDirectVarUse [10,12) \"$a\"\n"
                                      "    ExpressionStmt [14,16) \"A;\"\n"
                                      "      GlobalConstUse [14,15) \"A\"\n"
                                      "    ExpressionStmt [22,24) \"B;\"\n"
                                      "      GlobalConstUse [22,23) \"B\"\n"},
        {u"<?php if ($a): A; elseif ($b): B; else: C; endif;",
         "GlobalCode\n"
         "  IfStmt [6,43) \"if ($a): A; elseif ($b): B; else: C; \"\n"
         "    DirectVarUse::LocalDirectVarUse [10,12) \"$a\"\n"
         "    ColonBlockStmt [13,18) \": A; \"\n"
         "      ExpressionStmt [15,17) \"A;\"\n"
         "        GlobalConstUse [15,16) \"A\"\n"
         "    DirectVarUse::LocalDirectVarUse [26,28) \"$b\"\n"
         "    ColonBlockStmt [29,34) \": B; \"\n"
         "      ExpressionStmt [31,33) \"B;\"\n"
         "        GlobalConstUse [31,32) \"B\"\n"
         "    ColonBlockStmt [38,43) \": C; \"\n"
         "      ExpressionStmt [40,42) \"C;\"\n"
         "        GlobalConstUse [40,41) \"C\"\n"},
        {u"<?php switch ($x) {; case 1: f(); case 2; default: g(); }",
         "GlobalCode\n"
         "  SwitchStmt [6,57) \"switch ($x) {; case 1: f(); case 2; defa...\"\n"
         "    DirectVarUse::LocalDirectVarUse [14,16) \"$x\"\n"
         "    CaseItem [21,33) \"case 1: f();\"\n"
         "      LongIntLiteral [26,27) \"1\"\n"
         "      ExpressionStmt [29,33) \"f();\"\n"
         "        DirectFcnCall::SimpleLocalDirectFcnCall [29,32) \"f()\"\n"
         "    CaseItem [34,41) \"case 2;\"\n"
         "      LongIntLiteral [39,40) \"2\"\n"
         "    DefaultItem [42,55) \"default: g();\"\n"
         "      ExpressionStmt [51,55) \"g();\"\n"
         "        DirectFcnCall::SimpleLocalDirectFcnCall [51,54) \"g()\"\n"},
        {u"<?php $r = match ($x) { 1, 2, => 'a', default => 'b', };",
         "GlobalCode\n"
         "  ExpressionStmt [6,56) \"$r = match ($x) { 1, 2, => 'a', default ...\"\n"
         "    ValueAssignEx [6,55) \"$r = match ($x) { 1, 2, => 'a', default ...\"\n"
         "      DirectVarUse::LocalDirectVarUse [6,8) \"$r\"\n"
         "      MatchEx [11,55) \"match ($x) { 1, 2, => 'a', default => 'b...\"\n"
         "        DirectVarUse::LocalDirectVarUse [18,20) \"$x\"\n"
         "        MatchArm [24,36) \"1, 2, => 'a'\"\n"
         "          LongIntLiteral [24,25) \"1\"\n"
         "          LongIntLiteral [27,28) \"2\"\n"
         "          StringLiteral::Utf8SimpleStringLiteral [33,36) \"'a'\"\n"
         "        MatchArm [38,52) \"default => 'b'\"\n"
         "          StringLiteral::Utf8SimpleStringLiteral [49,52) \"'b'\"\n"},
        {u"<?php try { f(); } catch (A | B $e) { } catch (A) { } finally { }",
         "GlobalCode\n"
         "  TryStmt [6,65) \"try { f(); } catch (A | B $e) { } catch ...\"\n"
         "    BlockStmt [10,18) \"{ f(); }\"\n"
         "      ExpressionStmt [12,16) \"f();\"\n"
         "        DirectFcnCall::SimpleLocalDirectFcnCall [12,15) \"f()\"\n"
         "    CatchItem [19,39) \"catch (A | B $e) { }\"\n"
         "      MultipleTypeRef [26,31) \"A | B\"\n"
         "        ClassTypeRef [26,27) \"A\"\n"
         "        ClassTypeRef [30,31) \"B\"\n"
         "      DirectVarUse::LocalDirectVarUse [32,34) \"$e\"\n"
         "      BlockStmt [36,39) \"{ }\"\n"
         "    CatchItem [40,53) \"catch (A) { }\"\n"
         "      ClassTypeRef [47,48) \"A\"\n"
         "      BlockStmt [50,53) \"{ }\"\n"
         "    FinallyItem [54,65) \"finally { }\"\n"
         "      BlockStmt [62,65) \"{ }\"\n"},
        {u"<?php for (;;) {} for ($i = 0; ; $i++): endfor;", "GlobalCode\n"
                                                             "  ForStmt [6,17) \"for (;;) {}\"\n"
                                                             "    BlockStmt [15,17) \"{}\"\n"
                                                             "  ForStmt [18,47) \"for ($i = 0; ; $i++): endfor;\"\n"
                                                             "    ValueAssignEx [23,29) \"$i = 0\"\n"
                                                             "      DirectVarUse::LocalDirectVarUse [23,25) \"$i\"\n"
                                                             "      LongIntLiteral [28,29) \"0\"\n"
                                                             "    IncDecEx [33,37) \"$i++\"\n"
                                                             "      DirectVarUse::LocalDirectVarUse [33,35) \"$i\"\n"
                                                             "    ColonBlockStmt [38,40) \": \"\n"},
        {u"<?php foreach ($a as $k => &$v) {} foreach ($a as list($x, , $y)): endforeach;",
         "GlobalCode\n"
         "  ForeachStmt [6,34) \"foreach ($a as $k => &$v) {}\"\n"
         "    DirectVarUse::LocalDirectVarUse [15,17) \"$a\"\n"
         "    DirectVarUse::LocalDirectVarUse [21,23) \"$k\"\n"
         "    DirectVarUse::LocalDirectVarUse [28,30) \"$v\"\n"
         "    BlockStmt [32,34) \"{}\"\n"
         "  ForeachStmt [35,78) \"foreach ($a as list($x, , $y)): endforea...\"\n"
         "    DirectVarUse::LocalDirectVarUse [44,46) \"$a\"\n"
         "    ArrayEx [50,64) \"list($x, , $y)\"\n"
         "      DirectVarUse::LocalDirectVarUse [55,57) \"$x\"\n"
         "      DirectVarUse::LocalDirectVarUse [61,63) \"$y\"\n"
         "    ColonBlockStmt [65,67) \": \"\n"},
        {u"<?php declare(strict_types=1); declare(ticks=1): enddeclare; const A = 1, B = 2;",
         "GlobalCode\n"
         "  DeclareStmt [6,30) \"declare(strict_types=1);\"\n"
         "    GlobalConstantDecl [14,28) \"strict_types=1\"\n"
         "      LongIntLiteral [27,28) \"1\"\n"
         "    EmptyStmt [29,30) \";\"\n"
         "  DeclareStmt [31,60) \"declare(ticks=1): enddeclare;\"\n"
         "    GlobalConstantDecl [39,46) \"ticks=1\"\n"
         "      LongIntLiteral [45,46) \"1\"\n"
         "    ColonBlockStmt [47,49) \": \"\n"
         "  GlobalConstDeclList [61,80) \"const A = 1, B = 2;\"\n"
         "    GlobalConstantDecl [67,72) \"A = 1\"\n"
         "      LongIntLiteral [71,72) \"1\"\n"
         "    GlobalConstantDecl [74,79) \"B = 2\"\n"
         "      LongIntLiteral [78,79) \"2\"\n"},
        {u"<?php function f() { static $a = 1, $b; global $c; }",
         "GlobalCode\n"
         "  FunctionDecl [6,52) \"function f() { static $a = 1, $b; global...\"\n"
         "    BlockStmt [19,52) \"{ static $a = 1, $b; global $c; }\"\n"
         "      StaticStmt [21,39) \"static $a = 1, $b;\"\n"
         "        StaticVarDecl [28,34) \"$a = 1\"\n"
         "          LongIntLiteral [33,34) \"1\"\n"
         "        StaticVarDecl [36,38) \"$b\"\n"
         "      GlobalStmt [40,50) \"global $c;\"\n"
         "        DirectVarUse::LocalDirectVarUse [47,49) \"$c\"\n"},
        // Attributes end up on the declaration, at the top level and inside blocks.
        {u"<?php #[A, B(1),] #[C] function f() {} { #[D] function g() {} }",
         "GlobalCode\n"
         "  FunctionDecl [23,38) \"function f() {}\"\n"
         "    AttributeGroup [6,17) \"#[A, B(1),]\"\n"
         "      AttributeElement [8,9) \"A\"\n"
         "        ClassTypeRef [8,9) \"A\"\n"
         "      AttributeElement [11,15) \"B(1)\"\n"
         "        ClassTypeRef [11,12) \"B\"\n"
         "        LongIntLiteral [13,14) \"1\"\n"
         "    AttributeGroup [18,22) \"#[C]\"\n"
         "      AttributeElement [20,21) \"C\"\n"
         "        ClassTypeRef [20,21) \"C\"\n"
         "    BlockStmt [36,38) \"{}\"\n"
         "  BlockStmt [39,63) \"{ #[D] function g() {} }\"\n"
         "    FunctionDecl [46,61) \"function g() {}\"\n"
         "      AttributeGroup [41,45) \"#[D]\"\n"
         "        AttributeElement [43,44) \"D\"\n"
         "          ClassTypeRef [43,44) \"D\"\n"
         "      BlockStmt [59,61) \"{}\"\n"},
        {u"<?php #[A] class C {} #[B] trait T {} { #[C] interface I {} #[D] enum E {} }",
         "GlobalCode\n"
         "  NamedTypeDecl [11,21) \"class C {}\"\n"
         "    AttributeGroup [6,10) \"#[A]\"\n"
         "      AttributeElement [8,9) \"A\"\n"
         "        ClassTypeRef [8,9) \"A\"\n"
         "  NamedTypeDecl [27,37) \"trait T {}\"\n"
         "    AttributeGroup [22,26) \"#[B]\"\n"
         "      AttributeElement [24,25) \"B\"\n"
         "        ClassTypeRef [24,25) \"B\"\n"
         "  BlockStmt [38,76) \"{ #[C] interface I {} #[D] enum E {} }\"\n"
         "    NamedTypeDecl [45,59) \"interface I {}\"\n"
         "      AttributeGroup [40,44) \"#[C]\"\n"
         "        AttributeElement [42,43) \"C\"\n"
         "          ClassTypeRef [42,43) \"C\"\n"
         "    NamedTypeDecl [65,74) \"enum E {}\"\n"
         "      AttributeGroup [60,64) \"#[D]\"\n"
         "        AttributeElement [62,63) \"D\"\n"
         "          ClassTypeRef [62,63) \"D\"\n"},
        // A closing tag in statement position makes no statement; a written ";" does.
        {u"<?php ?>x<?php ;", "GlobalCode\n"
                              "  EchoStmt::HtmlCode [8,9) \"x\"\n"
                              "    StringLiteral::Utf8StringLiteral [8,9) \"x\"\n"
                              "  EmptyStmt [15,16) \";\"\n"},
    };
    for (const Case& c : cases) {
        // A new sink for each case keeps the errors of one source from being counted against the
        // next.
        RecordingSink sink;
        auto unit = Parse(c.Code, &sink);
        // This ends the whole test and not just the case, so the sources after a failing one are
        // not tried. The source is streamed because the table has no case names.
        ASSERT_NE(unit->Ast(), nullptr) << Utf8(c.Code);
        // The dump needs the same source again, as the quoted text on each line is cut out of it
        // by offset.
        EXPECT_EQ(testing::DumpTree(unit->Ast(), c.Code), c.Dump) << Utf8(c.Code);
        // The tree alone is not enough, since a parse can report an error and still give a tree,
        // as the unset test below shows.
        EXPECT_TRUE(sink.Errors.empty()) << Utf8(c.Code);
    }
}

// Follows the chain from Conditions() through Next() and compares each link with a table row: its
// own span, its condition and, in the colon form, the block with the keyword that closed it.
TEST(ParserStatementsTest, IfPartsKeepSpansConditionsAndClosingKeywords) {
    struct Part {
        const char16_t* Span;
        const char16_t* ConditionSpan;   // null: no condition
        // The closing keyword belongs to the block before it. In "if ($a): A; elseif ($b): B;
        // else: C; endif;" the first block is closed by T_ELSEIF, the second by T_ELSE and the
        // third by T_ENDIF.
        Tokens Closing;                  // 0: not a colon block
        const char16_t* Block = nullptr; // a colon block's span: from its ":" to the closing keyword
    };
    struct Case {
        const char16_t* Code;
        std::vector<Part> Parts;
    };
    // The second source has two spaces before its last colon. They belong to the span of the part,
    // "elseif ($b)  : ", but neither to the condition span "($b)" nor to the block, which starts
    // at the colon. Its blocks are also empty, and still have a span that runs up to the next
    // keyword.
    const Case cases[] = {
        {u"<?php if ($a): A; elseif ($b): B; else: C; endif;",
         {{u"if ($a): A; ", u"($a)", Tokens::T_ELSEIF, u": A; "},
          {u"elseif ($b): B; ", u"($b)", Tokens::T_ELSE, u": B; "},
          {u"else: C; ", nullptr, Tokens::T_ENDIF, u": C; "}}},
        {u"<?php if ($a): elseif ($b)  : endif;",
         {{u"if ($a): ", u"($a)", Tokens::T_ELSEIF, u": "}, {u"elseif ($b)  : ", u"($b)", Tokens::T_ENDIF, u": "}}},
        {u"<?php if ($a) A; else B;", {{u"if ($a) A;", u"($a)", Tokens{}}, {u"else B;", nullptr, Tokens{}}}},
        {u"<?php if ($a) {} elseif ($b) {}",
         {{u"if ($a) {}", u"($a)", Tokens{}}, {u"elseif ($b) {}", u"($b)", Tokens{}}}},
    };
    for (const Case& c : cases) {
        std::u16string code = c.Code;
        auto unit = Parse(code);
        auto* statement = As<ast::IfStmt>(OnlyStatement(*unit));
        ASSERT_NE(statement, nullptr) << Utf8(code);
        std::size_t i = 0;
        // The index moves along with the chain, so part i is compared with row i. The order of the
        // rows is therefore the source order of if, elseif and else.
        for (ast::ConditionalStmt* part = statement->Conditions(); part; part = part->Next(), ++i) {
            // Stops before the table is read past its end when the chain has more links than
            // expected. The opposite case, a chain that is too short, is caught by the count after
            // the loop.
            ASSERT_LT(i, c.Parts.size()) << Utf8(code);
            const Part& expected = c.Parts[i];
            EXPECT_EQ(Text(code, part->Span()), expected.Span) << Utf8(code) << " part " << i;
            // An else part has no condition, and both signs of that are checked: a null expression
            // and an invalid span. Code that reads the span without looking at the expression
            // depends on the second.
            if (expected.ConditionSpan) {
                EXPECT_NE(part->Condition(), nullptr);
                EXPECT_EQ(Text(code, part->ConditionSpan()), expected.ConditionSpan) << Utf8(code) << " part " << i;
            } else {
                EXPECT_EQ(part->Condition(), nullptr);
                EXPECT_FALSE(part->ConditionSpan().IsValid()) << Utf8(code) << " part " << i;
            }
            // A plain dynamic_cast is used instead of As(), because null is the right answer for
            // the brace and single-statement forms and must not be recorded as a failure.
            auto* colon = dynamic_cast<ast::ColonBlockStmt*>(part->Statement());
            // Tokens{} is the zero value that the table uses for "not a colon block", so here the
            // cast has to have failed.
            if (expected.Closing == Tokens{}) {
                EXPECT_EQ(colon, nullptr) << Utf8(code) << " part " << i;
            } else if (colon) {
                EXPECT_EQ(colon->ClosingToken(), expected.Closing) << Utf8(code) << " part " << i;
                EXPECT_EQ(Text(code, colon->Span()), expected.Block) << Utf8(code) << " part " << i;
            } else {
                // A row that expects a colon block but finds another statement fails here, without
                // touching the null pointer, and the loop goes on to the next part.
                ADD_FAILURE() << Utf8(code) << " part " << i << " has no colon block";
            }
        }
        EXPECT_EQ(i, c.Parts.size()) << Utf8(code);
    }
}

// The four sources cross the brace and colon forms with an optional leading ";", and the last one
// also separates its items with ";" instead of ":". Everything but the closing token must come out
// the same, so one set of checks serves all four.
TEST(ParserStatementsTest, SwitchFormsGiveTheSameItemsAndTheirClosingToken) {
    struct Case {
        const char16_t* Code;
        Tokens Closing;
        // The closing token's span covers the keyword alone: the ";" after "endswitch" is not part
        // of it.
        const char16_t* ClosingText;
    };
    const Case cases[] = {
        {u"<?php switch ($x) { case 1: f(); default: }", Tokens::T_RBRACE, u"}"},
        {u"<?php switch ($x) {; case 1: f(); default: }", Tokens::T_RBRACE, u"}"},
        {u"<?php switch ($x): case 1: f(); default: endswitch;", Tokens::T_ENDSWITCH, u"endswitch"},
        {u"<?php switch ($x): ; case 1; f(); default; endswitch;", Tokens::T_ENDSWITCH, u"endswitch"},
    };
    for (const Case& c : cases) {
        std::u16string code = c.Code;
        auto unit = Parse(code);
        auto* statement = As<ast::SwitchStmt>(OnlyStatement(*unit));
        ASSERT_NE(statement, nullptr) << Utf8(code);
        // The span of the switched value includes its parentheses.
        EXPECT_EQ(Text(code, statement->ValueSpan()), u"($x)");
        EXPECT_EQ(statement->ClosingToken(), c.Closing) << Utf8(code);
        EXPECT_EQ(Text(code, statement->ClosingTokenSpan()), c.ClosingText) << Utf8(code);
        // A leading ";" must not add an item, so the count stays at 2. The assertion also guards
        // the two indexes below.
        ASSERT_EQ(statement->Cases().size(), 2u) << Utf8(code);
        auto* first = As<ast::CaseItem>(statement->Cases()[0]);
        ASSERT_NE(first, nullptr);
        // The one statement is f();. In the last source, "case 1; f();", the ";" after the 1 is a
        // separator and must not become an empty statement.
        EXPECT_EQ(first->Statements().size(), 1u);
        // Only the first six characters are compared because the separator that follows differs
        // between the sources.
        EXPECT_EQ(Text(code, first->Span()).substr(0, 6), u"case 1");
        EXPECT_EQ(Text(code, first->Span()).back(), u';'); // ends with its last statement
        auto* last = As<ast::DefaultItem>(statement->Cases()[1]);
        ASSERT_NE(last, nullptr);
        // The 7 is the length of "default", so the index picks the character right after the
        // keyword: ":" in the first three sources and ";" in the last. The keyword occurs once in
        // each source, which is what makes find() enough.
        EXPECT_TRUE(last->Statements().empty());
        // An empty default item spans its keyword and its separator.
        EXPECT_EQ(Text(code, last->Span()), std::u16string(u"default") + code[code.find(u"default") + 7]);
    }
}

TEST(ParserStatementsTest, UnsetKeepsTheTrailingCommaMarkerAndChecksItsVariables) {
    // A factory with a sink reports the operands that are not variables.
    class CheckingFactory final : public BasicNodesFactory {
    public:
        // The base class gets the unit, and the sink is only borrowed, so it has to outlive the
        // factory. The loop below ensures this by declaring the sink first.
        CheckingFactory(CodeSourceUnit* unit, IErrorSink<Span>* sink) : BasicNodesFactory(unit), sink_(sink) {}
        // This override is the switch for the operand check: the sink returned here is where the
        // reports about operands that are not variables arrive.
        IErrorSink<Span>* CheckingErrorSink() const override { return sink_; }

    private:
        IErrorSink<Span>* sink_;
    };
    struct Case {
        const char16_t* Code;
        // A trailing comma counts as an entry: "unset($a, $b,)" has 3, the last of them null,
        // while "unset($a, $b)" has 2. Code that walks the list has to expect that null.
        std::size_t Entries;
        bool TrailingNull;
        std::vector<const char16_t*> Reported;
    };
    const Case cases[] = {
        {u"<?php unset($a, $b,);", 3, true, {}},
        {u"<?php unset($a, $b);", 2, false, {}},
        {u"<?php unset($a->b, $c[0]);", 2, false, {}},
        // A call cannot be unset: reported, and still in the tree.
        {u"<?php unset($a, f(), $b->m());", 3, false, {u"f()", u"$b->m()"}},
    };
    for (const Case& c : cases) {
        std::u16string code = c.Code;
        RecordingSink sink;
        // Parse() has no parameter for a factory, so the unit is built here and parsed with the
        // checking one. The unit comes before the factory because the factory is constructed with
        // its address.
        CodeSourceUnit unit(code, u"test.php", LanguageFeatures::PhpLevel82);
        CheckingFactory factory(&unit, &sink);
        // The same sink is given to the parse and to the factory, so the count checked below would
        // also include an unexpected syntax error.
        unit.Parse(&factory, &sink);
        auto* statement = As<ast::UnsetStmt>(OnlyStatement(unit));
        ASSERT_NE(statement, nullptr) << Utf8(code);
        // Fatal, because back() on an empty list is undefined. The table has no row with fewer
        // than two entries.
        ASSERT_EQ(statement->VarList().size(), c.Entries) << Utf8(code);
        EXPECT_EQ(statement->VarList().back() == nullptr, c.TrailingNull) << Utf8(code);
        // The counts must match before the loop reads sink.Errors by the indexes of the expected
        // list.
        ASSERT_EQ(sink.Errors.size(), c.Reported.size()) << Utf8(code);
        for (std::size_t i = 0; i < c.Reported.size(); ++i) {
            // Reports come in operand order, f() before $b->m(), and each one covers the whole
            // call expression, not just its name.
            EXPECT_EQ(sink.Errors[i].Id, 2015);
            EXPECT_EQ(Text(code, sink.Errors[i].Position), c.Reported[i]);
        }
    }
}

TEST(ParserStatementsTest, LoopKeywordAndHeaderSpans) {
    // The ";" after "while ($x)" ends the do loop, so the "while ($y)" that follows has to start a
    // second statement and not be taken as more of the first. The count of 3 depends on it.
    std::u16string code = u"<?php do { } while ($x); while ($y) { } for ($i = 0; $i; ) {}";
    auto unit = Parse(code);
    auto statements = TopStatements(*unit, 3);
    ASSERT_FALSE(statements.empty());
    // Both loops are the same node type, so the type cannot tell them apart. LoopKind() carries
    // the difference, which the last expectation of this test checks.
    auto* doWhile = As<ast::WhileStmt>(statements[0]);
    auto* plainWhile = As<ast::WhileStmt>(statements[1]);
    auto* loop = As<ast::ForStmt>(statements[2]);
    ASSERT_TRUE(doWhile && plainWhile && loop);
    EXPECT_EQ(Text(code, doWhile->WhileKeywordSpan()), u"while");
    // As with the switch value, the parentheses belong to the condition span in both forms of the
    // loop.
    EXPECT_EQ(Text(code, doWhile->ConditionSpan()), u"($x)");
    EXPECT_EQ(Text(code, plainWhile->WhileKeywordSpan()), u"while");
    EXPECT_EQ(Text(code, plainWhile->ConditionSpan()), u"($y)");
    EXPECT_NE(doWhile->LoopKind(), plainWhile->LoopKind());
}

TEST(ParserStatementsTest, ForeachTargetsByReferenceAndAsLists) {
    // The second and third loops destructure the same way and differ only in how the list is
    // written, which is why one loop body below can check both.
    std::u16string code = u"<?php foreach ($a as $k => &$v) {} foreach ($a as [$x, $y]) {} foreach ($a as list($z)) {}";
    auto unit = Parse(code);
    auto statements = TopStatements(*unit, 3);
    ASSERT_FALSE(statements.empty());
    auto* byReference = As<ast::ForeachStmt>(statements[0]);
    ASSERT_NE(byReference, nullptr);
    // The key target is null when the loop has no "=>", so it has to be checked before it is used.
    ASSERT_NE(byReference->KeyTarget(), nullptr);
    EXPECT_FALSE(byReference->KeyTarget()->IsReference());
    // The "&" is kept as a flag of the target and stays outside its span: the text compared next
    // is "$v", not "&$v".
    EXPECT_TRUE(byReference->ValueTarget()->IsReference());
    EXPECT_EQ(Text(code, byReference->ValueTarget()->Span()), u"$v");
    for (std::size_t i = 1; i < 3; ++i) {
        auto* destructuring = As<ast::ForeachStmt>(statements[i]);
        ASSERT_NE(destructuring, nullptr);
        EXPECT_EQ(destructuring->KeyTarget(), nullptr);
        auto* list = As<ast::ArrayEx>(destructuring->ValueTarget()->Target());
        ASSERT_NE(list, nullptr);
        // Both spellings must carry the list flag. Here [$x, $y] is a target to assign to and not
        // an array value, although an array literal looks the same.
        EXPECT_TRUE(list->ArrayFlags() & ast::ArrayEx::IsList);
        EXPECT_EQ(list->IsShortSyntax(), i == 1); // [..] is the short form, list(..) is not
    }
}

TEST(ParserStatementsTest, FunctionsInsideBracketedBodiesAreConditional) {
    // Function names are single letters in source order, so that the result can be written as one
    // short string. A function follows each of the conditional bodies or a later one does: b comes
    // after the if and h after the while, which shows that the conditional state ends with its
    // body.
    std::u16string code = u"<?php if ($a) { function a() {} } { function b() {} } declare(ticks=1) { function c() {} }"
                          u" try { function d() {} } catch (E $e) { function e() {} } finally { function f() {} }"
                          u" while (0) { function g() {} } function h() {}";
    auto unit = Parse(code);
    ASSERT_NE(unit->Ast(), nullptr);
    std::string conditional;
    // Collects one letter and one sign per function: "a+" for a conditional function named a, "b-"
    // for an unconditional one named b.
    struct Walker : TreeVisitor {
        // The pointer has no initial value, so it must be set before the walk starts.
        std::string* Out;
        // The override calls the base visit after adding its text, so that the walk goes on into
        // the children of the function. Casting the first UTF-16 unit to char is fine because the
        // names in this source are ASCII.
        void VisitFunctionDecl(ast::FunctionDecl& x) override {
            *Out +=
                std::string(1, static_cast<char>(x.Name().Name().Value().View()[0])) + (x.IsConditional() ? "+" : "-");
            TreeVisitor::VisitFunctionDecl(x);
        }
    } walker;
    walker.Out = &conditional;
    unit->Ast()->VisitMe(walker);
    // Only if, catch, finally and loop bodies open a conditional scope.
    EXPECT_EQ(conditional, "a+b-c-d-e+f+g+h-");
}

// None of these comments stands before a declaration that could take it. Each must become a
// statement in the block where it was written, and must not be carried over to the next block or
// dropped at the closing brace or keyword.
TEST(ParserStatementsTest, StrayDocCommentsStayInsideTheirBlocks) {
    struct Case {
        const char16_t* Code;
        const char* Dump;
    };
    const Case cases[] = {
        {u"<?php try { /** a */ } catch (E $e) { /** b */ } finally { /** c */ }",
         "GlobalCode\n"
         "  TryStmt [6,69) \"try { /** a */ } catch (E $e) { /** b */...\"\n"
         "    BlockStmt [10,22) \"{ /** a */ }\"\n"
         "      PHPDocStmt [12,20) \"/** a */\"\n"
         "        quorvale::php::syntax::PHPDocBlock [12,20) \"/** a */\"\n"
         "    CatchItem [23,48) \"catch (E $e) { /** b */ }\"\n"
         "      ClassTypeRef [30,31) \"E\"\n"
         "      DirectVarUse::LocalDirectVarUse [32,34) \"$e\"\n"
         "      BlockStmt [36,48) \"{ /** b */ }\"\n"
         "        PHPDocStmt [38,46) \"/** b */\"\n"
         "          quorvale::php::syntax::PHPDocBlock [38,46) \"/** b */\"\n"
         "    FinallyItem [49,69) \"finally { /** c */ }\"\n"
         "      BlockStmt [57,69) \"{ /** c */ }\"\n"
         "        PHPDocStmt [59,67) \"/** c */\"\n"
         "          quorvale::php::syntax::PHPDocBlock [59,67) \"/** c */\"\n"},
        {u"<?php while (1): /** d */ endwhile;", "GlobalCode\n"
                                                 "  WhileStmt [6,35) \"while (1): /** d */ endwhile;\"\n"
                                                 "    LongIntLiteral [13,14) \"1\"\n"
                                                 "    ColonBlockStmt [15,26) \": /** d */ \"\n"
                                                 "      PHPDocStmt [17,25) \"/** d */\"\n"
                                                 "        quorvale::php::syntax::PHPDocBlock [17,25) \"/** d */\"\n"},
        {u"<?php if (1): /** g */ else: /** h */ endif;",
         "GlobalCode\n"
         "  IfStmt [6,38) \"if (1): /** g */ else: /** h */ \"\n"
         "    LongIntLiteral [10,11) \"1\"\n"
         "    ColonBlockStmt [12,23) \": /** g */ \"\n"
         "      PHPDocStmt [14,22) \"/** g */\"\n"
         "        quorvale::php::syntax::PHPDocBlock [14,22) \"/** g */\"\n"
         "    ColonBlockStmt [27,38) \": /** h */ \"\n"
         "      PHPDocStmt [29,37) \"/** h */\"\n"
         "        quorvale::php::syntax::PHPDocBlock [29,37) \"/** h */\"\n"},
        {u"<?php switch (1) { case 1: f(); /** e */ g(); }",
         "GlobalCode\n"
         "  SwitchStmt [6,47) \"switch (1) { case 1: f(); /** e */ g(); ...\"\n"
         "    LongIntLiteral [14,15) \"1\"\n"
         "    CaseItem [19,45) \"case 1: f(); /** e */ g();\"\n"
         "      LongIntLiteral [24,25) \"1\"\n"
         "      ExpressionStmt [27,31) \"f();\"\n"
         "        DirectFcnCall::SimpleLocalDirectFcnCall [27,30) \"f()\"\n"
         "      PHPDocStmt [32,40) \"/** e */\"\n"
         "        quorvale::php::syntax::PHPDocBlock [32,40) \"/** e */\"\n"
         "      ExpressionStmt [41,45) \"g();\"\n"
         "        DirectFcnCall::SimpleLocalDirectFcnCall [41,44) \"g()\"\n"},
    };
    for (const Case& c : cases) {
        auto unit = Parse(c.Code);
        ASSERT_NE(unit->Ast(), nullptr) << Utf8(c.Code);
        EXPECT_EQ(testing::DumpTree(unit->Ast(), c.Code), c.Dump) << Utf8(c.Code);
    }
}

TEST(ParserStatementsTest, NamespacesAndGlobalConstantsTakeTheirDocComment) {
    // A namespace without braces takes in what follows it up to the next namespace, so the
    // constant is a child of A. That gives 2 top-level statements and not 3.
    std::u16string code = u"<?php /** n */ namespace A; /** c */ const X = 1; namespace B { }";
    auto unit = Parse(code);
    auto statements = TopStatements(*unit, 2);
    ASSERT_FALSE(statements.empty());
    auto* first = As<ast::NamespaceDecl>(statements[0]);
    ASSERT_NE(first, nullptr);
    // The cast gives null both when there is no comment and when something of another type is
    // attached, and the assertion after it stops the test in either case.
    auto* doc = dynamic_cast<PHPDocBlock*>(PHPDocBlockHelper::GetPHPDoc(first));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Text(code, doc->Span()), u"/** n */");
    ASSERT_NE(first->Body(), nullptr);
    // The namespace's own comment must not show up as a statement in its body, so the constant
    // declaration is the only one there.
    ASSERT_EQ(first->Body()->Statements().size(), 1u);
    auto* constants = As<ast::GlobalConstDeclList>(first->Body()->Statements()[0]);
    ASSERT_NE(constants, nullptr);
    // The comment is attached to the whole declaration list, not looked up on the single constant
    // X.
    doc = dynamic_cast<PHPDocBlock*>(PHPDocBlockHelper::GetPHPDoc(constants));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Text(code, doc->Span()), u"/** c */");
    EXPECT_EQ(PHPDocBlockHelper::GetPHPDoc(statements[1]), nullptr);
}

TEST(ParserStatementsTest, AttributedGlobalConstantsKeepAttributesOutsideTheirSpan) {
    std::u16string code = u"<?php /** c */ #[A] #[B(1)] const X = 1, Y = 2;";
    // Attributes on global constants need PHP 8.5, so this test bypasses Parse() and its fixed 8.2
    // level.
    auto unit = CodeSourceUnit::ParseCode(code, u"test.php", nullptr, nullptr, LanguageFeatures::PhpLevel85);
    auto* constants = As<ast::GlobalConstDeclList>(OnlyStatement(*unit));
    ASSERT_NE(constants, nullptr);
    // Neither the comment nor the attributes widen the span, which starts at the "const" keyword.
    // This matches the function and type declarations in the golden trees.
    EXPECT_EQ(Text(code, constants->Span()), u"const X = 1, Y = 2;");
    EXPECT_EQ(constants->Constants().size(), 2u);
    // The two attributes are written as two groups with one attribute each, and both are found on
    // the list that declares X and Y together.
    EXPECT_EQ(ast::AstExtensions::GetAttributes(*constants).size(), 2u);
    // The doc comment before the attributes documents the constants.
    auto* doc = dynamic_cast<PHPDocBlock*>(PHPDocBlockHelper::GetPHPDoc(constants));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Text(code, doc->Span()), u"/** c */");
}

// Each source is parsed twice, at the last level that must refuse it and at the level right after
// that. Together the two runs fix the exact version at which the syntax starts to work.
TEST(ParserStatementsTest, SyntaxNewerThanTheLevelIsASyntaxErrorAtPhpsToken) {
    using LF = LanguageFeatures;
    struct Case {
        const char16_t* Code;
        LF Newest;             // the highest level that refuses it
        const char16_t* Token; // the token the error names
    };
    // The error belongs at the first token that the older grammar cannot accept, not at the start
    // of the construct. In "#[A] const X = 1;" the attribute itself is fine, so the error names
    // "const"; in "new A()->m();" the new expression is fine and the error names "->".
    const Case cases[] = {
        {u"<?php #[A] const X = 1;", LF::PhpLevel84, u"const"},
        {u"<?php class C { function __construct(final public $x) {} }", LF::PhpLevel84, u"final"},
        {u"<?php new A()->m();", LF::PhpLevel83, u"->"},
        {u"<?php new A()::X;", LF::PhpLevel83, u"::"},
        {u"<?php $v = new A()[0];", LF::PhpLevel83, u"["},
        {u"<?php new class {}->m();", LF::PhpLevel83, u"->"},
        {u"<?php new A()();", LF::PhpLevel83, u"("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.Code));
        std::u16string code = c.Code;
        RecordingSink below;
        // ParseCode is called directly here because the level changes from row to row.
        auto refused = CodeSourceUnit::ParseCode(code, u"test.php", nullptr, &below, c.Newest);
        EXPECT_EQ(refused->Ast(), nullptr);
        // Exactly one error is expected, so a refused source must not set off follow-up reports.
        // The assertion also guards the reads of Errors[0].
        ASSERT_EQ(below.Errors.size(), 1u);
        EXPECT_EQ(below.Errors[0].Id, FatalErrors::syntax_error.Id());
        EXPECT_EQ(Text(code, below.Errors[0].Position), c.Token);
        // Computes the level after c.Newest. This works for levels that are bit masks in which
        // each one adds a single bit to the one before: shifting 0111 gives 1110, and or-ing the
        // lowest level back in fills the gap and gives 1111. A level that breaks this pattern
        // would need its successor named in the table instead.
        const LF next = static_cast<LF>((static_cast<int32_t>(c.Newest) << 1) | static_cast<int32_t>(LF::PhpLevel54));
        // A second sink keeps the error of the refused parse out of the check that the accepted
        // one is silent.
        RecordingSink at;
        auto accepted = CodeSourceUnit::ParseCode(code, u"test.php", nullptr, &at, next);
        EXPECT_NE(accepted->Ast(), nullptr);
        EXPECT_TRUE(at.Errors.empty());
    }
}

TEST(ParserStatementsTest, HaltCompilerBelowTheTopLevelIsReported) {
    struct Case {
        const char16_t* Code;
        bool Reported;
    };
    // The first source puts the statement at the top level, where it is allowed and the text after
    // it is not parsed as code. The other two nest it in a function and in an if body, and both
    // must be reported.
    const Case cases[] = {
        {u"<?php __halt_compiler(); trailing bytes", false},
        {u"<?php function f() { __halt_compiler(); }", true},
        {u"<?php if ($a) { __halt_compiler(); }", true},
    };
    for (const Case& c : cases) {
        std::u16string code = c.Code;
        RecordingSink sink;
        auto unit = Parse(code, &sink);
        if (!c.Reported) {
            ASSERT_NE(unit->Ast(), nullptr) << Utf8(code);
            // The rest of the file becomes an inline text node that starts right at the end of the
            // statement. The space before "trailing" is kept, which is why the node is [24,39)
            // with 15 characters.
            EXPECT_EQ(testing::DumpTree(unit->Ast(), code), "GlobalCode\n"
                                                            "  HaltCompiler [6,24) \"__halt_compiler();\"\n"
                                                            "  EchoStmt::HtmlCode [24,39) \" trailing bytes\"\n"
                                                            "    StringLiteral::Utf8StringLiteral [24,39) \" "
                                                            "trailing bytes\"\n");
            EXPECT_TRUE(sink.Errors.empty()) << Utf8(code);
            continue;
        }
        // The lexer reads everything after the statement as inline text, so a
        // nested one also ends in a syntax error at the missing brace; the
        // statement's own diagnostic comes first.
        ASSERT_FALSE(sink.Errors.empty()) << Utf8(code);
        // Only the first error is looked at, and its position covers the whole statement including
        // the ";".
        EXPECT_EQ(sink.Errors[0].Id, 2008);
        EXPECT_EQ(Text(code, sink.Errors[0].Position), u"__halt_compiler();");
    }
}

TEST(ParserStatementsTest, GlobalConstantsCarryTheConditionalMarkerOnlyWhenAsked) {
    // Nothing is parsed here. The unit exists so that the factory can be created, and the node is
    // then built by calling the factory directly.
    CodeSourceUnit unit(u"<?php", u"test.php", LanguageFeatures::PhpLevel82);
    BasicNodesFactory factory(&unit);
    // The spans are made up as start and length for an imagined "A = 1": the name at offset 0, the
    // value at offset 4 and the whole declaration 5 long. They have no relation to the text of the
    // unit.
    auto* value = factory.Literal(Span(4, 1), int64_t{1}, u"1");
    // The two rounds differ only in the flag, so a marker that was set without being asked for
    // fails the first round, and one that was lost fails the second.
    for (bool conditional : {false, true}) {
        auto* constant =
            As<ast::GlobalConstantDecl>(factory.GlobalConstDecl(Span(0, 5), conditional, u"A", Span(0, 1), value));
        ASSERT_NE(constant, nullptr);
        EXPECT_EQ(constant->IsConditional(), conditional);
        EXPECT_EQ(constant->Name(), u"A");
        EXPECT_EQ(constant->NameSpan(), Span(0, 1));
        // Compares pointers: the declaration must refer to the very node it was given, not to an
        // equal one.
        EXPECT_EQ(constant->Initializer(), value);
    }
}

TEST(ParserStatementsTest, AParserReusedAfterAFailedParseKeepsNothingOfIt) {
    // The first text stops with a switch, an if chain and a match still open.
    const std::u16string texts[] = {u"<?php switch ($x) { case 1: if ($a): f(); elseif ($b): $m = match ($c) { 1 =>",
                                    u"<?php switch ($y): case 2: if ($d): g(); endif; endswitch;"};
    // Declared outside the loop, so that the second round starts with whatever the first one left
    // behind in the parser.
    Parser parser;
    std::string dumps[2];
    for (int i = 0; i < 2; ++i) {
        // The unit, factory, sink and token provider are new in each round. If anything of the
        // first text turns up in the second tree, it can only have come through the parser.
        CodeSourceUnit unit(texts[i], u"test.php", LanguageFeatures::PhpLevel82);
        BasicNodesFactory factory(&unit);
        RecordingSink sink;
        LexerTokenProvider provider(texts[i], LanguageFeatures::PhpLevel82, &sink, &factory, &unit.Arena());
        ast::LangElement* root = parser.Parse(&provider, &factory, LanguageFeatures::PhpLevel82, &sink, &unit.Arena());
        // The dump is made inside the loop because the tree belongs to this round's unit and its
        // arena. The string outlives them, and a failed parse is stored as a fixed text so that
        // both results can be compared in the same way.
        dumps[i] = root ? testing::DumpTree(root, texts[i]) : "NO TREE";
        (void)parser.TakeNamingContexts();
    }
    EXPECT_EQ(dumps[0], "NO TREE");
    // The second text also has a switch and an if chain, so leftovers would be visible as extra
    // nodes, such as a case with the value 1 or a condition on $a or $b. The expected tree holds
    // just "case 2" and $d. The item ends at 41, where "endif" starts, while the switch runs on to
    // 58 and includes "endswitch;".
    EXPECT_EQ(dumps[1], "GlobalCode\n"
                        "  SwitchStmt [6,58) \"switch ($y): case 2: if ($d): g(); endif...\"\n"
                        "    DirectVarUse::LocalDirectVarUse [14,16) \"$y\"\n"
                        "    CaseItem [19,41) \"case 2: if ($d): g(); \"\n"
                        "      LongIntLiteral [24,25) \"2\"\n"
                        "      IfStmt [27,41) \"if ($d): g(); \"\n"
                        "        DirectVarUse::LocalDirectVarUse [31,33) \"$d\"\n"
                        "        ColonBlockStmt [34,41) \": g(); \"\n"
                        "          ExpressionStmt [36,40) \"g();\"\n"
                        "            DirectFcnCall::SimpleLocalDirectFcnCall [36,39) \"g()\"\n");
}

} // namespace
} // namespace quorvale::php::syntax
