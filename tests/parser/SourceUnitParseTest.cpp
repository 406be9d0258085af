// A parse from text to a `GlobalCode` tree: source units, the default factory and the first actions.
#include "ParserTestSupport.h"
#include "TreeDump.h"

#include "parser/BasicNodesFactory.h"
#include "parser/CodeSourceUnit.h"
#include "parser/LexerTokenProvider.h"
#include "parser/Parser.h"
#include "parser/UpdateParentHelper.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"

#include "text/Utf.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace quorvale::php::syntax {
namespace {

using testing::RecordingSink;

std::unique_ptr<CodeSourceUnit> ParseText(std::u16string code, IErrorSink<Span>* errors = nullptr, int32_t shift = 0) {
    return CodeSourceUnit::ParseCode(std::move(code), u"test.php", nullptr, errors, LanguageFeatures::PhpLevel82,
                                     LexicalStates::INITIAL, shift);
}

template <class T>
T* As(ast::LangElement* element) {
    auto* typed = dynamic_cast<T*>(element);
    EXPECT_NE(typed, nullptr) << (element ? typeid(*element).name() : "null");
    return typed;
}

TEST(SourceUnitParseTest, EmptyTextGivesRootWithoutStatements) {
    for (const char16_t* text : {u"", u"<?php ", u"<?php\n// only a comment\n"}) {
        auto unit = ParseText(text);
        ASSERT_NE(unit->Ast(), nullptr);
        EXPECT_TRUE(unit->Ast()->Statements().empty());
        EXPECT_EQ(unit->Ast()->ContainingElement(), nullptr);
        EXPECT_EQ(unit->Ast()->SourceUnit(), unit.get());
    }
}

TEST(SourceUnitParseTest, AParsedTreeHoldsLittleMoreThanItUsesAndReadsTheSame) {
    // Two small files and a large one of many distinct texts, each read after
    // the parse gave back the arena's tail.
    std::u16string many = u"<?php ";
    for (int i = 0; i < 4000; ++i) {
        std::string line =
            "$v" + std::to_string(i) + " = f" + std::to_string(i % 50) + "('s" + std::to_string(i) + "');\n";
        many.append(line.begin(), line.end());
    }
    for (const std::u16string& code : {std::u16string(u"<?php echo 1;"),
                                       std::u16string(u"<?php class A { function f($a) { return $a + 1; } }"), many}) {
        auto unit = ParseText(code);
        ASSERT_NE(unit->Ast(), nullptr);
        // A small tree no longer holds a whole first block (8 KiB).
        if (ast::NodeArena::GivesBackTails() && code.size() < 100) {
            EXPECT_LT(unit->Arena().BytesReserved(), 8192u) << code.size();
        }
        // Texts stored with the tree stay readable: the last assignment's
        // variable and string.
        if (code.size() > 1000) {
            ASSERT_EQ(unit->Ast()->Statements().size(), 4000u);
            auto* statement = As<ast::ExpressionStmt>(unit->Ast()->Statements().back());
            ASSERT_NE(statement, nullptr);
            auto* assign = As<ast::ValueAssignEx>(statement->Expression());
            ASSERT_NE(assign, nullptr);
            EXPECT_EQ(As<ast::DirectVarUse>(assign->Target())->Variable().View(), u"v3999");
        }
    }
}

TEST(SourceUnitParseTest, StatementsAndExpressionsWithParentsAndSpans) {
    std::u16string code = u"<?php echo 1, 'a'; $x = 2 + 3.5; return;";
    auto unit = ParseText(code);
    ast::GlobalCode* root = unit->Ast();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->Statements().size(), 3u);

    auto* echo = As<ast::EchoStmt::MultiEcho>(root->Statements()[0]);
    ASSERT_NE(echo, nullptr);
    EXPECT_EQ(echo->Span(), Span(6, 12)); // "echo 1, 'a';"

    auto* statement = As<ast::ExpressionStmt>(root->Statements()[1]);
    ASSERT_NE(statement, nullptr);
    auto* assign = As<ast::ValueAssignEx>(statement->Expression());
    ASSERT_NE(assign, nullptr);
    auto* target = As<ast::DirectVarUse>(assign->Target());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Variable().View(), u"x");
    EXPECT_EQ(target->Span(), Span(19, 2));
    auto* sum = As<ast::BinaryEx>(assign->RValue());
    ASSERT_NE(sum, nullptr);
    auto* three = As<ast::DoubleLiteral>(sum->Right());
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->Value(), 3.5);
    EXPECT_EQ(As<ast::LongIntLiteral>(sum->Left())->Value(), 2);

    auto* jump = As<ast::JumpStmt>(root->Statements()[2]);
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->Type(), ast::JumpStmt::Types::Return);

    // Parents: statements under the root, each child under its node.
    for (ast::Statement* s : root->Statements())
        EXPECT_EQ(s->ContainingElement(), root);
    EXPECT_EQ(assign->ContainingElement(), statement);
    EXPECT_EQ(sum->ContainingElement(), assign);
    EXPECT_EQ(three->ContainingElement(), sum);
}

TEST(SourceUnitParseTest, PositionShiftOffsetsEverySpan) {
    auto plain = ParseText(u"<?php $a = 1;");
    auto shifted = ParseText(u"<?php $a = 1;", nullptr, 100);
    ASSERT_NE(plain->Ast(), nullptr);
    ASSERT_NE(shifted->Ast(), nullptr);
    Span a = plain->Ast()->Statements()[0]->Span();
    Span b = shifted->Ast()->Statements()[0]->Span();
    EXPECT_EQ(b.Start(), a.Start() + 100);
    EXPECT_EQ(b.Length(), a.Length());
}

