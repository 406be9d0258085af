// The default node factory's choices of node class, spans and checks.
#include "ParserTestSupport.h"

#include "parser/BasicNodesFactory.h"
#include "parser/CodeSourceUnit.h"
#include "parser/Parser.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace quorvale::php::syntax {
namespace {

// Calls the default node factory directly, without parsing source, and checks which node class it
// picks, what span the node gets and which arguments it refuses. The fixture ties one factory to
// one source unit and has two helpers that make small operand nodes with matching spans. Since the
// factory works on spans alone, several tests choose lengths that stand for written syntax, such
// as one character for a semicolon. The last test is separate: it drives a Parser to resolve names
// against a namespace.
class BasicNodesFactoryTest : public ::testing::Test {
protected:
    CodeSourceUnit unit_{u"", u"f.php", LanguageFeatures::PhpLevel82};
    // Must stay below unit_: members are built in declaration order, and the factory receives the
    // address of the unit.
    BasicNodesFactory factory_{&unit_};

    // The span is one character and the source text is 1 whatever the value, so these literals
    // serve as operands and not to test texts.
    ast::LangElement* Int(int32_t start, int64_t value) { return factory_.Literal(Span(start, 1), value, u"1"); }
    ast::LangElement* Var(int32_t start, std::u16string_view name) {
        // The extra character in the length is the dollar sign: a at position 6 covers 6 to 8.
        return factory_.Variable(Span(start, static_cast<int32_t>(name.size()) + 1), VariableName(name), nullptr, true);
    }
};

TEST_F(BasicNodesFactoryTest, MissingSourceUnitIsRefused) {
    EXPECT_THROW(BasicNodesFactory(nullptr), ArgumentNullException);
}

TEST_F(BasicNodesFactoryTest, EmptyStatementOnlyForAWrittenSemicolon) {
    // The span length alone decides: one character is a semicolon, while two or none give no node,
    // so callers have to expect null.
    EXPECT_NE(dynamic_cast<ast::EmptyStmt*>(factory_.EmptyStmt(Span(3, 1))), nullptr);
    EXPECT_EQ(factory_.EmptyStmt(Span(3, 2)), nullptr); // a close tag
    EXPECT_EQ(factory_.EmptyStmt(Span(3, 0)), nullptr);
}

TEST_F(BasicNodesFactoryTest, EchoOfOneArgumentIsSimple) {
    ast::LangElement* one[] = {Int(5, 1)};
    ast::LangElement* two[] = {Int(5, 1), Int(8, 2)};
    // The exact class is compared with typeid, since a dynamic_cast would also accept a derived
    // class.
    EXPECT_EQ(typeid(*factory_.Echo(Span(0, 10), one)), typeid(ast::EchoStmt::SimpleEcho));
    EXPECT_EQ(typeid(*factory_.Echo(Span(0, 10), two)), typeid(ast::EchoStmt::MultiEcho));
}

TEST_F(BasicNodesFactoryTest, BlockSpanFallsBackToItsStatements) {
    ast::LangElement* statements[] = {factory_.ExpressionStmt(Span(4, 3), Int(4, 1)),
                                      factory_.ExpressionStmt(Span(10, 5), Int(10, 1))};
    EXPECT_EQ(factory_.Block(Span(1, 20), statements)->Span(), Span(1, 20));
    // Without a valid span the block runs from its first statement's start at 4 to its last one's
    // end at 10 + 5 = 15, so its length is 11.
    EXPECT_EQ(factory_.Block(Span::Invalid(), statements)->Span(), Span(4, 11));
    // With no statements either there is nothing to fall back on, and the span stays invalid.
    EXPECT_FALSE(factory_.SimpleBlock(Span::Invalid(), {})->Span().IsValid());
}

TEST_F(BasicNodesFactoryTest, CaseItemsSpanToTheirBlockAndKeepItsStatements) {
    ast::LangElement* statements[] = {factory_.ExpressionStmt(Span(12, 3), Int(12, 1))};
    ast::LangElement* block = factory_.Block(Span(10, 8), statements);
    auto* item = dynamic_cast<ast::CaseItem*>(factory_.Case(Span(2, 4), Int(7, 1), block));
    ASSERT_NE(item, nullptr);
    // From the item's start at 2 to the block's end at 10 + 8 = 18 makes a length of 16.
    EXPECT_EQ(item->Span(), Span(2, 16));
    EXPECT_EQ(item->Statements().size(), 1u);
    // A null value is how a default item is asked for; a null block, by contrast, throws.
    auto* byDefault = dynamic_cast<ast::DefaultItem*>(factory_.Case(Span(30, 4), nullptr, block));
    ASSERT_NE(byDefault, nullptr);
    EXPECT_FALSE(byDefault->Span().IsValid()); // the block ends before the span starts
    EXPECT_THROW(factory_.Case(Span(2, 4), nullptr, nullptr), ArgumentNullException);
}

TEST_F(BasicNodesFactoryTest, WrongNodeClassIsAnInvalidCast) {
    ast::LangElement* notABlock = Int(0, 1);
    EXPECT_THROW(factory_.TryCatch(Span(0, 5), notABlock, {}, nullptr), std::bad_cast);
    ast::LangElement* block = factory_.Block(Span(0, 2), {});
    EXPECT_THROW(factory_.TryCatch(Span(0, 5), block, {}, block), std::bad_cast); // not a finally item
    // Both expression calls accept only certain opening tokens, and the bracket and the
    // parenthesis are refused as out of range, not as a bad cast.
    EXPECT_THROW(factory_.EncapsedExpression(Span(0, 3), Int(1, 1), Tokens::T_LBRACKET), ArgumentOutOfRangeException);
    EXPECT_THROW(factory_.StringEncapsedExpression(Span(0, 3), Int(1, 1), Tokens::T_LPAREN),
                 ArgumentOutOfRangeException);
}

TEST_F(BasicNodesFactoryTest, ClassesThatPassedOneCastAreStillCheckedForOthers) {
    // The factory remembers which classes passed each cast: a class that is
    // a good expression many times over is still no block or statement, and
    // a refused class stays refused however often it comes.
    ast::LangElement* literal = Int(0, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(factory_.ExpressionStmt(Span(0, 2), literal), nullptr);
    ast::LangElement* statement = factory_.ExpressionStmt(Span(0, 2), literal);
    for (int i = 0; i < 3; ++i) {
        EXPECT_THROW(factory_.TryCatch(Span(0, 5), literal, {}, nullptr), std::bad_cast);
        EXPECT_THROW(factory_.ExpressionStmt(Span(0, 2), statement), std::bad_cast);
        // The good statement comes first, so the block has to check every element and not just the
        // first.
        ast::LangElement* mixed[] = {statement, literal};
        EXPECT_THROW(factory_.Block(Span(0, 5), mixed), std::bad_cast);
    }
    // The same statement may appear twice: a block keeps both entries and the pointers it was
    // given.
    ast::LangElement* statements[] = {statement, statement};
    auto* block = dynamic_cast<ast::BlockStmt*>(factory_.Block(Span(0, 5), statements));
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->Statements().size(), 2u);
    EXPECT_EQ(block->Statements()[1], statement);
}

TEST_F(BasicNodesFactoryTest, DirectVariableNameSpanIsTheEndOfTheSpan) {
    // A property access "->name": the name is the last four characters.
    auto* property =
        dynamic_cast<ast::DirectVarUse*>(factory_.Variable(Span(0, 10), VariableName(u"name"), Var(0, u"a"), false));
    ASSERT_NE(property, nullptr);
    // The name takes the last 4 of 10 characters, so it starts at 10 - 4 = 6 and leaves out the
    // arrow.
    EXPECT_EQ(property->NameSpan(), Span(6, 4));
    auto* local = dynamic_cast<ast::DirectVarUse*>(Var(3, u"name"));
    ASSERT_NE(local, nullptr);
    // For a plain variable the name span includes the dollar sign: 5 characters from 3.
    EXPECT_EQ(local->NameSpan(), Span(3, 5));
    // Three characters cannot hold a name of four, so the span is refused.
    EXPECT_THROW(factory_.Variable(Span(0, 3), VariableName(u"name"), nullptr, true), ArgumentException);
}

TEST_F(BasicNodesFactoryTest, UnionRewritesNullAndFalseOnly) {
    const auto named = [&](std::u16string_view text, bool fullyQualified, int32_t start) {
        return factory_.TypeReference(Span(start, static_cast<int32_t>(text.size())),
                                      QualifiedName::Parse(text, fullyQualified));
    };
    // Only the second entry qualifies for rewriting: it is a simple null in any case. The others
    // fail one condition each: fully qualified, the word true, and a name inside a namespace.
    ast::TypeRef* types[] = {factory_.PrimitiveTypeReference(Span(0, 3), ast::PrimitiveTypeRef::PrimitiveType::Int),
                             named(u"NULL", false, 4), named(u"null", true, 9), named(u"true", false, 15),
                             named(u"A\\false", false, 20)};
    auto* multiple = dynamic_cast<ast::MultipleTypeRef*>(factory_.TypeReference(Span(0, 27), types));
    ASSERT_NE(multiple, nullptr);
    EXPECT_EQ(multiple->Span(), Span(0, 27));
    ASSERT_EQ(multiple->MultipleTypes().size(), 5u);
    auto* rewritten = dynamic_cast<ast::PrimitiveTypeRef*>(multiple->MultipleTypes()[1]);
    ASSERT_NE(rewritten, nullptr);
    EXPECT_EQ(rewritten->Type(), ast::PrimitiveTypeRef::PrimitiveType::Null);
    for (std::size_t i : {2u, 3u, 4u})
        EXPECT_EQ(typeid(*multiple->MultipleTypes()[i]), typeid(ast::ClassTypeRef)) << i;

    ast::TypeRef* single[] = {named(u"false", false, 0)};
    // A list of one type gives that type itself, not a union around it, and the rewriting of false
    // still applies.
    auto* alone = dynamic_cast<ast::PrimitiveTypeRef*>(factory_.TypeReference(Span(0, 5), single));
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->Type(), ast::PrimitiveTypeRef::PrimitiveType::False);
}

