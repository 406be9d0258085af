// Inlay hints over analysed snippets: which hints a range and a flag word
// give, their texts, places and kinds, cancellation and concurrent use.
#include "codesense/inlayhints/InlayHintsResolver.h"

#include "InlayHintsSupport.h"

#include "../flow/FlowTestSupport.h"
#include "../flow/IntrinsicFlowSupport.h"
#include "flow/FlowAnalysis.h"
#include "flow/LambdaHelper.h"
#include "flow/RoutineAnalysis.h"
#include "library/nodes/WellKnownLibraryTables.h"
#include "nodes/AstHelpers.h"
#include "nodes/GlobalCodeNode.h"
#include "support/OperationCanceledException.h"
#include "syntax/ast/Declarations.h"
#include "text/Utf.h"
#include "text/doccomments/ListPool.h"
#include "types/NoReturnsFlagsProperty.h"
#include "types/ReturnsStaticTag.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace quorvale::php::codesense::inlayhints {
namespace {

using controlflow::analysis::AnalysisChain;
using controlflow::analysis::FlowAnalysis;
using controlflow::analysis::State;
using controlflow::analysis::testing::FlowProject;
using syntax::Span;
using testing::MakeResolver;
using testing::Render;

// One row of a table test: the snippet, the flag word it is resolved with, and the text `Render`
// must give back. Where no hint is due, `Expected` is simply `Code` again.
struct Case {
    const char16_t* Code;
    // A mix of producing bits and modifying ones. In the expected texts the number after the bar
    // is the bit that produced the hint, so 0x80 shows as 128, while 0x1004 still shows 4 because
    // 0x1000 only changes which names appear.
    int32_t Flags;
    const char* Expected;
};

class InlayHintsResolverTest : public ::testing::Test {
protected:
    // Both calls set static state rather than anything held by the fixture, so they are repeated
    // before each test. Passing null leaves no visitor factory in place from a test that ran
    // earlier in the same process.
    void SetUp() override {
        FlowAnalysis::Install();
        State::SetVisitorFactory(nullptr);
    }

    /// The file parsed in a fresh project with the built-in library, beside
    /// `declarations` in a file of its own.
    std::shared_ptr<const nodes::GlobalCodeNode> Load(const std::u16string& code,
                                                      const std::u16string& declarations = u"",
                                                      std::optional<std::u16string_view> version = std::nullopt) {
        // A new project for each load keeps rows apart: many snippets declare their own `f`, and
        // declarations from one row must not be found while the next is resolved. The previous
        // project loses the fixture's reference here.
        project_ = FlowProject::CreateWithLibrary();
        // The level is set before either file is added. Without a version the project keeps no
        // explicit level, a case `NullableFormDependsOnTheProjectsLevel` checks for itself.
        if (version)
            controlflow::analysis::testing::SetPhpVersion(*project_, version);
        // With no declarations the second file is left out altogether, so the snippet stands alone
        // with the built-in library.
        if (!declarations.empty())
            project_->Add(u"/w/decl.php", declarations);
        return project_->Add(u"/w/a.php", code);
    }

    /// Resolves the whole file (or `range`) and renders the result.
    std::string Hints(const std::u16string& code, int32_t flags, const std::u16string& declarations = u"",
                      std::optional<Span> range = std::nullopt,
                      std::optional<std::u16string_view> version = std::nullopt) {
        auto file = Load(code, declarations, version);
        // `Span` takes a start and a length, both in UTF-16 units, so the default runs from 0 over
        // `code.size()` units and takes in the whole snippet.
        const auto hints =
            MakeResolver().Resolve(file.get(), range.value_or(Span(0, static_cast<int32_t>(code.size()))), flags);
        return Render(code, hints);
    }

