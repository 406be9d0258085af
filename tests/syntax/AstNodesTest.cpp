/*
 * Builds syntax tree nodes by hand, without a parser, and checks what they derive from their
 * parts: spans, number flags, printed type names, the node class a factory picks, and the answers
 * that depend on parent links. The nodes come from the arena of a TreeFixture, so each test makes
 * its own fixture and uses the nodes only while it lives. Positions are made up so that a derived
 * span can be worked out by hand as start and length. Nodes are built from the inside out, because
 * a constructor takes its children; parent links are set afterwards, and only where a test needs
 * them.
 */
#include "TreeFixture.h"

#include "text/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorvale;
using namespace quorvale::php::syntax;
using namespace quorvale::php::syntax::ast;
using namespace quorvale::php::syntax::testing;

namespace {

TEST(AstNodesTest, ComputedSpans) {
    TreeFixture f;
    auto* a = f.V("a", 10); // $a at 10: (10, 2)
    auto* b = f.V("b", 15); // $b at 15: (15, 2)
    // The span passed in is that of the name x alone; the object $o at 10 is a child node with its
    // own span.
    auto* member = DirectVarUse::Create(f.arena, Span(14, 1), VariableName(u"x"), f.V("o", 10));
    struct Row {
        const char* what;
        LangElement* node;
        Span expected;
    };
    // Most rows pass an invalid or a partly wrong span, and the expected one comes from the
    // children. The binary node runs from $a at 10 to the end of $b at 17, hence (10, 7). The
    // throw statement is given (4, 9) but ends with its operand at 12, hence (4, 8). __DIR__ is
    // given length 99 and reports the 7 characters of its keyword. Nodes that begin with a keyword
    // or an operator of their own, such as unary minus, cannot find their start from a child, so
    // an invalid start makes the whole span invalid.
    std::vector<Row> rows = {
        {"$x at 10", a, Span(10, 2)},
        {"$o->x: name span at 14, span from $o", member, Span(10, 5)},
        {"$a = &$b", f.arena.New<RefAssignEx>(Span::Invalid(), f.V("a", 0), f.V("b", 6)), Span(0, 8)},
        {"$a .= $b", f.arena.New<ValueAssignEx>(Span::Invalid(), Operations::AssignAppend, f.V("a", 0), f.V("b", 7)),
         Span(0, 9)},
        {"binary", BinaryEx::Create(f.arena, Span::Invalid(), Tokens::T_PLUS, a, b), Span(10, 7)},
        {"unary from its start", f.arena.New<UnaryEx>(Span(8, 4), Operations::Minus, a), Span(8, 4)},
        {"unary without start", f.arena.New<UnaryEx>(Span::Invalid(), Operations::Minus, a), Span::Invalid()},
        {"conditional", f.arena.New<ConditionalEx>(Span::Invalid(), a, nullptr, b), Span(10, 7)},
        {"concat parts", f.arena.New<ConcatEx>(Span::Invalid(), f.List<Expression>({a, b})), Span(10, 7)},
        {"empty concat", f.arena.New<ConcatEx>(Span::Invalid(), NodeArray<Expression>()), Span::Invalid()},
        {"instanceof", f.arena.New<InstanceOfEx>(Span::Invalid(), a, f.T("C", 25)), Span(10, 16)},
        {"__DIR__ at 5", f.arena.New<PseudoConstUse>(Span(5, 99), PseudoConstUseTypes::Dir), Span(5, 7)},
        {"A::$f", f.arena.New<DirectStFldUse>(Span::Invalid(), f.T("A", 0), VariableName(u"f"), Span(3, 2)),
         Span(0, 5)},
        {"A::$$n", f.arena.New<IndirectStFldUse>(Span::Invalid(), f.T("A", 0), f.V("n", 4)), Span(0, 6)},
        {"foo() from name to ')'",
         f.arena.New<DirectFcnCall::SimpleLocalDirectFcnCall>(Name(u"foo"), 3,
                                                              CallSignature(ActualParam::EmptyArray(), Span(6, 2))),
         Span(3, 5)},
        {"call without argument list",
         f.arena.New<DirectFcnCall::SimpleLocalDirectFcnCall>(Name(u"foo"), 3, CallSignature()), Span(3, 3)},
        {"$o->m()",
         f.arena.New<DirectFcnCall::MemberDirectFcnCall>(
             Name(u"m"), 4, CallSignature(ActualParam::EmptyArray(), Span(5, 2)), f.V("o", 0)),
         Span(0, 7)},
        {"clone($x)", f.arena.New<DirectFcnCall::CloneFcnCall>(2, CallSignature(ActualParam::EmptyArray(), Span(7, 4))),
         Span(2, 9)},
        {"$f(...)",
         f.arena.New<IndirectFcnCall>(Span::Invalid(), f.V("f", 1),
                                      CallSignature(ActualParam::EmptyArray(), Span(3, 5)), nullptr),
         Span(1, 7)},
        {"A::m()",
         f.arena.New<DirectStMtdCall>(Span::Invalid(), f.T("A", 0), NameRef(Span(3, 1), u"m"),
                                      CallSignature(ActualParam::EmptyArray(), Span(4, 2))),
         Span(0, 6)},
        {"new C without arguments", f.arena.New<NewEx>(Span(0, 5), f.T("C", 4), CallSignature()), Span(0, 5)},
        {"new C()", f.arena.New<NewEx>(Span(0, 7), f.T("C", 4), CallSignature(ActualParam::EmptyArray(), Span(5, 2))),
         Span(0, 7)},
        {"throw", f.arena.New<ThrowEx>(Span(4, 9), a), Span(4, 8)},
        {"true at 3", f.arena.New<BoolLiteral>(3, true), Span(3, 4)},
        {"false", f.arena.New<BoolLiteral>(3, false), Span(3, 5)},
        {"null", f.arena.New<NullLiteral>(7), Span(7, 4)},
        {"FLOAT at 10", f.arena.New<PrimitiveTypeRef>(Span(10, 5), PrimitiveTypeRef::PrimitiveType::Float),
         Span(10, 5)},
        {"static", f.arena.New<ReservedTypeRef>(Span(2, 6), ReservedTypeRef::ReservedType::Static), Span(2, 6)},
        {"translated borrows the written span", f.arena.New<TranslatedTypeRef>(QualifiedName(Name(u"N")), f.T("W", 8)),
         Span(8, 1)},
        {"indirect type borrows the expression's", f.arena.New<IndirectTypeRef>(Span::Invalid(), b), Span(15, 2)},
        {"static $s = $b", f.arena.New<StaticVarDecl>(Span(8, 2), VariableName(u"s"), b), Span(8, 9)},
        {"static $s", f.arena.New<StaticVarDecl>(Span(8, 2), VariableName(u"s"), nullptr), Span(8, 2)},
        {"static without start", f.arena.New<StaticVarDecl>(Span::Invalid(), VariableName(u"s"), b), Span::Invalid()},
        {"attribute with arguments",
         f.arena.New<AttributeElement>(f.T("A", 2), CallSignature(ActualParam::EmptyArray(), Span(3, 4))), Span(2, 5)},
        {"attribute without", f.arena.New<AttributeElement>(f.T("A", 2), CallSignature()), Span(2, 1)},
    };
    // The rows share one check, so the label is what tells which of them failed.
    for (const Row& row : rows)
        EXPECT_EQ(row.node->Span(), row.expected) << row.what;

    // NameSpan leaves out the object: the whole access is (10, 5), its name only (14, 1). For a
    // plain variable both spans are the same, dollar sign included.
    auto* member2 = static_cast<DirectVarUse*>(member);
    EXPECT_EQ(member2->NameSpan(), Span(14, 1));
    EXPECT_EQ(static_cast<DirectVarUse*>(a)->NameSpan(), Span(10, 2));
}

// The length handed to the constructor or the setter does not come back; it follows from the type.
// The word float has five letters, so setting (20, 99) reads back as (20, 5). An invalid span must
// stay invalid and not turn into a length of five at some position.
TEST(AstNodesTest, StartOnlySpansFollowTheSetter) {
    TreeFixture f;
    auto* type = f.arena.New<PrimitiveTypeRef>(Span(10, 5), PrimitiveTypeRef::PrimitiveType::Float);
    type->SetSpan(Span::Invalid());
    EXPECT_EQ(type->Span(), Span::Invalid());
    type->SetSpan(Span(20, 99));
    EXPECT_EQ(type->Span(), Span(20, 5));
}

// Flags are first derived from bare texts and then read from literal nodes, where the kind of node
// can add a bit of its own.
TEST(AstNodesTest, NumberFlagsOfSourceTexts) {
    struct Row {
        const char16_t* text;
        int expected;
    };
    // The values are bit sets that add up. The text 0x1e has the 0x prefix (0x10) and an e (0x40),
    // which gives 0x50 even though that e is a hex digit. Prefixes are matched in lower case only,
    // so 0X1F and 0B1 get the same 0x04 as 017. In 0_7 the underscore follows the zero directly
    // and the result is 0x20 alone. An empty text, a lone 0 and a text that starts with e give no
    // flags.
    const Row rows[] = {
        {u"0b101", 0x02}, {u"0o17", 0x0C}, {u"017", 0x04}, {u"0x1F", 0x10}, {u"1_000", 0x20},
        {u"1e3", 0x40},   {u"0", 0x00},    {u"0_7", 0x20}, {u"0X1F", 0x04}, {u"0B1", 0x04},
        {u"0x1e", 0x50},  {u"", 0x00},     {u"e1", 0x00},  {u"0.5", 0x04},
    };
    // The test output takes narrow strings, so the UTF-16 text is copied unit by unit; that loses
    // nothing here because the rows are ASCII.
    for (const Row& row : rows)
        EXPECT_EQ(Literal::DetermineNumberLiteralFlags(row.text), row.expected)
            << std::string(row.text, row.text + std::char_traits<char16_t>::length(row.text));

    TreeFixture f;
    // A DoubleLiteral carries 0x01 on top of the flags of its text: 1e3 goes from 0x40 to 0x41,
    // and 0.5 below from 0x04 to 0x05.
    auto* exponent = dynamic_cast<DoubleLiteral*>(Literal::Create(f.arena, Span(0, 3), 1000.0, u"1e3"));
    ASSERT_NE(exponent, nullptr);
    EXPECT_EQ(exponent->Flags(), 0x41);
    auto* half = dynamic_cast<DoubleLiteral*>(Literal::Create(f.arena, Span(0, 3), 0.5, u"0.5"));
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->Flags(), 0x05);
    // The integer node adds no bit, so 0x10 stays as it is. The C++ type of the value picks the
    // node, and a 32-bit integer lands in LongIntLiteral too.
    auto* hex = dynamic_cast<LongIntLiteral*>(Literal::Create(f.arena, Span(0, 4), int32_t{31}, u"0x1F"));
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(hex->Value(), 31);
    EXPECT_EQ(hex->Flags(), 0x10);
}