TEST_F(BasicNodesFactoryTest, CloneWithoutParenthesesIsUnary) {
    ast::ActualParam one[] = {ast::ActualParam(6, static_cast<ast::Expression*>(Var(6, u"a")))};
    // An invalid signature span means that no parentheses were written; with the valid span in the
    // next call, the same argument makes a function call.
    EXPECT_EQ(typeid(*factory_.Clone(Span(0, 8), ast::CallSignature(one, Span::Invalid()))), typeid(ast::UnaryEx));
    EXPECT_EQ(typeid(*factory_.Clone(Span(0, 9), ast::CallSignature(one, Span(5, 4)))),
              typeid(ast::DirectFcnCall::CloneFcnCall));
    // The placeholder argument turns the clone into a callable, so it stays a function call even
    // though its signature span is invalid.
    ast::ActualParam placeholder[] = {
        ast::ActualParam(6, static_cast<ast::Expression*>(nullptr), ast::ActualParam::IsCallableConvert)};
    EXPECT_EQ(typeid(*factory_.Clone(Span(0, 9), ast::CallSignature(placeholder, Span::Invalid()))),
              typeid(ast::DirectFcnCall::CloneFcnCall));
}

TEST_F(BasicNodesFactoryTest, ArraysOfOnlyEmptyItemsKeepNone) {
    ast::ArrayItem empties[2] = {};
    auto* list = dynamic_cast<ast::ArrayEx*>(factory_.List(Span(0, 4), empties, false));
    ASSERT_NE(list, nullptr);
    // Two empty items and nothing else count as no items at all.
    EXPECT_TRUE(list->Items().empty());
    ast::ArrayItem mixed[] = {ast::ArrayItem(), factory_.ArrayItemValue(Span(), nullptr, Int(2, 1))};
    auto* array = dynamic_cast<ast::ArrayEx*>(factory_.NewArray(Span(0, 5), mixed, true));
    ASSERT_NE(array, nullptr);
    // Next to a real item an empty one is kept, since dropping it would shift the positions of the
    // items after it.
    EXPECT_EQ(array->Items().size(), 2u);
    EXPECT_THROW(factory_.ArrayItemValue(Span(), nullptr, nullptr), ArgumentNullException);
}