    /// Each case over the whole file, beside the same declarations.
    void RunTable(std::span<const Case> cases, const std::u16string& declarations = u"") {
        // Every row goes through `Hints` and so through `Load`, which parses the declarations
        // again into that row's own project. `EXPECT_EQ` lets the remaining rows run after a
        // mismatch, and the message names the snippet and flags because the rows share one source
        // line.
        for (const Case& c : cases)
            EXPECT_EQ(Hints(c.Code, c.Flags, declarations), c.Expected)
                << text::Utf16ToUtf8(c.Code) << " flags " << c.Flags;
    }

    // Keeps the project of the latest `Load` alive while the test works with the file it returned.
    std::shared_ptr<FlowProject> project_;
};

// Bits that only modify other hints yield nothing alone, nor does an empty or absent input. The
// snippet holds a function without a return type, a literal assignment and a call, so a producing
// bit would have something to show.
TEST_F(InlayHintsResolverTest, NothingWithoutAProducingBitOrARange) {
    const std::u16string code = u"<?php function f($x) { return 1; } $y = 5; f($y);";
    // The last value, 0x3E10, is all the earlier non-zero ones combined, which shows that they
    // produce nothing together either.
    for (int32_t flags : {0, 0x10, 0x200, 0x400, 0x800, 0x1000, 0x2000, 0x3E10})
        EXPECT_EQ(Hints(code, flags), text::Utf16ToUtf8(code)) << flags;
    auto file = Load(code);
    // Position 6 is the start of `function`, just after `<?php `, so it is the zero length and not
    // the place that empties the result. 0x1FF sets the nine lowest bits, among them every
    // producing bit used in these tests.
    EXPECT_TRUE(MakeResolver().Resolve(file.get(), Span(6, 0), 0x1FF).empty()) << "a range of length 0";
    EXPECT_TRUE(MakeResolver().Resolve(nullptr, Span(0, 10), 0x1FF).empty());
    // The counterpart to the two checks above: the same file and flags over a real range do give
    // hints.
    EXPECT_FALSE(MakeResolver().Resolve(file.get(), Span(0, static_cast<int32_t>(code.size())), 0x1FF).empty());
}

TEST_F(InlayHintsResolverTest, ReturnTypes) {
    // 0x1 covers named functions and methods, 0x2 covers closures and arrow functions, and neither
    // bit answers for the other. A body without a `return` gives void, one that ends in `exit`
    // gives never, and constructors and destructors get no hint. A class is written by its short
    // name here, so `Foo\B` becomes `B`, unlike the assigned values further down.
    const Case cases[] = {
        {u"<?php function f() { return 1; }", 0x1, "<?php function f()«: int|1» { return 1; }"},
        {u"<?php function f(): int { return 1; }", 0x1, "<?php function f(): int { return 1; }"},
        {u"<?php function f() { return 1; }", 0x2, "<?php function f() { return 1; }"},
        {u"<?php function f() { echo 1; }", 0x1, "<?php function f()«: void|1» { echo 1; }"},
        {u"<?php function f() { exit(1); }", 0x1, "<?php function f()«: never|1» { exit(1); }"},
        {u"<?php class A { function __construct() {} function __destruct() {} function m() { return 'a'; } }", 0x1,
         "<?php class A { function __construct() {} function __destruct() {} function m()«: string|1» { return 'a'; "
         "} }"},
        {u"<?php trait T { function m() { return $this; } }", 0x1,
         "<?php trait T { function m()«: static|1» { return "
         "$this; } }"},
        {u"<?php $f = fn($x) => $x + 1;", 0x2, "<?php $f = fn($x)«: array|float|int|2» => $x + 1;"},
        {u"<?php $f = fn($x) => $x + 1;", 0x1, "<?php $f = fn($x) => $x + 1;"},
        {u"<?php $f = function () { return [1]; };", 0x2, "<?php $f = function ()«: array|2» { return [1]; };"},
        {u"<?php class A { function m() { return new Foo\\B(); } }", 0x1,
         "<?php class A { function m()«: B|1» { return new Foo\\B(); } }"},
    };
    RunTable(cases);
}

TEST_F(InlayHintsResolverTest, NeverFromEachNoReturnFlag) {
    // The flags the analysis leaves on a routine's element, set here directly.
    using controlflow::analysis::helpers::NoReturnsFlagsProperty;
    // Each of the three flags must be enough by itself, so each gets a fresh file with nothing
    // left from the one before.
    for (uint8_t flag : {0x4, 0x8, 0x10}) {
        const std::u16string code = u"<?php function f() { return 1; }";
        auto file = Load(code);
        auto* function = nodes::AstHelpers::GetDeclaredFunctions(&file->Root()).front();
        auto resolver = MakeResolver();
        // Units 0 to 10 reach into `function`, which starts at 6, so this small range is enough to
        // have `f` analysed.
        resolver.Resolve(file.get(), Span(0, 10), 0x1); // analysed first, so its flags stay
        // The body returns 1 and would read `int` as in `ReturnTypes`, so the `never` expected
        // below can come from the added flag alone.
        NoReturnsFlagsProperty::GetOrAdd(function).AddFlags(static_cast<nodes::NoReturnFlags>(flag));
        EXPECT_EQ(Render(code, resolver.Resolve(file.get(), Span(0, static_cast<int32_t>(code.size())), 0x1)),
                  "<?php function f()«: never|1» { return 1; }")
            << int(flag);
    }
}

// A single class with null is written `?Foo` at 7.4, where PHP has no union types, and `Foo|null`
// at 8.2 or when no level is set. The `?` form can hold one type only, so two classes with null
// are written as a union at both levels.
TEST_F(InlayHintsResolverTest, NullableFormDependsOnTheProjectsLevel) {
    const std::u16string declarations = u"<?php class Foo {} class Bar {}";
    const std::u16string one = u"<?php function f($c) { if ($c) return new Foo(); return null; }";
    const std::u16string two = u"<?php function f($c) { if ($c) return new Foo(); if ($c > 1) return new Bar(); "
                               u"return null; }";
    EXPECT_EQ(Hints(one, 0x1, declarations, std::nullopt, u"7.4"),
              "<?php function f($c)«: ?Foo|1» { if ($c) return new Foo(); return null; }");
    EXPECT_EQ(Hints(one, 0x1, declarations, std::nullopt, u"8.2"),
              "<?php function f($c)«: Foo|null|1» { if ($c) return new Foo(); return null; }");
    EXPECT_EQ(Hints(one, 0x1, declarations), "<?php function f($c)«: Foo|null|1» { if ($c) return new Foo(); return "
                                             "null; }")
        << "no level";
    for (auto version : {u"7.4", u"8.2"})
        EXPECT_EQ(Hints(two, 0x1, declarations, std::nullopt, version),
                  "<?php function f($c)«: Bar|Foo|null|1» { if ($c) return new Foo(); if ($c > 1) return new Bar(); "
                  "return null; }");
}

TEST_F(InlayHintsResolverTest, ClosureParameters) {
    // The types a closure's parameters take from the callable it is passed
    // as are published on the parameters by the analysis of the caller; here
    // they are published directly, as that analysis would.
    using controlflow::analysis::SetInferredType;
    // A table row with one more input than `Case`: the type to publish before the file is
    // resolved.
    struct ParameterCase {
        const char16_t* Code;
        const char16_t* Published; // the type given to the first parameter, "" for none
        int32_t Flags;
        const char* Expected;
    };
    // 0x80 writes the published type in front of the parameter. A declared type wins, so `int $x`
    // gets no hint even with string published, and `mixed` is treated like no type at all. In the
    // second row the published int does not narrow the return hint, which stays `array|float|int`.
    const ParameterCase cases[] = {
        {u"<?php $f = fn($x) => $x + 1;", u"int", 0x80, "<?php $f = fn(«int |128»$x) => $x + 1;"},
        {u"<?php $f = fn($x) => $x + 1;", u"int", 0x2, "<?php $f = fn($x)«: array|float|int|2» => $x + 1;"},
        {u"<?php $f = fn($x) => $x;", u"int[]", 0x80, "<?php $f = fn(«int[] |128»$x) => $x;"},
        {u"<?php $f = fn(int $x) => $x + 1;", u"string", 0x80, "<?php $f = fn(int $x) => $x + 1;"},
        {u"<?php $f = fn($x) => 1;", u"mixed", 0x80, "<?php $f = fn($x) => 1;"},
        {u"<?php $f = fn($x) => 1;", u"", 0x80, "<?php $f = fn($x) => 1;"},
        {u"<?php function h() { $g = function ($x) { return $x; }; }", u"string", 0x80,
         "<?php function h() { $g = function («string |128»$x) { return $x; }; }"},
    };
    for (const ParameterCase& c : cases) {
        const std::u16string code = c.Code;
        auto file = Load(code);
        // Each snippet has a single lambda, so the first is the one meant, also in the last row
        // where it sits inside `h`.
        auto* lambda = nodes::AstHelpers::GetLambdaExpressions(&file->Root()).front();
        // The masks below are made by this context and handed over together with it, so that the
        // type bits are read against the context that made them.
        controlflow::typeref::TypeRefContext context;
        const std::u16string published = c.Published;
        // An empty `Published` matches none of the branches, so nothing is set on the parameter
        // and the row tests the untouched state.
        if (published == u"mixed")
            SetInferredType(*lambda->Signature().Parameters[0], context, nodes::typeref::TypeRefMask::Mixed());
        else if (published == u"int")
            SetInferredType(*lambda->Signature().Parameters[0], context, context.GetIntTypeMask());
        else if (published == u"string")
            SetInferredType(*lambda->Signature().Parameters[0], context, context.GetStringTypeMask());
        else if (published == u"int[]")
            SetInferredType(*lambda->Signature().Parameters[0], context,
                            context.GetArrayTypeMask(context.GetIntTypeMask()));
        // Resolving comes after publishing, on the same parsed file. `Hints` would not do here,
        // because it parses the snippet afresh and the published type would be lost.
        const auto hints = MakeResolver().Resolve(file.get(), Span(0, static_cast<int32_t>(code.size())), c.Flags);
        EXPECT_EQ(Render(code, hints), c.Expected) << text::Utf16ToUtf8(code);
    }
}

// Guards against results that depend on whether a routine was already analysed. The snippet mixes
// a plain function, a closure called through a variable and a compound assignment.
TEST_F(InlayHintsResolverTest, ASecondResolveGivesTheSameHints) {
    // The second call reads what the first call's analyses left.
    const std::u16string code = u"<?php function foo($a) { return $a; } function main() { $k = function ($p) { "
                                u"return $p; }; $k(1); $s = foo('a'); $s .= 1; }";
    // Loaded once and resolved twice. Two calls of `Hints` would each build a new project and
    // never meet earlier analyses.
    auto file = Load(code);
    const Span all(0, static_cast<int32_t>(code.size()));
    const auto resolver = MakeResolver();
    const std::string first = Render(code, resolver.Resolve(file.get(), all, 0x1FF));
    EXPECT_EQ(Render(code, resolver.Resolve(file.get(), all, 0x1FF)), first);
    // Two equal results could both lack hints, so this asks for one that needs the type of `$k` to
    // be known: the name of the closure's parameter at its call.
    EXPECT_NE(first.find("$k(«p: |4»1)"), std::string::npos) << first;
}

TEST_F(InlayHintsResolverTest, ParameterNamesAndReferences) {
    // The `@param` texts supply the tooltips asked for with 0x2000. `getArray` gives a call to
    // pass by reference, and `Foo` has a constructor, an instance method and a static one to be
    // called.
    const std::u16string declarations = uR"(<?php
/**
 * @param int $x the first
 * @param int $y the second
 */
function foo($x, $y) {}
function getArray() { return []; }
class Foo {
    public function __construct($size) {}
    public function m($a) {}
    public static function s($b) {}
    public static function make() { return static::s(1); }
})";
    // 0x4 writes parameter names and 0x8 marks arguments passed by reference. Named arguments,
    // unpacked ones, `foo(...)` and arguments beyond the last parameter get no name. 0x1000 drops
    // the name when a plain variable already bears it: `foo($x, $X)` keeps only `y: `, whereas
    // `$obj->x` is no plain variable and `foo($y, $x)` matches at neither position. A method on an
    // untyped `$o` is unknown, so it gets no hint.
    const Case cases[] = {
        {u"<?php foo($a, $b);", 0x4, "<?php foo(«x: |4»$a, «y: |4»$b);"},
        {u"<?php foo(y: $b);", 0x4, "<?php foo(y: $b);"},
        {u"<?php foo($a, $b, $c);", 0x4, "<?php foo(«x: |4»$a, «y: |4»$b, $c);"},
        {u"<?php $f = foo(...);", 0x4, "<?php $f = foo(...);"},
        {u"<?php foo(...$args);", 0xC, "<?php foo(...$args);"},
        {u"<?php foo($x, $X);", 0x1004, "<?php foo($x, «y: |4»$X);"},
        {u"<?php foo($obj->x, $y);", 0x1004, "<?php foo(«x: |4»$obj->x, $y);"},
        {u"<?php foo($y, $x);", 0x1004, "<?php foo(«x: |4»$y, «y: |4»$x);"},
        {u"<?php foo(1, 2);", 0x2004, "<?php foo(«x: |4|the first»1, «y: |4|the second»2);"},
        {u"<?php foo($list['k'], 1);", 0x4, "<?php foo(«x: |4»$list['k'], «y: |4»1);"},
        {u"<?php sort($arr);", 0xC, "<?php sort(«array: |4»«&|8»$arr);"},
        {u"<?php sort(getArray());", 0x8, "<?php sort(«&|8»getArray());"},
        {u"<?php sort(5);", 0x8, "<?php sort(5);"},
        {u"<?php function g($o) { $o->m(1); }", 0x4, "<?php function g($o) { $o->m(1); }"},
        {u"<?php function g() { $o = new Foo(1); $o->m(1); Foo::s(2); }", 0x4,
         "<?php function g() { $o = new Foo(«size: |4»1); $o->m(«a: |4»1); Foo::s(«b: |4»2); }"},
        {u"<?php $c = function ($p) {}; $c(1);", 0x4, "<?php $c = function ($p) {}; $c(«p: |4»1);"},
    };
    RunTable(cases, declarations);
    // `static::` inside the class resolves the same method.
    const std::u16string inside = u"<?php class K { static function s($b) {} function t() { static::s(1); } }";
    // Needs no declarations, since class `K` holds both the call and the method it reaches.
    EXPECT_EQ(Hints(inside, 0x4), "<?php class K { static function s($b) {} function t() { static::s(«b: |4»1); } }");
}

