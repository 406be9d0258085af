// The intrinsic functions in the flow: real calls of built-in functions,
// analysed over the library's tables, narrow their arguments on each branch,
// record what exists on a path, fold class-dependent results and change the
// routine's locals in place.
#include "DeclarationOracleSupport.h"
#include "FlowTestSupport.h"
#include "IntrinsicFlowSupport.h"

#include "flow/RoutineAnalysis.h"
#include "nodes/RoutineFactory.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "text/Utf.h"
#include "types/ClassRefGraph.h"
#include "types/ExpressionValue.h"
#include "types/FunctionCallContext.h"
#include "types/ITypeRef.h"
#include "types/LambdaTypeRef.h"
#include "types/NoReturnsFlagsProperty.h"

#include <gtest/gtest.h>

#include <optional>
#include <variant>

namespace quorvale::php::controlflow::analysis {
namespace {

using namespace syntax::ast;
using nodes::typeref::TypeRefMask;
using testing::CallRecordingVisitor;
using testing::LibraryFlowProject;

// Strings are quoted so that the text 'true' differs from the boolean true, and an empty string
// gives '' rather than the empty result Snippet::Value uses for an unknown value. Whatever is not
// a string, boolean or integer ends up as null.
std::string ValueText(const FactValue& value) {
    if (const auto* text = std::get_if<std::u16string>(&value))
        return "'" + text::Utf16ToUtf8(*text) + "'";
    if (const bool* yes = std::get_if<bool>(&value))
        return *yes ? "true" : "false";
    if (const int64_t* number = std::get_if<int64_t>(&value))
        return std::to_string(*number);
    return "null";
}

/// The state at the "^" of a snippet (removed before parsing), inside the
/// function or method named `routine`.
class Snippet {
public:
    // Does all the work up front: it places the caret, builds a project around the code, finds the
    // routine, analyses it to the caret and keeps the result for the accessors. Without a caret
    // the state is read at the end of the routine's body.
    explicit Snippet(std::u16string code, std::u16string_view routine = u"f",
                     std::optional<std::u16string_view> version = std::nullopt)
        : project_(LibraryFlowProject::Create()) {
        // The caret becomes a statement of its own, and the state is read
        // just before it.
        std::size_t caret = code.find(u'^');
        if (caret != std::u16string::npos) {
            // Only the first caret is replaced. The position then moves one character into the
            // inserted statement: a caret at offset 40 becomes 41, inside $probe. At 40 it could
            // also touch the end of a preceding statement, because the span test below includes
            // both ends.
            code.replace(caret, 1, u"$probe = 0;");
            ++caret;
        }
        // Set before the file is added and the tables are asked for, so both see the wanted
        // version. Without a version the project keeps its default.
        if (version)
            testing::SetPhpVersion(*project_, version);
        file_ = project_->Add(u"/w/code.php", code);
        const auto tables = project_->Tables();
        // The factory is static and so shared between snippets; it is installed for this one
        // analysis and cleared right after it. It is also what makes the cast in Visitor() hold.
        // The tables are captured by value, so the lambda has its own handle on them.
        State::SetVisitorFactory([tables](LocalsTable& table, std::stop_token stop) {
            return std::make_unique<CallRecordingVisitor>(table, tables, false, std::move(stop));
        });
        // The loop does not stop at a match, so if several functions or methods carry the name,
        // the last one listed is analysed.
        for (LangElement* element : testing::Elements(Root())) {
            if (auto* function = dynamic_cast<FunctionDecl*>(element); function && function->Name().Name() == routine)
                routine_ = RoutineFactory::CreateRoutine(*function);
            if (auto* method = dynamic_cast<MethodDecl*>(element); method && method->Name().Value().View() == routine)
                routine_ = RoutineFactory::CreateRoutine(*method);
        }
        // Throwing here makes a misspelt routine name fail the test with a message, instead of a
        // null routine being dereferenced a few lines below.
        if (!routine_)
            throw std::runtime_error("no such routine");
        // The end of the body lies just past its last character, hence the step back. A found
        // caret has already been shifted, so npos here still means that the snippet had none.
        const int32_t position =
            caret == std::u16string::npos ? routine_->BodySpan().End() - 1 : static_cast<int32_t>(caret);
        // Each element whose span holds the position replaces the one before, so the last in
        // listing order wins. This gives the innermost one as long as Elements lists parents
        // before their children. Elements without a valid span are passed over.
        const LangElement* innermost = nullptr;
        for (LangElement* element : testing::Elements(Root()))
            if (const syntax::Span span = element->Span();
                span.IsValid() && span.Start() <= position && position <= span.End())
                innermost = element;
        result_ = State::AnalyseStateAt(innermost, position, routine_, tables);
        State::SetVisitorFactory(nullptr);
    }

