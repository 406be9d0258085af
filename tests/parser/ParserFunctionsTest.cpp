// Functions, parameters, types, arguments and static variables as the parser builds them.
#include "ParserTestSupport.h"
#include "TreeDump.h"

#include "parser/BasicNodesFactory.h"
#include "parser/CodeSourceUnit.h"
#include "syntax/Errors.h"
#include "syntax/PHPDocBlockHelper.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace quorvale::php::syntax {
namespace {

using testing::RecordingSink;
using Primitive = ast::PrimitiveTypeRef::PrimitiveType;

// Keeps the source, the unit and the error sink of one parse together. Nodes refer to the source
// by offsets, so a test needs Code to turn a span back into words, and the sink's address is
// handed to the parser, so the object must not move while the parser works.
struct Parsed {
    std::u16string Code;
    std::unique_ptr<CodeSourceUnit> Unit;
    RecordingSink Sink;

    // Dereferences Unit, so it works only once Parse has filled it. The unit stays the owner: keep
    // the Parsed alive for as long as nodes from the tree are in use.
    ast::GlobalCode* Root() const { return Unit->Ast(); }
    // Spans count UTF-16 code units, so the cut is made on the UTF-16 text and only the piece is
    // converted to UTF-8. Converting first would shift each offset that follows a non-ASCII
    // character. With the first golden source, Span(27, 10) gives "int $a = 1".
    std::string Text(Span span) const {
        return text::Utf16ToUtf8(std::u16string_view(Code).substr(span.Start(), span.Length()));
    }
};

// Returns the result on the heap, so passing the pointer on leaves the sink and the source at the
// addresses they had during the parse. A test that names no level gets PHP 8.4; syntax errors do
// not stop it but show up in Sink.Errors.
std::unique_ptr<Parsed> Parse(std::u16string code, LanguageFeatures level = LanguageFeatures::PhpLevel84) {
    auto parsed = std::make_unique<Parsed>();
    parsed->Code = std::move(code);
    // Reads the text from parsed->Code, since the parameter has just been moved from and no longer
    // holds it.
    parsed->Unit =
        CodeSourceUnit::ParseCode(parsed->Code, u"test.php", nullptr, &parsed->Sink, level, LexicalStates::INITIAL, 0);
    return parsed;
}

/// Every node of a tree of class T, in visiting order.
template <class T>
class Collector final : public TreeVisitor {
public:
    std::vector<T*> Found;
    // Tests the element before going on to its children, so an outer node comes before the ones
    // nested in it. The cast also accepts derived classes: collecting FormalParam yields
    // FormalParamEx nodes too, and collecting LambdaFunctionExpr yields arrow functions.
    void VisitElement(ast::LangElement* element) override {
        if (auto* typed = dynamic_cast<T*>(element))
            Found.push_back(typed);
        // Must run for matching elements as well. Stopping at a match would lose nested ones, such
        // as function p declared inside function o.
        TreeVisitor::VisitElement(element);
    }
};

// The root takes part in the search like any other node. The pointers returned are borrowed from
// the tree, and the list is empty when nothing matches.
template <class T>
std::vector<T*> All(ast::LangElement* root) {
    Collector<T> collector;
    collector.VisitElement(root);
    return collector.Found;
}

// Walks the whole tree and then takes the earliest match, or null when there is none, so callers
// assert on the result before using it.
template <class T>
T* First(ast::LangElement* root) {
    std::vector<T*> found = All<T>(root);
    return found.empty() ? nullptr : found.front();
}

/// A type reference as text: "Class(name)", "Translated(name<-written)",
/// "Primitive(n)", "Reserved(n)", "Nullable(...)", "Union(...)", "Intersection(...)".
std::string Describe(ast::TypeRef* type) {
    if (!type)
        return "null";
    // Prints the enumerator's number, not its name. Expected texts such as "Primitive(13)" for
    // null are therefore tied to the order of the enum: inserting a value in the middle changes
    // the expectations of several tests.
    if (auto* p = dynamic_cast<ast::PrimitiveTypeRef*>(type))
        return "Primitive(" + std::to_string(static_cast<int>(p->Type())) + ")";
    if (auto* r = dynamic_cast<ast::ReservedTypeRef*>(type))
        return "Reserved(" + std::to_string(static_cast<int>(r->Type())) + ")";
    if (auto* c = dynamic_cast<ast::ClassTypeRef*>(type))
        return "Class(" + text::Utf16ToUtf8(c->ClassName().ToString()) + ")";
    // Shows both sides of a resolved name by describing the written type recursively. For Y under
    // "use X\Y" the result is "Translated(X\Y<-Class(Y))", and for self in class C it is
    // "Translated(C<-Reserved(1))".
    if (auto* t = dynamic_cast<ast::TranslatedTypeRef*>(type))
        return "Translated(" + text::Utf16ToUtf8(t->ClassName().ToString()) + "<-" + Describe(t->AsWritten()) + ")";
    if (auto* n = dynamic_cast<ast::NullableTypeRef*>(type))
        return "Nullable(" + Describe(n->TargetType()) + ")";
    // An intersection is itself a MultipleTypeRef, so this cast takes both kinds and the inner
    // cast picks the label. Members are described recursively: (A&B)|null becomes
    // "Union(Intersection(Class(A),Class(B)),Primitive(13))".
    if (auto* m = dynamic_cast<ast::MultipleTypeRef*>(type)) {
        std::string text = dynamic_cast<ast::IntersectionTypeRef*>(type) ? "Intersection(" : "Union(";
        for (std::size_t i = 0; i < m->MultipleTypes().size(); ++i)
            text += (i ? "," : "") + Describe(m->MultipleTypes()[i]);
        return text + ")";
    }
    // Fallback for a kind of type reference not handled above. The name's spelling depends on the
    // toolchain, so it serves to make a mismatch readable and is not something to expect in a
    // table.
    return typeid(*type).name();
}

// Compares the whole dump as one string, so a changed node type, child order, nesting depth or
// offset fails the case. Two spaces of indent mean one level, and a quoted source text is cut
// after 40 characters, with dots added.
TEST(ParserFunctionsTest, GoldenTrees) {
    struct Case {
        const char16_t* Code;
        const char* Dump;
    };
    // Spans are half open and counted from the start of the source. "<?php " fills offsets 0 to 5,
    // so the first statement begins at 6. In the first case the doc comment takes [6,14) and the
    // function starts at 15: the comment is a child of the function yet lies outside its span.
    const Case cases[] = {
        {u"<?php /** d */ function &f(int $a = 1, ...$rest): ?static {}",
         "GlobalCode\n"
         "  FunctionDecl [15,60) \"function &f(int $a = 1, ...$rest): ?stat...\"\n"
         "    quorvale::php::syntax::PHPDocBlock [6,14) \"/** d */\"\n"
         "    FormalParamEx [27,37) \"int $a = 1\"\n"
         "      PrimitiveTypeRef [27,30) \"int\"\n"
         "      LongIntLiteral [36,37) \"1\"\n"
         "    FormalParamEx [39,47) \"...$rest\"\n"
         "    NullableTypeRef [50,57) \"?static\"\n"
         "      ReservedTypeRef [51,57) \"static\"\n"
         "    BlockStmt [58,60) \"{}\"\n"},
        // A parameter's span runs from its first modifier to its name; attributes are children.
        {u"<?php class C { function __construct(public readonly int $x, #[A] private(set) $y) {} }",
         "GlobalCode\n"
         "  NamedTypeDecl [6,87) \"class C { function __construct(public re...\"\n"
         "    MethodDecl [16,85) \"function __construct(public readonly int...\"\n"
         "      FormalParamEx [37,59) \"public readonly int $x\"\n"
         "        PrimitiveTypeRef [53,56) \"int\"\n"
         "      FormalParamEx [66,81) \"private(set) $y\"\n"
         "        AttributeGroup [61,65) \"#[A]\"\n"
         "          AttributeElement [63,64) \"A\"\n"
         "            ClassTypeRef [63,64) \"A\"\n"
         "      BlockStmt [83,85) \"{}\"\n"},
        // Unions, a parenthesised intersection, null rewritten to the primitive type.
        {u"<?php function f(A|B|null $a, (A&B)|null $b, A&B $c) {}",
         "GlobalCode\n"
         "  FunctionDecl [6,55) \"function f(A|B|null $a, (A&B)|null $b, A...\"\n"
         "    FormalParamEx [17,28) \"A|B|null $a\"\n"
         "      MultipleTypeRef [17,25) \"A|B|null\"\n"
         "        ClassTypeRef [17,18) \"A\"\n"
         "        ClassTypeRef [19,20) \"B\"\n"
         "        PrimitiveTypeRef [21,25) \"null\"\n"
         "    FormalParamEx [30,43) \"(A&B)|null $b\"\n"
         "      MultipleTypeRef [30,40) \"(A&B)|null\"\n"
         "        IntersectionTypeRef [30,35) \"(A&B)\"\n"
         "          ClassTypeRef [31,32) \"A\"\n"
         "          ClassTypeRef [33,34) \"B\"\n"
         "        PrimitiveTypeRef [36,40) \"null\"\n"
         "    FormalParamEx [45,51) \"A&B $c\"\n"
         "      IntersectionTypeRef [45,48) \"A&B\"\n"
         "        ClassTypeRef [45,46) \"A\"\n"
         "        ClassTypeRef [47,48) \"B\"\n"
         "    BlockStmt [53,55) \"{}\"\n"},
        {u"<?php function f() { static $a = 1, $b; global $c, $d; }",
         "GlobalCode\n"
         "  FunctionDecl [6,56) \"function f() { static $a = 1, $b; global...\"\n"
         "    BlockStmt [19,56) \"{ static $a = 1, $b; global $c, $d; }\"\n"
         "      StaticStmt [21,39) \"static $a = 1, $b;\"\n"
         "        StaticVarDecl [28,34) \"$a = 1\"\n"
         "          LongIntLiteral [33,34) \"1\"\n"
         "        StaticVarDecl [36,38) \"$b\"\n"
         "      GlobalStmt [40,54) \"global $c, $d;\"\n"
         "        DirectVarUse::LocalDirectVarUse [47,49) \"$c\"\n"
         "        DirectVarUse::LocalDirectVarUse [51,53) \"$d\"\n"},
    };
    for (const Case& c : cases) {
        auto parsed = Parse(c.Code);
        ASSERT_NE(parsed->Root(), nullptr) << text::Utf16ToUtf8(c.Code);
        EXPECT_EQ(testing::DumpTree(parsed->Root(), c.Code), c.Dump) << text::Utf16ToUtf8(c.Code);
        // A matching tree is not enough: the parse must also have reported nothing, since a tree
        // can be built in spite of errors.
        EXPECT_TRUE(parsed->Sink.Errors.empty()) << text::Utf16ToUtf8(c.Code);
    }
}

TEST(ParserFunctionsTest, FunctionDeclarations) {
    auto parsed = Parse(u"<?php /** d */ function &f(int $a = 1, ...$rest): ?static {}\n"
                        u"function g($a, $b,) {}\n"
                        u"function h() {}\n"
                        u"function readonly() {}\n"
                        u"if (1) { function i() {} }\n"
                        u"function o() { function p() {} }");
    ASSERT_NE(parsed->Root(), nullptr);
    // The visiting order gives the indexes used below: f, g, h, readonly, i, o, p. The outer
    // function o comes before p because a node is collected before its children.
    std::vector<ast::FunctionDecl*> functions = All<ast::FunctionDecl>(parsed->Root());
    ASSERT_EQ(functions.size(), 7u);

    ast::FunctionDecl* f = functions[0];
    EXPECT_TRUE(f->Signature().ReturnsByReference);
    EXPECT_EQ(parsed->Text(f->Name().Span()), "f");
    // The signature's span takes in both parentheses but neither the name before them nor the
    // return type after them.
    EXPECT_EQ(parsed->Text(f->Signature().Span), "(int $a = 1, ...$rest)");
    ASSERT_EQ(f->Signature().Parameters.size(), 2u);
    EXPECT_FALSE(f->Signature().Parameters[0]->IsVariadicParam());
    // Compares the whole flag value, so an extra flag beside IsVariadic would fail here too.
    EXPECT_EQ(f->Signature().Parameters[1]->ParamFlags(), ast::FormalParam::IsVariadic);
    // The question mark makes a node of its own around the type it applies to, so static has to be
    // reached through TargetType.
    auto* nullable = dynamic_cast<ast::NullableTypeRef*>(f->ReturnType());
    ASSERT_NE(nullable, nullptr);
    EXPECT_EQ(parsed->Text(nullable->Span()), "?static");
    auto* reserved = dynamic_cast<ast::ReservedTypeRef*>(nullable->TargetType());
    ASSERT_NE(reserved, nullptr);
    EXPECT_EQ(reserved->Type(), ast::ReservedTypeRef::ReservedType::Static);
    EXPECT_NE(PHPDocBlockHelper::GetPHPDoc(f), nullptr);
    EXPECT_FALSE(f->IsConditional());

    // A trailing comma leaves a null entry; no parameters give an empty list.
    ast::FunctionDecl* g = functions[1];
    EXPECT_FALSE(g->Signature().ReturnsByReference);
    // Two parameters and a trailing comma give three entries. The list's size is thus not the
    // number of parameters, and code that walks the list must be ready for the null at the end.
    ASSERT_EQ(g->Signature().Parameters.size(), 3u);
    EXPECT_NE(g->Signature().Parameters[1], nullptr);
    EXPECT_EQ(g->Signature().Parameters[2], nullptr);
    EXPECT_EQ(g->ReturnType(), nullptr);
    // The doc comment belongs to f alone and does not carry over to the next declaration.
    EXPECT_EQ(PHPDocBlockHelper::GetPHPDoc(g), nullptr);
    ast::FunctionDecl* h = functions[2];
    EXPECT_TRUE(h->Signature().Parameters.empty());
    EXPECT_EQ(parsed->Text(h->Signature().Span), "()");

    // The modifier keyword readonly is accepted as a function name here, and the declaration
    // appears in the tree like the others.
    EXPECT_EQ(text::Utf16ToUtf8(functions[3]->Name().Name().Value().ToU16String()), "readonly");

    // Declarations inside a block or another function's body are conditional.
    EXPECT_TRUE(functions[4]->IsConditional());
    ast::FunctionDecl* outer = functions[5];
    ast::FunctionDecl* inner = functions[6];
    EXPECT_FALSE(outer->IsConditional());
    EXPECT_TRUE(inner->IsConditional());
    EXPECT_TRUE(parsed->Sink.Errors.empty());
}

TEST(ParserFunctionsTest, ClosuresAndArrowFunctions) {
    auto parsed = Parse(u"<?php $f = function &(int $a) use ($b, &$c): int { return 1; }; $g = fn(A $x,): ?B => $x;");
    ASSERT_NE(parsed->Root(), nullptr);
    std::vector<ast::LambdaFunctionExpr*> functions = All<ast::LambdaFunctionExpr>(parsed->Root());
    ASSERT_EQ(functions.size(), 2u);

    ast::LambdaFunctionExpr* closure = functions[0];
    // Arrow functions derive from this class, so a cast would succeed for them as well. Comparing
    // the exact type is what proves that this node is an ordinary closure.
    EXPECT_EQ(typeid(*closure), typeid(ast::LambdaFunctionExpr));
    EXPECT_EQ(parsed->Text(closure->Span()), "function &(int $a) use ($b, &$c): int { return 1; }");
    // The heading runs from the function keyword to the end of the return type. It includes the
    // use list and leaves out the body, which the full span above covers.
    EXPECT_EQ(parsed->Text(closure->HeadingSpan()), "function &(int $a) use ($b, &$c): int");
    EXPECT_TRUE(closure->Signature().ReturnsByReference);
    EXPECT_EQ(parsed->Text(closure->Signature().Span), "(int $a)");
    ASSERT_EQ(closure->UseVariables().size(), 2u);
    // The use list keeps source order, and by-reference is recorded for each variable: $b is
    // captured by value and &$c by reference.
    EXPECT_FALSE(closure->UseVariables()[0]->PassedByRef());
    EXPECT_TRUE(closure->UseVariables()[1]->PassedByRef());
    EXPECT_EQ(Describe(closure->ReturnType()), "Primitive(0)");
    EXPECT_NE(dynamic_cast<ast::BlockStmt*>(closure->Body()), nullptr);

    auto* arrow = dynamic_cast<ast::ArrowFunctionExpr*>(functions[1]);
    ASSERT_NE(arrow, nullptr);
    // The span ends with the result expression; the semicolon belongs to the statement around it.
    // An arrow function has no block, so its value is read through Result.
    EXPECT_EQ(parsed->Text(arrow->Span()), "fn(A $x,): ?B => $x");
    EXPECT_FALSE(arrow->Signature().ReturnsByReference);
    ASSERT_EQ(arrow->Signature().Parameters.size(), 2u); // the trailing-comma marker stays
    EXPECT_EQ(arrow->Signature().Parameters[1], nullptr);
    EXPECT_TRUE(arrow->UseVariables().empty());
    EXPECT_EQ(Describe(arrow->ReturnType()), "Nullable(Class(B))");
    ASSERT_NE(arrow->Result(), nullptr);
    EXPECT_EQ(parsed->Text(arrow->Result()->Span()), "$x");
}

TEST(ParserFunctionsTest, Parameters) {
    struct Case {
        const char16_t* Parameter; // inside a constructor's parameter list
        const char* Span;
        uint8_t Flags;
        // True when the node is exactly FormalParam, false when it is the larger derived node.
        // Only a parameter made of its name alone is compact. Attributes do not count against it,
        // as the #[A] $z row shows.
        bool Compact;
        bool Promoted;
        // Checked only when Promoted is true. In the other rows the value merely fills the field.
        PhpMemberAttributes Modifiers; // of a promoted parameter
    };
    using M = PhpMemberAttributes;
    const Case cases[] = {
        {u"$a", "$a", 0, true, false, M::Public},
        {u"$a = 1", "$a = 1", 0, false, false, M::Public},
        {u"&$r", "&$r", ast::FormalParam::IsByRef, false, false, M::Public},
        {u"&...$v", "&...$v", ast::FormalParam::IsByRef | ast::FormalParam::IsVariadic, false, false, M::Public},
        {u"int ...$v", "int ...$v", ast::FormalParam::IsVariadic, false, false, M::Public},
        // public alone is 0: the promotion mark still makes it a property.
        {u"public $p", "public $p", 0, false, true, M::Public},
        {u"public readonly int $x", "public readonly int $x", 0, false, true, M::Public | M::ReadOnly},
        {u"protected ?A &$x = null", "protected ?A &$x = null", ast::FormalParam::IsByRef, false, true, M::Protected},
        {u"private(set) $y", "private(set) $y", 0, false, true, M::Public | M::PrivateSet},
        {u"#[A] $z", "$z", 0, true, false, M::Public}, // attributes live in the bag
        {u"final public int $f", "final public int $f", 0, false, true, M::Public | M::Final},
        {u"final $f", "final $f", 0, false, true, M::Public | M::Final}, // final alone promotes too
    };
    for (const Case& c : cases) {
        // The parameter is placed in a constructor because modifiers turn a parameter into a
        // property only there. Promotion with final came with PHP 8.5, one level above the default
        // of Parse.
        std::u16string code = u"<?php class C { function __construct(" + std::u16string(c.Parameter) + u") {} }";
        auto parsed = Parse(code, LanguageFeatures::PhpLevel85);
        SCOPED_TRACE(text::Utf16ToUtf8(c.Parameter));
        ASSERT_NE(parsed->Root(), nullptr);
        auto* parameter = First<ast::FormalParam>(parsed->Root());
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parsed->Text(parameter->Span()), c.Span);
        // The mask limits the check to the by-reference and variadic bits, so other bits in the
        // flags do not matter to these rows.
        EXPECT_EQ(parameter->ParamFlags() & (ast::FormalParam::IsByRef | ast::FormalParam::IsVariadic), c.Flags);
        EXPECT_EQ(typeid(*parameter) == typeid(ast::FormalParam), c.Compact);
        EXPECT_EQ(parameter->IsConstructorProperty(), c.Promoted);
        if (c.Promoted) {
            EXPECT_EQ(parameter->ConstructorPropertyFlags(), c.Modifiers);
        }
        std::string span = c.Span;
        // Takes the expected name out of the span text, from the dollar sign to the next space. In
        // "protected ?A &$x = null" the dollar is at 14 and the space at 16, which gives "$x". For
        // "$a" there is no space; the count then becomes huge and substr stops at the end of the
        // string.
        EXPECT_EQ("$" + text::Utf16ToUtf8(parameter->Name().Value().ToU16String()),
                  span.substr(span.find('$'), span.find_first_of(" ", span.find('$')) - span.find('$')));
        EXPECT_EQ(parsed->Text(parameter->NameSpan()), span.substr(span.find('$'), parameter->NameSpan().Length()));
        EXPECT_TRUE(parsed->Sink.Errors.empty());
    }

