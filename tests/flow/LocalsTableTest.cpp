// The locals of a routine: which variables a body has, of which kind, where
// each first appears, and the entry types of parameters and captures.
#include "FlowTestSupport.h"

#include "flow/LocalsState.h"
#include "flow/LocalsTable.h"
#include "flow/RoutineAnalysis.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

namespace quorvale::php::controlflow::analysis {
namespace {

using testing::Parse;

// One source text, the routine in it to look at, and the locals expected. Global code goes by the
// name `{main}` and a closure by `{closure}`.
struct LocalsRow {
    const char16_t* Code;
    const char16_t* Routine;
    /// Each local as "name:kind", in discovery order; kinds are the first
    /// letters: l local, g global, p parameter, u use, t this, s static.
    const char* Locals;
};

// Writes the locals in index order as one line, so comparing it checks names, kinds, flags and
// order at once.
std::string Describe(const LocalsTable& table) {
    // Indexed by the numeric value of the kind, so the letters must stay in the order of that
    // enumeration.
    static const char kinds[] = {'l', 'g', 'p', 'u', 't', 's', 'c'};
    std::string text;
    for (const VarInfo& info : table.Vars()) {
        if (!text.empty())
            text += ' ';
        text += text::Utf16ToUtf8(info.Name.View()) + ':' + kinds[static_cast<int>(info.Kind())];
        if (info.HasFlag(LocalFlags::PromotedParameter))
            text += "+promoted";
        // Tells `global $g` from a superglobal such as `$_GET`: both have the kind `g`, but only
        // the first comes from a statement.
        if (info.HasFlag(LocalFlags::GlobalStatement))
            text += "+statement";
    }
    return text;
}

// The order is part of what is checked, because a local's position is the index by which states
// address it.
TEST(LocalsTableTest, KindsAndDiscoveryOrder) {
    const LocalsRow rows[] = {
        {u"<?php function f($a, &$b) { $c = $a; $c = 'x'; }", u"f", "a:p b:p c:l"},
        // A parameter named $this is the object.
        {u"<?php class A { function m($this) {} }", u"m", "this:t"},
        // The arrow function's own parameter is not the function's; its other variables are.
        {u"<?php function f() { $g = fn($a) => $a + $b; }", u"f", "g:l b:l"},
        {u"<?php function f() { $g = fn($a) => $a; $a; }", u"f", "g:l a:l"},
        // Only a captured reference becomes the enclosing routine's local.
        {u"<?php function f() { $k = function() use (&$r, $v) { $inner = 1; }; }", u"f", "k:l r:l"},
        {u"<?php function f() { global $g; $_GET; $GLOBALS; }", u"f", "g:g+statement _GET:g GLOBALS:g"},
        // The initial value is discovered before the static.
        {u"<?php function f() { static $s = $t; }", u"f", "t:l s:s"},
        // Loop variables come before the enumerated expression.
        {u"<?php function f() { foreach ($xs as $k => [$v, $w]) {} }", u"f", "v:l w:l k:l xs:l"},
        // Property fetches are not locals; nested functions and classes are skipped.
        {u"<?php function f() { $o->p; function g() { $x; } new class { function m() { $y; } }; }", u"f", "o:l"},
        {u"<?php class A { function __construct(private int $p, $q) {} }", u"__construct", "p:p+promoted q:p"},
        // Global code: every variable is global; $GLOBALS items name globals too.
        {u"<?php $a = 1; $GLOBALS['b'] = 2;", u"{main}", "a:g b:g GLOBALS:g"},
        // A closure's parameters, its uses and then $this.
        {u"<?php $f = function($p) use ($u) { $l; };", u"{closure}", "p:p u:u l:l this:t"},
        {u"<?php class A { public int $x { set { $w = $value; } } }", u"set", "value:p w:l"},
        {u"<?php class A { public int $x { set(int $v) { $value; } } }", u"set", "v:p value:l"},
    };
    for (const LocalsRow& row : rows) {
        auto parsed = Parse(row.Code);
        std::unique_ptr<LocalsState> state;
        auto table = LocalsTable::Create(parsed.Routine(row.Routine), nullptr, state);
        EXPECT_EQ(Describe(*table), row.Locals) << text::Utf16ToUtf8(row.Code);
    }
}

// The table and the state answer differently about one variable. The table gathers every type
// assigned anywhere in the routine, while the state knows only the type that holds at its point.
TEST(LocalsTableTest, SpansAndAssignedTypesOfTheFirstOccurrence) {
    auto parsed = Parse(u"<?php function f() { $x = 1; $x = 'a'; }");
    std::unique_ptr<LocalsState> state;
    auto table = LocalsTable::Create(parsed.Routine(u"f"), nullptr, state);
    ASSERT_EQ(table->Vars().size(), 1u);
    // `<?php function f() { ` is 21 characters long, so the first `$x` starts at 21 and takes 2.
    EXPECT_EQ(table->Vars()[0].Span, syntax::Span(21, 2)) << "the first $x, with its dollar";
    state->SetVar(u"x", table->Context().GetIntTypeMask());
    state->SetVar(u"x", table->Context().GetStringTypeMask());
    // After an int and then a string, the table has both and the state only the later one.
    EXPECT_EQ(testing::MaskText(*table, table->GetVarType(u"x")), "int|string");
    EXPECT_EQ(testing::MaskText(*table, state->GetVarTypeAt(0)), "string");
    EXPECT_EQ(table->GetVarIndex(u"X"), -1) << "names compare with case";
    // Asking for an unknown name is allowed and gives an info whose kind and flags are zero.
    EXPECT_EQ(table->GetVarInfo(u"none").KindAndFlags, 0);
}

// A function `f` with a single parameter, and the type that parameter has on entry.
struct ParamRow {
    const char16_t* Code;
    const char* Type;
};

// The rows fix which source of a type wins. A doc type may replace a declared class (`Foo` with
// `@param Bar` gives Bar) but not a declared int. A variadic parameter is an array of its type,
// yet `@param int[] ...$n` stays `int[]` and is not wrapped twice. A null default adds null to the
// declared type.
TEST(LocalsTableTest, ParameterEntryTypes) {
    const ParamRow rows[] = {
        {u"<?php function f(int ...$n) {}", "int[]"},
        {u"<?php /** @param int ...$n */ function f(...$n) {}", "int[]"},
        {u"<?php /** @param int[] ...$n */ function f(...$n) {}", "int[]"},
        {u"<?php function f(...$n) {}", "array"},
        {u"<?php function f(?Foo $x = null) {}", "Foo|null"},
        {u"<?php /** @param Bar $x */ function f(Foo $x) {}", "Bar"},
        {u"<?php /** @param Bar $x */ function f(int $x) {}", "int"},
        {u"<?php function f($x) {}", "mixed"},
        {u"<?php function f(int $x = null) {}", "int|null"},
        // The parameter's own comment comes before the function's.
        {u"<?php /** @param Bar $x */ function f(/** @var Baz */ $x) {}", "Baz"},
        {u"<?php function f(/** @param int[] $x */ array $x) {}", "int[]"},
        // Without a doc type, an attribute that states an array shape.
        {u"<?php function f(#[\\JetBrains\\PhpStorm\\ArrayShape(['id' => 'int'])] array $x) {}", "array{id: int}"},
        {u"<?php function f(#[\\Other\\Pure] #[ArrayShape] $x) {}", "array"},
        {u"<?php function f(#[\\Other\\Pure] $x) {}", "mixed"},
        {u"<?php function f(/** @var int[] */ #[ArrayShape] $x) {}", "int[]"},
    };
    for (const ParamRow& row : rows) {
        auto parsed = Parse(row.Code);
        std::unique_ptr<LocalsState> state;
        auto table = LocalsTable::Create(parsed.Routine(u"f"), nullptr, state);
        // The parameter must be the only local, since the next check reads index 0 without looking
        // up a name.
        ASSERT_EQ(table->Vars().size(), 1u) << text::Utf16ToUtf8(row.Code);
        EXPECT_EQ(testing::MaskText(*table, state->GetVarTypeAt(0)), row.Type) << text::Utf16ToUtf8(row.Code);
    }
}

// A `set` hook without a parameter list gets an implicit `$value`. It is typed by the property,
// and by mixed when the property has no type.
TEST(LocalsTableTest, HookValueTakesThePropertyType) {
    for (auto [code, type] : {std::pair{u"<?php class A { public int $x { set { } } }", "int"},
                              std::pair{u"<?php class A { public $x { set { } } }", "mixed"}}) {
        auto parsed = Parse(code);
        std::unique_ptr<LocalsState> state;
        auto table = LocalsTable::Create(parsed.Routine(u"set"), nullptr, state);
        // The implicit parameter is the first local, as a written one would be.
        ASSERT_EQ(table->GetVarIndex(u"value"), 0);
        EXPECT_EQ(testing::MaskText(*table, state->GetVarTypeAt(0)), type);
    }
}

// What is assigned before the first statement runs: globals, superglobals, statics and captures,
// but not plain locals. Nothing is analysed here; all of it comes from `Create`.
TEST(LocalsTableTest, EntryStateMarksGlobalsStaticsAndUses) {
    auto parsed = Parse(u"<?php function f() { global $g; $_GET; static $s; $l; $k = function() use ($u) {}; }"
                        u" $m = function() use ($u) { };");
    std::unique_ptr<LocalsState> state;
    auto table = LocalsTable::Create(parsed.Routine(u"f"), nullptr, state);
    const auto& common = state->Common();
    const int32_t g = table->GetVarIndex(u"g"), get = table->GetVarIndex(u"_GET"), s = table->GetVarIndex(u"s"),
                  l = table->GetVarIndex(u"l");
    EXPECT_TRUE(state->IsVarInitialized(g));
    EXPECT_FALSE(common.Used().Test(g)) << "a global statement alone is no read";
    EXPECT_FALSE(table->References().Test(g));
    // A superglobal differs from `global $g` in that it is also marked as used and as a reference
    // from the start.
    EXPECT_TRUE(state->IsVarInitialized(get));
    EXPECT_TRUE(common.Used().Test(get));
    EXPECT_TRUE(table->References().Test(get));
    EXPECT_TRUE(state->IsVarInitialized(s));
    EXPECT_FALSE(state->IsVarInitialized(l));
    // A plain local starts with the zero mask, no type at all, which is not the same as mixed.
    EXPECT_EQ(state->GetVarTypeAt(l).Value, 0u);

    std::unique_ptr<LocalsState> closureState;
    // Both closures are named `{closure}`, so the second argument picks between them; either one
    // captures `$u`.
    auto closure = LocalsTable::Create(parsed.Routine(u"{closure}", 1), nullptr, closureState);
    EXPECT_TRUE(closureState->IsVarInitialized(closure->GetVarIndex(u"u")));
}

// The per-variable marks are held in 64 bits, for the indexes 0 to 63. Locals beyond that are
// still listed in the table, but their marks cannot be stored, so they are answered with a fixed
// value and writes to them are dropped.
TEST(LocalsTableTest, TheSixtyFifthLocalHasNoBits) {
    std::u16string code = u"<?php function f() {";
    for (int i = 0; i < 65; ++i) {
        std::string name = " $v" + std::to_string(i) + ";";
        // Copying char by char into UTF-16 works because the names `$v0` to `$v64` are plain
        // ASCII.
        code += std::u16string(name.begin(), name.end());
    }
    code += u" }";
    auto parsed = Parse(code);
    std::unique_ptr<LocalsState> state;
    auto table = LocalsTable::Create(parsed.Routine(u"f"), nullptr, state);
    ASSERT_EQ(table->Vars().size(), 65u);
    // Index 63 is the last one with a bit of its own, so it can still be told to be unassigned.
    EXPECT_FALSE(state->IsVarInitialized(63));
    EXPECT_TRUE(state->IsVarInitialized(64)) << "beyond the bits a local counts as assigned";
    // Must be a no-op. Shifting a 64-bit value by 64 is undefined in C++, and on common processors
    // it would mark `$v0` instead.
    state->SetVarInitialized(64, true);
    state->Common().SetUsed(64);
    state->Common().SetUsed(63);
    EXPECT_EQ(state->Initialized().Bits, 0u) << "the 65th local is never marked";
    // Of the two calls above only the one for index 63 leaves a trace, the topmost bit.
    EXPECT_EQ(state->Common().Used().Bits, uint64_t{1} << 63);
    EXPECT_EQ(state->Common().Assigned().Bits, 0u);
}

// A routine with `yield` returns a Generator whose arguments are put together from the recorded
// flows. The types are fed in by hand, without an analysis of the body.
TEST(LocalsTableTest, GeneratorResultType) {
    auto parsed = Parse(u"<?php function f() { yield 1 => 'a'; return 5; }");
    std::unique_ptr<LocalsState> state;
    auto table = LocalsTable::Create(parsed.Routine(u"f"), nullptr, state);
    // Already known from building the table, before any flow is recorded.
    ASSERT_TRUE(table->HasYield());
    auto& context = table->Context();
    // The key type comes first, then the value type, as in `yield 1 => 'a'`.
    table->FlowThroughYield(context.GetIntTypeMask(), context.GetStringTypeMask());
    table->FlowThroughReturn(context.GetIntTypeMask());
    // The return type becomes the fourth argument and not the result itself; the third, the type
    // sent in, is mixed.
    EXPECT_EQ(testing::MaskText(*table, table->GetResolvedResultType()), "Generator<int, string, mixed, int>");
    // Drops the collected result, so that types seen in the first pass are not carried over.
    table->StartSecondPass();
    EXPECT_EQ(table->ResultType().Value, 0u) << "the second pass collects the result again";

    // Nothing known of keys and values: the plain class.
    std::unique_ptr<LocalsState> plainState;
    // A new table for the same routine, which has none of the flows recorded above.
    auto plain = LocalsTable::Create(parsed.Routine(u"f"), nullptr, plainState);
    plain->FlowThroughYield(nodes::typeref::TypeRefMask::Mixed(), nodes::typeref::TypeRefMask());
    EXPECT_EQ(testing::MaskText(*plain, plain->GetResolvedResultType()), "Generator");
}

} // namespace
} // namespace quorvale::php::controlflow::analysis