    /// The local's mask as text; "(no local)" for a name the routine lacks,
    /// "(not reached)" when the walk never got to the caret.
    std::string Type(std::u16string_view name) const {
        // Reaching the caret is checked before the state is touched, so for an unreached caret the
        // answer is "(not reached)" even when the local does not exist either.
        const int32_t index = Index(name);
        if (!result_.Reached)
            return "(not reached)";
        return index < 0 ? "(no local)" : testing::MaskText(Table(), result_.State->GetVarTypeAt(index));
    }
    /// The local's known value as text; empty when none is known.
    std::string Value(std::u16string_view name) const {
        // Expects a reached caret, which is not checked here. A known null gives the text null,
        // while an unknown value gives an empty text, so the two can be told apart.
        FactValue value;
        return result_.State->TryGetVarValue(name, value) ? ValueText(value) : "";
    }
    /// How many types the local's mask holds.
    std::size_t TypeCount(std::u16string_view name) const {
        // Complements Type: the printed text may not show whether one or two types stand behind
        // it, the count does. The name must be a local of the routine.
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& type : Table().Context().GetTypes(result_.State->GetVarTypeAt(Index(name))))
            ++count;
        return count;
    }
    bool Initialized(std::u16string_view name) const { return result_.State->IsVarInitialized(Index(name)); }
    // Shares its name with the State used in State::AnalyseStateAt. That works because a name
    // before :: is looked up among namespaces and types, not functions. The reference belongs to
    // the snippet's result, so a temporary Snippet may be used within one expression but the
    // reference must not be kept beyond it.
    LocalsState& State() const {
        EXPECT_TRUE(result_.Reached);
        return *result_.State;
    }
    const LocalsTable& Table() const { return *result_.Analysis->Table; }
    const IRoutine& Routine() const { return *routine_; }
    // The node is held as const, while the element walk and the routine factory take mutable
    // elements, hence the cast.
    LangElement& Root() const { return *const_cast<LangElement*>(file_->Element()); }
    // A cast to a reference throws std::bad_cast on a mismatch, so a result made by another
    // visitor would fail loudly.
    CallRecordingVisitor& Visitor() const { return dynamic_cast<CallRecordingVisitor&>(*result_.Analysis->Visitor); }
    const std::shared_ptr<const nodes::tables::ITables> Tables() const { return project_->Tables(); }
    /// What the rules left on the calls of `name` asked on `branch`.
    std::vector<std::string> ValuesAsked(std::u16string_view name, int32_t branch) const {
        // One entry per recorded call, in recording order, with an empty text where no value was
        // left. A single empty text therefore means asked once without an answer, and an empty
        // vector means not asked at all. The tests use 1 for the true branch, -1 for the false
        // branch and 0 for a call outside a condition.
        std::vector<std::string> values;
        for (const auto& asked : Visitor().Calls)
            if (asked.Name == name && asked.Branch == branch)
                values.push_back(asked.Value ? ValueText(*asked.Value) : "");
        return values;
    }

private:
    // Negative for a name the table lacks, which Type tests for; the other callers expect an
    // existing local.
    int32_t Index(std::u16string_view name) const { return Table().GetVarIndex(name); }