// Attribute arguments follow the same bit as calls, 0x4, and take their names from the attribute
// class's constructor. They work on classes and on methods, and an attribute written without
// arguments has nothing to label.
TEST_F(InlayHintsResolverTest, AttributeArguments) {
    const std::u16string declarations =
        u"<?php #[Attribute] class Route { public function __construct(string $path) {} } #[Attribute] class Flag {}";
    const Case cases[] = {
        {u"<?php #[Route('/a')] class C { #[Route('/m')] function m() {} }", 0x4,
         "<?php #[Route(«path: |4»'/a')] class C { #[Route(«path: |4»'/m')] function m() {} }"},
        {u"<?php #[Flag] #[Route] class C {}", 0x4, "<?php #[Flag] #[Route] class C {}"},
    };
    RunTable(cases, declarations);
}

TEST_F(InlayHintsResolverTest, AssignedValues) {
    const std::u16string declarations =
        u"<?php class Foo {} class AVeryLongClassNameNumberOne {} class AVeryLongClassNameNumberTwo {}"
        u" function f() { return [1]; }";
    // 0x20 writes the value's type after the variable, and adding 0x400 leaves it out for a
    // literal or a `new`. Destructuring and an assignment inside a condition get none. The long
    // union shows the cut: 27 units of the first class name and the bar make 28, after which `...`
    // replaces the rest.
    const Case cases[] = {
        {u"<?php $x = 5;", 0x20, "<?php $x«: int|32» = 5;"},
        {u"<?php $x = 5;", 0x420, "<?php $x = 5;"},
        {u"<?php $x = new Foo;", 0x420, "<?php $x = new Foo;"},
        {u"<?php $x = new Foo;", 0x20, "<?php $x«: Foo|32» = new Foo;"},
        // Assigned values name classes as the file's namespace and aliases allow.
        {u"<?php $x = new Lib\\Sub\\Item;", 0x20, "<?php $x«: Lib\\Sub\\Item|32» = new Lib\\Sub\\Item;"},
        {u"<?php use Lib\\Sub\\Item as Thing; $x = new Thing;", 0x20,
         "<?php use Lib\\Sub\\Item as Thing; $x«: Thing|32» = new Thing;"},
        {u"<?php [$a, $b] = f();", 0x20, "<?php [$a, $b] = f();"},
        {u"<?php if ($x = f()) {}", 0x20, "<?php if ($x = f()) {}"},
        {u"<?php $s = 'a'; $s .= 5;", 0x20, "<?php $s«: string|32» = 'a'; $s«: string|32» .= 5;"},
        {u"<?php function g(Foo|array $x) { $x ?\?= []; }", 0x20,
         "<?php function g(Foo|array $x) { $x«: array|Foo|32» ?\?= []; }"},
        {u"<?php $y = $c ? new AVeryLongClassNameNumberOne : new AVeryLongClassNameNumberTwo;", 0x20,
         "<?php $y«: AVeryLongClassNameNumberOne|...|32» = $c ? new AVeryLongClassNameNumberOne : new "
         "AVeryLongClassNameNumberTwo;"},
    };
    RunTable(cases, declarations);
}

