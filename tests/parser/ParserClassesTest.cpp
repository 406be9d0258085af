// Class-like declarations and their members: what each construct builds.
#include "ParserTestSupport.h"
#include "TreeDump.h"

#include "parser/BasicNodesFactory.h"
#include "parser/CodeSourceUnit.h"
#include "syntax/Errors.h"
#include "syntax/PHPDocBlockHelper.h"
#include "syntax/TraverseChildrenVisitor.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace quorvale::php::syntax {
namespace {

using testing::RecordingSink;

// Keeps the text, the unit and the reported errors of one parse together. Parse creates it on the
// heap, so the sink whose address is handed to the parser stays where it is when the result is
// returned.
struct Parsed {
    // Spans are offsets into this text, counted in UTF-16 units, so it must stay exactly as it was
    // parsed.
    std::u16string Code;
    // Tests hold plain pointers to nodes of this unit's tree, so the Parsed object has to stay in
    // scope for as long as they are used.
    std::unique_ptr<CodeSourceUnit> Unit;
    RecordingSink Sink;

    ast::GlobalCode* Root() const { return Unit->Ast(); }
    // An invalid span gives an empty view instead of a substr with a meaningless offset. An empty
    // result therefore does not tell a missing span from an empty one; tests that care check
    // IsValid as well. The view points into Code and ends with this object.
    std::u16string_view Text(Span span) const {
        return span.IsValid() ? std::u16string_view(Code).substr(span.Start(), span.Length()) : u"";
    }
    // The ids come in the order of the reports. Comparing the whole list with the expected one
    // also catches an additional error, which a search for one id would miss.
    std::vector<int32_t> ErrorIds() const {
        std::vector<int32_t> ids;
        for (const auto& e : Sink.Errors)
            ids.push_back(e.Id);
        return ids;
    }
};

// Takes the text by value and moves it into the result, so callers can pass a literal or a
// temporary. Without a level the code is read as PHP 8.5.
std::unique_ptr<Parsed> Parse(std::u16string code, LanguageFeatures level = LanguageFeatures::PhpLevel85) {
    auto parsed = std::make_unique<Parsed>();
    parsed->Code = std::move(code);
    // Code is filled in before this call because the unit is built from it, and the sink collects
    // whatever is reported during the parse.
    parsed->Unit =
        CodeSourceUnit::ParseCode(parsed->Code, u"test.php", nullptr, &parsed->Sink, level, LexicalStates::INITIAL, 0);
    return parsed;
}

/// Every node of class T in visiting order.
template <class T>
std::vector<T*> Collect(ast::LangElement* root) {
    std::vector<T*> found;
    helpers::TraverseChildrenVisitor visitor;
    // The root is put on the stack first, so it is tested against T like any other node. A null
    // root is dropped by the check in the loop and gives an empty result.
    std::vector<ast::LangElement*> stack{root}, children;
    while (!stack.empty()) {
        ast::LangElement* node = stack.back();
        stack.pop_back();
        if (!node)
            continue;
        // The cast also matches classes derived from T: asking for TypeDecl finds named and
        // anonymous declarations alike.
        if (auto* typed = dynamic_cast<T*>(node))
            found.push_back(typed);
        // The vector is reused from node to node. Left uncleared, it could bring the children of
        // an earlier node onto the stack again.
        children.clear();
        visitor.CollectChildren(node, &children);
        // Pushed in reverse so that the first child ends on top. For children a, b, c the stack
        // receives c, b, a; then a and everything below it is visited before b. The order of the
        // expected lists in the tests rests on this.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return found;
}

// Walks the whole tree and keeps the first match, which precedes its own descendants. The result
// is null when nothing matches, and several callers use it at once, so their source must contain
// such a node.
template <class T>
T* First(ast::LangElement* root) {
    std::vector<T*> all = Collect<T>(root);
    return all.empty() ? nullptr : all.front();
}

std::string Utf8(std::u16string_view text) {
    // A name before :: is looked up among namespaces and types, so the parameter called text does
    // not hide the namespace text.
    return text::Utf16ToUtf8(text);
}

/// "Translated N" for a resolved reference, "Reserved" or "Class N" otherwise.
std::string Describe(ast::TypeRef* type) {
    // A missing reference has a text of its own, so tables can expect "null" for an alias that
    // names no trait. The check must also come first because typeid on a null pointer's target
    // throws.
    if (!type)
        return "null";
    std::string name = type->QualifiedName() ? Utf8(type->QualifiedName()->ToString()) : "";
    // typeid compares the exact class, where dynamic_cast would also accept a derived one. The
    // kinds of reference are thus told apart whatever their inheritance is.
    if (typeid(*type) == typeid(ast::TranslatedTypeRef))
        return "Translated " + name;
    if (typeid(*type) == typeid(ast::ReservedTypeRef))
        return "Reserved " + name;
    if (typeid(*type) == typeid(ast::ClassTypeRef))
        return "Class " + name;
    return "other";
}

// Turns the flags into a plain number, which the tables can list and a failing comparison can
// print.
int Flags(PhpMemberAttributes attributes) {
    return static_cast<int16_t>(attributes);
}

// Trees of the main constructs, one family per case.
TEST(ParserClassesTest, GoldenTrees) {
    struct Case {
        const char16_t* Code;
        const char* Tree;
    };
    // Spans are half open and count from the start of the text, so the first declaration after
    // "<?php " begins at 6. Quoted source is cut after 40 characters. Children stand in visiting
    // order, not source order: the initializer at [89,90) follows the hook at [93,97). A child may
    // also lie outside its parent, as the attribute group at [47,51) does for the anonymous class
    // at [52,60).
    const Case cases[] = {
        {u"<?php final class A extends B implements I, J { public int $a = 1, $b; var $x; const int X = 1, Y = 2; "
         u"abstract public function f(); }",
         "GlobalCode\n"
         "  NamedTypeDecl [6,134) \"final class A extends B implements I, J ...\"\n"
         "    ClassTypeRef [28,29) \"B\"\n"
         "    ClassTypeRef [41,42) \"I\"\n"
         "    ClassTypeRef [44,45) \"J\"\n"
         "    FieldDeclList [48,70) \"public int $a = 1, $b;\"\n"
         "      PrimitiveTypeRef [55,58) \"int\"\n"
         "      FieldDecl [59,65) \"$a = 1\"\n"
         "        LongIntLiteral [64,65) \"1\"\n"
         "      FieldDecl [67,69) \"$b\"\n"
         "    FieldDeclList [71,78) \"var $x;\"\n"
         "      FieldDecl [75,77) \"$x\"\n"
         "    ConstDeclList [79,102) \"const int X = 1, Y = 2;\"\n"
         "      PrimitiveTypeRef [85,88) \"int\"\n"
         "      ClassConstantDecl [89,94) \"X = 1\"\n"
         "        LongIntLiteral [93,94) \"1\"\n"
         "      ClassConstantDecl [96,101) \"Y = 2\"\n"
         "        LongIntLiteral [100,101) \"2\"\n"
         "    MethodDecl [103,132) \"abstract public function f();\"\n"},
        {u"<?php enum E: string implements I { case A = 'a'; case B; } interface K extends L, M {} trait T {}",
         "GlobalCode\n"
         "  NamedTypeDecl [6,59) \"enum E: string implements I { case A = '...\"\n"
         "    ClassTypeRef [32,33) \"I\"\n"
         "    EnumCaseDecl [36,49) \"case A = 'a';\"\n"
         "      StringLiteral::Utf8SimpleStringLiteral [45,48) \"'a'\"\n"
         "    EnumCaseDecl [50,57) \"case B;\"\n"
         "  NamedTypeDecl [60,87) \"interface K extends L, M {}\"\n"
         "    ClassTypeRef [80,81) \"L\"\n"
         "    ClassTypeRef [83,84) \"M\"\n"
         "  NamedTypeDecl [88,98) \"trait T {}\"\n"},
        {u"<?php class C { use A, B { A::foo insteadof B; B::foo as protected bar; foo as private; foo as list; } "
         u"use D; use E {} }",
         "GlobalCode\n"
         "  NamedTypeDecl [6,120) \"class C { use A, B { A::foo insteadof B;...\"\n"
         "    TraitsUse [16,102) \"use A, B { A::foo insteadof B; B::foo as...\"\n"
         "      ClassTypeRef [20,21) \"A\"\n"
         "      ClassTypeRef [23,24) \"B\"\n"
         "      TraitAdaptationBlock [25,102) \"{ A::foo insteadof B; B::foo as protecte...\"\n"
         "        TraitsUse::TraitAdaptationPrecedence [27,46) \"A::foo insteadof B;\"\n"
         "          ClassTypeRef [27,28) \"A\"\n"
         "        TraitsUse::TraitAdaptationAlias [47,71) \"B::foo as protected bar;\"\n"
         "          ClassTypeRef [47,48) \"B\"\n"
         "        TraitsUse::TraitAdaptationAlias [72,87) \"foo as private;\"\n"
         "        TraitsUse::TraitAdaptationAlias [88,100) \"foo as list;\"\n"
         "    TraitsUse [103,109) \"use D;\"\n"
         "      ClassTypeRef [107,108) \"D\"\n"
         "    TraitsUse [110,118) \"use E {}\"\n"
         "      ClassTypeRef [114,115) \"E\"\n"
         "      TraitAdaptationBlock [116,118) \"{}\"\n"},
        {u"<?php class P { public string $n { get => $this->x; set(string $v) { } } public int $q = 5 { get; } }",
         "GlobalCode\n"
         "  NamedTypeDecl [6,101) \"class P { public string $n { get => $thi...\"\n"
         "    PropertyDecl [16,72) \"public string $n { get => $this->x; set(...\"\n"
         "      PrimitiveTypeRef [23,29) \"string\"\n"
         "      PropertyHookDecl [35,51) \"get => $this->x;\"\n"
         "        DirectVarUse::MemberDirectVarUse [42,50) \"$this->x\"\n"
         "          DirectVarUse::LocalDirectVarUse [42,47) \"$this\"\n"
         "      PropertyHookDecl [52,70) \"set(string $v) { }\"\n"
         "        FormalParamEx [56,65) \"string $v\"\n"
         "          PrimitiveTypeRef [56,62) \"string\"\n"
         "        BlockStmt [67,70) \"{ }\"\n"
         "    PropertyDecl [73,99) \"public int $q = 5 { get; }\"\n"
         "      PrimitiveTypeRef [80,83) \"int\"\n"
         "      PropertyHookDecl [93,97) \"get;\"\n"
         "      LongIntLiteral [89,90) \"5\"\n"},
        {u"<?php $x = new class(1) extends B {}; $y = new #[A] class {}; $z = new Foo;",
         "GlobalCode\n"
         "  ExpressionStmt [6,37) \"$x = new class(1) extends B {};\"\n"
         "    ValueAssignEx [6,36) \"$x = new class(1) extends B {}\"\n"
         "      DirectVarUse::LocalDirectVarUse [6,8) \"$x\"\n"
         "      NewEx [11,36) \"new class(1) extends B {}\"\n"
         "        AnonymousTypeRef [15,36) \"class(1) extends B {}\"\n"
         "          AnonymousTypeDecl [15,36) \"class(1) extends B {}\"\n"
         "            ClassTypeRef [32,33) \"B\"\n"
         "        LongIntLiteral [21,22) \"1\"\n"
         "  ExpressionStmt [38,61) \"$y = new #[A] class {};\"\n"
         "    ValueAssignEx [38,60) \"$y = new #[A] class {}\"\n"
         "      DirectVarUse::LocalDirectVarUse [38,40) \"$y\"\n"
         "      NewEx [43,60) \"new #[A] class {}\"\n"
         "        AnonymousTypeRef [52,60) \"class {}\"\n"
         "          AnonymousTypeDecl [52,60) \"class {}\"\n"
         "            AttributeGroup [47,51) \"#[A]\"\n"
         "              AttributeElement [49,50) \"A\"\n"
         "                ClassTypeRef [49,50) \"A\"\n"
         "  ExpressionStmt [62,75) \"$z = new Foo;\"\n"
         "    ValueAssignEx [62,74) \"$z = new Foo\"\n"
         "      DirectVarUse::LocalDirectVarUse [62,64) \"$z\"\n"
         "      NewEx [67,74) \"new Foo\"\n"
         "        ClassTypeRef [71,74) \"Foo\"\n"},
    };
    for (const Case& c : cases) {
        auto parsed = Parse(c.Code);
        ASSERT_NE(parsed->Root(), nullptr) << Utf8(c.Code);
        // One comparison covers the node classes, nesting, order and spans, so a change to any of
        // these needs a new expected text.
        EXPECT_EQ(testing::DumpTree(parsed->Root(), parsed->Code), c.Tree) << Utf8(c.Code);
        // A tree can be built although errors were reported, so a matching dump alone does not
        // show that the parse had nothing to report.
        EXPECT_TRUE(parsed->Sink.Errors.empty()) << Utf8(c.Code);
    }
}

// Member-attribute flags of declarations and members, and the report of a
// modifier whose bits are already set (at the repeated modifier).
TEST(ParserClassesTest, ModifiersCombineAndRepeatsAreReported) {
    // Says which node of the parsed source carries the flags under test: the type declaration, its
    // first member or the first property hook.
    enum class Of { Type, Member, Hook };
    struct Case {
        const char16_t* Code;
        Of Target;
        // The bits add up: "final abstract" is 64 + 32 = 96, "static protected" is 8 + 2 = 10 and
        // "final protected" is 64 + 2 = 66. A repeated modifier leaves the sum unchanged.
        int Expected;
        // In "<?php final final class A {}" the first modifier starts at 6 and the repeated one at
        // 6 + 6 = 12, which is the offset expected in the report.
        int RepeatAt; // start of the reported modifier, -1 for no report
    };
    // Only a bit that is already set counts as a repeat. "public private" gives 1 without a
    // report, because public adds no bit that private could collide with.
    const Case cases[] = {
        {u"<?php final abstract class A {}", Of::Type, 96, -1},
        {u"<?php final final class A {}", Of::Type, 64, 12},
        {u"<?php readonly final class A {}", Of::Type, 68, -1},
        {u"<?php trait T {}", Of::Type, 256, -1},
        {u"<?php interface I {}", Of::Type, 128, -1},
        {u"<?php enum E {}", Of::Type, 1024, -1},
        {u"<?php class A { var $x; }", Of::Member, 0, -1},
        {u"<?php class A { public static static $a; }", Of::Member, 8, 30},
        {u"<?php class A { public private $x; }", Of::Member, 1, -1},
        // Public is no bit: writing it twice is combined without a report.
        {u"<?php class A { public public $x; }", Of::Member, 0, -1},
        {u"<?php class A { private private $x; }", Of::Member, 1, 24},
        {u"<?php class A { public private(set) int $x; }", Of::Member, 0x2000, -1},
        {u"<?php class A { abstract public function f(); }", Of::Member, 32, -1},
        {u"<?php class A { static protected static function f() {} }", Of::Member, 10, 33},
        {u"<?php class A { final protected const X = 1; }", Of::Member, 66, -1},
        {u"<?php class A { public $p { final get => 1; } }", Of::Hook, 64, -1},
        {u"<?php class A { public $p { final final get => 1; } }", Of::Hook, 64, 34},
    };
    for (const Case& c : cases) {
        auto parsed = Parse(c.Code);
        ASSERT_NE(parsed->Root(), nullptr) << Utf8(c.Code);
        PhpMemberAttributes flags{};
        switch (c.Target) {
        case Of::Type:
            // First is used without a null check here and in the other branches, so a new case
            // must contain a node of the kind its Target names.
            flags = First<ast::TypeDecl>(parsed->Root())->MemberAttributes();
            break;
        case Of::Member:
            // The modifiers belong to the whole member declaration, so for a property or constant
            // list they are read from the list and not from its entries.
            flags = First<ast::TypeMemberDecl>(parsed->Root())->Modifiers();
            break;
        case Of::Hook:
            flags = First<ast::PropertyHookDecl>(parsed->Root())->Modifiers();
            break;
        }
        EXPECT_EQ(Flags(flags), c.Expected) << Utf8(c.Code);
        if (c.RepeatAt < 0) {
            EXPECT_TRUE(parsed->Sink.Errors.empty()) << Utf8(c.Code);
        } else {
            // Stops this test unless there is exactly one report with this id, which also makes
            // the access to Errors[0] below valid.
            ASSERT_EQ(parsed->ErrorIds(), std::vector<int32_t>{Errors::multiple_visibility_modifiers.Id()})
                << Utf8(c.Code);
            EXPECT_EQ(parsed->Sink.Errors[0].Position.Start(), c.RepeatAt) << Utf8(c.Code);
        }
    }
}

// A declaration is conditional when a scope (a block, a function or method
// body) is open around it; its own body does not count.
TEST(ParserClassesTest, DeclarationsInsideScopesAreConditional) {
    struct Case {
        const char16_t* Code;
        // An outer declaration comes before the ones in its body: for class A with B inside a
        // method, followed by C, the list is A, B, C and the values are false, true, false.
        std::vector<bool> Conditional; // of each type declaration, in visiting order
    };
    // The braces of a namespace open no scope, so the class in "namespace N { class A {} }" stays
    // unconditional. Anonymous classes follow the same rule as named ones: unconditional at the
    // top level, conditional inside f.
    const Case cases[] = {
        {u"<?php class A {} interface I {} trait T {} enum E {}", {false, false, false, false}},
        {u"<?php if ($x) { class A {} } else { enum E {} }", {true, true}},
        {u"<?php class A { function f() { class B {} } } class C {}", {false, true, false}},
        {u"<?php function f() { interface I {} }", {true}},
        {u"<?php namespace N { class A {} }", {false}},
        {u"<?php $a = new class {}; function f() { return new class {}; }", {false, true}},
    };
    for (const Case& c : cases) {
        auto parsed = Parse(c.Code);
        ASSERT_NE(parsed->Root(), nullptr) << Utf8(c.Code);
        std::vector<bool> actual;
        // TypeDecl is the common base, so this also picks up the anonymous classes of the last
        // case.
        for (ast::TypeDecl* declaration : Collect<ast::TypeDecl>(parsed->Root()))
            actual.push_back(declaration->IsConditional());
        EXPECT_EQ(actual, c.Conditional) << Utf8(c.Code);
    }
}

// self and parent inside a class body name the innermost declaration and its
// base; a trait, an anonymous class, a class without base and the keyword
// static leave them reserved, and so does the text after the body.
TEST(ParserClassesTest, SelfAndParentResolveThroughTheInnermostClass) {
    struct Case {
        const char16_t* Code;
        // The search is case-sensitive, so the case written with SELF has to give the word in
        // capitals too.
        const char16_t* Word; // the last occurrence is the reference checked
        const char* Expected;
    };
    // Translated names are fully resolved. With "use X\Y as A" the parent of "B extends A" is X\Y,
    // not A, and self in namespace N is N\B. The Reserved cases keep the keyword as their name.
    const Case cases[] = {
        {u"<?php class B extends A { function f(): self {} }", u"self", "Translated B"},
        {u"<?php class B extends A { function f(): parent {} }", u"parent", "Translated A"},
        {u"<?php class B extends A { function f(): SELF {} }", u"SELF", "Translated B"},
        {u"<?php namespace N; use X\\Y as A; class B extends A { function f(): parent {} }", u"parent",
         "Translated X\\Y"},
        {u"<?php namespace N; class B { function f(): self {} }", u"self", "Translated N\\B"},
        {u"<?php interface I { function f(): self; }", u"self", "Translated I"},
        {u"<?php enum E { const C = self::A; }", u"self", "Translated E"},
        {u"<?php trait T { function f(): self {} }", u"self", "Reserved self"},
        {u"<?php $o = new class { function f(): self {} };", u"self", "Reserved self"},
        {u"<?php class C { function f(): parent {} }", u"parent", "Reserved parent"},
        {u"<?php class B {} function g(): self {}", u"self", "Reserved self"},
        // The base of an anonymous class is read before its own context opens.
        {u"<?php class B extends A { function f() { return new class extends parent {}; } }", u"parent",
         "Translated A"},
        {u"<?php class B extends A { function f() { new class { function g(): parent {} }; } }", u"parent",
         "Reserved parent"},
        // After a nested anonymous class the outer class is the context again.
        {u"<?php class O { function f() { new class extends O { function g(): self {} }; return self::X; } }", u"self",
         "Translated O"},
    };
    for (const Case& c : cases) {
        auto parsed = Parse(c.Code);
        ASSERT_NE(parsed->Root(), nullptr) << Utf8(c.Code);
        EXPECT_TRUE(parsed->Sink.Errors.empty()) << Utf8(c.Code);
        // Taking the last occurrence lets a case use the word earlier as well: in the case with
        // class O, self also stands in the nested class, but the one in "return self::X" is
        // checked.
        const auto at = static_cast<int32_t>(std::u16string_view(c.Code).rfind(c.Word));
        ast::TypeRef* found = nullptr;
        // A resolved reference and the one it keeps as written have the same span. Keeping the
        // first match in visiting order means that an outer node wins over one nested in it at the
        // same start. If nothing starts there, found stays null and Describe returns "null", which
        // no case expects.
        for (ast::TypeRef* type : Collect<ast::TypeRef>(parsed->Root()))
            if (!found && type->Span().IsValid() && type->Span().Start() == at)
                found = type;
        EXPECT_EQ(Describe(found), c.Expected) << Utf8(c.Code);
        // A resolved name keeps the reserved reference as written.
        if (found && typeid(*found) == typeid(ast::TranslatedTypeRef)) {
            // The static_cast is valid because the typeid test above has already established the
            // exact class.
            ast::TypeRef* written = static_cast<ast::TranslatedTypeRef*>(found)->AsWritten();
            ASSERT_NE(written, nullptr) << Utf8(c.Code);
            EXPECT_EQ(typeid(*written), typeid(ast::ReservedTypeRef)) << Utf8(c.Code);
            // Equal spans mean that resolving a name does not move it: both references point at
            // the keyword in the source.
            EXPECT_EQ(written->Span(), found->Span()) << Utf8(c.Code);
        }
    }
}

// A reserved name after extends or implements that no context resolves is
// reported and replaced by a class reference of the same name.
TEST(ParserClassesTest, UnresolvedReservedBasesAreReportedAndNamed) {
    struct Case {
        const char16_t* Code;
        // Both the text at the error's position and the error's argument must equal this word.
        const char16_t* Word;
    };
    const Case cases[] = {
        {u"<?php class A extends parent {}", u"parent"},
        {u"<?php class C extends self {}", u"self"},
        // The implemented and extended lists are read inside the declaration's
        // own context, which must not make self the declaration itself.
        {u"<?php class C implements I, self {}", u"self"},
        {u"<?php class C extends B implements parent {}", u"parent"},
        {u"<?php interface I extends parent {}", u"parent"},
        {u"<?php interface I extends J, self {}", u"self"},
        {u"<?php enum E implements self {}", u"self"},
        {u"<?php $a = new class extends self {};", u"self"},
        {u"<?php $a = new class implements parent {};", u"parent"},
    };
    for (const Case& c : cases) {
        auto parsed = Parse(c.Code);
        ASSERT_NE(parsed->Root(), nullptr) << Utf8(c.Code);
        // Exactly one report is expected, also where the list holds an ordinary name beside the
        // reserved one, as in "implements I, self".
        ASSERT_EQ(parsed->ErrorIds(), std::vector<int32_t>{Errors::non_class_extended.Id()}) << Utf8(c.Code);
        const testing::ErrorRecord& error = parsed->Sink.Errors[0];
        EXPECT_EQ(parsed->Text(error.Position), c.Word) << Utf8(c.Code);
        ASSERT_EQ(error.Args.size(), 1u);
        EXPECT_EQ(error.Args[0], c.Word);
        auto* declaration = First<ast::TypeDecl>(parsed->Root());
        // The word may stand in either place, after extends or in the list of interfaces, so both
        // are gathered and searched together. For an interface the extended names are in
        // Interfaces().
        std::vector<ast::TypeRef*> named(declaration->Interfaces().begin(), declaration->Interfaces().end());
        // With no base class the cast gives null and nothing is added.
        if (auto* base = dynamic_cast<ast::TypeRef*>(declaration->BaseClass()))
            named.push_back(base);
        bool replaced = false;
        for (ast::TypeRef* type : named)
            replaced = replaced || (type->Span() == error.Position && Describe(type) == "Class " + Utf8(c.Word));
        // The replacement must sit at the reported position and be exactly a class reference with
        // the same name, such as "Class parent". A node left as Reserved would not match.
        EXPECT_TRUE(replaced) << Utf8(c.Code);
    }
}

TEST(ParserClassesTest, HeadingsInterfacesAndEnumBackingTypes) {
    auto parsed = Parse(
        u"<?php interface I extends J, K {} enum E: string implements I {} enum F {} abstract final class A extends B "
        u"implements I, J { } trait T {}");
    ASSERT_NE(parsed->Root(), nullptr);
    std::vector<ast::NamedTypeDecl*> declarations = Collect<ast::NamedTypeDecl>(parsed->Root());
    ASSERT_EQ(declarations.size(), 5u);
    // The heading runs from the first modifier to the last interface and leaves out the space
    // before the brace. The full span goes on to the closing brace, and the body span covers just
    // the braces and what is between them.
    EXPECT_EQ(parsed->Text(declarations[3]->HeadingSpan()), u"abstract final class A extends B implements I, J");
    EXPECT_EQ(parsed->Text(declarations[3]->Span()), u"abstract final class A extends B implements I, J { }");
    EXPECT_EQ(parsed->Text(declarations[3]->BodySpan()), u"{ }");
    EXPECT_EQ(parsed->Text(declarations[4]->HeadingSpan()), u"trait T");
    ast::NamedTypeDecl* i = declarations[0];
    // What an interface extends is stored as its interfaces, so the base class stays null even
    // though the source says extends.
    EXPECT_EQ(i->BaseClass(), nullptr);
    ASSERT_EQ(i->Interfaces().size(), 2u);
    EXPECT_EQ(Describe(i->Interfaces()[1]), "Class K");
    EXPECT_EQ(parsed->Text(i->HeadingSpan()), u"interface I extends J, K");
    EXPECT_EQ(parsed->Text(i->BodySpan()), u"{}");
    EXPECT_EQ(i->Name().Name().View(), u"I");
    EXPECT_EQ(parsed->Text(i->Name().Span()), u"I");

    // The backing type is read through the helper; the dumps of GoldenTrees show no child node for
    // it. An enum without one, such as F, gives null.
    auto* backing = dynamic_cast<ast::PrimitiveTypeRef*>(ast::AstExtensions::GetEnumBackingType(*declarations[1]));
    ASSERT_NE(backing, nullptr);
    EXPECT_EQ(backing->Type(), ast::PrimitiveTypeRef::PrimitiveType::String);
    // The backing type belongs to the heading, between the name and the interfaces.
    EXPECT_EQ(parsed->Text(declarations[1]->HeadingSpan()), u"enum E: string implements I");
    EXPECT_EQ(ast::AstExtensions::GetEnumBackingType(*declarations[2]), nullptr);
}

TEST(ParserClassesTest, TraitAdaptationsKeepTheirMethodsNamesAndModifiers) {
    auto parsed =
        Parse(u"<?php class C { use A, B { A::foo insteadof B; B::foo as protected bar; foo as private; foo as list; "
              u"foo as public; } use D; }");
    ASSERT_NE(parsed->Root(), nullptr);
    std::vector<ast::TraitsUse*> uses = Collect<ast::TraitsUse>(parsed->Root());
    ASSERT_EQ(uses.size(), 2u);
    EXPECT_EQ(uses[0]->TraitsList().size(), 2u);
    // Without braces there is no block at all. Empty braces are different: in GoldenTrees "use E
    // {}" has a block with no children.
    EXPECT_EQ(uses[1]->TraitAdaptationBlock(), nullptr);
    ASSERT_NE(uses[0]->TraitAdaptationBlock(), nullptr);
    auto adaptations = uses[0]->TraitAdaptationBlock()->Adaptations();
    // The first entry is the insteadof rule and the other four are aliases, which is why the loop
    // below reads index i + 1.
    ASSERT_EQ(adaptations.size(), 5u);

    auto* precedence = dynamic_cast<ast::TraitsUse::TraitAdaptationPrecedence*>(adaptations[0]);
    ASSERT_NE(precedence, nullptr);
    EXPECT_EQ(Describe(precedence->TraitMethod().Trait), "Class A");
    // The name's span covers just the method name, without the trait and the double colon in front
    // of it.
    EXPECT_EQ(parsed->Text(precedence->TraitMethod().Name.Span()), u"foo");
    ASSERT_EQ(precedence->InsteadOf().size(), 1u);
    EXPECT_EQ(Describe(precedence->InsteadOf()[0]), "Class B");

    struct Alias {
        const char* Trait;
        const char16_t* NewName; // null: only the visibility changes
        // Empty when the source writes no modifier. That differs from 0, the value of a written
        // public.
        std::optional<int> Modifiers;
    };
    // In source order: protected with a new name is 2, private alone is 1, a new name alone has no
    // modifiers, and public alone is 0. The last two can be told apart only because the value is
    // optional.
    const Alias expected[] = {
        {"Class B", u"bar", 2}, {"null", nullptr, 1}, {"null", u"list", std::nullopt}, {"null", nullptr, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        auto* alias = dynamic_cast<ast::TraitsUse::TraitAdaptationAlias*>(adaptations[i + 1]);
        ASSERT_NE(alias, nullptr) << i;
        EXPECT_EQ(Describe(alias->TraitMethod().Trait), expected[i].Trait) << i;
        EXPECT_EQ(alias->TraitMethod().Name.Name().View(), u"foo") << i;
        if (expected[i].NewName) {
            EXPECT_EQ(alias->NewName().Name().View(), expected[i].NewName) << i;
            EXPECT_EQ(parsed->Text(alias->NewName().Span()), expected[i].NewName) << i;
        } else {
            // An alias without a new name has neither a name nor a valid span, and code that reads
            // NewName() has to allow for that.
            EXPECT_FALSE(alias->NewName().HasValue()) << i;
            EXPECT_FALSE(alias->NewName().Span().IsValid()) << i;
        }
        std::optional<int> modifiers;
        // The flags are unpacked only when present; otherwise modifiers stays empty and compares
        // equal to std::nullopt.
        if (alias->NewModifiers())
            modifiers = Flags(*alias->NewModifiers());
        EXPECT_EQ(modifiers, expected[i].Modifiers) << i;
    }
}

TEST(ParserClassesTest, PropertiesHooksConstantsAndMethods) {
    auto parsed = Parse(u"<?php class P {\n"
                        u"  public string $n { get => $this->x; set(string $v) { } }\n"
                        u"  protected int $q = 5 { &get; #[A] set() {} }\n"
                        u"  public int $a = 1, $b;\n"
                        u"  const int X = 1, Y = 2;\n"
                        u"  abstract public function &f(int $i): ?int;\n"
                        u"  function g() { return 1; }\n"
                        u"}");
    ASSERT_NE(parsed->Root(), nullptr);
    EXPECT_TRUE(parsed->Sink.Errors.empty());
    std::vector<ast::PropertyDecl*> properties = Collect<ast::PropertyDecl>(parsed->Root());
    // Only properties with hooks become PropertyDecl nodes. "public int $a = 1, $b;" in the same
    // class is a FieldDeclList and is checked further down.
    ASSERT_EQ(properties.size(), 2u);
    ast::PropertyDecl* n = properties[0];
    EXPECT_EQ(n->Name().Name().View(), u"n");
    // The stored name drops the dollar sign, but its span still covers it, so the two differ in
    // length by one.
    EXPECT_EQ(parsed->Text(n->Name().Span()), u"$n");
    EXPECT_EQ(n->Initializer(), nullptr);
    ASSERT_EQ(n->Hooks().size(), 2u);
    ast::PropertyHookDecl* get = n->Hooks()[0];
    EXPECT_EQ(get->Name().Name().View(), u"get");
    // A hook's body takes one of three forms: an expression after the arrow, a block in braces, or
    // null when the hook ends with a semicolon, as "&get;" does below.
    EXPECT_NE(dynamic_cast<ast::Expression*>(get->Body()), nullptr);
    EXPECT_TRUE(get->Signature().Parameters.empty());
    // A hook written without parentheses has no parameters and an invalid signature span. With
    // "()" the parameters are just as empty but the span is valid, so only the span shows what was
    // written.
    EXPECT_FALSE(get->Signature().Span.IsValid());
    ast::PropertyHookDecl* set = n->Hooks()[1];
    EXPECT_NE(dynamic_cast<ast::BlockStmt*>(set->Body()), nullptr);
    ASSERT_EQ(set->Signature().Parameters.size(), 1u);
    EXPECT_EQ(parsed->Text(set->Signature().Span), u"(string $v)");

    ast::PropertyDecl* q = properties[1];
    EXPECT_EQ(Flags(q->Modifiers()), 2);
    EXPECT_EQ(parsed->Text(q->Initializer()->Span()), u"5");
    // The initializer must point back to its property, so that code walking upwards from the
    // expression reaches the declaration.
    EXPECT_EQ(q->Initializer()->ContainingElement(), q);
    ASSERT_EQ(q->Hooks().size(), 2u);
    EXPECT_TRUE(q->Hooks()[0]->Signature().ReturnsByReference);
    EXPECT_EQ(q->Hooks()[0]->Body(), nullptr);
    // An empty list in parentheses is still a written parameter list.
    EXPECT_TRUE(q->Hooks()[1]->Signature().Parameters.empty());
    EXPECT_EQ(parsed->Text(q->Hooks()[1]->Signature().Span), u"()");
    EXPECT_EQ(ast::AstExtensions::GetAttributes(*q->Hooks()[1]).size(), 1u);

    auto* fields = First<ast::FieldDeclList>(parsed->Root());
    ASSERT_NE(fields, nullptr);
    // The list's span includes the modifiers and the closing semicolon, while each entry covers
    // its own name and value.
    EXPECT_EQ(parsed->Text(fields->Span()), u"public int $a = 1, $b;");
    ASSERT_EQ(fields->Fields().size(), 2u);
    EXPECT_EQ(fields->Fields()[1]->Name().View(), u"b");
    EXPECT_EQ(fields->Fields()[1]->Initializer(), nullptr);

    auto* constants = First<ast::ConstDeclList>(parsed->Root());
    ASSERT_NE(constants, nullptr);
    // The type is written once and kept on the list; X and Y share it.
    EXPECT_NE(dynamic_cast<ast::PrimitiveTypeRef*>(constants->Type()), nullptr);
    ASSERT_EQ(constants->Constants().size(), 2u);
    EXPECT_EQ(constants->Constants()[1]->Name().View(), u"Y");
    EXPECT_EQ(parsed->Text(constants->Constants()[1]->NameSpan()), u"Y");

    std::vector<ast::MethodDecl*> methods = Collect<ast::MethodDecl>(parsed->Root());
    ASSERT_EQ(methods.size(), 2u);
    ast::MethodDecl* f = methods[0];
    // An abstract method has no body and gives null, whereas a method with braces has a block even
    // if it is empty.
    EXPECT_EQ(f->Body(), nullptr);
    // Abstract alone accounts for the 32, since public adds no bit.
    EXPECT_EQ(Flags(f->Modifiers()), 32);
    EXPECT_TRUE(f->Signature().ReturnsByReference);
    // The signature span is the parenthesised list alone; the ampersand and the return type are
    // reported separately.
    EXPECT_EQ(parsed->Text(f->Signature().Span), u"(int $i)");
    EXPECT_EQ(f->Signature().Parameters.size(), 1u);
    EXPECT_EQ(parsed->Text(f->NameReference().Span()), u"f");
    EXPECT_NE(f->ReturnType(), nullptr);
    ASSERT_NE(methods[1]->Body(), nullptr);
    EXPECT_EQ(parsed->Text(methods[1]->Body()->Span()), u"{ return 1; }");
    EXPECT_FALSE(methods[1]->Signature().ReturnsByReference);
}

TEST(ParserClassesTest, NewWithClassesAndAnonymousClasses) {
    auto parsed = Parse(u"<?php new class(1, 2) extends B implements I {}; new #[A] readonly class {}; new Foo; "
                        u"new Foo(); new class() {};");
    ASSERT_NE(parsed->Root(), nullptr);
    EXPECT_TRUE(parsed->Sink.Errors.empty());
    std::vector<ast::NewEx*> news = Collect<ast::NewEx>(parsed->Root());
    // One NewEx for each new in the source, in the order written, so the indexes below match the
    // statements.
    ASSERT_EQ(news.size(), 5u);

    auto* anonymous = dynamic_cast<ast::AnonymousTypeRef*>(news[0]->ClassNameRef());
    ASSERT_NE(anonymous, nullptr);
    // The arguments after "class" belong to the new expression and not to the declaration, even
    // though the declaration's heading span covers their text.
    EXPECT_EQ(news[0]->CallSignature().Parameters().size(), 2u);
    EXPECT_EQ(parsed->Text(news[0]->CallSignature().Span()), u"(1, 2)");
    ast::AnonymousTypeDecl* declaration = anonymous->Declaration();
    EXPECT_EQ(Describe(dynamic_cast<ast::TypeRef*>(declaration->BaseClass())), "Class B");
    EXPECT_EQ(declaration->Interfaces().size(), 1u);
    EXPECT_EQ(parsed->Text(declaration->HeadingSpan()), u"class(1, 2) extends B implements I");
    EXPECT_EQ(parsed->Text(declaration->BodySpan()), u"{}");
    // The tree runs from the new expression to the type reference and on to the declaration, so
    // the reference is the declaration's parent.
    EXPECT_EQ(declaration->ContainingElement(), anonymous);

    auto* second = dynamic_cast<ast::AnonymousTypeRef*>(news[1]->ClassNameRef());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ast::AstExtensions::GetAttributes(*second->Declaration()).size(), 1u);
    // The value 4 comes from readonly; the attribute in front of it is kept apart from the
    // modifier flags.
    EXPECT_EQ(Flags(second->Declaration()->MemberAttributes()), 4);
    EXPECT_FALSE(news[1]->CallSignature().Span().IsValid());

    EXPECT_EQ(Describe(news[2]->ClassNameRef()), "Class Foo");
    EXPECT_TRUE(news[2]->CallSignature().Parameters().empty());
    // "new Foo" and "new Foo()" both have no parameters. Whether the parentheses were written can
    // be read only from the validity of this span.
    EXPECT_FALSE(news[2]->CallSignature().Span().IsValid());
    EXPECT_EQ(parsed->Text(news[3]->CallSignature().Span()), u"()");
    EXPECT_EQ(parsed->Text(news[4]->CallSignature().Span()), u"()");
}

// Declarations and statement-level members take the doc comment just before
// them; a member of a list takes one written inside or just after it, or one
// before it after a comma (the comment before the first is the list's).
TEST(ParserClassesTest, DocCommentsGoToTheirDeclarations) {
    auto parsed = Parse(u"<?php\n"
                        u"/** cls */\n"
                        u"final class A {\n"
                        u"  /** p */\n"
                        u"  public $a /** a2 */, $b, /** c3 */ $c;\n"
                        u"  /** c */\n"
                        u"  const X = 1 /** x */, /** y */ Y = 2;\n"
                        u"  /** m */\n"
                        u"  function f() {}\n"
                        u"  /** at */ #[A] public function g() {}\n"
                        u"  /** u */\n"
                        u"  use T;\n"
                        u"  /** h */\n"
                        u"  public $h { /** g */ get => 1; }\n"
                        u"}\n"
                        u"/** e */\n"
                        u"enum E { /** ca */ case A; case B /** cb */; }\n"
                        u"new /** an */ class {};\n");
    ASSERT_NE(parsed->Root(), nullptr);
    // Returns the comment's source text, or an empty string when the node has none: the cast gives
    // null both for a missing block and for an object of another class.
    auto doc = [&](ast::LangElement* node) -> std::u16string {
        auto* block = dynamic_cast<PHPDocBlock*>(PHPDocBlockHelper::GetPHPDoc(node));
        return block ? std::u16string(parsed->Text(block->Span())) : u"";
    };
    std::vector<ast::NamedTypeDecl*> types = Collect<ast::NamedTypeDecl>(parsed->Root());
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(doc(types[0]), u"/** cls */");
    EXPECT_EQ(doc(types[1]), u"/** e */");
    // This is the list with $a, $b and $c. The later "public $h" has a hook and is a PropertyDecl,
    // so it does not match here.
    auto* fields = First<ast::FieldDeclList>(parsed->Root());
    EXPECT_EQ(doc(fields), u"/** p */");
    EXPECT_EQ(doc(fields->Fields()[0]), u"/** a2 */");
    // The comment c3 stands after the comma that follows $b, so it goes to $c and $b is left
    // without one.
    EXPECT_EQ(doc(fields->Fields()[1]), u"");
    EXPECT_EQ(doc(fields->Fields()[2]), u"/** c3 */");
    auto* constants = First<ast::ConstDeclList>(parsed->Root());
    EXPECT_EQ(doc(constants), u"/** c */");
    // The comment x follows the value but precedes the comma, so it still counts as X's own, as a2
    // does for $a above.
    EXPECT_EQ(doc(constants->Constants()[0]), u"/** x */");
    EXPECT_EQ(doc(constants->Constants()[1]), u"/** y */");
    std::vector<ast::MethodDecl*> methods = Collect<ast::MethodDecl>(parsed->Root());
    ASSERT_EQ(methods.size(), 2u);
    EXPECT_EQ(doc(methods[0]), u"/** m */");
    // Attributes between the comment and the member do not separate them.
    EXPECT_EQ(doc(methods[1]), u"/** at */");
    EXPECT_EQ(doc(First<ast::TraitsUse>(parsed->Root())), u"/** u */");
    EXPECT_EQ(doc(First<ast::PropertyDecl>(parsed->Root())), u"/** h */");
    EXPECT_EQ(doc(First<ast::PropertyHookDecl>(parsed->Root())), u"/** g */");
    // A case is no list member: the comment above it is its own.
    std::vector<ast::EnumCaseDecl*> cases = Collect<ast::EnumCaseDecl>(parsed->Root());
    ASSERT_EQ(cases.size(), 2u);
    EXPECT_EQ(doc(cases[0]), u"/** ca */");
    // The comment stands between the name and the semicolon, so it is still inside the case and
    // belongs to it.
    EXPECT_EQ(doc(cases[1]), u"/** cb */");
    // The comment stands between new and class, and it goes to the declaration rather than to the
    // new expression.
    EXPECT_EQ(doc(First<ast::AnonymousTypeDecl>(parsed->Root())), u"/** an */");
}

TEST(ParserClassesTest, GlobalConstantsShareTheConstantAction) {
    auto parsed = Parse(u"<?php const A = 1, B = 2;");
    ASSERT_NE(parsed->Root(), nullptr);
    std::vector<ast::GlobalConstantDecl*> constants = Collect<ast::GlobalConstantDecl>(parsed->Root());
    ASSERT_EQ(constants.size(), 2u);
    EXPECT_EQ(constants[0]->Name().View(), u"A");
    EXPECT_EQ(parsed->Text(constants[1]->NameSpan()), u"B");
    EXPECT_EQ(parsed->Text(constants[1]->Initializer()->Span()), u"2");
    // The span of one constant covers the name and value, without the keyword const, the comma or
    // the semicolon.
    EXPECT_EQ(parsed->Text(constants[1]->Span()), u"B = 2");
    EXPECT_FALSE(constants[0]->IsConditional());
}

// A parser used again starts without the class contexts of a parse that
// ended inside a class body.
TEST(ParserClassesTest, ClassContextsDoNotOutliveTheirParse) {
    // The same parser object serves both parses below, since the test is about state carried from
    // one to the next.
    Parser parser;
    // The provider and the factory are created anew for each parse, so the parser is the only
    // object kept that could carry class contexts over. The nodes go into the unit's arena, so the
    // returned root remains usable after the lambda as long as the unit lives.
    auto parseWith = [&parser](CodeSourceUnit& unit, IErrorSink<Span>& sink) {
        LexerTokenProvider provider(unit.Code(), LanguageFeatures::PhpLevel82, &sink, nullptr, &unit.Arena(), 0,
                                    LexicalStates::INITIAL);
        BasicNodesFactory factory(&unit);
        ast::LangElement* root = parser.Parse(&provider, &factory, LanguageFeatures::PhpLevel82, &sink, &unit.Arena());
        parser.TakeNamingContexts();
        return root;
    };
    RecordingSink sink;
    // The text ends inside a method body of class B, so the parse stops while B is still the
    // current class, and no tree is returned.
    CodeSourceUnit broken(u"<?php class B extends A { function f(): self { $", u"a.php", LanguageFeatures::PhpLevel82);
    EXPECT_EQ(parseWith(broken, sink), nullptr);
    CodeSourceUnit next(u"<?php function g(): self {}", u"b.php", LanguageFeatures::PhpLevel82);
    ast::LangElement* root = parseWith(next, sink);
    ASSERT_NE(root, nullptr);
    // There is no class in the second text, so self must stay reserved. A context left from the
    // first parse would make it "Translated B".
    EXPECT_EQ(Describe(First<ast::TypeRef>(root)), "Reserved self");
}

// Calls the factory directly, with spans and lists made up by hand, to reach inputs such as an
// empty list that are awkward to produce from source text.
class ClassNodesFactoryTest : public ::testing::Test {
protected:
    // An empty unit is enough: it gives the factory something to work for and an arena for nodes.
    // It must be declared before factory_, because members are initialised in this order and the
    // factory receives its address.
    CodeSourceUnit unit_{u"", u"f.php", LanguageFeatures::PhpLevel82};
    BasicNodesFactory factory_{&unit_};

    // A one-character literal used where a test needs some initializer, or a node that is no
    // declaration.
    ast::LangElement* Int(int32_t start) { return factory_.Literal(Span(start, 1), int64_t{1}, u"1"); }
};

TEST_F(ClassNodesFactoryTest, DeclarationListsTakeTheirKindFromTheFirstEntry) {
    ast::LangElement* one[] = {factory_.FieldDecl(Span(7, 2), VariableName(u"a"), nullptr)};
    // The kind of list is not passed in. The same call gives a field, class constant or global
    // constant list depending on the entries.
    auto* single =
        dynamic_cast<ast::FieldDeclList*>(factory_.DeclList(Span(0, 10), PhpMemberAttributes::Static, one, nullptr));
    ASSERT_NE(single, nullptr);
    ASSERT_EQ(single->Fields().size(), 1u);
    // The list holds the very node that was passed in and not a copy.
    EXPECT_EQ(single->Fields()[0], one[0]);
    EXPECT_EQ(Flags(single->Modifiers()), 8);

    ast::LangElement* constants[] = {factory_.ClassConstDecl(Span(6, 5), u"X", Span(6, 1), Int(10))};
    EXPECT_NE(dynamic_cast<ast::ConstDeclList*>(factory_.DeclList(Span(0, 12), {}, constants, nullptr)), nullptr);

    // Global constants ignore the attributes and the type passed with them.
    ast::LangElement* globals[] = {factory_.GlobalConstDecl(Span(6, 5), false, u"G", Span(6, 1), Int(10)),
                                   factory_.GlobalConstDecl(Span(13, 5), false, u"H", Span(13, 1), Int(17))};
    // Final and the type T are passed on purpose: the call must still succeed and give a plain
    // list of both constants.
    auto* list = dynamic_cast<ast::GlobalConstDeclList*>(
        factory_.DeclList(Span(0, 20), PhpMemberAttributes::Final, globals,
                          factory_.TypeReference(Span(1, 1), QualifiedName(Name(u"T")))));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Constants().size(), 2u);

    // A literal is none of the three kinds of entry, so the factory throws. An empty list has no
    // first entry to decide by and throws a different exception.
    ast::LangElement* other[] = {Int(3)};
    EXPECT_THROW(factory_.DeclList(Span(0, 4), {}, other, nullptr), ArgumentException);
    EXPECT_THROW(factory_.DeclList(Span(0, 4), {}, {}, nullptr), ArgumentOutOfRangeException);
}

TEST_F(ClassNodesFactoryTest, AliasNeedsItsMethodAndHooksWithoutParenthesesHaveNoParameterSpan) {
    // Only the method is required. The invalid new name and the absent modifiers passed beside it
    // are ordinary values, used for aliases that leave out one or the other.
    EXPECT_THROW(factory_.TraitAdaptationAlias(Span(0, 5), nullptr, NameRef::Invalid(), std::nullopt),
                 ArgumentNullException);
    // The parameter list is std::nullopt, which stands for no parentheses. The span (3, 2) given
    // with it is valid by itself but must not reach the signature.
    auto* hook = dynamic_cast<ast::PropertyHookDecl*>(
        factory_.PropertyHook(Span(0, 9), false, {}, Name(u"get"), Span(0, 3), std::nullopt, Span(3, 2), nullptr));
    ASSERT_NE(hook, nullptr);
    EXPECT_FALSE(hook->Signature().Span.IsValid());
    EXPECT_TRUE(hook->Signature().Parameters.empty());
}

TEST_F(ClassNodesFactoryTest, TypeParametersBecomeATypeSignature) {
    // The parameter node is created in the unit's arena, as the tests never delete a node
    // themselves.
    ast::LangElement* parameters[] = {unit_.Arena().New<ast::FormalTypeParam>(Span(8, 1), Name(u"T"))};
    ast::LangElement* withParameters = factory_.Type(Span(0, 12), Span(0, 9), false, {}, Name(u"C"), Span(6, 1),
                                                     parameters, nullptr, {}, {}, Span(10, 2));
    ast::LangElement* without =
        factory_.Type(Span(0, 10), Span(0, 7), false, {}, Name(u"D"), Span(6, 1), {}, nullptr, {}, {}, Span(8, 2));
    // Type parameters are attached to the declaration as a property. A declaration without them
    // gets no property at all rather than an empty signature, so readers have to expect null.
    auto* signature = withParameters->GetProperty<ast::TypeSignature>();
    ASSERT_NE(signature, nullptr);
    EXPECT_EQ(signature->TypeParams().size(), 1u);
    EXPECT_EQ(without->GetProperty<ast::TypeSignature>(), nullptr);
}

} // namespace
} // namespace quorvale::php::syntax