// The type of the value argument decides which node is made. For strings the source text and the
// content matter as well, so the checks look at the dynamic type of the result.
TEST(AstNodesTest, LiteralCreatePicksTheNodeByValue) {
    TreeFixture f;
    // The value abc plus two quotes is 5 characters, exactly the span, so the simple node can
    // report its span correctly. The next literal has a backslash in its source: the value still
    // has 3 characters but the span has 6, and the other node class must give that length back.
    auto* simple = Literal::Create(f.arena, Span(0, 5), std::u16string_view(u"abc"), u"'abc'");
    EXPECT_NE(dynamic_cast<StringLiteral::Utf8SimpleStringLiteral*>(simple), nullptr);
    EXPECT_EQ(simple->Span(), Span(0, 5));
    auto* escaped = Literal::Create(f.arena, Span(0, 6), std::u16string_view(u"abc"), u"'a\\bc'");
    EXPECT_NE(dynamic_cast<StringLiteral::Utf8StringLiteral*>(escaped), nullptr);
    EXPECT_EQ(escaped->Span(), Span(0, 6));

    // The source spelling in capitals does not matter; the bool value selects the node, and the
    // length comes from the value, four for true.
    auto* boolean = Literal::Create(f.arena, Span(3, 4), true, u"TRUE");
    EXPECT_NE(dynamic_cast<BoolLiteral*>(boolean), nullptr);
    EXPECT_EQ(boolean->Span(), Span(3, 4));
    auto* none = Literal::Create(f.arena, Span(9, 4), std::monostate{}, u"NULL");
    EXPECT_NE(dynamic_cast<NullLiteral*>(none), nullptr);
    EXPECT_EQ(none->Span(), Span(9, 4));

    // Raw bytes have no text form, so ToString throws and callers must ask Contains8bitText first.
    // The size of 2 shows that the zero byte counts as content and does not end the value.
    const uint8_t bytes[] = {0xFF, 0x00};
    auto* binary =
        dynamic_cast<BinaryStringLiteral*>(Literal::Create(f.arena, Span(0, 4), std::span<const uint8_t>(bytes), u""));
    ASSERT_NE(binary, nullptr);
    EXPECT_TRUE(binary->Contains8bitText());
    EXPECT_THROW(binary->ToString(), NotSupportedException);
    EXPECT_EQ(binary->Value().size(), 2u);

    // A string value whose answer about 8-bit text can be chosen. Both instances give the same
    // text, so the flag alone accounts for the different nodes below.
    struct Raw : IStringLiteralValue {
        bool raw;
        explicit Raw(bool r) : raw(r) {}
        bool Contains8bitText() const override { return raw; }
        std::u16string ToString() const override { return u"xy"; }
    };
    Raw text(false), raw(true);
    // Without 8-bit text the value is turned into an ordinary string node: xy plus two quotes
    // fills the span of 4.
    auto* decoded = Literal::Create(f.arena, Span(0, 4), static_cast<const IStringLiteralValue*>(&text), u"");
    EXPECT_NE(dynamic_cast<StringLiteral::Utf8SimpleStringLiteral*>(decoded), nullptr);
    // With 8-bit text the raw node is kept. Unlike the binary literal above, it still answers
    // ToString.
    auto* kept = dynamic_cast<StringLiteral::RawStringLiteral*>(
        Literal::Create(f.arena, Span(0, 4), static_cast<const IStringLiteralValue*>(&raw), u""));
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->Contains8bitText());
    EXPECT_EQ(kept->ToString(), u"xy");
}

