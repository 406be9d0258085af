// The declaration checks of classes against their parents, interfaces,
// traits and overridden methods.
#include "ValidationTestSupport.h"

#include "flow/validation/TypeAnalysis.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

namespace quorvale::php::nodes::validation::testing {
namespace {

// Expected: "code@line" of every diagnostic, in order; empty for none.
using Case = SnippetCase;

std::string Codes(const std::vector<Reported>& reports) {
    std::string out;
    for (const auto& r : reports) {
        // The separator goes before each entry but the first, so no trailing space can spoil the
        // exact comparison with the expected text.
        if (!out.empty())
            out += " ";
        out += std::to_string(r.Code) + "@" + std::to_string(r.Line);
    }
    return out;
}

// Holds no state of its own. The three tables below are all instantiated on this one fixture, so a
// row of any table runs through the same test body and needs only a name, a snippet and the
// expected codes.
class TypeAnalysisCases : public ::testing::TestWithParam<Case> {};

// Compares the whole joined string, so an extra, missing, moved or reordered report fails the
// case. Line numbers count from the "<?php" line as 1, which is why the snippets place their "\n"
// with care: moving a declaration to another line changes the expected text.
TEST_P(TypeAnalysisCases, ReportsWhatPhpRefuses) {
    const Case& c = GetParam();
    std::vector<Reported> reports = CheckTypes(c.Code);
    EXPECT_EQ(Codes(reports), c.Expected) << Describe(reports);
}

// 2414 UnimplementedAbstracts, 2437 OverrideNotSatisfied, 2438 visibility,
// 2439 OverrideMismatch, 2440 OverridingFinal, 432 NotInterface, 434 final
// parent, 2411 NotTrait, 2412/2413 parent trait/interface, 1007 redeclared
// method, 413 unknown class.
const Case Cases[] = {
    {"SelfParentIsUnknownAndSilencesAbstracts", u"<?php\nclass A extends A implements Countable {}", "413@2"},
    {"ImplementingAClass", u"<?php\nclass P {}\nclass C implements P {}", "432@3"},
    {"InterfaceExtendingAClass", u"<?php\nclass P {}\ninterface I extends P {}", "432@3"},
    {"AbstractTraitMethodAnswersOverride",
     u"<?php\ntrait T { abstract public function f(); }\n"
     u"class C { use T;\n #[\\Override]\n public function f() {} }",
     ""},
    {"OverrideWithoutParent", u"<?php\nclass C {\n #[\\Override]\n public function f() {} }", "2437@3"},
    {"EnumImplicitMembersAreImplemented",
     u"<?php\ninterface I { function g(); }\nenum E: string implements I { case A = 'a'; function g() {} }", ""},
    {"ProtectedOverPublic",
     u"<?php\nclass P { public function f() {} }\nclass C extends P {\n protected function f() {} }", "2438@4"},
    {"ExtraRequiredParameter", u"<?php\nclass P { function f($a) {} }\nclass C extends P {\n function f($a, $b) {} }",
     "2439@4"},
    {"CovariantReturnIsCompatible",
     u"<?php\nclass X {} class Y extends X {}\nclass P { function f(): X {} }\n"
     u"class C extends P { function f(): Y {} }",
     ""},
    {"NarrowedParameterIsIncompatible",
     u"<?php\nclass X {} class Y extends X {}\nclass P { function f(X $a) {} }\n"
     u"class C extends P {\n function f(Y $a) {} }",
     "2439@5"},
    {"WidenedParameterIsCompatible",
     u"<?php\nclass X {} class Y extends X {}\nclass P { function f(Y $a) {} }\n"
     u"class C extends P { function f(X $a) {} }",
     ""},
    {"MissingReturnTypeAgainstProjectBase",
     u"<?php\nclass P { function f(): int {} }\nclass C extends P {\n function f() {} }", "2439@4"},
    {"TwoMethodsDifferingInCase", u"<?php\nclass C {\n function f() {}\n function F() {} }", "1007@4"},
    {"TwoMethodsDifferingInCaseUpperFirst", u"<?php\nclass C {\n function F() {}\n function f() {} }", "1007@4"},
    {"FinalParentClass", u"<?php\nfinal class P {}\nclass C extends P {}", "434@3"},
    {"ExtendingATrait", u"<?php\ntrait T {}\nclass C extends T {}", "2412@3"},
    {"ExtendingAnInterface", u"<?php\ninterface I {}\nclass C extends I {}", "2413@3"},
    {"UsingAClassAsTrait", u"<?php\nclass P {}\nclass C { use P; }", "2411@3"},
    {"OverridingFinalMethod", u"<?php\nclass P { final function f() {} }\nclass C extends P {\n function f() {} }",
     "2440@4"},
    {"UnimplementedInterfaceMethod", u"<?php\ninterface I { function f(); }\nclass C implements I {}", "2414@3"},
    {"AbstractClassMayLeaveMethodsOpen", u"<?php\ninterface I { function f(); }\nabstract class C implements I {}", ""},
    {"ConcreteParentImplementsTheInterface",
     u"<?php\ninterface I { function f(); }\nclass P { function f() {} }\nclass C extends P implements I {}", ""},
    {"TraitImplementsInterfaceMethod",
     u"<?php\ninterface I { function f(array $a): array; }\ntrait T { function f(array $a): array { return $a; } }\n"
     u"abstract class P implements I {}\nclass C extends P { use T; }",
     ""},
    {"TraitsAmongThemselves",
     u"<?php\ntrait A { abstract protected function f(string $k): void; }\n"
     u"trait B { protected function f(string $k): void {} }\n"
     u"/** @method static int g() */\ntrait N {}\ntrait O { protected static function g() {} }\n"
     u"class C { use A, B, N, O; }",
     ""},
    {"UnknownPropertyType", u"<?php\nclass C {\n public Nowhere $x;\n public ?self $y; }", "413@3"},
    {"UnknownPromotedPropertyType", u"<?php\nclass C {\n function __construct(private Nowhere $x) {} }", "413@3"},
    // 6603 a parent the trait or interface requires, 6614 an interface.
    {"RequiredParentMissing",
     u"<?php\nclass Model {}\n/** @phpstan-require-extends Model */\ntrait T {}\nclass C {\n use T; }", "6603@6"},
    {"RequiredParentPresent",
     u"<?php\nclass Model {}\n/** @phpstan-require-extends Model */\ntrait T {}\nclass C extends Model { use T; }", ""},
    {"RequiredInterfaceMissing",
     u"<?php\ninterface J {}\n/** @phpstan-require-implements J */\ninterface I {}\nclass C implements I {}", "6614@5"},
    // Which of two declarations PHP loads is not known: their members are not guessed at.
    {"ParentDeclaredTwice",
     u"<?php\ninterface I { function f(); }\nif (PHP_VERSION_ID > 80000) { class P { function f() {} } }\n"
     u"else { class P { function f($a = 1) {} } }\nclass C extends P implements I {}",
     ""},
    {"PrivateParentMethodIsNoParent",
     u"<?php\nclass P { private function f($a) {} }\nclass C extends P { function f() {} }", ""},
    {"ConstructorsAreNotCompared",
     u"<?php\nclass P { function __construct($a) {} }\nclass C extends P { function __construct() {} }", ""},
};

// The prefix has to differ from those of the other two instantiations, because googletest tells
// instances of one fixture apart by it. The last argument generates the instance names, so the row
// names must stay unique within the table and use only characters googletest allows in a test
// name.
INSTANTIATE_TEST_SUITE_P(Declarations, TypeAnalysisCases, ::testing::ValuesIn(Cases), SnippetCaseName());

// Variadic parameters: PHP accepts a variadic parameter standing for every
// base parameter from its position on, and refuses only the reverse.
const Case VariadicCases[] = {
    {"VariadicReplacesTwo", u"<?php\nclass P { function f($a, $b) {} }\nclass C extends P { function f(...$a) {} }",
     ""},
    {"VariadicAfterFirst",
     u"<?php\nclass P { function f(int $a, $b = 1) {} }\nclass C extends P { function f(int $a, ...$r) {} }", ""},
    {"VariadicMustAcceptEveryType",
     u"<?php\nclass P { function f(int $a, string $b) {} }\nclass C extends P {\n function f(int ...$a) {} }",
     "2439@4"},
    {"PlainCannotReplaceVariadic",
     u"<?php\nclass P { function f(...$a) {} }\nclass C extends P {\n function f($a) {} }", "2439@4"},
    {"VariadicBoth", u"<?php\nclass P { function f(...$a) {} }\nclass C extends P { function f(...$b) {} }", ""},
};

INSTANTIATE_TEST_SUITE_P(Variadics, TypeAnalysisCases, ::testing::ValuesIn(VariadicCases), SnippetCaseName());

// Return types of methods the built-in library declares only draw a
// deprecation from PHP, which runs the class; their parameters still count.
const Case LibraryBaseCases[] = {
    {"LibraryInterfaceLeftOpen", u"<?php\nclass C implements Countable {}", "2414@2"},
    {"CountWithoutReturnType", u"<?php\nclass C implements Countable { function count() { return 0; } }", ""},
    {"CountWithWrongReturnType", u"<?php\nclass C implements Countable { function count(): string { return ''; } }",
     ""},
    {"OffsetGetWithoutReturnType",
     u"<?php\nclass C implements ArrayAccess {\n function offsetExists($o): bool { return true; }\n"
     u" function offsetGet($o) {}\n function offsetSet($o, $v): void {}\n function offsetUnset($o): void {} }",
     ""},
    {"LibraryParameterStillChecked",
     u"<?php\nclass C implements ArrayAccess {\n function offsetExists(): bool { return true; }\n"
     u" function offsetGet($o): mixed {}\n function offsetSet($o, $v): void {}\n function offsetUnset($o): void {} "
     u"}",
     "2439@3"},
};

// These rows mirror the project-base rows of the first table. A missing return type gives 2439
// when the base method is P::f() in the snippet, but nothing when it is Countable::count().
// LibraryParameterStillChecked drops the parameter of offsetExists and gets 2439@3, so only the
// return type is exempt.
INSTANTIATE_TEST_SUITE_P(LibraryBases, TypeAnalysisCases, ::testing::ValuesIn(LibraryBaseCases), SnippetCaseName());

// The tables compare only codes and lines. This test pins the wording, which has to put the
// child's member, the parent class and the required visibility in the right places.
TEST(TypeAnalysisTest, MessagesNameTheMembersAsPhpDoes) {
    auto reports = CheckTypes(u"<?php\nclass P { public function f() {} }\nclass C extends P {\n protected function "
                              u"f() {} }");
    // An assertion that ends the test is needed here, since the next line reads reports[0] and
    // indexing an empty vector is undefined.
    ASSERT_EQ(reports.size(), 1u) << Describe(reports);
    EXPECT_EQ(reports[0].Text, "Access level to C::f() must be public (as in class P) or weaker");

    // PHP method names ignore case, so f and F are the same method. The later declaration is the
    // one reported, in its own spelling: the text says C::F and the marked source is just the name
    // "F".
    reports = CheckTypes(u"<?php\nclass C {\n function f() {}\n function F() {} }");
    ASSERT_EQ(reports.size(), 1u) << Describe(reports);
    EXPECT_EQ(reports[0].Text, "Cannot redeclare method C::F");
    EXPECT_EQ(reports[0].Marked, "F");
}

// The attribute stands in the trait, but whether a parent method exists depends on the class that
// uses the trait. The report therefore marks "use T" in C, while its text still names T::f(). In
// the OverrideWithoutParent row, where the class itself declares the method, the report is on the
// attribute's line.
TEST(TypeAnalysisTest, OverrideInATraitIsReportedAtTheUse) {
    auto reports = CheckTypes(u"<?php\ntrait T {\n #[\\Override] function f() {} }\nclass C {\n use T; }");
    ASSERT_EQ(reports.size(), 1u) << Describe(reports);
    EXPECT_EQ(reports[0].Code, 2437);
    EXPECT_EQ(reports[0].Marked, "use T");
    EXPECT_EQ(reports[0].Text, "T::f() has #[Override] attribute, but no matching parent method exists");
}

TEST(TypeAnalysisTest, MissingArgumentsAreCallerErrors) {
    controlflow::analysis::helpers::CommonErrorSink sink;
    auto tables = std::make_shared<SnippetTables>();
    try {
        // The temporary is built only to run the constructor, which must reject the null sink at
        // once and not at the first report. FAIL is reached only if nothing was thrown, and an
        // exception of another type escapes this handler, which googletest also counts as a
        // failure.
        TypeAnalysis(tables, true, nullptr);
        FAIL() << "no error";
    } catch (const ArgumentNullException& e) {
        // The exception has to name the argument that was null, so renaming that parameter means
        // changing this text as well.
        EXPECT_STREQ(e.ParamName().c_str(), "errorSink");
    }
}

// Each snippet must give exactly one 2439 whose Fix is the new text and whose Marked is the source
// that text replaces. Putting "$b = null" in place of "$b" turns f($a, $b) into f($a, $b = null),
// which can again be called with one argument like P::f.
TEST(TypeAnalysisTest, MismatchOffersTheRepair) {
    struct Fix {
        const char16_t* Code;
        const char* Text;
        const char* Marked;
    };
    // Two rows expect an empty Marked: there the repair is a pure insertion, so the marked span
    // has no length. ", int $b" carries its own comma because it follows the existing $a, and ":
    // int" its own colon.
    const Fix fixes[] = {
        // An extra required parameter becomes optional.
        {u"<?php\nclass P { function f($a) {} }\nclass C extends P { function f($a, $b) {} }", "$b = null", "$b"},
        // A missing parameter is appended.
        {u"<?php\nclass P { function f($a, int $b) {} }\nclass C extends P { function f($a) {} }", ", int $b", ""},
        // A missing default value is copied.
        {u"<?php\nclass P { function f($a = 5) {} }\nclass C extends P { function f($a) {} }", "$a = 5", "$a"},
        // A missing return type is added after the parameter list.
        {u"<?php\nclass P { function f(): int {} }\nclass C extends P { function f() {} }", ": int", ""},
    };
    // The size assertion ends the whole test and not just the round, so after a row with the wrong
    // number of reports the later rows are not tried. The printed description shows which snippet
    // it was.
    for (const Fix& fix : fixes) {
        auto reports = CheckTypes(fix.Code);
        ASSERT_EQ(reports.size(), 1u) << Describe(reports);
        EXPECT_EQ(reports[0].Code, 2439);
        EXPECT_EQ(reports[0].Fix, fix.Text) << Describe(reports);
        EXPECT_EQ(reports[0].Marked, fix.Marked) << Describe(reports);
    }
}

TEST(TypeAnalysisTest, UnimplementedMethodsAreListedOnce) {
    // The stubs repeat "public" only where the declaration spells it out.
    auto reports =
        CheckTypes(u"<?php\ninterface I { function f(); public function g(int $a); }\nclass C implements I {}");
    // Two methods are missing, yet a single report is expected: the methods are gathered per class
    // and not reported one by one.
    ASSERT_EQ(reports.size(), 1u) << Describe(reports);
    // The comparison is exact down to the line breaks: "\r\n" follows the heading, while a plain
    // "\n" separates the stubs. The stubs keep the order in which the interface declares the
    // methods.
    EXPECT_EQ(reports[0].Text,
              "Class C does not implement abstract methods:\r\nfunction f()\npublic function g(int $a)");
}

} // namespace
} // namespace quorvale::php::nodes::validation::testing