TEST(SourceUnitParseTest, InlineHtmlBlocksAndEmptyStatements) {
    // The ";" that a close tag stands for spans the whole tag: no statement of its own.
    auto unit = ParseText(u"<p>hi</p><?php { ; $a; } ?>tail");
    ast::GlobalCode* root = unit->Ast();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->Statements().size(), 3u);
    auto* html = As<ast::EchoStmt::HtmlCode>(root->Statements()[0]);
    ASSERT_NE(html, nullptr);
    auto* block = As<ast::BlockStmt>(root->Statements()[1]);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->Statements().size(), 2u);
    EXPECT_NE(dynamic_cast<ast::EmptyStmt*>(block->Statements()[0]), nullptr);
    EXPECT_EQ(block->Statements()[1]->ContainingElement(), block);
    EXPECT_NE(dynamic_cast<ast::EchoStmt::HtmlCode*>(root->Statements()[2]), nullptr);
}

TEST(SourceUnitParseTest, BracelessNamespacesTakeTheStatementsThatFollow) {
    RecordingSink sink;
    auto unit = ParseText(u"<?php namespace A\\B; echo 1; $x; namespace C; namespace D; echo 2;", &sink);
    ast::GlobalCode* root = unit->Ast();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->Statements().size(), 3u);
    const std::size_t expected[] = {2, 0, 1};
    for (std::size_t i = 0; i < 3; ++i) {
        auto* ns = As<ast::NamespaceDecl>(root->Statements()[i]);
        ASSERT_NE(ns, nullptr);
        EXPECT_TRUE(ns->IsUnbracketed());
        ASSERT_NE(ns->Body(), nullptr);
        EXPECT_EQ(ns->Body()->Statements().size(), expected[i]);
        for (ast::Statement* s : ns->Body()->Statements())
            EXPECT_EQ(s->ContainingElement(), ns->Body());
    }
    auto* first = static_cast<ast::NamespaceDecl*>(root->Statements()[0]);
    // The namespace is all parts with an empty base name.
    const QualifiedName& name = first->QualifiedName().QualifiedName();
    ASSERT_EQ(name.Namespaces().size(), 2u);
    EXPECT_EQ(name.Namespaces()[1].Value().View(), u"B");
    EXPECT_TRUE(name.Name().Value().IsEmpty());
    EXPECT_EQ(first->QualifiedName().Span(), Span(16, 3));
    EXPECT_TRUE(sink.Errors.empty());
    // The root's context is the global one.
    EXPECT_FALSE(unit->Naming().CurrentNamespace().has_value());
}

TEST(SourceUnitParseTest, MixedNamespaceFormsAreReportedFromTheFirstMix) {
    RecordingSink sink;
    auto unit = ParseText(u"<?php namespace A { } namespace B; namespace C;", &sink);
    ASSERT_NE(unit->Ast(), nullptr);
    ASSERT_EQ(sink.Errors.size(), 2u);
    EXPECT_EQ(sink.Errors[0].Id, 2060);
    EXPECT_EQ(sink.Errors[0].Position, Span(32, 1)); // the name B
    EXPECT_EQ(sink.Errors[1].Position, Span(45, 1));
    auto* braced = As<ast::NamespaceDecl>(unit->Ast()->Statements()[0]);
    ASSERT_NE(braced, nullptr);
    EXPECT_FALSE(braced->IsUnbracketed());
}

TEST(SourceUnitParseTest, SyntaxErrorLeavesNoRootAndQuotesBoundedText) {
    RecordingSink sink;
    auto unit = ParseText(u"<?php $a = ;", &sink);
    EXPECT_EQ(unit->Ast(), nullptr);
    ASSERT_EQ(sink.Errors.size(), 1u);
    EXPECT_EQ(sink.Errors[0].Position, Span(11, 1));

    // A huge unexpected token: the message quotes only its beginning.
    std::u16string huge(100000, u'x');
    sink.Errors.clear();
    auto bad = ParseText(u"<?php $a $b; ?>" + huge, &sink);
    EXPECT_EQ(bad->Ast(), nullptr);
    sink.Errors.clear();
    auto bad2 = ParseText(u"<?php 1 '" + huge + u"';", &sink);
    EXPECT_EQ(bad2->Ast(), nullptr);
    ASSERT_EQ(sink.Errors.size(), 1u);
    ASSERT_EQ(sink.Errors[0].Args.size(), 1u);
    EXPECT_LT(sink.Errors[0].Args[0].size(), 200u);
    EXPECT_EQ(sink.Errors[0].Position.Length(), static_cast<int32_t>(huge.size()) + 2);
}

TEST(SourceUnitParseTest, QuotedTokenTextKeepsSurrogatePairsWhole) {
    const std::size_t max = LexerTokenProvider::MaxQuotedTokenLength;
    EXPECT_EQ(LexerTokenProvider::QuotedTokenText(u"short"), u"short");
    std::u16string exact(max, u'a');
    EXPECT_EQ(LexerTokenProvider::QuotedTokenText(exact), exact);
    std::u16string pair = std::u16string(max - 1, u'a') + u"\U0001F600" + u"tail";
    EXPECT_EQ(LexerTokenProvider::QuotedTokenText(pair), std::u16string(max - 1, u'a') + u"...");
}

TEST(SourceUnitParseTest, ParentsOfADeepTreeAreSetWithoutRecursion) {
    std::u16string code = u"<?php $a = 1";
    for (int i = 0; i < 200000; ++i)
        code += u" + 1";
    code += u";";
    auto unit = ParseText(code);
    ASSERT_NE(unit->Ast(), nullptr);
    auto* statement = static_cast<ast::ExpressionStmt*>(unit->Ast()->Statements()[0]);
    auto* assign = static_cast<ast::ValueAssignEx*>(statement->Expression());
    ast::Expression* e = assign->RValue();
    int depth = 0;
    while (auto* binary = dynamic_cast<ast::BinaryEx*>(e)) {
        ASSERT_EQ(binary->Left()->ContainingElement(), binary);
        e = binary->Left();
        ++depth;
    }
    EXPECT_EQ(depth, 200000);
}

/// Every element the traversal reaches below the root, with the parent it has.
class ParentRecorder final : public TreeVisitor {
public:
    std::vector<std::pair<ast::LangElement*, ast::LangElement*>> Seen;
    void VisitElement(ast::LangElement* element) override {
        if (!element)
            return;
        Seen.emplace_back(element, element->ContainingElement());
        TreeVisitor::VisitElement(element);
    }
};