TEST_F(BasicNodesFactoryTest, IntegerLiteralSourceTextAndFlags) {
    auto* hex = dynamic_cast<ast::LongIntLiteral*>(factory_.Literal(Span(0, 4), int64_t{255}, u"0xFF"));
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(hex->SourceText(), std::optional<std::u16string_view>(u"0xFF"));
    auto* bare = dynamic_cast<ast::LongIntLiteral*>(factory_.Literal(Span(0, 1), int64_t{1}, u""));
    ASSERT_NE(bare, nullptr);
    // An empty source text is stored as absent, so readers check for a value and not for an empty
    // string.
    EXPECT_FALSE(bare->SourceText().has_value());
}

TEST_F(BasicNodesFactoryTest, CreateDocBlockSetsItsExtentToItsSpan) {
    PHPDocBlock* block = factory_.CreateDocBlock(Span(3, 10), u"/** doc */");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->Span(), Span(3, 10));
    // The extent is set along with the span and needs no call of its own.
    EXPECT_EQ(block->Extent(), Span(3, 10));
    auto* statement = dynamic_cast<ast::PHPDocStmt*>(factory_.PHPDoc(Span::Invalid(), block));
    ASSERT_NE(statement, nullptr);
    EXPECT_EQ(statement->PHPDoc(), block);
}