TEST_F(InlayHintsResolverTest, LongTextsAreCutWithoutSplittingACharacter) {
    // Forty units become 28 and three dots, while a text of exactly 32 is left whole. The dots
    // therefore never make a shown text longer than the longest one checked here uncut.
    const std::u16string plain(40, u'a');
    EXPECT_EQ(InlayHintsResolver::CutLongText(plain), std::u16string(28, u'a') + u"...");
    EXPECT_EQ(InlayHintsResolver::CutLongText(std::u16string(32, u'a')), std::u16string(32, u'a'));
    // A character outside the basic plane at units 27 and 28 stays whole.
    std::u16string astral = std::u16string(27, u'a') + u"\U0001F600" + std::u16string(10, u'b');
    // A cut after 28 units would keep the first half of the surrogate pair and drop the second, so
    // the cut moves back to 27.
    EXPECT_EQ(InlayHintsResolver::CutLongText(astral), std::u16string(27, u'a') + u"...");
    // With one `a` fewer the pair fills units 26 and 27, ends exactly at the limit and is kept.
    astral = std::u16string(26, u'a') + u"\U0001F600" + std::u16string(10, u'b');
    EXPECT_EQ(InlayHintsResolver::CutLongText(astral), std::u16string(26, u'a') + u"\U0001F600...");
}