TEST(AstNodesTest, LiteralSourceTextLivesInTheBag) {
    TreeFixture f;
    // The number and its flags cannot tell 0017 from 017, which is why the written text can be
    // kept beside them.
    auto* literal = f.arena.New<LongIntLiteral>(Span(0, 4), 17, 0x04);
    // An unset text is an empty optional, not an empty string.
    EXPECT_FALSE(literal->SourceText());
    literal->SetSourceText(f.arena, std::u16string_view(u"0017"));
    ASSERT_TRUE(literal->SourceText());
    EXPECT_EQ(*literal->SourceText(), u"0017");
    // Passing nullopt removes the text again, and the node then answers as if none had been set.
    literal->SetSourceText(f.arena, std::nullopt);
    EXPECT_FALSE(literal->SourceText());
}

// Printed type names must be valid PHP, and equality must follow PHP's rules for class names, not
// the spelling in the source.
TEST(AstNodesTest, TypeReferencesPrintAndCompare) {
    TreeFixture f;
    auto* floatType = f.arena.New<PrimitiveTypeRef>(Span(10, 5), PrimitiveTypeRef::PrimitiveType::Float);
    EXPECT_EQ(floatType->ToString(), u"float");
    EXPECT_EQ(*floatType->QualifiedName(), QualifiedName::Float());
    EXPECT_EQ(f.arena.New<ReservedTypeRef>(Span(0, 6), ReservedTypeRef::ReservedType::Static)->ToString(), u"static");
    // Reserved names are found regardless of case, and any other name gives an empty optional and
    // no exception.
    EXPECT_EQ(ReservedTypeRef::Lookup(Name(u"SELF")), ReservedTypeRef::ReservedType::Self);
    EXPECT_EQ(ReservedTypeRef::Lookup(Name(u"other")), std::nullopt);
    // The number 99 is no member of the enum. The check covers both building the node and asking
    // for its name.
    EXPECT_THROW(
        f.arena.New<PrimitiveTypeRef>(Span(0, 1), static_cast<PrimitiveTypeRef::PrimitiveType>(99))->SimpleName(),
        InvalidOperationException);

    // The two names differ in case and in the leading backslash and still count as equal. Their
    // hashes have to agree as well, or equal types would be missed in a hash container.
    auto* foo1 = f.arena.New<ClassTypeRef>(Span(0, 1), QualifiedName::Parse(u"\\A\\Foo", false));
    auto* foo2 = f.arena.New<ClassTypeRef>(Span(0, 1), QualifiedName::Parse(u"a\\FOO", false));
    EXPECT_TRUE(foo1->Equals(*foo2));
    EXPECT_EQ(foo1->GetHashCode(), foo2->GetHashCode());
    // Translated references compare equal too, although each wraps a different node.
    auto* translated = f.arena.New<TranslatedTypeRef>(foo1->ClassName(), foo1);
    auto* translated2 = f.arena.New<TranslatedTypeRef>(foo2->ClassName(), foo2);
    EXPECT_TRUE(translated->Equals(*translated2));

    // A single type prints its nullability as a question mark. PHP does not allow that mark on a
    // union, so the nullable union below prints A|B|null.
    auto* nullableInt = f.arena.New<NullableTypeRef>(
        Span(0, 4), f.arena.New<PrimitiveTypeRef>(Span(1, 3), PrimitiveTypeRef::PrimitiveType::Int));
    EXPECT_EQ(nullableInt->ToString(), u"?int");
    auto* unionAB = f.arena.New<MultipleTypeRef>(Span(0, 3), f.List<TypeRef>({f.T("A"), f.T("B")}));
    EXPECT_EQ(f.arena.New<NullableTypeRef>(Span(0, 4), unionAB)->ToString(), u"A|B|null");
    // Inside a union an intersection needs parentheses, whether it comes last or, as in the check
    // with null, first.
    auto* intersection = f.arena.New<IntersectionTypeRef>(Span(0, 3), f.List<TypeRef>({f.T("A"), f.T("B")}));
    EXPECT_EQ(f.arena.New<MultipleTypeRef>(Span(0, 3), f.List<TypeRef>({f.T("C"), intersection}))->ToString(),
              u"C|(A&B)");
    auto* nullType = f.arena.New<PrimitiveTypeRef>(Span(0, 4), PrimitiveTypeRef::PrimitiveType::Null);
    EXPECT_EQ(f.arena.New<MultipleTypeRef>(Span(0, 3), f.List<TypeRef>({intersection, nullType}))->ToString(),
              u"(A&B)|null");
    EXPECT_EQ(f.arena.New<MultipleTypeRef>(Span(0, 3), f.List<TypeRef>({f.T("A"), f.T("B"), f.T("C")}))->ToString(),
              u"A|B|C");
    // The type is an expression known only at run time, so there is no name to give: the text is
    // empty and the optional holds nothing. Callers have to test it before use.
    auto* indirect = f.arena.New<IndirectTypeRef>(Span::Invalid(), f.V("n"));
    EXPECT_EQ(indirect->ToString(), u"");
    EXPECT_FALSE(indirect->QualifiedName());
}