TEST(SourceUnitParseTest, ParentsLinkedWhileBuildingEqualAWalkOfTheTree) {
    // Forms whose creators link other children than their arguments, or whose
    // parts the actions re-use or replace after they were made.
    const char16_t* codes[] = {
        u"<?php if ($a) echo 1; elseif ($b) { f(); } else { $c = [1, 'k' => &$d, ...$e]; }",
        u"<?php if ($a): ?>x<?php elseif ($b): g(x: 1, ...$r); else: endif;",
        u"<?php $s = <<<EOT\n    a $b\n      c {$d->e}\n    EOT;\n$t = <<<'N'\n  raw\n  N;",
        u"<?php namespace A; use B\\C as D, E; function f() {} namespace G; const H = 1;",
        u"<?php namespace A { use function B\\{c, d}; } namespace { echo \\A\\X::Y; }",
        (u"<?php class K extends L implements M { use T1, T2 { T1::m insteadof T2, \\N\\T3; T2::m as protected n; }\n"
         u"  /** doc */ #[Attr(1)] public int $p = 2, $q; const C = 3;\n"
         u"  public function __construct(#[A] private readonly ?int $x = null, public array $y { get => 1; }) {}\n"
         u"  function m(int|string ...$v): static { return new static(...$v); } }"),
        u"<?php enum E: string { case A = 'a'; } $o = new class(1) extends B { public $z; };",
        u"<?php foreach ($a as $k => list($x, [$y, , $z])) { continue; } foreach ($b as &$v);",
        u"<?php $f = function ($a) use (&$b): int { yield $a => $b; }; $g = fn($x) => $x?->y->z[0] + A::$s + $x::C;",
        u"<?php switch ($a) { case 1: case 2: break; default: echo 3; }",
        u"<?php $m = match ($b) { 1, 2 => 'x', default => 'y' };",
        u"<?php try { throw new E; } catch (A|B $e) { } finally { } global $g; static $s = 1; declare(ticks=1);",
        u"<?php /** stray */ ?>html<?= $x ?><?php echo `ls $d`, \"a{$b[1]}c\"; unset($a[0]); isset($b->c);",
    };
    for (const char16_t* code : codes) {
        SCOPED_TRACE(text::Utf16ToUtf8(code));
        RecordingSink sink;
        auto unit = ParseText(code, &sink);
        ASSERT_NE(unit->Ast(), nullptr);
        EXPECT_TRUE(sink.Errors.empty());
        ParentRecorder built;
        built.VisitElement(unit->Ast());
        UpdateParentHelper::UpdateParents(unit->Ast());
        ASSERT_GT(built.Seen.size(), 5u);
        for (auto [element, parent] : built.Seen) {
            EXPECT_EQ(element->ContainingElement(), parent) << typeid(*element).name();
            // The kind checks the factory makes of its children answer as the
            // checked cast for every class a parse makes.
            EXPECT_EQ(ast::NodeCast<ast::Expression>(element), dynamic_cast<ast::Expression*>(element))
                << typeid(*element).name();
            EXPECT_EQ(ast::NodeCast<ast::Statement>(element), dynamic_cast<ast::Statement*>(element))
                << typeid(*element).name();
        }
    }
}

TEST(SourceUnitParseTest, PartsTheTraversalSkipsKeepNoParent) {
    // The excluded trait is named through an alias, so its node wraps the name
    // as written: two nodes that the traversal never enters.
    auto unit = ParseText(u"<?php use X\\T2; class K { use T1, T2 { T1::m insteadof T2; } }");
    ASSERT_NE(unit->Ast(), nullptr);
    auto* type = As<ast::NamedTypeDecl>(unit->Ast()->Statements()[1]);
    ASSERT_NE(type, nullptr);
    auto* traits = As<ast::TraitsUse>(type->Members()[0]);
    ASSERT_NE(traits, nullptr);
    auto* precedence = As<ast::TraitsUse::TraitAdaptationPrecedence>(traits->TraitAdaptationBlock()->Adaptations()[0]);
    ASSERT_NE(precedence, nullptr);
    EXPECT_EQ(precedence->TraitMethod().Trait->ContainingElement(), precedence);
    ASSERT_EQ(precedence->InsteadOf().size(), 1u);
    ast::TypeRef* excluded = precedence->InsteadOf()[0];
    EXPECT_EQ(excluded->ContainingElement(), nullptr);
    auto* translated = As<ast::TranslatedTypeRef>(excluded);
    ASSERT_NE(translated, nullptr);
    ASSERT_NE(translated->AsWritten(), nullptr);
    EXPECT_EQ(translated->AsWritten()->ContainingElement(), nullptr);
}

TEST(SourceUnitParseTest, ParserIsReusableAfterAFailedParse) {
    // Lists and naming contexts of a failed parse never leak into the next one.
    CodeSourceUnit unit(u"<?php namespace A; echo 1 2;", u"a.php", LanguageFeatures::PhpLevel82);
    BasicNodesFactory factory(&unit);
    unit.Parse(&factory, nullptr);
    EXPECT_EQ(unit.Ast(), nullptr);
    CodeSourceUnit good(u"<?php echo 1;", u"b.php", LanguageFeatures::PhpLevel82);
    BasicNodesFactory goodFactory(&good);
    good.Parse(&goodFactory, nullptr);
    ASSERT_NE(good.Ast(), nullptr);
    EXPECT_EQ(good.Ast()->Statements().size(), 1u);
}

} // namespace
} // namespace quorvale::php::syntax