    auto attributed = Parse(u"<?php function f(#[A, B] #[C] $z) {}");
    auto* parameter = First<ast::FormalParam>(attributed->Root());
    ASSERT_NE(parameter, nullptr);
    // Counts attribute groups, not attributes: A and B share one pair of brackets and C has its
    // own, so three attributes make two groups.
    EXPECT_EQ(ast::AstExtensions::GetAttributes(*parameter).size(), 2u);
    // The attributes lie outside the parameter's own span but inside its entire span.
    EXPECT_EQ(attributed->Text(parameter->Span()), "$z");
    EXPECT_EQ(attributed->Text(SyntaxFacts::EntireSpan(parameter)), "#[A, B] #[C] $z");
}

TEST(ParserFunctionsTest, RepeatedParameterModifiersAreReportedOnce) {
    // A repeated readonly or private(set) is an error of the parser, while two plain visibility
    // words, equal or different, pass without a report at this stage.
    struct Case {
        const char16_t* Parameter;
        int Errors;
        const char16_t* At; // the repeated modifier, reported at its last occurrence
    };
    const Case cases[] = {
        {u"readonly readonly $x", 1, u"readonly"},
        {u"private(set) private(set) $x", 1, u"private(set)"},
        {u"public private $x", 0, u""},
        {u"private protected $x", 0, u""},
        {u"public public $x", 0, u""},
    };
    for (const Case& c : cases) {
        std::u16string code = u"<?php function f(" + std::u16string(c.Parameter) + u") {}";
        auto parsed = Parse(code);
        SCOPED_TRACE(text::Utf16ToUtf8(c.Parameter));
        ASSERT_NE(parsed->Root(), nullptr);
        // Must stop the test on a mismatch, because the first error is read by index further down.
        ASSERT_EQ(parsed->Sink.Errors.size(), static_cast<size_t>(c.Errors));
        if (c.Errors == 0)
            continue;
        const testing::ErrorRecord& error = parsed->Sink.Errors[0];
        EXPECT_EQ(error.Id, Errors::multiple_visibility_modifiers.Id());
        EXPECT_TRUE(error.Args.empty());
        // Searches from the end, so the second occurrence is found. In "<?php function f(readonly
        // readonly $x) {}" the words start at 17 and 26, and the expected span is Span(26, 8). For
        // private(set) it is Span(30, 12).
        EXPECT_EQ(error.Position,
                  Span(static_cast<int32_t>(code.rfind(c.At)), static_cast<int32_t>(std::u16string_view(c.At).size())));
    }
}

