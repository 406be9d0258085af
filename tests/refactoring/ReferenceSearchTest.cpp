// Reference search over fixture files: each row lists the references in the
// order found, with their text, flags and element class.
#include "ReferenceSearchSupport.h"

#include "nodes/AstHelpers.h"
#include "refactoring/RefactoringFactory.h"
#include "refactoring/visitors/FindGlobalNameVisitors.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace quorvale::php::refactoring {
namespace {

using ::quorvale::languageserver::protocol::NodeKind;
using testing::DescribeReferences;
using testing::Fixture;
using testing::FixtureFile;
using testing::MakeFixture;
using testing::SearchedElement;

// A row with an empty Element takes the searched element from the caret mark in one of its files;
// Expected is compared whole, so the order of the references counts too.
struct Row {
    const char* Name;
    std::vector<FixtureFile> Files;
    SearchedElement Element;
    const char* Expected;
};

std::string Search(const Fixture& fixture) {
    return DescribeReferences(fixture, RefactoringFactory::FindReferencesAt(fixture.Files, fixture.Provider.get(),
                                                                            fixture.Element.get()));
}

// Each row gets a fixture of its own, so no project carries over to the next. Rows with several
// files are searched a second time in chunks against the same expected text, which pins the order
// across files as well.
void RunRows(std::span<const Row> rows) {
    for (const Row& row : rows) {
        Fixture fixture = MakeFixture(row.Files, row.Element);
        EXPECT_EQ(Search(fixture), row.Expected) << row.Name;
        // The search spread over chunks of files gives the same list.
        if (fixture.Files.size() > 1) {
            EXPECT_EQ(DescribeReferences(fixture, RefactoringFactory::FindReferencesInChunks(
                                                      fixture.Files, fixture.Provider.get(), fixture.Element.get(), 3)),
                      row.Expected)
                << row.Name << " in chunks";
        }
    }
}

// The element is described by name because no caret is needed to reach the dispatch. The provider
// is null in both calls, so the refusal must depend on the kind alone.
TEST(ReferenceSearchTest, DispatchRefusesUnknownKindsByName) {
    Fixture fixture = MakeFixture({{u"/t/a.php", u"<?php namespace N;"}}, {u"N", NodeKind::Namespace});
    try {
        RefactoringFactory::FindReferencesAt(fixture.Files, nullptr, fixture.Element.get());
        // Reached only if the call returns normally; the message check in the handler would
        // otherwise be skipped and the test would pass without an exception.
        FAIL() << "a namespace element is searched";
    } catch (const ArgumentException& error) {
        EXPECT_STREQ(error.what(), "Not handled 'Namespace'.");
    }
    // No element is not an error: the result is an empty list, unlike an unknown kind, which
    // throws.
    EXPECT_TRUE(RefactoringFactory::FindReferencesAt(fixture.Files, nullptr, nullptr).empty());
}

// Stands in for a method search. In "<?php ab;" the span (6, 1) is the "a", and the fourth
// argument 1 makes the reference definite, so it prints as "a D none"; the null element gives
// "none".
std::vector<NodeReference> FakeMethods(visitors::FileSequence files, const ITypeProvider*,
                                       const codesense::parser::INodeInfo*) {
    auto file = visitors::FindReferenceVisitor::ParsedFile(files.front());
    return {NodeReference(file, nullptr, nullptr, 1, syntax::Span(6, 1))};
}
// The span (7, 1) is the "b", and the fourth argument 0 makes the reference merely possible: "b P
// none". Differing text and flag show which of the two fakes produced an entry.
std::vector<NodeReference> FakeConstants(visitors::FileSequence files, const ITypeProvider*,
                                         const codesense::parser::INodeInfo*) {
    auto file = visitors::FindReferenceVisitor::ParsedFile(files.front());
    return {NodeReference(file, nullptr, nullptr, 0, syntax::Span(7, 1))};
}

TEST(ReferenceSearchTest, MemberKindsAreEmptyUntilTheirSearchesAreRegistered) {
    const NodeKind kinds[] = {NodeKind::Label, NodeKind::Keyword, NodeKind::Field,
                              NodeKind::Method, NodeKind::ClassConstant, NodeKind::Method | NodeKind::ClassConstant};
    // Must run before the registrations below, because these kinds are expected to find nothing
    // while no search is registered for them. The last entry combines two kinds, which must be
    // accepted together.
    for (NodeKind kind : kinds) {
        Fixture fixture = MakeFixture({{u"/t/a.php", u"<?php ab;"}}, {u"m", kind});
        EXPECT_TRUE(RefactoringFactory::FindReferencesAt(fixture.Files, nullptr, fixture.Element.get()).empty())
            << static_cast<int>(kind);
    }
    // One element of both kinds has to trigger both registered searches, with their results joined
    // in one list.
    Fixture fixture = MakeFixture({{u"/t/a.php", u"<?php ab;"}}, {u"m", NodeKind::Method | NodeKind::ClassConstant});
    RefactoringFactory::Register(NodeKind::Method, &FakeMethods);
    RefactoringFactory::Register(NodeKind::ClassConstant, &FakeConstants);
    // Methods first, then class constants.
    EXPECT_EQ(DescribeReferences(fixture, RefactoringFactory::FindReferencesAt(fixture.Files, nullptr,
                                                                              fixture.Element.get())),
              "a D none; b P none");
    // Registrations outlive the fixture, so null takes the fakes out again; otherwise later
    // searches for methods or class constants in this process would still call them. The EXPECT
    // above does not end the test on failure, so these lines are reached even then.
    RefactoringFactory::Register(NodeKind::Method, nullptr);
    RefactoringFactory::Register(NodeKind::ClassConstant, nullptr);
    // Only some kinds accept a registered search; Type is refused with an exception.
    EXPECT_THROW(RefactoringFactory::Register(NodeKind::Type, &FakeMethods), ArgumentException);
}

// With aliases resolved, a caret on the class also finds its alias Baz, marked "~" because it is
// written differently. With ResolveAliases false only the alias counts, so \Foo\Bar drops out and
// Baz loses its "~". An unqualified strlen() in namespace N counts as the global function, while
// the function strlen declared in N does not. In the two-file row \foo() is left out, as it names
// the global function and not N\foo.
TEST(ReferenceSearchTest, UseStatementsAndFunctions) {
    // Strings must match the whole name: for the global foo, 'foo' is a possible reference, but
    // 'N\foo' and 'food' are none.
    static const Row rows[] = {
        {"the class through its alias",
         {{u"/t/a.php", u"<?php namespace N; use Foo\\B‸ar as Baz; new Baz(); new \\Foo\\Bar();"}},
         {},
         "Foo\\Bar D NamespaceDecl; Baz D,~ NamespaceDecl; Baz D,~ TranslatedTypeRef; \\Foo\\Bar D ClassTypeRef"},
        {"the alias itself",
         {{u"/t/a.php", u"<?php namespace N; use Foo\\Bar as B‸az; new Baz(); new \\Foo\\Bar();"}},
         {nullptr, {}, false},
         "Baz D NamespaceDecl; Baz D ClassTypeRef"},
        {"a global function through the fallback",
         {{u"/t/a.php", u"<?php namespace N; strlen('x'); \\str‸len('y'); $f = 'strlen'; function strlen() {}"}},
         {},
         "strlen D DirectFcnCall; \\strlen D DirectFcnCall; 'strlen' P StringLiteral"},
        {"a namespaced function and its declaration",
         {{u"/t/a.php", u"<?php namespace N; function fo‸o() {} foo(); FOO(); \\N\\foo(); \\foo();"},
          {u"/t/b.php", u"<?php use function N\\foo as bar; bar(); N\\foo(); /** @see \\N\\foo() */ function z() {}"}},
         {},
         "a.php:foo D,decl FunctionDecl; a.php:foo D DirectFcnCall; a.php:FOO D DirectFcnCall; "
         "a.php:\\N\\foo D DirectFcnCall; b.php:N\\foo D GlobalCode; b.php:bar D,~ GlobalCode; "
         "b.php:bar D,~ DirectFcnCall; b.php:N\\foo D DirectFcnCall; b.php:\\N\\foo D PHPDocBlock"},
        {"a string is a possible reference",
         {{u"/t/a.php", u"<?php function fo‸o() {} $a = 'foo'; $b = 'N\\foo'; $c = 'food';"}},
         {},
         "foo D,decl FunctionDecl; 'foo' P StringLiteral"},
    };
    RunRows(rows);
}

// Without IsSimpleName the search for FOO also accepts foo; with it, letter case matters and foo
// disappears. An unqualified use inside namespace N is only possible, since N\FOO could be meant,
// while \FOO is definite. Searching for N\FOO leaves out define('FOO', 3) and the FOO declared in
// namespace M.
TEST(ReferenceSearchTest, GlobalConstants) {
    // In the define row the spans cover the name without its quotes, and both define calls are
    // declarations whatever the letter case of the function. In the null row ?int yields nothing,
    // because no null is written there; the three results are the doc type, the parameter's union
    // and the return type.
    static const Row rows[] = {
        {"the fallback of a constant is possible",
         {{u"/t/a.php", u"<?php namespace N; echo FOO; echo foo; echo \\FOO;"}},
         {u"FOO", NodeKind::Constant},
         "FOO P GlobalConstUse; foo P GlobalConstUse; \\FOO D GlobalConstUse"},
        {"a simple name in other letter case is no reference",
         {{u"/t/a.php", u"<?php namespace N; echo FOO; echo foo; use const FOO;"}},
         {u"FOO", NodeKind::Constant | NodeKind::IsSimpleName},
         "FOO P GlobalConstUse; FOO D NamespaceDecl"},
        {"define, defined and constant; Define declares too",
         {{u"/t/a.php", u"<?php define('N\\FOO', 1); echo defined('N\\FOO'); echo constant('N\\FOO');\n"
                        u"Define('N\\FOO', 2); echo \\N\\FOO; define('FOO', 3);"}},
         {u"N\\FOO", NodeKind::Constant},
         "N\\FOO D,decl GlobalConstUse; N\\FOO D GlobalConstUse; N\\FOO D GlobalConstUse; "
         "N\\FOO D,decl GlobalConstUse; \\N\\FOO D GlobalConstUse"},
        {"const declarations",
         {{u"/t/a.php", u"<?php namespace N; const FOO = 1, BAR = FOO; namespace M; const FOO = 2;"}},
         {u"N\\FOO", NodeKind::Constant},
         "FOO D,decl GlobalConstantDecl; FOO D GlobalConstUse"},
        {"magic constants",
         {{u"/t/a.php", u"<?php echo __LINE__; echo __FILE__; echo __line__;"}},
         {u"__LINE__", NodeKind::MagicConstant},
         "__LINE__ D PseudoConstUse; __line__ D PseudoConstUse"},
        {"null in unions and in doc types",
         {{u"/t/a.php", u"<?php /** @param int|null $a */ function f(int|null $a, ?int $b): null|string {}"}},
         {u"null", NodeKind::Constant},
         "null D PHPDocBlock; null D PrimitiveTypeRef; null D PrimitiveTypeRef"},
    };
    RunRows(rows);
}

// The first two rows share their code and differ in the caret and in ResolveAliases: the class
// search finds six places, the alias search only the three written C. In the trait row the
// ClassTypeRef entries are the use clause, T::m and the T in the string 'T::X'; U is never
// reported.
TEST(ReferenceSearchTest, Types) {
    // In the type alias row b.php gives one reference, the imported T, because its later uses are
    // written U. c.php and d.php import under the same name, so the import and the use both count.
    static const Row rows[] = {
        {"a class through an alias in code and doc comments",
         {{u"/t/a.php", u"<?php namespace A; class ‸B {}\nnamespace X; use A\\B as C;\n"
                        u"/** @param C $x\n * @return \\A\\B */ function f($x) { return new C(); }"}},
         {},
         "B D,decl NamedTypeDecl; A\\B D NamespaceDecl; C D,~ NamespaceDecl; C D,~ ClassTypeRef; "
         "\\A\\B D ClassTypeRef; C D,~ TranslatedTypeRef"},
        {"the alias of a class",
         {{u"/t/a.php", u"<?php namespace A; class B {}\nnamespace X; use A\\B as ‸C;\n"
                        u"/** @param C $x\n * @return \\A\\B */ function f($x) { return new C(); }"}},
         {nullptr, {}, false},
         "C D NamespaceDecl; C D ClassTypeRef; C D ClassTypeRef"},
        {"PHPDoc keywords, self, object shapes and constant types",
         {{u"/t/a.php", u"<?php class Foo { const BAR = 1;\n/** @var array-key */ public $a;\n/** @var self */ public $b;\n"
                        u"/** @return object{a: int} */ function m() {}\n/** @var Foo::BAR */ public $c;\n"
                        u"/** @var 'Foo::BAR' */ public $d; }"}},
         {u"Foo", NodeKind::Type},
         "Foo D,decl NamedTypeDecl; Foo D ClassTypeRef"},
        {"array-key", {{u"/t/a.php", u"<?php /** @var array-key $k */ $k = 1;"}}, {u"array-key", NodeKind::Type},
         "array-key D ClassTypeRef"},
        {"object",
         {{u"/t/a.php", u"<?php /** @return object{a: int} */ function m(): object {}"}},
         {u"object", NodeKind::Type},
         "object D ClassTypeRef; object D PrimitiveTypeRef"},
        {"trait adaptations and the class in a define string",
         {{u"/t/a.php", u"<?php trait T { function m() {} } trait U { function m() {} }\n"
                        u"class K { use T, U { T::m insteadof U; } } echo defined('T::X');"}},
         {u"T", NodeKind::Type},
         "T D,decl NamedTypeDecl; T D ClassTypeRef; T D ClassTypeRef; T D ClassTypeRef"},
        {"a type alias imported under another name and under the same name",
         {{u"/t/a.php", u"<?php /** @psalm-type T = array<int> */ class C { /** @return ‸T */ function m() {} }"},
          {u"/t/b.php", u"<?php /** @psalm-import-type T from C as U */ class D { /** @return U */ function m() {} }"},
          {u"/t/c.php", u"<?php /** @psalm-import-type T from C */ class E { /** @return T */ function m() {} }"},
          {u"/t/d.php", u"<?php /** @psalm-import-type T from C */ function g() { /** @var T $v */ $v = 1; }"}},
         {},
         "a.php:T D ClassTypeRef; a.php:T D ClassTypeRef; b.php:T D ClassTypeRef; c.php:T D ClassTypeRef; "
         "c.php:T D ClassTypeRef; d.php:T D ClassTypeRef; d.php:T D ClassTypeRef"},
    };
    RunRows(rows);
}

// Two anonymous classes with identical code can be told apart only by their generated names, so a
// search for the second must not return the first.
TEST(ReferenceSearchTest, AnAnonymousClassIsFoundByItsGeneratedName) {
    Fixture fixture = MakeFixture({{u"/t/a.php", u"<?php $a = new class {}; $b = new class {};"}});
    auto file = visitors::FindReferenceVisitor::ParsedFile(fixture.Files.front());
    std::vector<const syntax::ast::TypeDecl*> anonymous;
    for (const syntax::ast::TypeDecl* type : nodes::AstHelpers::GetDeclaredTypes(&file->Root()))
        anonymous.push_back(type);
    // ASSERT rather than EXPECT, because element 1 is read next and a shorter list would be
    // indexed past its end.
    ASSERT_EQ(anonymous.size(), 2u);
    const implementation::NodeInfo second(file, *anonymous[1]);
    const auto found = RefactoringFactory::FindReferencesAt(fixture.Files, nullptr, &second);
    ASSERT_EQ(found.size(), 1u);
    // Compares node pointers, which works because the search walks the same parsed tree that the
    // declarations were collected from; the source text of the two classes could not show which
    // one was found.
    EXPECT_EQ(found[0].Element(), anonymous[1]);
    EXPECT_TRUE(found[0].IsDeclaration());
}

// Scope decides what belongs to the variable. In the first row the global $x, g(x: 3) and the
// method call $o->f(x: 4) are left out, and the named argument has no "$" flag because its text is
// just x. In the closure row a use clause or an arrow function carries $x inward, while a closure
// without use, or with its own parameter $x, has a separate variable. A function sees the global
// $x only through a global statement.
TEST(ReferenceSearchTest, Variables) {
    // $GLOBALS is matched with exact letter case, so $globals['x'] is skipped, yet ${'x'} counts.
    // With an object of unknown type, $o->m(x: 1) is only possible, whereas M::m(x: 2) names the
    // class and is definite.
    static const Row rows[] = {
        {"a local variable and its named arguments in another file",
         {{u"/t/a.php", u"<?php function f($‸x) { return $x; } $x = 1;"},
          {u"/t/b.php", u"<?php f(x: 2); g(x: 3); $o->f(x: 4);"}},
         {},
         "a.php:$x D,decl,$ FormalParam; a.php:$x D,$ DirectVarUse; b.php:x D DirectFcnCall"},
        {"closures with and without use, arrow functions",
         {{u"/t/a.php", u"<?php function g() { $‸x = 1; $a = function () use ($x) { return $x; };\n"
                        u"$b = function () { return $x; }; $c = fn() => $x; $d = function ($x) { return $x; }; }"}},
         {},
         "$x D,$ DirectVarUse; $x D,decl,$ FormalParam; $x D,$ DirectVarUse; $x D,$ DirectVarUse"},
        {"global statements",
         {{u"/t/a.php", u"<?php $‸x = 1; function h() { global $x; echo $x; } function i() { echo $x; }"}},
         {},
         "$x D,$ DirectVarUse; $x D,$ DirectVarUse; $x D,$ DirectVarUse"},
        {"$GLOBALS keys",
         {{u"/t/a.php", u"<?php $‸x = 1; echo $GLOBALS['x']; echo $GLOBALS[\"x\"]; echo $globals['x']; echo ${'x'};"}},
         {},
         "$x D,$ DirectVarUse; 'x' D StringLiteral; \"x\" D StringLiteral; ${'x'} D,$ IndirectVarUse"},
        {"doc tags and conditional return types",
         {{u"/t/a.php", u"<?php /** @param int $x\n * @return ($x is int ? string : int) */\n"
                        u"function k($‸x) { /** @var int $x */ $x = 1; /** @var int $y */ $y = 1; }"}},
         {},
         "$x D,$ PHPDocBlock; $x D,$ FunctionDecl; $x D,decl,$ FormalParam; $x D,$ PHPDocBlock; "
         "$x D,$ DirectVarUse"},
        {"a method's parameter through an unknown object",
         {{u"/t/a.php", u"<?php class M { function m($‸x) {} }"},
          {u"/t/b.php", u"<?php function z($o) { $o->m(x: 1); M::m(x: 2); $o->n(x: 3); }"}},
         {},
         "a.php:$x D,decl,$ FormalParam; b.php:x P DirectFcnCall; b.php:x D DirectStMtdCall"},
        {"compact names no variable",
         {{u"/t/a.php", u"<?php function c() { $‸x = 1; return compact('x'); }"}},
         {},
         "$x D,$ DirectVarUse"},
        {"$this without a scope searches the file",
         {{u"/t/a.php", u"<?php class T { function a() { return $this; } function b() { return $this; } }"}},
         {u"this", NodeKind::ThisVariable},
         "$this D,$ DirectVarUse; $this D,$ DirectVarUse"},
        {"static variables",
         {{u"/t/a.php", u"<?php function s() { static $‸n = 0; return $n; }"}},
         {},
         "$n D,decl,$ StaticVarDecl; $n D,$ DirectVarUse"},
    };
    RunRows(rows);
}

// A class without its own constructor uses the inherited one, so new D(x: 2) refers to the $x of
// C, but new E(x: 3) refers to E's own parameter and is left out. In the arrow function rows, a
// parameter $x hides the outer variable inside that function only: the first search skips both the
// parameter and $x * 2, the second finds just those two.
TEST(ReferenceSearchTest, Mends) {
    static const Row rows[] = {
        {"named arguments of a constructor, inherited or not",
         {{u"/t/a.php", u"<?php class C { function __construct($‸x) {} } class D extends C {}\n"
                        u"class E extends C { function __construct($x) {} }"},
          {u"/t/b.php", u"<?php new C(x: 1); new D(x: 2); new E(x: 3); new C(y: 4);"}},
         {},
         "a.php:$x D,decl,$ FormalParam; b.php:x D NewEx; b.php:x D NewEx"},
        {"an arrow function whose parameter hides the variable",
         {{u"/t/a.php", u"<?php function f($‸x) { $g = fn($x) => $x * 2; $h = fn() => $x; return $x; }"}},
         {},
         "$x D,decl,$ FormalParam; $x D,$ DirectVarUse; $x D,$ DirectVarUse"},
        {"the arrow function's own parameter",
         {{u"/t/a.php", u"<?php function f($x) { $g = fn($‸x) => $x * 2; return $x; }"}},
         {},
         "$x D,decl,$ FormalParam; $x D,$ DirectVarUse"},
    };
    RunRows(rows);
}

// Both files have the same code and the spans are equal, so only the letter case of the path
// separates a from b.
TEST(ReferenceSearchTest, FileIdentityFollowsTheFileSystem) {
    Fixture fixture = MakeFixture({{u"/t/A.php", u"<?php echo 1;"}, {u"/t/a.php", u"<?php echo 1;"}});
    auto upper = visitors::FindReferenceVisitor::ParsedFile(fixture.Files[0]);
    auto lower = visitors::FindReferenceVisitor::ParsedFile(fixture.Files[1]);
    const NodeReference a(upper, nullptr, nullptr, 1, syntax::Span(6, 4));
    const NodeReference b(lower, nullptr, nullptr, 1, syntax::Span(6, 4));
    // Differs from a only in the fourth argument, which equality must ignore.
    const NodeReference again(upper, nullptr, nullptr, 0, syntax::Span(6, 4));
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a == again);
    // Also checks the hash: a and again are equal, so they must hash alike or the set could keep
    // all three.
    std::unordered_set<NodeReference, NodeReferenceHash> set{a, b, again};
    EXPECT_EQ(set.size(), 2u);
}