TEST(AstNodesTest, ExpressionFormsAndOperations) {
    TreeFixture f;
    // The factory chooses the class by token. Equality and concatenation have classes of their
    // own, while the spaceship operator goes to the common class, which also reports its token.
    auto* equal = BinaryEx::Create(f.arena, Span::Invalid(), Tokens::T_IS_EQUAL, f.V("a"), f.V("b"));
    EXPECT_NE(dynamic_cast<BinaryEx::IsEqualBinaryEx*>(equal), nullptr);
    EXPECT_EQ(equal->Operation(), Operations::Equal);
    EXPECT_NE(dynamic_cast<BinaryEx::ConcatBinaryEx*>(
                  BinaryEx::Create(f.arena, Span::Invalid(), Tokens::T_DOT, f.V("a"), f.V("b"))),
              nullptr);
    auto* spaceship = dynamic_cast<BinaryEx::CommonBinaryEx*>(
        BinaryEx::Create(f.arena, Span::Invalid(), Tokens::T_SPACESHIP, f.V("a"), f.V("b")));
    ASSERT_NE(spaceship, nullptr);
    EXPECT_EQ(spaceship->Token(), Tokens::T_SPACESHIP);
    EXPECT_EQ(spaceship->Operation(), Operations::Spaceship);
    // PHP's lexer has two tokens for the ampersand, depending on what follows it. This one is the
    // binary operator.
    EXPECT_EQ(BinaryEx::TokenToBinaryOperation(Tokens::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG), Operations::BitAnd);
    // A comma is no binary operator, yet the result is Plus and not an exception, so the mapping
    // cannot be used to ask whether a token is an operator.
    EXPECT_EQ(BinaryEx::TokenToBinaryOperation(Tokens::T_COMMA), Operations::Plus);

    // foo() is the compact call; \foo() keeps the whole name.
    QualifiedName foo(Name(u"foo"));
    auto* simple = DirectFcnCall::Create(f.arena, Span::Invalid(), TranslatedQualifiedName(foo, Span(0, 3)),
                                         CallSignature(), nullptr);
    EXPECT_NE(dynamic_cast<DirectFcnCall::SimpleLocalDirectFcnCall*>(simple), nullptr);
    EXPECT_EQ(simple->FullName().Name().QualifiedName(), foo);
    // Same name and no namespace as before; the last argument marks it as fully qualified. That
    // alone moves the call to the larger node, because the compact one has no place for the
    // leading backslash.
    QualifiedName global(Name(u"foo"), Name::EmptyNames(), true);
    auto* full = DirectFcnCall::Create(f.arena, Span::Invalid(), TranslatedQualifiedName(global, Span(0, 4)),
                                       CallSignature(), nullptr);
    EXPECT_NE(dynamic_cast<DirectFcnCall::LocalDirectFcnCall*>(full), nullptr);
    // The name is not passed in: this node always stands for clone and supplies the name itself.
    auto* clone = f.arena.New<DirectFcnCall::CloneFcnCall>(0, CallSignature());
    EXPECT_EQ(clone->SimpleName(), Name(u"clone"));

    // Both factories accept an empty item span. The operation is what tells a list from an array
    // afterwards.
    auto* list = ArrayEx::CreateList(f.arena, Span(0, 9), std::span<const ArrayItem>(), false);
    EXPECT_EQ(list->Operation(), Operations::List);
    EXPECT_TRUE(list->Items().empty());
    EXPECT_EQ(ArrayEx::CreateArray(f.arena, Span(0, 2), std::span<const ArrayItem>(), true)->Operation(),
              Operations::Array);

    // The opening label includes the line break, CR LF, so code that prints it must not add
    // another. The closing label has neither quotes nor a line break.
    auto* heredoc = f.arena.New<HereDocExpression>(Span(0, 1), f.V("s"), u"EOT", true);
    EXPECT_EQ(heredoc->OpenLabel(), u"<<<\"EOT\"\r\n");
    EXPECT_EQ(heredoc->ClosingLabel(), u"EOT");
    EXPECT_EQ(f.arena.New<NowDocExpression>(Span(0, 1), f.V("s"), u"EOT")->OpenLabel(), u"<<<'EOT'\r\n");
    // The exception is caught by hand, since EXPECT_THROW would check its type but not the
    // parameter name. FAIL returns from the test, so a missing exception cannot pass unnoticed.
    try {
        EncapsedExpression::Create(f.arena, Span(0, 1), f.V("e"), Tokens::T_COMMA);
        FAIL();
    } catch (const ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "openDelimiter");
    }
    EXPECT_THROW(PseudoConstUse::TypeToDefaultString(static_cast<PseudoConstUseTypes>(42)),
                 ArgumentOutOfRangeException);
    // A yield may lack a key but not have a key without a value. The constructors reject such
    // parts, so a node that exists can be read without these null checks.
    EXPECT_THROW(f.arena.New<YieldEx>(Span(0, 1), f.V("k"), nullptr), ArgumentException);
    EXPECT_THROW(f.arena.New<YieldFromEx>(Span(0, 1), nullptr), ArgumentException);
    EXPECT_THROW(f.arena.New<RefAssignEx>(Span(0, 1), f.V("a"), nullptr), ArgumentNullException);

    // The plain and the null-safe access share one node class, and only this flag tells them
    // apart. It starts out false and can be cleared again.
    auto* access = DirectVarUse::Create(f.arena, Span(4, 1), VariableName(u"x"), f.V("o"));
    EXPECT_FALSE(VarLikeConstructUse::NullSafeOperationFlag::HasFlag(*access));
    VarLikeConstructUse::NullSafeOperationFlag::SetFlag(*access, true);
    EXPECT_TRUE(VarLikeConstructUse::NullSafeOperationFlag::HasFlag(*access));
    VarLikeConstructUse::NullSafeOperationFlag::SetFlag(*access, false);
    EXPECT_FALSE(VarLikeConstructUse::NullSafeOperationFlag::HasFlag(*access));
}

