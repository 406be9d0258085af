// Member searches over fixture files: each row lists the references in the
// order found, with their text, flags and element class.
#include "ReferenceSearchSupport.h"

#include "nodes/AstHelpers.h"
#include "refactoring/NodeInfo.h"
#include "refactoring/RefactoringFactory.h"
#include "refactoring/visitors/FindImplementationsVisitor.h"
#include "refactoring/visitors/FindMemberVisitors.h"
#include "syntax/ast/Declarations.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <map>

namespace quorvale::php::refactoring {
namespace {

using ::quorvale::languageserver::protocol::NodeKind;
using testing::DescribeReferences;
using testing::Fixture;
using testing::FixtureFile;
using testing::MakeFixture;
using testing::SearchedElement;

// One case: the fixture files, with ‸ marking the searched element, and the joined description of
// the references. In a description, D is a definite and P a possible reference, decl marks a
// declaration, and $ marks a text that includes the dollar, so "$x D,$ DirectStFldUse" is a
// definite use written as $x.
struct Row {
    const char* Name;
    std::vector<FixtureFile> Files;
    const char* Expected;
};

// Runs the reference search for the element held by the fixture and turns the result into text.
// Registration happens on each call, so a test works alone or in any order, and repeated
// registration has to stay harmless.
std::string Search(const Fixture& fixture) {
    visitors::RegisterMemberSearches();
    return DescribeReferences(fixture, RefactoringFactory::FindReferencesAt(fixture.Files, fixture.Provider.get(),
                                                                            fixture.Element.get()));
}

// Builds a new fixture for each row, so no project state passes from one row to the next.
// EXPECT_EQ rather than ASSERT_EQ lets the remaining rows run after a mismatch, and the row's name
// tells which one failed.
void RunRows(std::span<const Row> rows) {
    for (const Row& row : rows) {
        Fixture fixture = MakeFixture(row.Files);
        EXPECT_EQ(Search(fixture), row.Expected) << row.Name;
    }
}

/// An element described by hand: a name, a kind and its classes.
Fixture WithElement(std::vector<FixtureFile> files, const char16_t* name, NodeKind kind,
                    std::vector<syntax::QualifiedName> types) {
    // The snippets passed here carry no ‸, so MakeFixture has to accept files without one.
    Fixture fixture = MakeFixture(files);
    auto first = std::static_pointer_cast<const nodes::GlobalCodeNode>(fixture.Files.front());
    // The invalid span gives the element no place in the text. The search can rely only on the
    // name, the kind and the class list, which may be empty or hold several classes.
    fixture.Element = std::make_shared<const implementation::NodeInfo>(first, nullptr, name, std::move(types), kind,
                                                                       syntax::Span::Invalid());
    return fixture;
}

syntax::QualifiedName Name(const char16_t* text) {
    return syntax::QualifiedName::Parse(text, true);
}

// In the first row the search starts at B::m and still reports A::m, the call on A and the call on
// C, while the unrelated D::m and $d->m() stay out. Method names match without regard to case, but
// the reported text keeps the spelling of the source, hence M for $c->M().
TEST(MemberReferencesTest, MethodsAlongTheHierarchy) {
    // Expected texts pin absences as much as hits. For the private B::m, $this->m() counts but
    // $c->m() on the subclass does not. For the static A::m, $x->m() is only possible because the
    // type of $x is unknown, self::m() and parent::m() are definite, and Other::m() is missing.
    static const Row rows[] = {
        {"an override is found through the prototype's class and through a subclass",
         {{u"/t/a.php", u"<?php class A { function m() {} } class B extends A { function ‸m() {} }\n"
                        u"class C extends B {} class D { function m() {} }\n"
                        u"function f(A $a, C $c, D $d) { $a->m(); $c->M(); $d->m(); }"}},
         "m D,decl MethodDecl; m D,decl MethodDecl; m D DirectFcnCall; M D DirectFcnCall"},
        {"a private method is matched exactly",
         {{u"/t/a.php", u"<?php class B { private function ‸m() {} function g(C $c) { $this->m(); $c->m(); } }\n"
                        u"class C extends B {}"}},
         "m D,decl MethodDecl; m D DirectFcnCall"},
        {"a private redeclaration in a subclass is another method",
         {{u"/t/a.php", u"<?php class B { function ‸m() {} } class C extends B { private function m() {} }"}},
         "m D,decl MethodDecl"},
        {"an unknown receiver is possible; static calls through self and parent",
         {{u"/t/a.php", u"<?php class A { static function ‸m() {} }\n"
                        u"class B extends A { function g($x) { $x->m(); self::m(); parent::m(); Other::m(); } }"}},
         "m D,decl MethodDecl; m P DirectFcnCall; m D DirectStMtdCall; m D DirectStMtdCall"},
        {"an interface method is found in its implementations",
         {{u"/t/a.php", u"<?php interface I { function ‸m(); } class A implements I { function m() {} }\n"
                        u"function f(I $i, A $a) { $i->m(); $a->m(); }"}},
         "m D,decl MethodDecl; m D,decl MethodDecl; m D DirectFcnCall; m D DirectFcnCall"},
        {"a fluent chain is followed",
         {{u"/t/a.php", u"<?php class A { function ‸m(): static { return $this; } function g() { $this->m()->m()->m(); } }"}},
         "m D,decl MethodDecl; m D DirectFcnCall; m D DirectFcnCall; m D DirectFcnCall"},
    };
    RunRows(rows);
}

// References outside ordinary calls. A @method tag counts as a declaration beside the real one,
// and of the four @see forms two are reported. In the alias row Z::m() resolves through the use
// clause to N\A, whereas A::m() inside namespace M means M\A and is left out.
TEST(MemberReferencesTest, MethodsInDocCommentsStringsAndTraits) {
    // The reported text depends on where the name stands: a string such as 'A::m' is returned
    // whole with its quotes, a doc comment gives the bare name. Among the seven callable arrays,
    // the ones with $this, self::class, static::class and C::class are reported; the foreign
    // class, the reversed pair and 'mm' are not.
    static const Row rows[] = {
        {"@method declares; @see forms inside a class",
         {{u"/t/a.php", u"<?php /** @method int foo() */ class A { function ‸foo() {} }\n"
                        u"class B extends A {\n"
                        u"  /** @see foo\n   * @see A::foo()\n   * @see foo()\n   * @see \\N\\foo */ function g() {} }"}},
         "foo D,decl PHPDocBlock; foo D,decl MethodDecl; foo D PHPDocBlock; foo D PHPDocBlock"},
        {"@see through a class alias",
         {{u"/t/a.php", u"<?php namespace N; class A { function ‸m() {} }\n"
                        u"namespace M; use N\\A as Z; /** @see Z::m() */ function g() {} /** @see A::m() */ function h() {}"}},
         "m D,decl MethodDecl; m D PHPDocBlock"},
        {"a 'Class::method' literal spans the whole literal",
         {{u"/t/a.php", u"<?php class A { function ‸m() {} } $a = 'A::m'; $b = 'B::m'; $c = '::m'; $d = 'A::mm';"}},
         "m D,decl MethodDecl; 'A::m' D StringLiteral"},
        {"trait rules: the trait's own reference, not another trait's",
         {{u"/t/a.php", u"<?php trait T { function ‸m() {} } trait U { function m() {} }\n"
                        u"class C { use T, U { T::m insteadof U; U::m as n; } }"}},
         "m D,decl MethodDecl; m D TraitsUse"},
        // The tables model no link from an alias to the trait method, so the
        // alias is searched under its own name only.
        {"a trait method under an alias",
         {{u"/t/a.php", u"<?php trait T { function m() {} } class C { use T { m as ‸n; } }\n"
                        u"function f(C $c) { $c->n(); $c->m(); }"}},
         "n D,decl TraitsUse; n D DirectFcnCall"},
        {"a data provider in a doc comment and in an attribute",
         {{u"/t/a.php", u"<?php class T { function ‸rows() {}\n"
                        u"  /** @dataProvider rows */ function a() {}\n"
                        u"  #[\\PHPUnit\\Framework\\Attributes\\DataProvider('rows')] function b() {} }"}},
         "rows D,decl MethodDecl; rows D PHPDocBlock; 'rows' D StringLiteral"},
        // The callable arrays of the mend: each is kept for review, never definite.
        {"callable arrays are possible references",
         {{u"/t/a.php", u"<?php class C { private function ‸m() {}\n"
                        u"  function g() { f([$this, 'm']); f([self::class, 'm']); f([static::class, 'm']);\n"
                        u"    f([C::class, 'm']); f([Other::class, 'm']); f(['m', $this]); f([$this, 'mm']); } }"}},
         "m D,decl MethodDecl; 'm' P StringLiteral; 'm' P StringLiteral; 'm' P StringLiteral; 'm' P StringLiteral"},
    };
    RunRows(rows);
}

// A property is written with a dollar in its declaration and in static::$x, but without one in
// $this->x, and the $ flag follows that. A plain $x in a method is a local variable and is left
// out, except inside the constructor that promotes it.
TEST(MemberReferencesTest, Properties) {
    // For named arguments the constructor that really runs decides. new E(x: 3) counts because E
    // inherits C's constructor, and parent::__construct(x: 2) calls it directly. new D(x: 4)
    // reaches D's own constructor, and f(x: 5) is a plain function, so both are missing.
    static const Row rows[] = {
        {"uses with and without the dollar, declarations with it",
         {{u"/t/a.php", u"<?php class A { public $‸x; public static $s; function g() { $this->x; static::$x; $x; } }"}},
         "$x D,decl,$ FieldDecl; x D DirectVarUse; $x D,$ DirectStFldUse"},
        {"a promoted parameter: declaration, @param, and the variable inside the constructor",
         {{u"/t/a.php", u"<?php class A { /** @param int $x */ function __construct(private int $‸x, int $y) { $x; $y; }\n"
                        u"  function g() { $x; $this->x; } }"}},
         "$x D,decl,$ FormalParamEx; $x D,$ PHPDocBlock; $x D,$ DirectVarUse; x D DirectVarUse"},
        // The promoted-property mend: the named arguments of the constructor's calls.
        {"named arguments of the constructor's calls",
         {{u"/t/a.php", u"<?php class C { function __construct(public int $‸x = 0) {} }\n"
                        u"class D extends C { function __construct() { parent::__construct(x: 2); } }\n"
                        u"class E extends C {}\n"
                        u"new C(x: 1); new E(x: 3); new D(x: 4); f(x: 5);"}},
         "$x D,decl,$ FormalParamEx; x D DirectStMtdCall; x D NewEx; x D NewEx"},
        {"@property tags declare; an inherited property is searched from its base",
         {{u"/t/a.php", u"<?php /** @property int $y */ class A { public $y; } class B extends A { function g() { $this->‸y; } }"}},
         "$y D,decl,$ PHPDocBlock; $y D,decl,$ FieldDecl; y D DirectVarUse"},
    };
    RunRows(rows);
}

// Shows how the class list steers certainty. With an empty list every property x in the file
// matches, but each reference, declarations included, is only possible. With A and B listed, their
// own declarations and uses become definite, $u->x of unknown type stays possible, and Z drops
// out.
TEST(MemberReferencesTest, ElementsWithoutOrWithSeveralClasses) {
    const std::vector<FixtureFile> files = {
        {u"/t/a.php", u"<?php class A { public $x; const X = 1; } class B { public $x; } class Z { public $x; }\n"
                      u"function f(A $a, B $b, Z $z, $u) { $a->x; $b->x; $z->x; $u->x; echo A::X; }"}};
    // This test does not go through Search, so it has to register the searches itself before the
    // factory is asked.
    visitors::RegisterMemberSearches();
    const auto run = [](const Fixture& fixture) {
        return DescribeReferences(fixture, RefactoringFactory::FindReferencesAt(fixture.Files, fixture.Provider.get(),
                                                                                fixture.Element.get()));
    };
    EXPECT_EQ(run(WithElement(files, u"x", NodeKind::Field, {})),
              "$x P,decl,$ FieldDecl; $x P,decl,$ FieldDecl; $x P,decl,$ FieldDecl; x P DirectVarUse; "
              "x P DirectVarUse; x P DirectVarUse; x P DirectVarUse");
    // A class constant without a class yields nothing, unlike a field, even though A::X is
    // declared and used in the file.
    EXPECT_EQ(run(WithElement(files, u"X", NodeKind::ClassConstant, {})), "");
    EXPECT_EQ(run(WithElement(files, u"x", NodeKind::Field, {Name(u"A"), Name(u"B")})),
              "$x D,decl,$ FieldDecl; $x D,decl,$ FieldDecl; x D DirectVarUse; x D DirectVarUse; "
              "x P DirectVarUse");
}

// The shape object{x: int} counts as a possible declaration of x when the owner is stdClass or
// object. For the class A only its real field is found, so a shape does not leak into searches on
// named classes.
TEST(MemberReferencesTest, ObjectShapesDeclareOnlyPlainObjectProperties) {
    const std::vector<FixtureFile> files = {
        {u"/t/a.php", u"<?php class A { public $x; } /** @param object{x: int} $o */ function f($o) {}"}};
    visitors::RegisterMemberSearches();
    for (const auto& [owner, expected] : std::vector<std::pair<const char16_t*, const char*>>{
             {u"stdClass", "x P,decl PHPDocBlock"}, {u"object", "x P,decl PHPDocBlock"}, {u"A", "$x D,decl,$ FieldDecl"}}) {
        // The owner is part of the element, so each owner needs a fixture of its own; the message
        // after a mismatch names it.
        Fixture fixture = WithElement(files, u"x", NodeKind::Field, {Name(owner)});
        EXPECT_EQ(DescribeReferences(fixture, RefactoringFactory::FindReferencesAt(fixture.Files, fixture.Provider.get(),
                                                                                   fixture.Element.get())),
                  expected)
            << text::Utf16ToUtf8(owner);
    }
}

// Inside constant() and defined() the reference is the X alone and its element is the call, while
// the bare literal 'A::X' is not reported, in contrast to the 'A::m' literal of a method.
TEST(MemberReferencesTest, ClassConstantsAndEnumCases) {
    // After C++ unescaping, the two defined() calls hold '\A::X' and '\\A::X'. In a single-quoted
    // PHP string both stand for \A::X, so both have to be found.
    static const Row rows[] = {
        {"declaration, uses through the class, self and a subclass; strings of constant() and defined()",
         {{u"/t/a.php", u"<?php class A { const ‸X = 1; const Y = self::X; } class B extends A {}\n"
                        u"echo B::X, A::Y, constant('A::X'), defined('\\A::X'), defined('\\\\A::X'), 'A::X';"}},
         "X D,decl ClassConstantDecl; X D DirectClassConstUse; X D DirectClassConstUse; X D DirectFcnCall; "
         "X D DirectFcnCall; X D DirectFcnCall"},
        {"an enum case",
         {{u"/t/a.php", u"<?php enum E { case ‸On; case Off; } $e = E::On; $f = E::Off;"}},
         "On D,decl EnumCaseDecl; On D DirectClassConstUse"},
    };
    RunRows(rows);
}

// A combined kind makes the search run for methods and then for constants. The constant is
// declared first in the source, yet the method and its call come first in the result, so the order
// is by search and not by position.
TEST(MemberReferencesTest, MethodOrConstantKindGivesMethodsFirst) {
    const std::vector<FixtureFile> files = {
        {u"/t/a.php", u"<?php class A { const m = 1; function m() {} } echo A::m; A::m();"}};
    visitors::RegisterMemberSearches();
    Fixture fixture = WithElement(files, u"m", NodeKind::Method | NodeKind::ClassConstant, {Name(u"A")});
    EXPECT_EQ(DescribeReferences(fixture, RefactoringFactory::FindReferencesAt(fixture.Files, fixture.Provider.get(),
                                                                               fixture.Element.get())),
              "m D,decl MethodDecl; m D DirectStMtdCall; m D,decl ClassConstantDecl; m D DirectClassConstUse");
}

/// Counts definite non-declaration references by name, and possible ones apart.
class CountingSink final : public IReferenceCollection {
public:
    // Declarations and references without a name are dropped. The name is used as it comes,
    // without folding case, so b and B get separate entries; a name not seen before starts at
    // zero.
    void Add(const NodeReference& reference, const std::optional<std::u16string>& name) override {
        if (reference.IsDeclaration() || !name)
            return;
        (reference.IsDefinite() ? Definite : Possible)[text::Utf16ToUtf8(*name)]++;
    }
    // References handed over in bulk are ignored, so only those passed to Add are counted.
    void AddRange(const IReferenceCollection&) override {}
    std::map<std::string, int> Definite;
    std::map<std::string, int> Possible;
};

// Drives the three visitors directly, without the factory or its registration. Each one looks for
// a whole set of members at once and reports to a sink supplied by the test, which makes counting
// possible without building a list of references.
TEST(MemberReferencesTest, ACounterCountsEveryMemberOfAClassThroughItsSink) {
    Fixture fixture = MakeFixture(
        {{u"/t/a.php", u"<?php class C { const K = 1; const L = 2; public $p; private $q;\n"
                       u"  function a() { $this->b(); $this->B(); f([$this, 'c']); return $this->p . self::K; }\n"
                       u"  function b() {} private function c() {} }"},
         {u"/t/b.php", u"<?php function g(C $c, $u) { $c->a(); $u->a(); $c->p; }"}});
    auto root = std::static_pointer_cast<const nodes::GlobalCodeNode>(fixture.Files.front());
    // Only the first file declares a type; the second holds a function that uses it.
    const auto& types = nodes::AstHelpers::GetDeclaredTypes(&root->Root());
    // Must stop the test on failure, since types[0] is read below.
    ASSERT_EQ(types.size(), 1u);
    const RefactoringTypeProvider* provider = fixture.Provider.get();
    // One sink for each visitor keeps methods, fields and constants apart. The visitors hold
    // pointers to the sinks, so the sinks are declared first and destroyed last.
    CountingSink methods, fields, constants;
    visitors::FindMethodVisitor methodFinder(provider, &methods,
                                             visitors::MemberSearchContext::DeclaredMethodsOfType(types[0], provider));
    visitors::FindFieldVisitor fieldFinder(provider, &fields,
                                           visitors::MemberSearchContext::DeclaredFieldsOfType(types[0], provider));
    visitors::FindClassConstVisitor constFinder(
        provider, &constants, visitors::MemberSearchContext::DeclaredClassConstsOfType(types[0], provider));
    // The same visitors go through both files, so the counts add up over the project: p reaches 2
    // from $this->p in the first file and $c->p in the second.
    for (const auto& file : fixture.Files) {
        methodFinder.VisitFileInfo(file);
        fieldFinder.VisitFileInfo(file);
        constFinder.VisitFileInfo(file);
    }
    // $this->b() and $this->B() call the same method but are counted under their own spellings,
    // and $c->a() gives the definite a.
    EXPECT_EQ(methods.Definite, (std::map<std::string, int>{{"B", 1}, {"a", 1}, {"b", 1}}));
    // The call on the untyped $u is the possible a. The array [$this, 'c'] gives the possible c,
    // counted under the plain name without the quotes.
    EXPECT_EQ(methods.Possible, (std::map<std::string, int>{{"a", 1}, {"c", 1}}));
    EXPECT_EQ(fields.Definite, (std::map<std::string, int>{{"p", 2}}));
    // L has no uses, so it has no entry at all rather than a zero; the same goes for the private
    // field q.
    EXPECT_EQ(constants.Definite, (std::map<std::string, int>{{"K", 1}}));
    // A finder that reports to an outside sink refuses to return a list.
    EXPECT_THROW(methodFinder.AsList(), NotSupportedException);
    // A null type or method is rejected while the context is being made, before any file is
    // visited.
    EXPECT_THROW(visitors::MemberSearchContext::DeclaredMethodsOfType(nullptr, provider), ArgumentNullException);
    EXPECT_THROW(visitors::MemberSearchContext::SingleMethod(nullptr, provider), ArgumentNullException);
}

// Takes the provider separately from the fixture so that a caller can pass null and test the
// search without one.
std::string Implementations(const Fixture& fixture, const ITypeProvider* provider) {
    visitors::RegisterMemberSearches();
    return DescribeReferences(fixture,
                              RefactoringFactory::FindImplementationsAt(fixture.Files, provider, fixture.Element.get()));
}

// Implementations are indirect too: B counts through A, and the interface J through extends. For a
// trait the hits are the names in use statements, spelled as written, so \T keeps its backslash.
TEST(MemberReferencesTest, Implementations) {
    // For the method I::m the result leaves out I::m itself, J's redeclaration, the private m of C
    // and the unrelated D::m, but keeps B::M despite the other case. Of the three anonymous
    // classes, the one inside a method body is not reported.
    static const Row rows[] = {
        {"an interface: implementing and extending classes",
         {{u"/t/a.php", u"<?php interface ‸I {} class A implements I {} class B extends A {} class C {}\n"
                        u"interface J extends I {}"}},
         "A D,decl NamedTypeDecl; B D,decl NamedTypeDecl; J D,decl NamedTypeDecl"},
        {"a trait: its use statements",
         {{u"/t/a.php", u"<?php trait ‸T {} class A { use T; } class B { use \\T, U; } trait V { use T; }"}},
         "T D TraitsUse; \\T D TraitsUse; T D TraitsUse"},
        {"an interface method: its implementations, not itself nor another interface's",
         {{u"/t/a.php", u"<?php interface I { function ‸m(); } interface J extends I { function m(); }\n"
                        u"class A implements I { function m() {} } class B extends A { function M() {} }\n"
                        u"class C extends A { private function m() {} } class D { function m() {} }"}},
         "m D,decl MethodDecl; M D,decl MethodDecl"},
        {"anonymous classes in global code and function bodies, not in method bodies",
         {{u"/t/a.php", u"<?php interface ‸I {} $a = new class implements I {};\n"
                        u"function f() { return new class implements I {}; }\n"
                        u"class K { function g() { return new class implements I {}; } }"}},
         "class D,decl AnonymousTypeDecl; class D,decl AnonymousTypeDecl"},
    };
    for (const Row& row : rows) {
        // Both searches below share one fixture and must give the same text, so supplying a
        // provider may not change the result.
        Fixture fixture = MakeFixture(row.Files);
        EXPECT_EQ(Implementations(fixture, fixture.Provider.get()), row.Expected) << row.Name;
        // Without a provider the search makes its own over the project.
        EXPECT_EQ(Implementations(fixture, nullptr), row.Expected) << row.Name << " without a provider";
    }
}

// An interface constant has no implementations even when a class implements the interface. The
// empty text stands for an empty result, not an error.
TEST(MemberReferencesTest, ImplementationsOfOtherKindsAreEmpty) {
    Fixture fixture = MakeFixture({{u"/t/a.php", u"<?php interface I { const ‸K = 1; } class A implements I {}"}});
    EXPECT_EQ(Implementations(fixture, fixture.Provider.get()), "");
    // Null constructor arguments are refused at once with an exception.
    EXPECT_THROW(visitors::FindImplementationsVisitor(nullptr, nullptr), ArgumentNullException);
}

} // namespace
} // namespace quorvale::php::refactoring