namespace quorvale::php::syntax {
namespace {

struct HeredocCase {
    const char16_t* Source;
    const char16_t* Expected;
    int ErrorCount;
};

/// The body of the heredoc assigned by the only statement of `code`.
std::u16string HeredocBody(const std::u16string& code, testing::RecordingSink& sink, bool& isNowdoc) {
    auto unit = CodeSourceUnit::ParseCode(code, u"h.php", nullptr, &sink);
    if (!unit->Ast() || unit->Ast()->Statements().size() != 1)
        return u"<no tree>";
    auto* statement = dynamic_cast<ast::ExpressionStmt*>(unit->Ast()->Statements()[0]);
    auto* assign = statement ? dynamic_cast<ast::ValueAssignEx*>(statement->Expression()) : nullptr;
    auto* encapsed = assign ? dynamic_cast<ast::StringEncapsedExpression*>(assign->RValue()) : nullptr;
    if (!encapsed)
        return u"<no heredoc>";
    isNowdoc = dynamic_cast<ast::NowDocExpression*>(encapsed) != nullptr;
    auto* literal = dynamic_cast<ast::IStringLiteralValue*>(encapsed->Expression());
    return literal ? literal->ToString() : u"<no literal>";
}

TEST(HeredocIndentationTest, ClosingMarkerIndentationIsRemovedFromEveryLine) {
    const HeredocCase cases[] = {
        // Four spaces go; more stay; blank lines keep only their break.
        {u"<?php $x = <<<EOT\n    a\n      b\n\n  \n    EOT;\n", u"a\n  b\n\n", 0},
        // Not indented: unchanged.
        {u"<?php $x = <<<EOT\n  a\n b\nEOT;\n", u"  a\n b", 0},
        // Lines end at CR and LF only: U+2028 and U+0085 are plain characters.
        {u"<?php $x = <<<EOT\n    a\u2028b\u0085c\n    d\n    EOT;\n", u"a\u2028b\u0085c\nd", 0},
        {u"<?php $x = <<<EOT\r\n    a\r\n    b\r\n    EOT;\r\n", u"a\r\nb", 0},
        // Too little indentation: reported once, the lines stay whole.
        {u"<?php $x = <<<EOT\n  a\n  b\n    c\n    EOT;\n", u"  a\n  b\nc", 1},
        // A tab is not a space.
        {u"<?php $x = <<<EOT\n\ta\n    EOT;\n", u"\ta", 1},
        // Nowdoc bodies too.
        {u"<?php $x = <<<'EOT'\n    $a\n    EOT;\n", u"$a", 0},
    };
    for (const HeredocCase& c : cases) {
        testing::RecordingSink sink;
        bool nowdoc = false;
        EXPECT_EQ(HeredocBody(c.Source, sink, nowdoc), c.Expected) << text::Utf16ToUtf8(c.Source);
        int reported = 0;
        for (const auto& error : sink.Errors)
            reported += error.Id == 2016 ? 1 : 0;
        EXPECT_EQ(reported, c.ErrorCount) << text::Utf16ToUtf8(c.Source);
    }
}

TEST(HeredocIndentationTest, LiteralKeepsItsSpanAndKind) {
    std::u16string code = u"<?php $x = <<<\"EOT\"\n    a\n    EOT;\n";
    auto unit = CodeSourceUnit::ParseCode(code, u"h.php");
    ASSERT_NE(unit->Ast(), nullptr);
    auto* statement = static_cast<ast::ExpressionStmt*>(unit->Ast()->Statements()[0]);
    auto* assign = static_cast<ast::ValueAssignEx*>(statement->Expression());
    auto* heredoc = dynamic_cast<ast::HereDocExpression*>(assign->RValue());
    ASSERT_NE(heredoc, nullptr);
    EXPECT_TRUE(heredoc->IsDoubleQuoted());
    EXPECT_EQ(heredoc->Label(), u"EOT");
    EXPECT_EQ(heredoc->Expression()->Span(), Span(20, 10)); // the body token's own span
    EXPECT_EQ(heredoc->Expression()->ContainingElement(), heredoc);
}

} // namespace
} // namespace quorvale::php::syntax

namespace quorvale::php::syntax {
namespace {

TEST(StatementActionsTest, IfChainsLinkTheirClausesAndParentTheConditions) {
    auto unit = CodeSourceUnit::ParseCode(u"<?php if ($a) echo 1; elseif ($b) { } else ;", u"i.php");
    ASSERT_NE(unit->Ast(), nullptr);
    ASSERT_EQ(unit->Ast()->Statements().size(), 1u);
    auto* ifs = dynamic_cast<ast::IfStmt*>(unit->Ast()->Statements()[0]);
    ASSERT_NE(ifs, nullptr);
    EXPECT_EQ(ifs->Span(), Span(6, 38));
    ast::ConditionalStmt* first = ifs->Conditions();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ConditionSpan(), Span(9, 4));
    EXPECT_EQ(first->Condition()->ContainingElement(), ifs);
    ast::ConditionalStmt* second = first->Next();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Span(), Span(22, 15)); // "elseif ($b) { }"
    ast::ConditionalStmt* last = second->Next();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Condition(), nullptr);
    EXPECT_EQ(last->Next(), nullptr);
}