TEST(ParserFunctionsTest, TypesByLevelAndNamespace) {
    using LF = LanguageFeatures;
    struct Case {
        LF Level;
        const char16_t* Prefix; // statements before the function
        const char16_t* Type;
        const char* Expected;
    };
    // The same word can end up in three ways. In int|NULL at level 8.0 it is primitive because it
    // stands in a union; alone at 8.1 inside namespace N it is an ordinary name and becomes
    // N\null; written \null it stays a class name even in a union.
    const Case cases[] = {
        // Primitive names enter with their level; below it they are class names.
        {LF::PhpLevel74, u"", u"int", "Primitive(0)"},
        {LF::PhpLevel56, u"", u"int", "Class(int)"},
        {LF::PhpLevel56, u"", u"array", "Primitive(4)"}, // keywords at every level
        {LF::PhpLevel54, u"", u"callable", "Primitive(5)"},
        {LF::PhpLevel70, u"", u"object", "Class(object)"},
        {LF::PhpLevel72, u"", u"object", "Primitive(8)"},
        {LF::PhpLevel81, u"", u"never", "Primitive(10)"},
        {LF::PhpLevel81, u"", u"true", "Class(true)"},
        {LF::PhpLevel82, u"", u"true", "Primitive(11)"},
        // Case does not matter; a fully qualified or namespaced name is a class.
        {LF::PhpLevel82, u"", u"INT", "Primitive(0)"},
        {LF::PhpLevel82, u"", u"Int", "Primitive(0)"},
        {LF::PhpLevel82, u"", u"\\int", "Class(int)"},
        {LF::PhpLevel82, u"", u"self", "Reserved(1)"},
        {LF::PhpLevel82, u"", u"?A", "Nullable(Class(A))"},
        {LF::PhpLevel82, u"", u"int|string", "Union(Primitive(0),Primitive(2))"},
        {LF::PhpLevel82, u"", u"A|B|null", "Union(Class(A),Class(B),Primitive(13))"},
        {LF::PhpLevel82, u"", u"(A&B)|null", "Union(Intersection(Class(A),Class(B)),Primitive(13))"},
        {LF::PhpLevel82, u"", u"A|(B&C)|D", "Union(Class(A),Intersection(Class(B),Class(C)),Class(D))"},
        {LF::PhpLevel82, u"", u"A&B&C", "Intersection(Class(A),Class(B),Class(C))"},
        // In a union null and false are primitive whatever the level; other words are not.
        {LF::PhpLevel80, u"", u"int|NULL", "Union(Primitive(0),Primitive(13))"},
        {LF::PhpLevel80, u"", u"int|false", "Union(Primitive(0),Primitive(12))"},
        {LF::PhpLevel80, u"", u"int|\\null", "Union(Primitive(0),Class(null))"},
        // Names go through the aliases and the current namespace.
        {LF::PhpLevel82, u"namespace N; use X\\Y;", u"Y", "Translated(X\\Y<-Class(Y))"},
        {LF::PhpLevel82, u"namespace N; use X\\Y;", u"Z", "Translated(N\\Z<-Class(Z))"},
        {LF::PhpLevel82, u"namespace N; use X\\Y;", u"\\A\\B", "Class(A\\B)"},
        {LF::PhpLevel82, u"namespace N; use X\\Y;", u"?Y", "Nullable(Translated(X\\Y<-Class(Y)))"},
        {LF::PhpLevel82, u"namespace N;", u"int", "Primitive(0)"},
        {LF::PhpLevel81, u"namespace N;", u"null", "Translated(N\\null<-Class(null))"},
    };
    for (const Case& c : cases) {
        std::u16string code = u"<?php " + std::u16string(c.Prefix) + u" function f(" + c.Type + u" $x) {}";
        SCOPED_TRACE(text::Utf16ToUtf8(code));
        auto parsed = Parse(code, c.Level);
        ASSERT_NE(parsed->Root(), nullptr);
        auto* parameter = First<ast::FormalParam>(parsed->Root());
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(Describe(parameter->TypeHint()), c.Expected);
        // The type's span covers all that was written for it, including a leading question mark, a
        // backslash or parentheses, and keeps the original letter case even when the type was
        // recognised as a primitive.
        EXPECT_EQ(parsed->Text(parameter->TypeHint()->Span()), text::Utf16ToUtf8(c.Type));
    }

    // Return types take the same forms; an absent one is null.
    auto parsed = Parse(u"<?php function f(): ?static {} function g(): never {} function h() {}", LF::PhpLevel81);
    std::vector<ast::FunctionDecl*> functions = All<ast::FunctionDecl>(parsed->Root());
    ASSERT_EQ(functions.size(), 3u);
    EXPECT_EQ(Describe(functions[0]->ReturnType()), "Nullable(Reserved(2))");
    EXPECT_EQ(Describe(functions[1]->ReturnType()), "Primitive(10)");
    EXPECT_EQ(functions[2]->ReturnType(), nullptr);
}