namespace quorvale::php::controlflow::analysis {
namespace {

// A capture starts with the type the variable has in the enclosing state at that moment, so that
// state must be filled before `InitVariables` is called with it.
TEST(LocalsTableTest, CapturedVariablesTakeTheEnclosingTypes) {
    auto parsed = Parse(u"<?php function f() { $a = 1; $k = function() use ($a, $b) {}; }");
    std::unique_ptr<LocalsState> outer;
    auto outerTable = LocalsTable::Create(parsed.Routine(u"f"), nullptr, outer);
    // Stands in for the analysis of `$a = 1`, which is not run here.
    outer->SetVar(u"a", outerTable->Context().GetIntTypeMask());

    std::unique_ptr<LocalsState> inner;
    auto closure = LocalsTable::Create(parsed.Routine(u"{closure}"), nullptr, inner);
    // Also writes to the enclosing state: it marks the captured variable as used there, so `$a`
    // would not be reported as unused in `f`.
    State::InitVariables(*closure, *inner, nullptr, outer.get());
    EXPECT_EQ(testing::MaskText(*closure, inner->GetVarTypeAt(closure->GetVarIndex(u"a"))), "int");
    EXPECT_EQ(testing::MaskText(*closure, inner->GetVarTypeAt(closure->GetVarIndex(u"b"))), "mixed")
        << "the enclosing routine does not know $b";
    EXPECT_TRUE(outer->Common().Used().Test(outerTable->GetVarIndex(u"a"))) << "capturing reads it";

    std::unique_ptr<LocalsState> alone;
    auto aloneTable = LocalsTable::Create(parsed.Routine(u"{closure}"), nullptr, alone);
    // Without an enclosing state the capture can be any type, but it still counts as assigned.
    State::InitVariables(*aloneTable, *alone, nullptr);
    EXPECT_EQ(alone->GetVarTypeAt(aloneTable->GetVarIndex(u"a")), nodes::typeref::TypeRefMask::Mixed());
    EXPECT_TRUE(alone->IsVarInitialized(aloneTable->GetVarIndex(u"a")));
}

// The `@var` must also name the captured variable: a comment about `$other` gives `$u` nothing.
TEST(LocalsTableTest, ACaptureTakesTheVarTypeOfTheClosuresOwnComment) {
    // The comment right before `function` belongs to the closure; one before
    // the statement belongs to the statement and types nothing here.
    for (auto [code, type] : {std::pair{u"<?php $f = /** @var int $u */ function() use ($u) {};", "int"},
                              std::pair{u"<?php $f = /** @var int $u */ static function() use ($u) {};", "int"},
                              std::pair{u"<?php g(/** @var int|string $u */ function() use ($u) {});", "int|string"},
                              std::pair{u"<?php $f = /** @var int $other */ function() use ($u) {};", "void"},
                              std::pair{u"<?php /** @var int $u */ $f = function() use ($u) {};", "void"}}) {
        auto parsed = Parse(code);
        std::unique_ptr<LocalsState> state;
        auto table = LocalsTable::Create(parsed.Routine(u"{closure}"), nullptr, state);
        // A capture without a type reads void here and not mixed, because only `Create` has run.
        // It is `InitVariables`, as in the test above, that turns it into mixed.
        EXPECT_EQ(testing::MaskText(*table, state->GetVarTypeAt(table->GetVarIndex(u"u"))), type)
            << text::Utf16ToUtf8(code);
    }
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