TEST(AstNodesTest, ArgumentsAndArrayItems) {
    TreeFixture f;
    // The caller provides the parameter that stands for the three dots. It is declared before the
    // signature and so outlives it.
    ActualParam storage;
    CallSignature convert(CallSignature::CreateCallableConvert(2, storage), Span(1, 5));
    EXPECT_TRUE(convert.IsCallableConvert());
    // The parentheses span (1, 5), so the dots sit at 2 with length 3. An empty signature and one
    // with a normal argument must not be taken for this form.
    EXPECT_EQ(convert.Parameters()[0].Span(), Span(2, 3));
    EXPECT_FALSE(CallSignature().IsCallableConvert());
    std::vector<ActualParam> one{ActualParam(2, f.V("a", 2))};
    EXPECT_FALSE(CallSignature(one, Span(1, 4)).IsCallableConvert());

    // x: $a + 1, the name at 0 and the sum ending at 9.
    auto* sum = BinaryEx::Create(f.arena, Span::Invalid(), Tokens::T_PLUS, f.V("a", 3),
                                 f.arena.New<LongIntLiteral>(Span(8, 1), 1, 0));
    // The wrapper joins name and value. The argument then spans from the name at 0 to the end of
    // the sum at 9, but Expression gives back the sum itself, not the wrapper.
    auto* named = f.arena.New<NamedArgument>(NamedArgument{sum, VariableNameRef(Span(0, 1), VariableName(u"x"))});
    ActualParam argument(0, named);
    EXPECT_EQ(argument.Span(), Span(0, 9));
    EXPECT_EQ(argument.Expression(), sum);
    ASSERT_TRUE(argument.Name());
    EXPECT_EQ(argument.Name()->Name(), VariableName(u"x"));

    // Neither key nor value means an empty item, like the gap in [, $b]. A key without a value is
    // an error that names the missing value.
    EXPECT_TRUE(ArrayItem::CreateFromCompressed(nullptr, nullptr, 0).IsEmpty());
    try {
        ArrayItem::CreateFromCompressed(f.V("k"), nullptr, 0);
        FAIL();
    } catch (const ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "value");
    }
    EXPECT_TRUE(ArrayItem::CreateSpread(f.V("s")).IsSpread());
    EXPECT_TRUE(ArrayItem::CreateRef(nullptr, f.V("r")).IsByRef());
}