TEST_F(InlayHintsResolverTest, HookedPropertiesAndTrace) {
    // 0x100 takes the type from the `get` hook and writes it before the property name, so a
    // property with a declared type or with only a `set` hook gets none. 0x40 answers a `@trace`
    // tag, with the hint placed inside the doc comment after the variable.
    const Case cases[] = {
        {u"<?php class A { public $name { get => 'x'; } }", 0x100,
         "<?php class A { public «string |256»$name { get "
         "=> 'x'; } }"},
        {u"<?php class A { public string $name { get => 'x'; } }", 0x100,
         "<?php class A { public string $name { get => 'x'; } }"},
        {u"<?php class A { public $name { set => $value; } }", 0x100,
         "<?php class A { public $name { set => $value; "
         "} }"},
        {u"<?php function f() { $x = 1; /** @trace $x */ }", 0x40,
         "<?php function f() { $x = 1; /** @trace $x«: int|64» */ }"},
    };
    RunTable(cases);
}

// What counts is whether the declaration or expression meets the range, not where its hint lands.
// 0x21 asks for return types and assigned values together, so anything outside the range would
// show up in the text.
TEST_F(InlayHintsResolverTest, RangeSelectsDeclarationsAndExpressions) {
    const std::u16string code = u"<?php function f() { return 1; }\nfunction g() { return 'a'; }\n$x = 5;";
    const int32_t second = static_cast<int32_t>(code.find(u"function g"));
    // Ten units cover `function g` and stop before the parentheses. The hint stands after `()`, at
    // `second + 12`, and is still given although the range ends at `second + 10`.
    EXPECT_EQ(Hints(code, 0x21, u"", Span(second, 10)),
              "<?php function f() { return 1; }\nfunction g()«: string|1» { return 'a'; }\n$x = 5;");
    const int32_t tail = static_cast<int32_t>(code.find(u"$x"));
    // The two units cover just `$x`, which is enough to select the assignment and leaves both
    // functions out.
    EXPECT_EQ(Hints(code, 0x21, u"", Span(tail, 2)),
              "<?php function f() { return 1; }\nfunction g() { return 'a'; }\n$x«: int|32» = 5;");
}