TEST(StatementActionsTest, LoopsKeepTheirHeadersAndBodies) {
    auto unit = CodeSourceUnit::ParseCode(u"<?php while ($a) { } do ; while ($b); for ($i = 0, $j; $i; ) ;"
                                          u" foreach ($x as $k => &$v) { } while (1): $a; endwhile; l: goto l;"
                                          u" unset($a, $b);",
                                          u"l.php");
    ASSERT_NE(unit->Ast(), nullptr);
    auto statements = unit->Ast()->Statements();
    ASSERT_EQ(statements.size(), 8u);
    auto* loop = dynamic_cast<ast::WhileStmt*>(statements[0]);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->ConditionSpan(), Span(12, 4));
    auto* doWhile = dynamic_cast<ast::WhileStmt*>(statements[1]);
    ASSERT_NE(doWhile, nullptr);
    EXPECT_EQ(doWhile->LoopKind(), ast::WhileStmt::Type::Do);
    EXPECT_EQ(doWhile->WhileKeywordSpan(), Span(26, 5));
    auto* loopFor = dynamic_cast<ast::ForStmt*>(statements[2]);
    ASSERT_NE(loopFor, nullptr);
    EXPECT_EQ(loopFor->Initializers().size(), 2u);
    EXPECT_EQ(loopFor->Conditions().size(), 1u);
    EXPECT_TRUE(loopFor->Steps().empty());
    auto* each = dynamic_cast<ast::ForeachStmt*>(statements[3]);
    ASSERT_NE(each, nullptr);
    ASSERT_NE(each->KeyTarget(), nullptr);
    EXPECT_FALSE(each->KeyTarget()->IsReference());
    EXPECT_TRUE(each->ValueTarget()->IsReference());
    EXPECT_EQ(each->ValueTarget()->Target()->ContainingElement(), each);
    auto* alternative = dynamic_cast<ast::WhileStmt*>(statements[4]);
    ASSERT_NE(alternative, nullptr);
    auto* colon = dynamic_cast<ast::ColonBlockStmt*>(alternative->Body());
    ASSERT_NE(colon, nullptr);
    EXPECT_EQ(colon->ClosingToken(), Tokens::T_ENDWHILE);
    EXPECT_NE(dynamic_cast<ast::LabelStmt*>(statements[5]), nullptr);
    auto* jump = dynamic_cast<ast::GotoStmt*>(statements[6]);
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->LabelName(), u"l");
    auto* unset = dynamic_cast<ast::UnsetStmt*>(statements[7]);
    ASSERT_NE(unset, nullptr);
    EXPECT_EQ(unset->VarList().size(), 2u);
}

} // namespace
} // namespace quorvale::php::syntax

namespace quorvale::php::syntax {
namespace {

const QualifiedName* Lookup(const NamingContext& context, std::u16string_view alias, AliasKind kind) {
    if (!context.Aliases())
        return nullptr;
    auto found = context.Aliases()->find(Alias(Name(alias), kind));
    return found == context.Aliases()->end() ? nullptr : &found->second;
}

TEST(UseDeclarationsTest, ClausesRegisterTheirAliasesInTheFileContext) {
    testing::RecordingSink sink;
    auto unit = CodeSourceUnit::ParseCode(
        u"<?php use A\\B as C, \\D\\E; use function f\\g; use const K\\L; use X\\{Y, Z\\Q as W,};"
        u" use M\\{function h, const N};",
        u"u.php", nullptr, &sink);
    ASSERT_NE(unit->Ast(), nullptr);
    EXPECT_TRUE(sink.Errors.empty());
    const NamingContext& naming = unit->Naming();
    struct Entry {
        const char16_t* Alias;
        AliasKind Kind;
        const char16_t* Target;
    } entries[] = {
        {u"C", AliasKind::Type, u"A\\B"},     {u"E", AliasKind::Type, u"D\\E"},
        {u"g", AliasKind::Function, u"f\\g"}, {u"L", AliasKind::Constant, u"K\\L"},
        {u"Y", AliasKind::Type, u"X\\Y"},     {u"W", AliasKind::Type, u"X\\Z\\Q"},
        {u"h", AliasKind::Function, u"M\\h"}, {u"N", AliasKind::Constant, u"M\\N"},
    };
    for (const Entry& e : entries) {
        const QualifiedName* target = Lookup(naming, e.Alias, e.Kind);
        ASSERT_NE(target, nullptr) << text::Utf16ToUtf8(e.Alias);
        EXPECT_EQ(target->ToString(), e.Target);
    }
    // Names compare ignoring case for classes, exactly for constants.
    EXPECT_NE(Lookup(naming, u"c", AliasKind::Type), nullptr);
    EXPECT_EQ(Lookup(naming, u"l", AliasKind::Constant), nullptr);
    EXPECT_TRUE(Lookup(naming, u"\\D\\E", AliasKind::Type) == nullptr);

    auto statements = unit->Ast()->Statements();
    ASSERT_EQ(statements.size(), 5u);
    auto* first = dynamic_cast<ast::UseStatement*>(statements[0]);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->Uses().size(), 2u);
    auto* explicitAlias = dynamic_cast<ast::SimpleUse*>(first->Uses()[0]);
    ASSERT_NE(explicitAlias, nullptr);
    EXPECT_EQ(explicitAlias->Alias().Span(), Span(17, 1));
    EXPECT_EQ(explicitAlias->Span(), Span(10, 8)); // "A\B as C"
    auto* leading = dynamic_cast<ast::SimpleUse*>(first->Uses()[1]);
    ASSERT_NE(leading, nullptr);
    EXPECT_TRUE(leading->Name().QualifiedName().IsFullyQualifiedName());
    EXPECT_EQ(leading->Name().Span(), Span(20, 4));
    EXPECT_FALSE(leading->Alias().Span().IsValid());
    EXPECT_EQ(dynamic_cast<ast::UseStatement*>(statements[1])->Kind(), AliasKind::Function);
    auto* group = dynamic_cast<ast::GroupUse*>(dynamic_cast<ast::UseStatement*>(statements[3])->Uses()[0]);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Uses().size(), 2u); // the trailing comma leaves no clause
    EXPECT_EQ(group->Prefix().QualifiedName().Namespaces().size(), 1u);
}

TEST(UseDeclarationsTest, ARepeatedAliasIsReportedAndTheLaterImportWins) {
    testing::RecordingSink sink;
    auto unit = CodeSourceUnit::ParseCode(u"<?php use A\\B; use C\\B; use E as F, G as F; use const X, x;", u"u.php",
                                          nullptr, &sink);
    ASSERT_NE(unit->Ast(), nullptr);
    ASSERT_EQ(sink.Errors.size(), 2u);
    EXPECT_EQ(sink.Errors[0].Id, 2040);
    EXPECT_EQ(sink.Errors[0].Position, Span(19, 3)); // no alias: the name's span
    EXPECT_EQ(sink.Errors[0].Args, (std::vector<std::u16string>{u"C\\B", u"B"}));
    EXPECT_EQ(sink.Errors[1].Position, Span(41, 1)); // the second "F"
    EXPECT_EQ(Lookup(unit->Naming(), u"B", AliasKind::Type)->ToString(), u"C\\B");
    EXPECT_EQ(Lookup(unit->Naming(), u"F", AliasKind::Type)->ToString(), u"G");
}