// Name translation while parsing.
TEST(ParserNamesTest, FunctionAndConstantNamesGetAGlobalFallbackInsideANamespace) {
    Parser parser;
    std::u16string a = u"A", b = u"B";
    // The list holds pointers to a and b, so both strings must outlive it.
    std::vector<const std::u16string*> parts = {&a, &b};
    // Null stands for the global namespace, where a function name is already final and needs no
    // fallback.
    parser.SetNamingContext(nullptr);
    const auto simple = [](std::u16string_view text) {
        return QualifiedNameRef(Span(1, 2), QualifiedName::Parse(text, false));
    };

    TranslatedQualifiedName global = parser.TranslateQNRFunction(simple(u"strlen"));
    EXPECT_EQ(global.Name().QualifiedName().ToString(), u"strlen");
    EXPECT_TRUE(global.Name().QualifiedName().IsFullyQualifiedName());
    EXPECT_FALSE(global.FallbackName().has_value());

    parser.SetNamingContext(&parts);
    // The name is first taken as A\B\strlen, and the fallback keeps the global strlen, because PHP
    // tries the global function when the namespace has none.
    TranslatedQualifiedName inside = parser.TranslateQNRFunction(simple(u"strlen"));
    EXPECT_EQ(inside.Name().QualifiedName().ToString(), u"A\\B\\strlen");
    ASSERT_TRUE(inside.FallbackName().has_value());
    EXPECT_EQ(inside.FallbackName()->ToString(), u"strlen");
    EXPECT_EQ(inside.Name().Span(), Span(1, 2));

    // true, false and null are never namespaced; qualified names resolve through the namespace.
    EXPECT_FALSE(parser.TranslateQNRConstant(simple(u"TRUE")).FallbackName().has_value());
    TranslatedQualifiedName qualified = parser.TranslateQNRConstant(simple(u"X\\C"));
    EXPECT_EQ(qualified.Name().QualifiedName().ToString(), u"A\\B\\X\\C");
    // A qualified name has no global fallback, unlike the simple name above.
    EXPECT_FALSE(qualified.FallbackName().has_value());

    // namespace\X\f written inside A\B.
    std::u16string x = u"X", f = u"f";
    // The last part becomes the name itself and the parts before it become namespaces.
    std::vector<const std::u16string*> relative = {&x, &f};
    EXPECT_EQ(Parser::MergeWithCurrentNamespace(parser.namingContext()->CurrentNamespace(), relative).ToString(),
              u"A\\B\\X\\f");
    // Without a current namespace the relative parts stand on their own.
    EXPECT_EQ(Parser::MergeWithCurrentNamespace(std::nullopt, relative).ToString(), u"X\\f");

    // Leaves A\B, which was set above, so the parser is back in the global namespace.
    parser.ResetNamingContext();
    EXPECT_TRUE(parser.IsInGlobalNamespace());
}

} // namespace
} // namespace quorvale::php::syntax