// A stop already requested on entry gives an empty result, while one that arrives during the walk
// is thrown as an exception. Callers have to expect both.
TEST_F(InlayHintsResolverTest, CancellationAtEntryAndDuringTheWalk) {
    const std::u16string code = u"<?php function f() { return 1; } function g() { return 2; } $x = 5;";
    auto file = Load(code);
    const Span all(0, static_cast<int32_t>(code.size()));
    std::stop_source before;
    before.request_stop();
    // Shared by both halves of the test. The second half stops when the count reaches 1, which
    // works only because the first half must leave it at 0.
    int analyses = 0;
    EXPECT_TRUE(MakeResolver([&] { ++analyses; }).Resolve(file.get(), all, 0x1FF, before.get_token()).empty());
    EXPECT_EQ(analyses, 0) << "nothing analysed after a stop at entry";

    // The pool's first list is the one the walk borrows; it comes back.
    using Pool = doccomments::ListPool<InlayHintValue>;
    auto mine = Pool::Allocate();
    // Only the address is kept, for comparing later. The list itself is moved back into the pool
    // on the next line and no longer belongs to the test.
    const auto* kept = mine.get();
    Pool::Free(std::move(mine));
    std::stop_source during;
    auto resolver = MakeResolver([&] {
        // The stop is requested just before `f` is analysed, so it falls inside the walk and not
        // at its entry.
        if (++analyses == 1)
            during.request_stop();
    });
    EXPECT_THROW(resolver.Resolve(file.get(), all, 0x1FF, during.get_token()),
                 languageserver::jsonrpc::OperationCanceledException);
    // The snippet has two functions and a global assignment, so a walk that went on after the stop
    // would count more than one analysis.
    EXPECT_EQ(analyses, 1) << "the next declaration is not handled";
    auto again = Pool::Allocate();
    // Getting the same address again shows that the walk returns its list when it leaves by an
    // exception too.
    EXPECT_EQ(again.get(), kept) << "the borrowed list went back to its pool";
    Pool::Free(std::move(again));
}

// An empty first operation is refused on construction and not at the first use. The other two
// arguments are callable, so the exception is not due to them.
TEST_F(InlayHintsResolverTest, ConstructionNeedsEveryOperation) {
    EXPECT_THROW(InlayHintsResolver(
                     nullptr, [](auto) { return nullptr; }, [] { return nullptr; }),
                 ArgumentNullException);
}

} // namespace
} // namespace quorvale::php::codesense::inlayhints