TEST(ParserFunctionsTest, SelfAndParentInClassBodies) {
    struct Case {
        const char16_t* Code;
        std::vector<std::string> Expected; // the parameter types in source order
    };
    // self and parent are translated only when the class they stand for is known. A trait's self
    // means the class that uses it, an anonymous class has no name, and class C without extends
    // has no parent, so those stay reserved. In namespace N the translation gives the full name,
    // N\B.
    const Case cases[] = {
        {u"<?php namespace N; class B extends A { function f(self $s, parent $p) {} }",
         {"Translated(N\\B<-Reserved(1))", "Translated(N\\A<-Reserved(0))"}},
        {u"<?php trait T { function f(self $s) {} }", {"Reserved(1)"}},
        {u"<?php interface I { function f(self $s); }", {"Translated(I<-Reserved(1))"}},
        {u"<?php enum E { function f(self $s) {} }", {"Translated(E<-Reserved(1))"}},
        {u"<?php class C { function f(parent $p, self $s) {} }", {"Reserved(0)", "Translated(C<-Reserved(1))"}},
        {u"<?php new class extends A { function f(self $s, parent $p) {} };",
         {"Reserved(1)", "Translated(A<-Reserved(0))"}},
        // Outside any class the reserved names stay as written.
        {u"<?php function f(self $s, parent $p) {}", {"Reserved(1)", "Reserved(0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::Utf16ToUtf8(c.Code));
        auto parsed = Parse(c.Code);
        ASSERT_NE(parsed->Root(), nullptr);
        std::vector<std::string> types;
        for (ast::FormalParam* parameter : All<ast::FormalParam>(parsed->Root()))
            types.push_back(Describe(parameter->TypeHint()));
        // Comparing the whole lists also checks the number of parameters and their order.
        EXPECT_EQ(types, c.Expected);
    }

    // static is never resolved, inside a class or not.
    auto inClass = Parse(u"<?php class C { function f(): static {} }");
    ASSERT_NE(inClass->Root(), nullptr);
    auto* method = First<ast::MethodDecl>(inClass->Root());
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(Describe(method->ReturnType()), "Reserved(2)");

    // A reserved name after extends is reported and kept as a class name.
    auto parsed = Parse(u"<?php class C extends self {}");
    ASSERT_NE(parsed->Root(), nullptr);
    // One error is expected, and it does not cost the tree: the class declaration is still built,
    // with its base class set.
    ASSERT_EQ(parsed->Sink.Errors.size(), 1u);
    EXPECT_EQ(parsed->Sink.Errors[0].Id, Errors::non_class_extended.Id());
    EXPECT_EQ(parsed->Sink.Errors[0].Args, std::vector<std::u16string>{u"self"});
    EXPECT_EQ(parsed->Text(parsed->Sink.Errors[0].Position), "self");
    auto* type = First<ast::NamedTypeDecl>(parsed->Root());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(Describe(dynamic_cast<ast::TypeRef*>(type->BaseClass())), "Class(self)");
}

TEST(ParserFunctionsTest, Arguments) {
    struct Argument {
        // Compared without a mask, so an ordinary argument must carry no flags at all. The flags
        // are also what separates the placeholder of f(...) from the entry after a trailing comma,
        // as both have no expression and no name.
        uint8_t Flags;
        const char* Expression; // its source text; "" for none
        const char* Name;       // a named argument's name; "" for none
    };
    struct Case {
        const char16_t* Code;
        std::vector<Argument> Arguments;
    };
    // Arguments are held by value, so a trailing comma shows as an ActualParam without an
    // expression, where a parameter list would hold a null pointer. f(1,) therefore has two
    // entries and f() none.
    const Case cases[] = {
        {u"f();", {}},
        {u"f(...);", {{ast::ActualParam::IsCallableConvert, "", ""}}},
        {u"f(a: 1, ...$b);", {{0, "1", "a"}, {ast::ActualParam::IsUnpack, "$b", ""}}},
        {u"f(1,);", {{0, "1", ""}, {0, "", ""}}}, // the trailing comma leaves an empty argument
        {u"$o->m(x: $y, list: 2,);", {{0, "$y", "x"}, {0, "2", "list"}, {0, "", ""}}},
        {u"new C(1, ...$a);", {{0, "1", ""}, {ast::ActualParam::IsUnpack, "$a", ""}}},
        {u"clone($a,);", {{0, "$a", ""}, {0, "", ""}}},
        {u"clone($a, b: 2);", {{0, "$a", ""}, {0, "2", "b"}}},
    };
    for (const Case& c : cases) {
        std::u16string code = u"<?php " + std::u16string(c.Code);
        SCOPED_TRACE(text::Utf16ToUtf8(code));
        auto parsed = Parse(code, LanguageFeatures::PhpLevel85);
        ASSERT_NE(parsed->Root(), nullptr);
        // Points into the tree and stays valid while parsed lives. It remains null unless a call
        // or a new expression is found, so the clone rows also require that clone with an argument
        // list is built as one of these nodes.
        const ast::CallSignature* signature = nullptr;
        if (auto* call = First<ast::FunctionCall>(parsed->Root()))
            signature = &call->CallSignature();
        else if (auto* creation = First<ast::NewEx>(parsed->Root()))
            signature = &creation->CallSignature();
        ASSERT_NE(signature, nullptr);
        // The loop indexes both lists with one counter, so unequal sizes have to end the test
        // here.
        ASSERT_EQ(signature->Parameters().size(), c.Arguments.size());
        for (std::size_t i = 0; i < c.Arguments.size(); ++i) {
            const ast::ActualParam& argument = signature->Parameters()[i];
            EXPECT_EQ(argument.ArgumentFlags(), c.Arguments[i].Flags) << i;
            EXPECT_EQ(argument.Expression() ? parsed->Text(argument.Expression()->Span()) : "",
                      c.Arguments[i].Expression)
                << i;
            std::optional<VariableNameRef> name = argument.Name();
            EXPECT_EQ(name ? text::Utf16ToUtf8(name->Name().Value().ToU16String()) : "", c.Arguments[i].Name) << i;
        }
        // The placeholder of a first-class callable sits at the three dots.
        if (signature->IsCallableConvert()) {
            // Reading the first entry is fine because the placeholder itself fills it. In "<?php
            // f(...);" the dots start at offset 8.
            EXPECT_EQ(signature->Parameters()[0].Start(), static_cast<int32_t>(code.find(u"...")));
        }
    }
}

TEST(ParserFunctionsTest, StaticVariables) {
    auto parsed = Parse(u"<?php function f() { static $a = 1, $b; }");
    ASSERT_NE(parsed->Root(), nullptr);
    auto* statement = First<ast::StaticStmt>(parsed->Root());
    ASSERT_NE(statement, nullptr);
    // Searches below the statement only, so both variables are shown to belong to this one static
    // statement, in source order.
    std::vector<ast::StaticVarDecl*> variables = All<ast::StaticVarDecl>(statement);
    ASSERT_EQ(variables.size(), 2u);
    // The name is stored without the dollar sign, while its span includes it. A rename that writes
    // to NameSpan must therefore put the dollar back.
    EXPECT_EQ(variables[0]->Name(), VariableName(u"a"));
    EXPECT_EQ(parsed->Text(variables[0]->NameSpan()), "$a");
    ASSERT_NE(variables[0]->Initializer(), nullptr);
    EXPECT_EQ(parsed->Text(variables[0]->Initializer()->Span()), "1");
    EXPECT_EQ(variables[1]->Name(), VariableName(u"b"));
    EXPECT_EQ(parsed->Text(variables[1]->NameSpan()), "$b");
    // A missing initializer is null, not a literal node for null, so it must be tested before use.
    EXPECT_EQ(variables[1]->Initializer(), nullptr);
}

TEST(ParserFunctionsTest, FactoryBuildsFunctionsAndParameters) {
    // The source is empty and the spans below are made up, so the checks concern only what the
    // factory does with its arguments. The unit must outlive the factory, which holds a pointer to
    // it, and the nodes taken from its arena.
    CodeSourceUnit unit(u"", u"f.php", LanguageFeatures::PhpLevel82);
    BasicNodesFactory factory(&unit);
    auto* body = factory.Block(Span(20, 2), {});

    // Type parameters only come from derived factories; they become the function's type signature.
    ast::LangElement* typeParameters[] = {unit.Arena().New<ast::FormalTypeParam>(Span(11, 1), Name(u"T"))};
    auto* generic = dynamic_cast<ast::FunctionDecl*>(factory.Function(Span(0, 22), true, false, PhpMemberAttributes{},
                                                                      nullptr, Name(u"f"), Span(9, 1), typeParameters,
                                                                      {}, Span(12, 2), body));
    ASSERT_NE(generic, nullptr);
    // Type parameters are kept as an attached property instead of a field of the function. A
    // function without them has no such property at all, so readers must expect null, as the plain
    // function below shows.
    auto* signature = generic->GetProperty<ast::TypeSignature>();
    ASSERT_NE(signature, nullptr);
    EXPECT_EQ(signature->TypeParams().size(), 1u);
    EXPECT_TRUE(generic->IsConditional());
    auto* plain = factory.Function(Span(0, 22), false, false, PhpMemberAttributes{}, nullptr, Name(u"g"), Span(9, 1),
                                   {}, {}, Span(12, 2), body);
    EXPECT_EQ(plain->GetProperty<ast::TypeSignature>(), nullptr);

    // The small parameter node only when the parameter is its name and nothing else.
    VariableNameRef name(Span(5, 2), VariableName(u"a"));
    auto* type = factory.PrimitiveTypeReference(Span(1, 3), ast::PrimitiveTypeRef::PrimitiveType::Int);
    struct Case {
        Span At;
        ast::TypeRef* Type;
        uint8_t Flags;
        PhpMemberAttributes Modifiers;
        bool Compact;
    };
    // The first row equals the name span and adds nothing, so it gets the small node. Each other
    // row differs in one respect: a type, a flag, the promotion mark, or a span that starts at 4,
    // which the small node could not tell from its name.
    const Case cases[] = {
        {Span(5, 2), nullptr, 0, PhpMemberAttributes{}, true},
        {Span(1, 6), type, 0, PhpMemberAttributes{}, false},
        {Span(4, 3), nullptr, ast::FormalParam::IsByRef, PhpMemberAttributes{}, false},
        {Span(5, 2), nullptr, 0, PhpMemberAttributes::PromotedProperty, false},
        {Span(4, 3), nullptr, 0, PhpMemberAttributes{}, false}, // a span wider than the name
    };
    for (const Case& c : cases) {
        auto* parameter =
            dynamic_cast<ast::FormalParam*>(factory.Parameter(c.At, name, c.Type, c.Flags, nullptr, c.Modifiers, {}));
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(typeid(*parameter) == typeid(ast::FormalParam), c.Compact) << c.At.Start() << "," << c.At.Length();
        // Whichever node class is chosen, the span, the name's span and the type must come back as
        // they were passed in.
        EXPECT_EQ(parameter->Span(), c.At);
        EXPECT_EQ(parameter->NameSpan(), Span(5, 2));
        EXPECT_EQ(parameter->TypeHint(), c.Type);
        EXPECT_EQ(parameter->ParamFlags() & ast::FormalParam::IsByRef, c.Flags);
    }
}

} // namespace
} // namespace quorvale::php::syntax