    std::shared_ptr<LibraryFlowProject> project_;
    std::shared_ptr<const nodes::GlobalCodeNode> file_;
    std::shared_ptr<const IRoutine> routine_;
    State::StateAt result_;
};

// Leaving Value out is itself an expectation: Check then demands that no value is known for the
// variable.
struct Row {
    const char* What;
    std::u16string Code;
    std::string Type;
    std::string Value = "";
};

// Each row gets a snippet of its own, so no state carries over between rows, and a failing row
// does not stop the others.
void Check(std::span<const Row> rows, std::u16string_view variable = u"r") {
    for (const Row& row : rows) {
        const Snippet snippet(row.Code);
        EXPECT_EQ(snippet.Type(variable), row.Type) << row.What;
        EXPECT_EQ(snippet.Value(variable), row.Value) << row.What;
    }
}

TEST(TablesIntrinsicsTest, TypeChecksNarrowTheVariableOnEachBranch) {
    // The checked expression is copied to $r inside the branch, so the type of $r shows the
    // narrowing. For int|string, is_int leaves int and its negation leaves string. An untyped
    // local has no listed types to take away from, so a failed is_array leaves it mixed. For
    // objects is_a adds to what is known: Bar becomes Bar|Foo.
    const Row rows[] = {
        {"is_int, true branch", u"<?php function f(int|string $x) { if (is_int($x)) { $r = $x; ^ } }", "int"},
        {"is_int, false branch", u"<?php function f(int|string $x) { if (!is_int($x)) { $r = $x; ^ } }", "string"},
        {"is_int of a string, false branch keeps it",
         u"<?php function f(string $x) { if (!is_int($x)) { $r = $x; ^ } }", "string"},
        {"is_null, true branch", u"<?php function f(?string $x) { if (is_null($x)) { $r = $x; ^ } }", "null"},
        {"is_numeric of an untyped local, true branch", u"<?php function f($v) { if (is_numeric($v)) { $r = $v; ^ } }",
         "float|int|string"},
        {"is_array of an untyped local, false branch", u"<?php function f($x) { if (!is_array($x)) { $r = $x; ^ } }",
         "mixed"},
        {"is_numeric, false branch drops the numbers",
         u"<?php function f(int|float|string $v) { if (!is_numeric($v)) { $r = $v; ^ } }", "string"},
        {"is_array, true branch keeps the arrays",
         u"<?php function f($a) { $x = $a ? 1 : ['s']; if (is_array($x)) { $r = $x; ^ } }", "string[]"},
        {"is_array, false branch drops the arrays",
         u"<?php function f($a) { $x = $a ? 1 : ['s']; if (!is_array($x)) { $r = $x; ^ } }", "int"},
        {"is_array of a property", u"<?php function f($o) { if (is_array($o->p)) { $r = $o->p; ^ } }", "array"},
        {"is_object of an untyped local", u"<?php function f($x) { if (is_object($x)) { $r = $x; ^ } }", "object"},
        {"is_a of a string with ::class",
         u"<?php class Foo {} function f(string $c) { if (is_a($c, Foo::class, true)) { $r = $c; ^ } }",
         "class-string<Foo>"},
        {"is_a of an object with ::class",
         u"<?php class Foo {} class Bar {} function f(Bar $o) { if (is_a($o, Foo::class)) { $r = $o; ^ } }", "Bar|Foo"},
        {"is_subclass_of with a string value",
         u"<?php class Foo {} function f($o) { if (is_subclass_of($o, 'Foo')) { $r = $o; ^ } }", "Foo"},
        {"is_a with self", u"<?php class Foo { function f($o) { if (is_a($o, 'self')) { $r = $o; ^ } } }", "Foo"},
        {"is_a, false branch changes nothing",
         u"<?php class Foo {} function f(string $c) { if (!is_a($c, Foo::class, true)) { $r = $c; ^ } }", "string"},
    };
    Check(rows);
}

TEST(TablesIntrinsicsTest, CallsAreTypedFromTheirArgumentsAndTheirClass) {
    // A value is expected only where the types settle the answer. A declared int makes is_int
    // true, but an int from a doc comment does not, and neither does int|string. get_parent_class
    // gives false for a class without a parent and otherwise the full name, N\P here, even if the
    // code wrote just P.
    const Row rows[] = {
        {"is_int of an int is known true", u"<?php function f(int $y) { $r = is_int($y); ^ }", "bool", "true"},
        {"is_int of int or string has no value", u"<?php function f(int|string $y) { $r = is_int($y); ^ }", "bool"},
        {"is_int of a documented int has no value", u"<?php /** @param int $y */ function f($y) { $r = is_int($y); ^ }",
         "bool"},
        {"microtime(true)", u"<?php function f() { $r = microtime(true); ^ }", "float"},
        {"get_parent_class() without a parent", u"<?php class A { function f() { $r = get_parent_class(); ^ } }",
         "bool", "false"},
        {"get_parent_class() with a parent",
         u"<?php namespace N; class P {} class A extends P { function f() { $r = get_parent_class(__CLASS__); ^ } }",
         "string", "'N\\P'"},
        {"clone of an object keeps its class", u"<?php class A {} function f(A $a) { $r = clone $a; ^ }", "A"},
        {"clone of anything is an object", u"<?php function f($a) { $r = clone $a; ^ }", "object"},
    };
    Check(rows);
}

TEST(TablesIntrinsicsTest, WhatTheClassCannotDecideIsTypedTheOrdinaryWay) {
    // The library's own return type of each call, read where nothing decides.
    const Snippet plain(u"<?php function f($x) { $p = get_parent_class($x); $e = explode(',', $x); }");
    // The expected type is read from the plain snippet instead of being spelled out, so these rows
    // hold whatever return type the library declares. A trait has no parent of its own to name,
    // and the class of an untyped $x is unknown.
    const Row rows[] = {
        {"get_parent_class() in a trait", u"<?php trait T { function f() { $r = get_parent_class(); ^ } }",
         plain.Type(u"p")},
        {"get_parent_class() of another object", u"<?php class A { function f($x) { $r = get_parent_class($x); ^ } }",
         plain.Type(u"p")},
    };
    Check(rows);
    // Shows that the comparison above means something: had the ordinary type been plain bool, it
    // would look the same as the type of the folded false.
    EXPECT_NE(plain.Type(u"p"), "bool");
    // explode's result by the target version.
    const std::u16string code = u"<?php function f(string $s) { $r = explode(',', $s); ^ }";
    // The same call under three settings: string[] for 8.0, and the ordinary type for 7.4 and for
    // the default version.
    EXPECT_EQ(Snippet(code, u"f", u"8.0").Type(u"r"), "string[]");
    EXPECT_EQ(Snippet(code, u"f", u"7.4").Type(u"r"), plain.Type(u"e"));
    EXPECT_EQ(Snippet(code).Type(u"r"), plain.Type(u"e"));
    // Without this difference the three checks above could pass with the version ignored.
    EXPECT_NE(plain.Type(u"e"), "string[]");
}

TEST(TablesIntrinsicsTest, ExistenceChecksRecordFactsOnTheirBranches) {
    {
        const std::u16string code = u"<?php function f() { if (function_exists('g')) { $t = 1; ^ } else { $e = 1; } }";
        // The answer has three values: 1 for known to exist, -1 for known to be missing and 0 for
        // nothing known.
        EXPECT_EQ(Snippet(code).State().FunctionExists(u"g"), 1);
        std::u16string elseCode = code;
        // The old caret goes first, so that the search on the next line works on final offsets.
        // The 7 is the length of "$e = 1;", which puts the new caret right after that statement in
        // the else branch.
        elseCode.erase(elseCode.find(u'^'), 1);
        elseCode.insert(elseCode.find(u"$e = 1;") + 7, u"^");
        EXPECT_EQ(Snippet(elseCode).State().FunctionExists(u"g"), -1);
        // After the branches join, one path says the function exists and the other says it does
        // not, so nothing is known any more.
        EXPECT_EQ(Snippet(u"<?php function f() { if (function_exists('g')) { $t = 1; } $a = 1; ^ }")
                      .State()
                      .FunctionExists(u"g"),
                  0);
    }
    // Class and constant facts on the true branch only.
    EXPECT_EQ(Snippet(u"<?php function f() { if (class_exists('A')) { $t = 1; ^ } }").State().ClassExists(u"A"), 1);
    // Unlike function_exists, a failed class_exists leaves 0 and not -1.
    EXPECT_EQ(Snippet(u"<?php function f() { if (!class_exists('A')) { $t = 1; ^ } }").State().ClassExists(u"A"), 0);
    EXPECT_EQ(Snippet(u"<?php function f() { if (defined('X')) { $t = 1; ^ } }").State().ConstantExists(u"X"), 1);
    // The class declares $p but not $q, so the fact about q can only come from the check.
    EXPECT_EQ(Snippet(u"<?php class A { public $p; function f() { if (property_exists($this, 'q')) { $t = 1; ^ } } }")
                  .State()
                  .PropertyExists(u"q"),
              1);
    // Methods as "Class::m" functions, from a string or from the object's classes.
    EXPECT_EQ(
        Snippet(u"<?php function f() { if (method_exists('A', 'm')) { $t = 1; ^ } }").State().FunctionExists(u"A::m"),
        1);
    // The fact is stored under the resolved class name: B in namespace A gives the key A\B::m. The
    // false branch records -1 for methods, as it does for functions.
    EXPECT_EQ(Snippet(u"<?php namespace A; class B {} function f(B $o) { if (!method_exists($o, 'm')) { $t = 1; ^ } }")
                  .State()
                  .FunctionExists(u"A\\B::m"),
              -1);
    // The method must be named by a literal, even where its value is known.
    EXPECT_EQ(Snippet(u"<?php class B {} function f(B $o) { $n = 'm'; if (method_exists($o, $n)) { $t = 1; ^ } }")
                  .State()
                  .FunctionExists(u"B::m"),
              0);
    // Null has no methods, so the call folds to false without naming any class.
    const Snippet null(u"<?php function f() { $r = method_exists(null, 'm'); ^ }");
    EXPECT_EQ(null.Value(u"r"), "false");
}

TEST(TablesIntrinsicsTest, ArrayUnshiftAddsToTheLocalInPlace) {
    // The local is changed through the call's first argument, so $r is read after the call
    // although nothing is assigned to it. Adding 'a' to [1, 2] joins string to the int items; 2.5
    // and the spread of ['x'] add both float and string. In the last row the target is a property,
    // and $r must stay int[].
    const Row rows[] = {
        {"an array of the same items", u"<?php function f() { $r = [1, 2]; array_unshift($r, [1]); ^ }", "int[]"},
        {"an item", u"<?php function f() { $r = [1, 2]; array_unshift($r, 'a'); ^ }", "array<int|string>"},
        {"items and a spread",
         u"<?php function f(array $more) { $r = [1]; $s = ['x']; array_unshift($r, 2.5, ...$s); ^ }",
         "array<float|int|string>"},
        {"a property changes no local",
         u"<?php class A { public $list; function f() { $r = [1]; $n = array_unshift($this->list, 'a'); ^ } }",
         "int[]"},
    };
    Check(rows);
    // Here $r receives the return value, the new length, and not the array.
    EXPECT_EQ(Snippet(u"<?php function f() { $a = [1]; $r = array_unshift($a, 'a'); ^ }").Type(u"r"), "int");
    // An empty array adds no array type of its own.
    const Snippet empty(u"<?php function f() { $r = [1]; array_unshift($r, []); ^ }");
    // The text and the count are both checked, since an extra empty array type in the mask might
    // not show in the text.
    EXPECT_EQ(empty.Type(u"r"), "int[]");
    EXPECT_EQ(empty.TypeCount(u"r"), 1u);
}

TEST(TablesIntrinsicsTest, ExtractAndCompactTouchEveryLocal) {
    // The statement after the caret makes $c a local of the routine. Without it $c would have no
    // index to ask about, although extract may have set it.
    const Snippet extracted(u"<?php function f(array $data, int $n) { $a = 1; extract($data); ^ $b = $c; }");
    EXPECT_EQ(extracted.Type(u"a"), "mixed");
    EXPECT_TRUE(extracted.Initialized(u"c"));
    // Only plain locals are widened; parameters keep their declared types.
    EXPECT_EQ(extracted.Type(u"n"), "int");

    const Snippet compacted(u"<?php function f() { $a = 1; $b = 2; return compact('a'); }");
    // compact names just 'a', yet $b is not reported as unused either: the call counts as a use of
    // every local. The snippet below, without compact, shows that both would otherwise be
    // reported.
    EXPECT_TRUE(compacted.State().Common().GetUnusedVars().empty());
    const Snippet unused(u"<?php function f() { $a = 1; $b = 2; return 0; }");
    EXPECT_EQ(unused.State().Common().GetUnusedVars().size(), 2u);
}

TEST(TablesIntrinsicsTest, ResponseHeaderIsFilledByHttpReads) {
    EXPECT_EQ(Snippet(u"<?php function f($u) { $c = file_get_contents($u); $r = $http_response_header; ^ }").Type(u"r"),
              "string[]");
    EXPECT_EQ(Snippet(u"<?php function f($u) { $c = fopen($u, 'r'); $r = $http_response_header; ^ }").Type(u"r"),
              "string[]");
    // Checked as an inequality, because what matters is that file() does not give the local the
    // header type, not which type it has instead.
    EXPECT_NE(Snippet(u"<?php function f($u) { $c = file($u); $r = $http_response_header; ^ }").Type(u"r"), "string[]");
}

TEST(TablesIntrinsicsTest, CallableParentIsFalseOnlyWithoutABaseClass) {
    // The tail shared by the snippets: its last three braces close the if, the method and the
    // class or trait.
    const std::u16string_view call = u"{ if (is_callable('parent::m')) { $t = 1; } } }";
    // Whole vectors are compared, so the checks also require that the call was asked exactly once
    // on that branch.
    const std::vector<std::string> never{"false"};
    const std::vector<std::string> unknown{""};
    EXPECT_EQ(Snippet(u"<?php class A { function f() " + std::u16string(call)).ValuesAsked(u"is_callable", 1), never);
    // With a base class the method may exist, so no value may be left; the same goes for a trait,
    // whose parent depends on the class using it.
    EXPECT_EQ(Snippet(u"<?php class P {} class A extends P { function f() " + std::u16string(call))
                  .ValuesAsked(u"is_callable", 1),
              unknown);
    EXPECT_EQ(Snippet(u"<?php trait T { function f() " + std::u16string(call)).ValuesAsked(u"is_callable", 1), unknown);
    // Only the true branch decides, and only for `parent::` with a method after it.
    EXPECT_EQ(Snippet(u"<?php class A { function f() " + std::u16string(call)).ValuesAsked(u"is_callable", -1),
              unknown);
    EXPECT_EQ(Snippet(u"<?php class A { function f() { if (is_callable('parent::')) { $t = 1; } } }")
                  .ValuesAsked(u"is_callable", 1),
              unknown);
}

// The exit stands under a condition in both snippets and the routine can also return 1, so the
// mark means that it may leave the program, not that it must.
TEST(TablesIntrinsicsTest, ExitAsAFunctionMarksTheRoutineAsLeavingTheProgram) {
    // The parser reads plain `exit(1)` as the language construct; written
    // fully qualified it is a call of the function.
    const std::pair<const char16_t*, const char16_t*> calls[] = {
        {u"exit", u"<?php function f($x) { if ($x) { \\exit(1); } return 1; }"},
        {u"die", u"<?php function f($x) { if ($x) { \\die('x'); } return 1; }"},
    };
    for (const auto& [name, code] : calls) {
        const Snippet snippet(code);
        // Makes sure the snippet was analysed as a call of the function. Had it been read as the
        // language construct, the flag below would say nothing about calls.
        ASSERT_FALSE(snippet.ValuesAsked(name, 0).empty()) << text::Utf16ToUtf8(code);
        const helpers::NoReturnsFlagsProperty* flags = nullptr;
        // Fatal, because the next line dereferences the pointer this call fills in.
        ASSERT_TRUE(helpers::NoReturnsFlagsProperty::TryGet(snippet.Routine().Element(), flags));
        EXPECT_TRUE(text::HasFlag(flags->Flags(), nodes::NoReturnFlags::ExitsProgram));
    }
    const Snippet other(u"<?php function f($x) { if ($x) { \\strlen('x'); } return 1; }");
    const helpers::NoReturnsFlagsProperty* flags = nullptr;
    // Passes if the property is absent or present without the flag. The && keeps the pointer from
    // being read when TryGet found nothing.
    EXPECT_FALSE(helpers::NoReturnsFlagsProperty::TryGet(other.Routine().Element(), flags) &&
                 text::HasFlag(flags->Flags(), nodes::NoReturnFlags::ExitsProgram));
}

/// The `$this` type of the closure a mask names, as text; empty when the
/// mask is no single closure type.
std::string ClosureThis(const LocalsTable& table, TypeRefMask mask) {
    // The first closure type in the mask decides, and other types are skipped. A mask without a
    // closure gives an empty text, which the tests use for "no closure expected".
    for (const nodes::typeref::ITypeRef& type : table.Context().GetTypes(mask))
        if (const auto* lambda = dynamic_cast<const typeref::LambdaTypeRef*>(&type))
            return testing::MaskText(table, lambda->ThisType());
    return "";
}

/// The closure type expected for argument `index` of a call of `function`
/// with the arguments of the snippet's first call, calling through `calling`.
TypeRefMask Expected(const Snippet& snippet, const std::shared_ptr<const nodes::tables::ITableFunction>& function,
                     int32_t index, const std::u16string_view calling = {}) {
    std::vector<typeref::CallArgument> arguments;
    // Set by the first call found and then guarding the loop, so later calls add no arguments. The
    // masks are those the snippet's analysis left on the expressions.
    FunctionCall* call = nullptr;
    for (LangElement* element : testing::Elements(snippet.Root()))
        if (!call && (call = dynamic_cast<FunctionCall*>(element)))
            for (const ActualParam& parameter : call->CallSignature().Parameters())
                arguments.push_back({TypeRefMask(parameter.Expression()->TypeRefMask()), 0, parameter.Expression()});
    auto& visitor = snippet.Visitor();
    // The node comes from the class graph of the visitor that is asked below. With no calling
    // class it stays null, which stands for a call whose class is not known.
    ClassRefNode* node = calling.empty() ? nullptr : &visitor.ClassGraph()[syntax::QualifiedName::Parse(calling, true)];
    const typeref::FunctionCallContext context(function, snippet.Tables(), node, node, std::move(arguments),
                                               &snippet.Table().Context());
    return visitor.ExpectedLambdaType(context, index);
}

TEST(TablesIntrinsicsTest, ClosuresAreExpectedWithTheThisTheirCallBinds) {
    // The closure is argument 0 and the object it is bound to is argument 1, so A is expected as
    // $this for index 0 and no closure for index 1.
    const Snippet bound(u"<?php class A {} function f(A $o) { $c = Closure::bind(function () { return 1; }, $o); ^ }");
    const auto closure = bound.Tables()->GetClass(syntax::QualifiedName::Parse(u"Closure", true));
    ASSERT_NE(closure, nullptr);
    const auto bind = closure->GetMethod(syntax::Name(u"bind"));
    ASSERT_NE(bind, nullptr);
    EXPECT_EQ(ClosureThis(bound.Table(), Expected(bound, bind, 0)), "A");
    EXPECT_EQ(ClosureThis(bound.Table(), Expected(bound, bind, 1)), "");

    constexpr std::u16string_view macroable =
        u"<?php namespace Illuminate\\Support\\Traits; trait Macroable {"
        u" public static function macro($name, $macro) {} }"
        u" namespace App; class M { use \\Illuminate\\Support\\Traits\\Macroable; }"
        u" function f() { M::macro('x', function () { return 1; }); ^ }";
    const Snippet macro{std::u16string(macroable)};
    // The method is looked up on the trait that declares it, while the class it is called through
    // is handed over separately. This way App\M in the result can only come from the calling
    // class.
    const auto trait =
        macro.Tables()->GetClass(syntax::QualifiedName::Parse(u"Illuminate\\Support\\Traits\\Macroable", true));
    ASSERT_NE(trait, nullptr);
    const auto method = trait->GetMethod(syntax::Name(u"macro"));
    EXPECT_EQ(ClosureThis(macro.Table(), Expected(macro, method, 1, u"App\\M")), "App\\M");
    EXPECT_EQ(ClosureThis(macro.Table(), Expected(macro, method, 0, u"App\\M")), "");
    // Same argument as the first check but without a calling class: there is nothing to bind $this
    // to, so no closure type is expected.
    EXPECT_EQ(ClosureThis(macro.Table(), Expected(macro, method, 1)), "");
}

TEST(TablesIntrinsicsTest, PestTestsRunTheirClosuresAsTheTestCase) {
    // The class TestSuite in namespace Pest is what tells the snippets with Pest from the one
    // without. Bracketed namespaces let the tests append further pieces to this text.
    constexpr std::u16string_view pest = u"<?php namespace Pest; class TestSuite {}"
                                         u" namespace { function test(string $d, ?callable $c = null) {} }";
    constexpr std::u16string_view call = u" namespace { function f() { test('x', function () { return 1; }); ^ } }";
    // Returns text rather than a mask, since a mask has meaning only with the table of its
    // snippet, which ends with the lambda.
    const auto expectedThis = [&](std::u16string code) {
        const Snippet snippet(std::move(code));
        const auto test = snippet.Tables()->GetFunction(syntax::QualifiedName::Parse(u"test", true));
        return ClosureThis(snippet.Table(), Expected(snippet, test, 1));
    };
    EXPECT_EQ(expectedThis(std::u16string(pest) + u" namespace Tests { class TestCase {} }" + std::u16string(call)),
              "Tests\\TestCase");
    EXPECT_EQ(expectedThis(std::u16string(pest) + u" namespace Illuminate\\Foundation\\Testing { class TestCase {} }" +
                           std::u16string(call)),
              "Illuminate\\Foundation\\Testing\\TestCase");
    // Without Pest, or without a test case it knows, the parameter's own type.
    EXPECT_EQ(expectedThis(u"<?php namespace Tests { class TestCase {} } namespace { function test(string $d, "
                           u"?callable $c = null) {} }" +
                           std::u16string(call)),
              "");
    // Pest is present but there is no test case class to use as $this.
    EXPECT_EQ(expectedThis(std::u16string(pest) + std::u16string(call)), "");
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