TEST(AstNodesTest, StatementAndDeclarationDetails) {
    TreeFixture f;
    // The file name matters: it becomes part of the generated name of the anonymous class further
    // down.
    FakeSourceUnit unit(u"a.php");
    // An echo of one expression still offers a list of parameters, of length one, with a checked
    // index.
    auto* single = f.arena.New<EchoStmt::SimpleEcho>(Span(0, 8), f.V("a"));
    EXPECT_EQ(single->Parameters().Count(), 1u);
    EXPECT_THROW(single->Parameters()[1], IndexOutOfRangeException);
    // Inline HTML takes the same route: its text is the single parameter. The cast makes both
    // pointers the same type for the comparison.
    auto* html = f.arena.New<EchoStmt::HtmlCode>(Span(0, 4), StringLiteral::Create(f.arena, Span(0, 4), u"<p>"));
    EXPECT_EQ(html->Parameters().Count(), 1u);
    EXPECT_EQ(html->Parameters()[0], static_cast<Expression*>(html->Text()));

    // No keyword span is passed; it is derived from the start of the statement and the five
    // letters of while.
    auto* loop = f.arena.New<WhileStmt>(Span(3, 20), f.V("x"), Span(9, 4), f.S("body"));
    EXPECT_EQ(loop->WhileKeywordSpan(), Span(3, 5));
    EXPECT_EQ(loop->LoopKind(), WhileStmt::Type::While);

    // A single field acts as a list of one whose element is the field itself, so index 1 is
    // already out of range.
    auto* field = f.arena.New<FieldDecl>(Span(4, 2), VariableName(u"x"), nullptr);
    EXPECT_EQ((*field)[0], field);
    try {
        (*field)[1];
        FAIL();
    } catch (const ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "index");
    }

    // The modifiers are packed into the parameter flags and turned back into attributes on
    // request. Masking each bit leaves room for others in the same value.
    auto* promoted =
        f.arena.New<FormalParamEx>(Span(0, 1), VariableNameRef(Span(0, 2), VariableName(u"x")), nullptr, 0, nullptr,
                                   PhpMemberAttributes::Private | PhpMemberAttributes::ReadOnly, nullptr);
    EXPECT_EQ(promoted->ParamFlags() & 0x10, 0x10);
    EXPECT_EQ(promoted->ParamFlags() & 0x80, 0x80);
    EXPECT_EQ(promoted->ConstructorPropertyFlags(), PhpMemberAttributes::Private | PhpMemberAttributes::ReadOnly);

    // The class starts at 26, and that offset goes into its generated name.
    auto* anonymous =
        f.arena.New<AnonymousTypeDecl>(Span(26, 10), Span(26, 5), false, PhpMemberAttributes{}, false, nullptr,
                                       NodeArray<TypeRef>(), NodeArray<TypeMemberDecl>(), Span(32, 3));
    // The class declaration sits three levels down: in a type reference, in a new expression, in a
    // statement of the method body.
    auto* method = f.arena.New<MethodDecl>(
        Span(20, 30), NameRef(Span(29, 3), u"run"), false, NodeArray<FormalParam>(), Span(32, 2), nullptr,
        PhpMemberAttributes{}, nullptr,
        f.B("body", {f.arena.New<ExpressionStmt>(
                        Span(26, 11),
                        f.arena.New<NewEx>(Span(22, 14), f.arena.New<AnonymousTypeRef>(Span::Invalid(), anonymous),
                                           CallSignature()))}));
    auto* outer = f.arena.New<NamedTypeDecl>(Span(0, 60), Span(0, 7), false, PhpMemberAttributes{}, false,
                                             NameRef(Span(6, 1), u"C"), nullptr, NodeArray<TypeRef>(),
                                             f.List<TypeMemberDecl>({method}), Span(8, 50));
    auto* root = f.arena.New<GlobalCode>(Span(0, 60), f.List<Statement>({outer}), &unit);
    // Parent links, as the source unit sets them after parsing.
    outer->SetContainingElement(root);
    // The chain runs from the anonymous class over the method and class C to the root. The
    // statement and the new expression in between get no link, and the lookups below do not need
    // one.
    method->SetContainingElement(outer);
    anonymous->SetContainingElement(method);
    // The name is made of class@anonymous, a NUL, the file name and the start offset as eight hex
    // digits: 26 is 0000001A. The length is given (15 + 1 + 5 + 8 = 29) because the NUL would
    // otherwise cut the expected text short.
    EXPECT_EQ(anonymous->Name().View(), std::u16string_view(u"class@anonymous\0a.php0000001A", 29));
    // The method is passed over on the way up, since it is no type. For class C only the root is
    // left, so the answer is null.
    EXPECT_EQ(anonymous->ContainingType(), outer);
    EXPECT_EQ(outer->ContainingType(), nullptr);
    // This lookup starts at the node itself and returns it if it fits, whereas ContainingType
    // looks only above the node.
    EXPECT_EQ(LookupContainingElement<NamedTypeDecl>(outer), outer);
    EXPECT_EQ(LookupContainingElement<TypeDecl>(anonymous), anonymous);
    EXPECT_EQ(anonymous->ContainingSourceUnit(), &unit);
    EXPECT_EQ(outer->QualifiedName(), QualifiedName(Name(u"C"), Name::EmptyNames(), true));
    // The heading ends with the parameter list, at 34, as there is no return type: 34 - 20 = 14.
    // The body is left out.
    EXPECT_EQ(method->HeadingSpan(), Span(20, 14));

    // A method named exactly like a special name shares that instance.
    auto* construct =
        f.arena.New<MethodDecl>(Span(0, 1), NameRef(Span(0, 11), u"__construct"), false, NodeArray<FormalParam>(),
                                Span::Invalid(), nullptr, PhpMemberAttributes{}, nullptr, nullptr);
    // Compares addresses, not characters: an equal text in another buffer would fail.
    EXPECT_EQ(construct->Name().Value().View().data(), Name::SpecialMethodNames::Construct().Value().View().data());

    auto* enumDecl = f.arena.New<NamedTypeDecl>(Span(0, 1), Span(0, 1), true, PhpMemberAttributes::Enum, false,
                                                NameRef(Span(0, 1), u"E"), nullptr, NodeArray<TypeRef>(),
                                                NodeArray<TypeMemberDecl>(), Span(0, 1));
    EXPECT_TRUE(enumDecl->IsConditional());
    // Null is the normal answer for an enum without a backing type, and for a class, as checked
    // below. The type is attached to the finished node and is not a constructor argument.
    EXPECT_EQ(AstExtensions::GetEnumBackingType(*enumDecl), nullptr);
    auto* backing = f.arena.New<PrimitiveTypeRef>(Span(0, 3), PrimitiveTypeRef::PrimitiveType::Int);
    AstExtensions::SetEnumBackingType(f.arena, *enumDecl, backing);
    EXPECT_EQ(AstExtensions::GetEnumBackingType(*enumDecl), backing);
    EXPECT_EQ(AstExtensions::GetEnumBackingType(*outer), nullptr);
    EXPECT_TRUE(AstExtensions::GetAttributes(*outer).empty());
}

} // namespace