TEST(UseDeclarationsTest, AliasesNeverCarryOverIntoTheNextNamespace) {
    auto unit = CodeSourceUnit::ParseCode(u"<?php namespace A; use X\\Y; namespace B { use X\\Z; }", u"u.php");
    ASSERT_NE(unit->Ast(), nullptr);
    auto* a = dynamic_cast<ast::NamespaceDecl*>(unit->Ast()->Statements()[0]);
    auto* b = dynamic_cast<ast::NamespaceDecl*>(unit->Ast()->Statements()[1]);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(Lookup(*a->Naming(), u"Y", AliasKind::Type), nullptr);
    EXPECT_EQ(Lookup(*b->Naming(), u"Y", AliasKind::Type), nullptr);
    EXPECT_NE(Lookup(*b->Naming(), u"Z", AliasKind::Type), nullptr);
    EXPECT_EQ(Lookup(unit->Naming(), u"Y", AliasKind::Type), nullptr); // the file's context is the global one
}

} // namespace
} // namespace quorvale::php::syntax

namespace quorvale::php::syntax {
namespace {

ast::Expression* ExpressionOf(ast::Statement* statement) {
    auto* expression = dynamic_cast<ast::ExpressionStmt*>(statement);
    return expression ? expression->Expression() : nullptr;
}

TEST(NameActionsTest, CallsAndConstantsResolveThroughNamespaceAndAliases) {
    auto unit = CodeSourceUnit::ParseCode(u"<?php namespace N; use function f\\g; use const K\\L;"
                                          u" strlen($a, ...$b, x: 1,); g(); \\h(...); TRUE; L; C; namespace\\M\\D;",
                                          u"n.php");
    ASSERT_NE(unit->Ast(), nullptr);
    auto* ns = dynamic_cast<ast::NamespaceDecl*>(unit->Ast()->Statements()[0]);
    ASSERT_NE(ns, nullptr);
    auto body = ns->Body()->Statements();
    ASSERT_EQ(body.size(), 9u);

    auto* call = dynamic_cast<ast::DirectFcnCall*>(ExpressionOf(body[2]));
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->FullName().Name().QualifiedName().ToString(), u"N\\strlen");
    ASSERT_TRUE(call->FullName().FallbackName().has_value());
    EXPECT_EQ(call->FullName().FallbackName()->ToString(), u"strlen");
    auto arguments = call->CallSignature().Parameters();
    ASSERT_EQ(arguments.size(), 4u); // the trailing comma leaves an empty argument
    EXPECT_TRUE(arguments[1].IsSpread());
    ASSERT_TRUE(arguments[2].Name().has_value());
    EXPECT_EQ(arguments[2].Name()->Name().View(), u"x");
    EXPECT_EQ(arguments[3].Expression(), nullptr);
    EXPECT_EQ(arguments[0].Expression()->ContainingElement(), call);

    const auto resolved = [&](std::size_t i) -> std::u16string {
        ast::Expression* e = ExpressionOf(body[i]);
        if (auto* c = dynamic_cast<ast::DirectFcnCall*>(e))
            return c->FullName().Name().QualifiedName().ToString() + (c->FullName().FallbackName() ? u" ?" : u"");
        if (auto* k = dynamic_cast<ast::GlobalConstUse*>(e))
            return k->FullName().Name().QualifiedName().ToString() + (k->FullName().FallbackName() ? u" ?" : u"");
        return u"<none>";
    };
    EXPECT_EQ(resolved(3), u"f\\g");    // through the function alias
    EXPECT_EQ(resolved(4), u"h");       // fully qualified
    EXPECT_EQ(resolved(5), u"TRUE");    // never namespaced
    EXPECT_EQ(resolved(6), u"K\\L");    // through the constant alias
    EXPECT_EQ(resolved(7), u"N\\C ?");  // namespaced, with the global fallback
    EXPECT_EQ(resolved(8), u"N\\M\\D"); // namespace\ relative
    auto* callable = dynamic_cast<ast::DirectFcnCall*>(ExpressionOf(body[4]));
    ASSERT_NE(callable, nullptr);
    EXPECT_TRUE(callable->CallSignature().IsCallableConvert());
}

} // namespace
} // namespace quorvale::php::syntax