// C::m has its prototype in A, reached through B, which declares no m. The expected text is the
// whole method because the reference's span covers the declaration and not just its name.
TEST(ReferenceSearchTest, Prototypes) {
    Fixture fixture = MakeFixture({{u"/t/a.php", u"<?php class A { function m() {} }\nclass B extends A {}\n"
                                                 u"class C extends B { function m() {} }\nclass Solo { function m() {} }\n"
                                                 u"interface I { function n(); } class J implements I { function n() {} }"}});
    const auto find = [&](std::u16string_view type, std::u16string_view method) {
        return DescribeReferences(fixture, RefactoringFactory::FindPrototypes(
                                               fixture.Project.get(), syntax::QualifiedName::Parse(type, true),
                                               syntax::Name(method)));
    };
    EXPECT_EQ(find(u"C", u"m"), "function m() {} D,decl MethodDecl");
    // A method without a parent declaration has no prototype, and the method itself is not
    // returned. The next checks expect the same empty answer for a method that only implements an
    // interface, for an unknown class and for a null project.
    EXPECT_EQ(find(u"Solo", u"m"), "");
    EXPECT_EQ(find(u"J", u"n"), "");
    EXPECT_EQ(find(u"Missing", u"m"), "");
    EXPECT_TRUE(RefactoringFactory::FindPrototypes(nullptr, syntax::QualifiedName::Parse(u"C", true),
                                                   syntax::Name(u"m"))
                    .empty());
}

// Searches called without what they need must throw instead of returning an empty list that looks
// like "no references".
TEST(ReferenceSearchTest, ArgumentChecks) {
    EXPECT_THROW(visitors::FindFunctionsVisitor(nullptr, nullptr), ArgumentNullException);
    // An element described by name has no scope, and the call below passes no provider either, so
    // a local variable cannot be searched here.
    Fixture fixture = MakeFixture({{u"/t/a.php", u"<?php $x = 1;"}}, {u"x", NodeKind::LocalVariable});
    EXPECT_THROW(RefactoringFactory::FindReferencesAt(fixture.Files, nullptr, fixture.Element.get()),
                 ArgumentException);
    // The list holds one null file. The element comes from a separate, valid fixture, so building
    // it does not fail first.
    std::vector<std::shared_ptr<const nodes::project::IFileInfo>> missing{nullptr};
    Fixture global = MakeFixture({{u"/t/a.php", u"<?php $x = 1;"}}, {u"x", NodeKind::GlobalVariable});
    EXPECT_THROW(RefactoringFactory::FindReferencesAt(missing, nullptr, global.Element.get()), ArgumentNullException);
}

} // namespace
} // namespace quorvale::php::refactoring