namespace quorvale::php::syntax {
namespace {

TEST(DeclaredTypesTest, CaughtTypesResolveThroughAliasesButNotReservedOrQualifiedNames) {
    testing::RecordingSink sink;
    auto unit = CodeSourceUnit::ParseCode(
        u"<?php namespace A; use X\\Y; try { } catch (Y | \\Z | self | int | B $e) { } catch (E) { } finally { }",
        u"t.php", nullptr, &sink);
    ASSERT_NE(unit->Ast(), nullptr);
    EXPECT_TRUE(sink.Errors.empty());
    auto* ns = dynamic_cast<ast::NamespaceDecl*>(unit->Ast()->Statements()[0]);
    ASSERT_NE(ns, nullptr);
    auto* attempt = dynamic_cast<ast::TryStmt*>(ns->Body()->Statements()[1]);
    ASSERT_NE(attempt, nullptr);
    ASSERT_EQ(attempt->Catches().size(), 2u);
    ASSERT_NE(attempt->FinallyItem(), nullptr);
    ast::CatchItem* first = attempt->Catches()[0];
    ASSERT_NE(first->Variable(), nullptr);
    EXPECT_EQ(first->Variable()->Variable().View(), u"e");
    auto* types = dynamic_cast<ast::MultipleTypeRef*>(first->TargetType());
    ASSERT_NE(types, nullptr);
    auto members = types->MultipleTypes();
    ASSERT_EQ(members.size(), 5u);
    EXPECT_EQ(typeid(*members[0]), typeid(ast::TranslatedTypeRef));
    EXPECT_EQ(members[0]->QualifiedName()->ToString(), u"X\\Y");
    EXPECT_EQ(typeid(*members[1]), typeid(ast::ClassTypeRef)); // fully qualified: as written
    EXPECT_EQ(typeid(*members[2]), typeid(ast::ReservedTypeRef));
    EXPECT_EQ(typeid(*members[3]), typeid(ast::ClassTypeRef)); // a primitive name is never translated
    EXPECT_EQ(members[4]->QualifiedName()->ToString(), u"A\\B");
    // One caught type stays that type.
    EXPECT_EQ(attempt->Catches()[1]->TargetType()->QualifiedName()->ToString(), u"A\\E");
    EXPECT_EQ(attempt->Catches()[1]->Variable(), nullptr);
    EXPECT_EQ(first->ContainingElement(), attempt);
}

TEST(DeclaredTypesTest, PrimitiveNamesDependOnTheLevel) {
    struct Case {
        LanguageFeatures Level;
        const char16_t* Name;
        bool FullyQualified;
        const std::type_info* Expected;
    } cases[] = {
        {LanguageFeatures::PhpLevel74, u"int", false, &typeid(ast::PrimitiveTypeRef)},
        {LanguageFeatures::PhpLevel74, u"INT", false, &typeid(ast::PrimitiveTypeRef)},
        {LanguageFeatures::PhpLevel56, u"int", false, &typeid(ast::ClassTypeRef)},
        {LanguageFeatures::PhpLevel74, u"int", true, &typeid(ast::ClassTypeRef)},
        {LanguageFeatures::PhpLevel81, u"null", false, &typeid(ast::ClassTypeRef)},
        {LanguageFeatures::PhpLevel81, u"never", false, &typeid(ast::PrimitiveTypeRef)},
        {LanguageFeatures::PhpLevel82, u"null", false, &typeid(ast::PrimitiveTypeRef)},
        {LanguageFeatures::PhpLevel82, u"static", false, &typeid(ast::ReservedTypeRef)},
        {LanguageFeatures::PhpLevel82, u"parent", false, &typeid(ast::ReservedTypeRef)},
    };
    for (const Case& c : cases) {
        CodeSourceUnit unit(u"<?php ", u"p.php", c.Level);
        BasicNodesFactory factory(&unit);
        LexerTokenProvider provider(unit.Code(), c.Level);
        Parser parser;
        parser.Parse(&provider, &factory, c.Level);
        parser.SetNamingContext(nullptr);
        ast::TypeRef* type =
            parser.CreateTypeRef(QualifiedNameRef(Span(0, 3), QualifiedName::Parse(c.Name, c.FullyQualified)), true);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(typeid(*type), *c.Expected) << text::Utf16ToUtf8(c.Name) << " at " << static_cast<int>(c.Level);
    }
}

} // namespace
} // namespace quorvale::php::syntax

namespace quorvale::php::syntax {
namespace {

TEST(DocCommentActionsTest, StrayDocCommentsBecomeStatementsWhereTheyStand) {
    auto unit = CodeSourceUnit::ParseCode(u"<?php /** a */ echo 1; { /** b */ } /** c */", u"d.php");
    ASSERT_NE(unit->Ast(), nullptr);
    auto statements = unit->Ast()->Statements();
    ASSERT_EQ(statements.size(), 4u);
    auto* a = dynamic_cast<ast::PHPDocStmt*>(statements[0]);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Span(), Span(6, 8));
    EXPECT_NE(dynamic_cast<ast::EchoStmt*>(statements[1]), nullptr);
    auto* block = dynamic_cast<ast::BlockStmt*>(statements[2]);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->Statements().size(), 1u);
    EXPECT_NE(dynamic_cast<ast::PHPDocStmt*>(block->Statements()[0]), nullptr);
    EXPECT_EQ(block->Statements()[0]->ContainingElement(), block);
    EXPECT_NE(dynamic_cast<ast::PHPDocStmt*>(statements[3]), nullptr);
}

} // namespace
} // namespace quorvale::php::syntax

namespace quorvale::php::syntax {
namespace {

TEST(ExpressionActionsTest, OperatorsAssignmentsAndIncrements) {
    testing::RecordingSink sink;
    std::u16string code =
        u"<?php $a .= 'x'; $b = &$c; $i++; --$i; -$a; $a ? 1 : 2; $a ?: 3; ($a) + 1; global $g, $h; f()++;";
    auto unit = CodeSourceUnit::ParseCode(code, u"e.php", nullptr, &sink);
    ASSERT_NE(unit->Ast(), nullptr);
    auto statements = unit->Ast()->Statements();
    ASSERT_EQ(statements.size(), 10u);
    auto* append = dynamic_cast<ast::ValueAssignEx*>(ExpressionOf(statements[0]));
    ASSERT_NE(append, nullptr);
    EXPECT_EQ(append->Operation(), ast::Operations::AssignAppend);
    EXPECT_NE(dynamic_cast<ast::RefAssignEx*>(ExpressionOf(statements[1])), nullptr);
    auto* post = dynamic_cast<ast::IncDecEx*>(ExpressionOf(statements[2]));
    ASSERT_NE(post, nullptr);
    EXPECT_TRUE(post->Inc());
    EXPECT_TRUE(post->IsPost());
    auto* pre = dynamic_cast<ast::IncDecEx*>(ExpressionOf(statements[3]));
    ASSERT_NE(pre, nullptr);
    EXPECT_FALSE(pre->Inc());
    EXPECT_FALSE(pre->IsPost());
    auto* minus = dynamic_cast<ast::UnaryEx*>(ExpressionOf(statements[4]));
    ASSERT_NE(minus, nullptr);
    EXPECT_EQ(minus->Operation(), ast::Operations::Minus);
    auto* full = dynamic_cast<ast::ConditionalEx*>(ExpressionOf(statements[5]));
    ASSERT_NE(full, nullptr);
    EXPECT_NE(full->WhenTrue(), nullptr);
    auto* shortForm = dynamic_cast<ast::ConditionalEx*>(ExpressionOf(statements[6]));
    ASSERT_NE(shortForm, nullptr);
    EXPECT_EQ(shortForm->WhenTrue(), nullptr);
    auto* sum = dynamic_cast<ast::BinaryEx*>(ExpressionOf(statements[7]));
    ASSERT_NE(sum, nullptr);
    EXPECT_NE(dynamic_cast<ast::ParenthesisExpression*>(sum->Left()), nullptr);
    auto* global = dynamic_cast<ast::GlobalStmt*>(statements[8]);
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->VarList().size(), 2u);
    // Incrementing a value is reported and the operand stays.
    ASSERT_EQ(sink.Errors.size(), 1u);
    EXPECT_EQ(sink.Errors[0].Id, 2015);
    EXPECT_EQ(sink.Errors[0].Position, Span(static_cast<int32_t>(code.find(u"f()")), 3));
    EXPECT_NE(dynamic_cast<ast::DirectFcnCall*>(ExpressionOf(statements[9])), nullptr);
}

} // namespace
} // namespace quorvale::php::syntax

namespace quorvale::php::syntax {
namespace {} // namespace
} // namespace quorvale::php::syntax

namespace quorvale::php::syntax {
namespace {

TEST(ExpressionActionsTest, ArrayLiteralsAndItemUses) {
    auto unit =
        CodeSourceUnit::ParseCode(u"<?php $a = [1, 'k' => &$b, ...$c, ]; array(); [, , ]; $a[0][] = 1;", u"a.php");
    ASSERT_NE(unit->Ast(), nullptr);
    auto statements = unit->Ast()->Statements();
    ASSERT_EQ(statements.size(), 4u);
    auto* assign = dynamic_cast<ast::ValueAssignEx*>(ExpressionOf(statements[0]));
    ASSERT_NE(assign, nullptr);
    auto* array = dynamic_cast<ast::ArrayEx*>(assign->RValue());
    ASSERT_NE(array, nullptr);
    auto items = array->Items();
    ASSERT_EQ(items.size(), 4u); // the trailing comma is an empty last item
    EXPECT_EQ(items[0].ItemKind(), ast::ArrayItem::Kind::Value);
    EXPECT_EQ(items[1].ItemKind(), ast::ArrayItem::Kind::ByRef);
    ASSERT_NE(items[1].Index(), nullptr);
    EXPECT_EQ(items[2].ItemKind(), ast::ArrayItem::Kind::Spread);
    EXPECT_TRUE(items[3].IsEmpty());
    EXPECT_EQ(items[1].Value()->ContainingElement(), array);
    auto* empty = dynamic_cast<ast::ArrayEx*>(ExpressionOf(statements[1]));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->Items().empty());
    auto* holes = dynamic_cast<ast::ArrayEx*>(ExpressionOf(statements[2]));
    ASSERT_NE(holes, nullptr);
    EXPECT_TRUE(holes->Items().empty()); // only empty items: none are kept
    auto* append = dynamic_cast<ast::ValueAssignEx*>(ExpressionOf(statements[3]));
    ASSERT_NE(append, nullptr);
    auto* outer = dynamic_cast<ast::ItemUse*>(append->Target());
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->Index(), nullptr);
    EXPECT_NE(dynamic_cast<ast::ItemUse*>(outer->Array()), nullptr);
}

} // namespace
} // namespace quorvale::php::syntax

namespace quorvale::php::syntax {
namespace {

TEST(ExpressionActionsTest, PropertiesAndMethodCalls) {
    auto unit = CodeSourceUnit::ParseCode(u"<?php $o->name; $o?->m(1); $o->{$n}; $o->$p->q();", u"m.php");
    ASSERT_NE(unit->Ast(), nullptr);
    auto statements = unit->Ast()->Statements();
    ASSERT_EQ(statements.size(), 4u);
    auto* property = dynamic_cast<ast::DirectVarUse*>(ExpressionOf(statements[0]));
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->Variable().View(), u"name");
    EXPECT_EQ(property->NameSpan(), Span(10, 4)); // no "$" before a property name
    EXPECT_NE(property->IsMemberOf(), nullptr);
    auto* call = dynamic_cast<ast::DirectFcnCall*>(ExpressionOf(statements[1]));
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->SimpleName().Value().View(), u"m");
    EXPECT_TRUE(ast::VarLikeConstructUse::NullSafeOperationFlag::HasFlag(*call));
    EXPECT_EQ(call->CallSignature().Parameters().size(), 1u);
    EXPECT_FALSE(ast::VarLikeConstructUse::NullSafeOperationFlag::HasFlag(*property));
    EXPECT_NE(dynamic_cast<ast::IndirectVarUse*>(ExpressionOf(statements[2])), nullptr);
    auto* chained = dynamic_cast<ast::DirectFcnCall*>(ExpressionOf(statements[3]));
    ASSERT_NE(chained, nullptr);
    EXPECT_NE(dynamic_cast<ast::IndirectVarUse*>(chained->IsMemberOf()), nullptr);
}

TEST(SourceUnitParseTest, TreeDumpShowsEveryNodeWithSpanAndText) {
    std::u16string code = u"<?php $x = 2 + 3;";
    auto unit = ParseText(code);
    ASSERT_NE(unit->Ast(), nullptr);
    EXPECT_EQ(testing::DumpTree(unit->Ast(), code), "GlobalCode\n"
                                                    "  ExpressionStmt [6,17) \"$x = 2 + 3;\"\n"
                                                    "    ValueAssignEx [6,16) \"$x = 2 + 3\"\n"
                                                    "      DirectVarUse::LocalDirectVarUse [6,8) \"$x\"\n"
                                                    "      BinaryEx::CommonBinaryEx [11,16) \"2 + 3\"\n"
                                                    "        LongIntLiteral [11,12) \"2\"\n"
                                                    "        LongIntLiteral [15,16) \"3\"\n");
}

} // namespace
} // namespace quorvale::php::syntax
