// Calls over the declarations: what binding arguments to parameters does to
// the caller's variables, what it tells the check hooks, the return types of
// calls, and the flow after calls that never return.
#include "FlowTestSupport.h"

#include "flow/FlowAnalysis.h"
#include "flow/RoutineAnalysis.h"
#include "flow/TablesAnalysisVisitor.h"
#include "nodes/ProjectExtension.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "text/Utf.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/FunctionCallContext.h"
#include "types/RoutineAnalysisHooks.h"
#include "types/RoutineHelpers.h"
#include "types/errors/Err.h"
#include "types/errors/ErrorInfo.h"
#include "types/nodes/IEloquentQueryMethod.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace quorvale::php::controlflow::analysis {
namespace {

using namespace syntax::ast;

// Declarations the snippets call, in a file of their own.
constexpr std::u16string_view Declarations = uR"(<?php
class Base { public int $count = 0; }
class Child extends Base {}
function two($a, $b) {}
function variadic($a, ...$rest) {}
function fillArray(array &$a) {}
function stop(): never { throw new Exception(); }
function abort() {}
class Counter {
    public function next(): int { return 1; }
    public static function make(): static { return new static(); }
    public function stop(): never { throw new Exception(); }
    /** @return never */
    public function fail() { throw new Exception(); }
    public function abort() { return true; }
}
class Twice { public function m($a): int { return 1; } }
class Named { public function m($a): int { return 1; } }
class Dual { public function both(): int { return 1; } }
class Magic { public function __call($name, $arguments) {} }
class Plain {}
class Invokable { public function __invoke(int $n): float { return 1.5; } }
class NoConstructor {}
class WithConstructor { public function __construct(int $a) {} }
/** @template T */
class Box {
    /** @param T $value */
    public function __construct($value) {}
}
function answer(): int { return 42; }
function &shared(): array { static $a = []; return $a; }
/**
 * @template T
 * @param T $v
 * @return T
 */
function same($v) { return $v; }
/**
 * @psalm-assert int $v
 */
function assertInt($v) {}
/**
 * @psalm-assert-if-true string $v
 */
function isText($v): bool { return is_string($v); }
/**
 * @param callable(int, string): void $callback
 */
function each2(callable $callback) {}
/**
 * @template T
 * @param callable(): T $make
 * @return T
 */
function made(callable $make) { return $make(); }
)";

/// What the hooks and the error sink of the analysed routine were told,
/// one line each.
struct Log {
    // Compared by address in Record, so it must point at the element of the routine under test
    // before the analysis starts. While it is null, events of real routines are dropped, because
    // their elements do not match.
    const LangElement* Target = nullptr;
    // Kept in the order in which the hooks fire, with repeats, so that Count can tell one report
    // from two.
    std::vector<std::string> Lines;
    // Compares whole lines, so an expected "missing two 1" does not match a logged "missing two 0
    // 1". A test has to spell out the full list of indices.
    bool Has(const std::string& line) const { return Count(line) > 0; }
    std::ptrdiff_t Count(const std::string& line) const { return std::count(Lines.begin(), Lines.end(), line); }
    // Used as the message of failing expectations: the complete log shows what was reported in
    // place of the expected line.
    std::string All() const {
        std::string all;
        for (const std::string& line : Lines)
            all += line + "; ";
        return all;
    }
};

// The log and the expected values are narrow strings, which the test framework can print, while
// names in the analysed code are UTF-16.
std::string Utf8(std::u16string_view text) {
    return text::Utf16ToUtf8(text);
}

/// The check visitor's hooks, recorded for the routine under test only
/// (callees analysed on demand get the same visitor).
class RecordingVisitor final : public TablesAnalysisVisitor, private helpers::ICommonErrorSink {
public:
    // The log is shared and not owned, because At reads it after the analysis while the analysis
    // decides how long a visitor lives. Callees get further visitors on the same log.
    RecordingVisitor(LocalsTable& table, std::shared_ptr<const nodes::tables::ITables> tables, bool checks,
                     std::stop_token stop, std::shared_ptr<Log> log)
        : TablesAnalysisVisitor(table, std::move(tables), checks, std::move(stop)), log_(std::move(log)) {
        // The visitor is its own error sink, so errors that arrive as CommonError objects land in
        // the same list as the direct hook calls, as lines starting with "error".
        SetErrorSink(this);
    }

    // A receiver mask is passed for a method call and is absent for a plain function, which gives
    // "unknown nope (method)" against "unknown nope".
    void CheckUnknownFunctionCall(const CallInfo& info, std::optional<TypeRefMask> receiver) override {
        Record("unknown " + Utf8(info.Name.ToString()) + (receiver ? " (method)" : ""));
    }
    // The event is logged whether or not there is a sink. The error also goes into the sink, if
    // one is given, so that a candidate with an unknown name counts as not binding cleanly. This
    // is what separates the two declarations of Named::m for the call m(a: 1).
    void CheckUnknownNamedParam(helpers::ICommonErrorSink* sink, const ActualParam& argument) override {
        Record("unknown named " + Utf8(argument.Name()->Name().View()));
        if (sink)
            sink->Add(errors::CommonError(errors::Err::UnknownNamedParam(), argument.Span()));
    }
    // Fires when a named argument hits a parameter that is already bound. In two(1, a: 2) the
    // first argument has taken $a, so the log gets "override a".
    void CheckNamedParamOverride(helpers::ICommonErrorSink*, const ActualParam& argument) override {
        Record("override " + Utf8(argument.Name()->Name().View()));
    }
    void CheckArgumentUnpack(Expression&) override { Record("unpack"); }
    // The indices are zero-based and joined in the order ForEach yields them: two(1) leaves $b
    // unbound and gives "missing two 1", while two() would give "missing two 0 1".
    void CheckMissingMandatoryParam(helpers::ICommonErrorSink* sink, const nodes::tables::ITableFunction&,
                                    const CallInfo& info, const ParamBitSet& unbound) override {
        std::string line = "missing " + Utf8(info.Name.Name().View());
        unbound.ForEach([&](int32_t index) { line += " " + std::to_string(index); });
        Record(line);
        // As the diagnostic pass does: into the candidate's sink.
        if (sink)
            sink->Add(errors::CommonError(errors::Err::MandatoryParametersMissing(), info.NameSpan));
    }
    // Logged as "bound" without looking at the counts. The tests use this hook as the sign that
    // binding got through to its last count check, so the line says nothing about there being too
    // many arguments.
    void CheckTooManyArgs(helpers::ICommonErrorSink*, const typeref::FunctionCallContext&,
                          const CallInfo& info) override {
        Record("bound " + Utf8(info.Name.Name().View()));
    }
    // Keeps the zero-based parameter index alone. The line does not name the callee, so a snippet
    // that tests for "param 0" should hold a single call that could produce it.
    void CheckParameterUseInternal(helpers::ICommonErrorSink*, const typeref::FunctionCallContext&, const CallInfo&,
                                   const ActualParam&, int32_t index, Expression*, TypeRefMask, syntax::Span) override {
        Record("param " + std::to_string(index));
    }
    void CheckCallSignature(helpers::ICommonErrorSink*, const typeref::FunctionCallContext&, const CallInfo& info,
                            Expression&) override {
        Record("signature " + Utf8(info.Name.Name().View()));
    }
    void CheckCannotPassByRef(helpers::ICommonErrorSink*, Expression&, Access) override { Record("by-ref result"); }
    // Logs the class first and the constructor name second, as in "new WithConstructor
    // __construct". With a union of classes there is one such line per class.
    void CheckNewEx(ClassRefNode& node, const TypeRef*, const CallInfo& info) override {
        Record("new " + Utf8(node.ToString()) + " " + Utf8(info.Name.ToString()));
    }
    void CheckNewExWithoutCtor(ClassRefNode& node, const TypeRef*, const CallSignature&) override {
        Record("no constructor " + Utf8(node.ToString()));
    }
    void CheckMethodUse(const syntax::Name& name, syntax::Span, TypeRefMask, syntax::Span) override {
        Record("method use " + Utf8(name.View()));
    }
    // Names both sides, the magic method that was found and the name that was called, so a test
    // can see that the call to nope was answered by __call.
    void CheckMethodCalledViaMagic(const CallInfo& info, TypeRefMask,
                                   const helpers::ResolvedMember<nodes::tables::ITableFunction>& magic) override {
        Record("magic " + Utf8(magic.Member->QualifiedName().Name().View()) + " for " + Utf8(info.Name.Name().View()));
    }
    // The parameter count at the end is what tells two declarations of the same class and method
    // apart, as in "Twice::m/1" and "Twice::m/2". A candidate reached through no class node is
    // shown with "?".
    void CheckMethodCall(helpers::ICommonErrorSink&, const nodes::tables::ITableFunction& method, ClassRefNode*,
                         ClassRefNode* reached, const TypeRef*, syntax::Span) override {
        Record("candidate " + Utf8(reached ? reached->ToString() : u"?") +
               "::" + Utf8(method.QualifiedName().Name().View()) + "/" + std::to_string(method.ParamsCount()));
    }
    void CheckIndirectFunctionCallName(Expression*) override { Record("indirect function"); }
    void CheckIndirectMethodCallName(Expression*) override { Record("indirect method"); }

private:
    // Accepts without condition, which leaves Record as the one filter on what gets logged.
    bool AcceptsErrors() const override { return true; }
    // Logs the key of the error and not its message, so the expectations do not depend on the
    // wording.
    void Add(errors::CommonError error) override { Record("error " + Utf8(error.Info()->Key())); }
    // The factory hands this visitor type to callees analysed on demand as well, and they share
    // the log. Without the comparison, a "param 0" from inside a callee's body could satisfy an
    // expectation about the routine under test.
    void Record(std::string line) {
        if (Table().Routine()->Element() == log_->Target)
            log_->Lines.push_back(std::move(line));
    }

    // Held jointly with the factory and with At, so writing stays valid however long a visitor is
    // kept.
    std::shared_ptr<Log> log_;
};

/// A snippet and the type it gives `$r` at its "^".
struct Row {
    // Printed when the row fails, since the loops give no other hint of which row it was.
    const char* What;
    // Needs exactly one "^". It is removed before parsing, and its offset becomes the point at
    // which the type is read.
    std::u16string Code;
    // Compared as text with the printed mask, so the alternatives of a union must stand in the
    // printed order, such as "int|string".
    std::string Type;
};

// The hooks and the visitor factory are static state shared by the whole process. SetUp installs
// the analysis and TearDown takes out both, since a factory left behind would hold the tables or
// locals of a finished test and be used by the next one.
class TablesCallsTest : public ::testing::Test {
protected:
    void SetUp() override { FlowAnalysis::Install(); }
    void TearDown() override {
        State::SetVisitorFactory(nullptr);
        RoutineAnalysisHooks::Install(nullptr);
    }

    // Type is either the printed mask or one of two markers: "(no routine)" when the name was not
    // found and "(no local)" when the routine has no such variable. Hooks is a copy, made after
    // the analysis has run.
    struct Answer {
        std::string Type;
        Log Hooks;
    };

    /// The type of `$variable` at the "^" of `code` (removed before parsing)
    /// in its function or method `routineName`, analysed by a check visitor
    /// (unless `checks` is false) over a project that also holds
    /// `Declarations` and `extra`.
    static Answer At(std::u16string code, std::u16string_view variable = u"r", bool checks = true,
                     std::u16string extra = {}, std::u16string_view routineName = u"f") {
        // Once the "^" is erased, the same offset names the character that followed it. In "$r =
        // answer();^ }" that is the blank after the semicolon, so the assignment has already taken
        // effect. A snippet without "^" makes erase throw std::out_of_range.
        const std::size_t caret = code.find(u'^');
        code.erase(caret, 1);
        auto project = testing::FlowProject::CreateWithLibrary();
        // The declarations go into a file of their own, so they do not shift the caret, which is
        // an offset into code.php.
        project->Add(u"/w/decl.php", std::u16string(Declarations));
        // The extra file may declare a class that Declarations has too. This is how the method
        // tests obtain two declarations of one name.
        if (!extra.empty())
            project->Add(u"/w/extra.php", extra);
        auto file = project->Add(u"/w/code.php", code);
        // Taken after the last Add, so that one set of tables covers the declarations, the extra
        // file and the snippet.
        const auto tables = project->Tables();
        std::shared_ptr<const IRoutine> routine;
        // A closure is found by its syntax element and not by a name. The test on the routine
        // pointer keeps the first one listed, so further closures in the snippet are ignored.
        if (routineName == u"{closure}") {
            for (LangElement* element : testing::Elements(*const_cast<LangElement*>(file->Element())))
                if (auto* lambda = dynamic_cast<LambdaFunctionExpr*>(element); lambda && !routine)
                    routine = RoutineFactory::CreateRoutine(*lambda);
        } else {
            routine = testing::RoutineNamed(*file, routineName);
        }
        // Leaves before a factory is set or an analysis run, so a misspelt routine name shows up
        // as a readable mismatch and not as a null dereference.
        if (!routine)
            return {"(no routine)", {}};
        auto log = std::make_shared<Log>();
        // Has to precede the analysis: Record compares against this pointer from the first hook
        // on.
        log->Target = routine->Element();
        // Captures by value because the factory is stored statically and stays in place after At
        // has returned, until the next At replaces it or TearDown clears it. The checks flag is
        // passed on, so false yields a visitor whose hooks stay silent.
        State::SetVisitorFactory([tables, checks, log](LocalsTable& table, std::stop_token stop) {
            return std::make_unique<RecordingVisitor>(table, tables, checks, std::move(stop), log);
        });
        // The loop keeps the last element whose span covers the caret, which is the innermost one
        // as long as parents are listed before their children. Both ends of the span count as
        // covered, so a statement that ends right at the caret is still eligible.
        const LangElement* innermost = nullptr;
        for (LangElement* element : testing::Elements(*const_cast<LangElement*>(file->Element())))
            if (const syntax::Span span = element->Span(); span.IsValid() &&
                                                           span.Start() <= static_cast<int32_t>(caret) &&
                                                           static_cast<int32_t>(caret) <= span.End())
                innermost = element;
        auto result = State::AnalyseStateAt(innermost, static_cast<int32_t>(caret), routine, tables);
        // A negative index means the routine has no such variable. That is normal for snippets run
        // for their hooks alone, such as "two(1, 2)", where nothing mentions $r.
        const int32_t index = result.Analysis->Table->GetVarIndex(variable);
        Answer answer{index < 0 ? "(no local)"
                                : testing::MaskText(*result.Analysis->Table, result.State->GetVarTypeAt(index)),
                      *log};
        return answer;
    }

    // Each row goes through At with a project of its own, so no row sees types or declarations
    // left by another, and the order of rows does not matter.
    static void ExpectTypes(std::span<const Row> rows) {
        for (const Row& row : rows)
            EXPECT_EQ(At(row.Code).Type, row.Type) << row.What;
    }
};

TEST_F(TablesCallsTest, CallsAreTypedFromTheCalleesDeclarations) {
    // In the conditional rows the statement "$q = 0;" gives the caret a place inside the branch,
    // past the condition. An assert-if-true tag says nothing about a false result, so the else
    // branch keeps the full int|string.
    const Row rows[] = {
        {"declared return type", u"<?php function f() { $r = answer();^ }", "int"},
        {"built-in function", u"<?php function f() { $r = strlen('a');^ }", "int"},
        {"from a namespace, the global function", u"<?php namespace App; function f() { $r = answer();^ }", "int"},
        {"template bound by the argument", u"<?php function f() { $r = same(1.5);^ }", "float"},
        {"unknown function", u"<?php function f() { $r = nope();^ }", "mixed"},
        {"callable conversion of an unknown function", u"<?php function f() { $r = nope(...);^ }", "Closure"},
        {"assert narrows", u"<?php function f($r) { assert($r instanceof Child);^ }", "Child"},
        {"asserting callee narrows its argument", u"<?php function f($r) { assertInt($r);^ }", "int"},
        {"conditional assertion on its branch", u"<?php function f($r) { if (isText($r)) { $q = 0;^ } }", "string"},
        {"conditional assertion, the other branch",
         u"<?php function f(int|string $r) { if (isText($r)) { } else { $q = 0;^ } }", "int|string"},
    };
    ExpectTypes(rows);
}

TEST_F(TablesCallsTest, CallableConversionMakesAClosureOfTheSignature) {
    // The exact text of the closure's signature is left open. It is enough that it is more than a
    // bare Closure and mentions both the string that strlen takes and the int it returns.
    const Answer converted = At(u"<?php function f() { $r = strlen(...);^ }");
    EXPECT_NE(converted.Type, "Closure") << "not the default closure";
    EXPECT_NE(converted.Type.find("int"), std::string::npos) << converted.Type;
    EXPECT_NE(converted.Type.find("string"), std::string::npos) << converted.Type;
}

TEST_F(TablesCallsTest, AFunctionOnlyTheWellKnownTablesKnowIsTypedYetUnknown) {
    // Typing a call and knowing its function are separate questions: the result gets a type more
    // precise than mixed, and still the unknown-function hook fires. The strlen call below is the
    // counterpart that must not be reported.
    const Answer answer = At(u"<?php function f() { $r = apcu_exists('k');^ }");
    EXPECT_NE(answer.Type, "mixed");
    EXPECT_TRUE(answer.Hooks.Has("unknown apcu_exists")) << answer.Hooks.All();
    const Answer known = At(u"<?php function f() { $r = strlen('k');^ }");
    EXPECT_FALSE(known.Hooks.Has("unknown strlen")) << known.Hooks.All();
}

TEST_F(TablesCallsTest, ArgumentsPassedByReference) {
    // By reference, the parameter's type is added to what the variable held. 'a' passed to an
    // array parameter gives array|string, an unset variable gives array|null, and int[] stays as
    // it is because it is an array already.
    const Row rows[] = {
        {"an int array keeps its elements", u"<?php function f() { $r = [1]; fillArray($r);^ }", "int[]"},
        {"a string may become an array", u"<?php function f() { $r = 'a'; fillArray($r);^ }", "array|string"},
        {"an unset variable takes the parameter's type", u"<?php function f() { fillArray($r);^ }", "array|null"},
        // A parameter: extract itself makes every plain local any-type.
        {"extract reads its array", u"<?php function f(int $r) { extract($r);^ }", "int"},
        {"extract with EXTR_REFS takes it by reference", u"<?php function f(int $r) { extract($r, EXTR_REFS);^ }",
         "array|int"},
        {"array_multisort keeps its arrays' types", u"<?php function f() { $r = 'a'; array_multisort($r);^ }",
         "string"},
    };
    ExpectTypes(rows);
    // Arguments by value are checked against their parameters, those by
    // reference are not.
    EXPECT_TRUE(At(u"<?php function f() { array_multisort($r);^ }").Hooks.Has("param 0"));
    // The same argument of the same function goes both ways: extract($r) is by value and checked,
    // while the EXTR_REFS flag in the next call turns it into a by-reference argument with no
    // check.
    EXPECT_TRUE(At(u"<?php function f() { extract($r);^ }").Hooks.Has("param 0"));
    EXPECT_FALSE(At(u"<?php function f() { extract($r, EXTR_REFS);^ }").Hooks.Has("param 0"));
    EXPECT_FALSE(At(u"<?php function f() { fillArray($r);^ }").Hooks.Has("param 0"));
}

TEST_F(TablesCallsTest, BindingTellsTheHooksWhatIsMissingOrSurplus) {
    // Hides the outer Row. Call holds the bare call expression, to which the loop adds the
    // function around it and the caret. Expected and Absent are complete log lines.
    struct Row {
        const char* What;
        std::u16string Call;
        std::vector<std::string> Expected;
        std::vector<std::string> Absent;
    };
    // In two(1, a: 2) the positional 1 takes $a, so the named argument is an override and $b stays
    // free, hence "missing two 1". In two(a: 1, 2) the misplaced argument is reported but still
    // binds $b, so "bound two" follows. A spread could fill any number of parameters, so none is
    // called missing.
    const Row rows[] = {
        {"all bound", u"two(1, 2)", {"bound two", "param 0", "param 1", "signature two"}, {"missing two 1"}},
        {"one missing", u"two(1)", {"missing two 1"}, {"bound two"}},
        {"positional after named goes on binding",
         u"two(a: 1, 2)",
         {"error PositionalParamAfterNamed", "bound two"},
         {}},
        {"named override", u"two(1, a: 2)", {"override a", "missing two 1"}, {}},
        {"unknown name stops the count checks", u"two(1, zz: 2)", {"unknown named zz"}, {"bound two"}},
        {"unknown name goes to the variadic parameter",
         u"variadic(1, zz: 2)",
         {"bound variadic"},
         {"unknown named zz"}},
        {"a spread binds every parameter", u"two(...$args)", {"unpack", "bound two"}, {"missing two 0 1"}},
        {"an unknown function's spread is still seen", u"nope(...$args)", {"unpack", "unknown nope"}, {}},
    };
    // The type in the answer is not used here, as the snippets have no $r. The whole log is put
    // into the failure message because a missing line often means that binding took another path.
    for (const Row& row : rows) {
        const Answer answer = At(u"<?php function f($args) { " + row.Call + u";^ }");
        for (const std::string& line : row.Expected)
            EXPECT_TRUE(answer.Hooks.Has(line)) << row.What << ": " << line << " in " << answer.Hooks.All();
        for (const std::string& line : row.Absent)
            EXPECT_FALSE(answer.Hooks.Has(line)) << row.What << ": " << line << " in " << answer.Hooks.All();
    }
    // A result taken by reference from a function that returns a value.
    EXPECT_TRUE(At(u"<?php function f() { $x = &answer();^ }").Hooks.Has("by-ref result"));
    // shared is declared with "&" and returns by reference, so taking its result by reference must
    // stay unreported, unlike that of answer in the call before.
    EXPECT_FALSE(At(u"<?php function f() { $x = &shared();^ }").Hooks.Has("by-ref result"));
    // Without diagnostics nothing is told.
    EXPECT_TRUE(At(u"<?php function f() { two(a: 1, 2); nope();^ }", u"r", false).Hooks.Lines.empty());
}

TEST_F(TablesCallsTest, ACalleeOfSeventyParametersIsCountedPastTheSixtyFourth) {
    // The declaration is built in code and passed as the extra file: parameters $p0 to $p69, none
    // with a default, so each of the seventy is mandatory.
    std::u16string declaration = u"<?php function wide(";
    for (int i = 0; i < 70; ++i)
        declaration += (i ? u", $p" : u"$p") + text::Utf8ToUtf16(std::to_string(i));
    declaration += u") {}";
    // Analyses a call to wide with count arguments, all of them 0, and returns the log. The call
    // is positional, so exactly the parameters from index count upwards remain unbound.
    const auto call = [&](int count) {
        std::u16string code = u"<?php function f() { wide(";
        for (int i = 0; i < count; ++i)
            code += i ? u", 0" : u"0";
        code += u");^ }";
        return At(code, u"r", true, declaration).Hooks;
    };
    EXPECT_TRUE(call(70).Has("bound wide")) << call(70).All();
    // Sixty-five arguments bind the indices 0 to 64, so 65 to 69 are missing and the whole gap
    // lies beyond the first 64 positions.
    EXPECT_TRUE(call(65).Has("missing wide 65 66 67 68 69")) << call(65).All();
    // Sixty-three arguments leave a gap that starts at index 63, the last of the first 64, and
    // runs on to 69. It checks that no index is lost or doubled at that border.
    EXPECT_TRUE(call(63).Has("missing wide 63 64 65 66 67 68 69")) << call(63).All();
}

TEST_F(TablesCallsTest, ACallThatNeverReturnsEndsItsBlockOnlyAsItsLastStatement) {
    // The snippet sets $r to an int in the then branch and to a string in the else branch. After
    // the join, "string" means that the then branch was cut off by the call, and "int|string" that
    // it flowed on.
    const Row rows[] = {
        {"last statement", u"$r = 1; stop();", "string"},
        {"followed by another statement", u"stop(); $r = 1;", "int|string"},
        {"inside an expression", u"$r = 1; $x = [stop()];", "int|string"},
        {"the global abort helper", u"$r = 1; abort();", "string"},
        {"a function that returns", u"$r = 1; answer();", "int|string"},
    };
    // The statement "$q = 0;" comes after the if, so the caret reads the state in which both
    // branches have been merged.
    for (const Row& row : rows)
        EXPECT_EQ(At(u"<?php function f($c) { if ($c) { " + row.Code + u" } else { $r = 'a'; } $q = 0;^ }").Type,
                  row.Type)
            << row.What;
}

/// Asks the whole analysis to stop at its first call, before the callee is read.
class StoppingVisitor final : public TablesAnalysisVisitor {
public:
    // Passes false for the checks, as the test is about which routines get analysed and not about
    // reports. The stop source is borrowed, so it must outlive the analysis.
    StoppingVisitor(LocalsTable& table, std::shared_ptr<const nodes::tables::ITables> tables, std::stop_token stop,
                    std::stop_source* source)
        : TablesAnalysisVisitor(table, std::move(tables), false, std::move(stop)), source_(source) {}
    // The request has to come before the base method, which is where the callee is looked at. The
    // other way round, g could already be analysed by the time the stop is asked for. Asking again
    // at a later call has no further effect.
    TypeRefMask HandleFunctionCall(FunctionCall& x, int32_t branch, Access access) override {
        source_->request_stop();
        return TablesAnalysisVisitor::HandleFunctionCall(x, branch, access);
    }

private:
    std::stop_source* source_;
};

TEST_F(TablesCallsTest, AStopRequestReachesTheCalleesAnalysedOnDemand) {
    auto project = testing::FlowProject::CreateWithLibrary();
    auto file = project->Add(u"/w/a.php", u"<?php function f() { $x = g(); } function g() { return 1; }");
    const auto tables = project->Tables();
    std::stop_source source;
    // The source is captured by reference: the visitor has to trigger the very source whose token
    // is passed to AnalyseRoutine below.
    State::SetVisitorFactory([tables, &source](LocalsTable& table, std::stop_token stop) {
        return std::make_unique<StoppingVisitor>(table, tables, std::move(stop), &source);
    });
    AnalysisChain chain;
    FlowAnalysis::AnalyseRoutine(testing::RoutineNamed(*file, u"f"), tables, chain, source.get_token());
    // A routine without a locals table has not been analysed. Finding none for g shows that the
    // stop requested inside f was seen before its callee was taken up.
    EXPECT_EQ(RoutineHelpers::GetLocalsTable(*testing::RoutineNamed(*file, u"g")), nullptr)
        << "g was analysed after the stop";
    // The chain is created without a token, so this holds only if the analysis handed it the one
    // it was given. Routines analysed on demand along the chain can then see the same request.
    EXPECT_TRUE(chain.StopToken().stop_requested());
}

TEST_F(TablesCallsTest, ClosuresAndInvokableObjectsAreCalledThroughTheirSignatures) {
    // The capture rows never call $c. The by-reference capture still replaces the int by the
    // string assigned in the closure's body, while a plain capture and an arrow function leave the
    // outer $r an int.
    const Row rows[] = {
        {"closure", u"<?php function f() { $f = function (): int { return 1; }; $r = $f();^ }", "int"},
        {"arrow function", u"<?php function f() { $f = fn(string $s): string => $s; $r = $f('a');^ }", "string"},
        {"invokable object", u"<?php function f() { $o = new Invokable(); $r = $o(1);^ }", "float"},
        {"invokable object converted", u"<?php function f() { $o = new Invokable(); $r = $o(...);^ }",
         "(callable(int $n):float)"},
        {"unknown callee", u"<?php function f($m) { $r = $m();^ }", "mixed"},
        {"method named by an expression", u"<?php function f($o, $m) { $r = $o->$m();^ }", "mixed"},
        {"by-reference capture writes back",
         u"<?php function f() { $r = 1; $c = function () use (&$r) { $r = 'a'; };^ }", "string"},
        {"capture by value does not", u"<?php function f() { $r = 1; $c = function () use ($r) { $r = 'a'; };^ }",
         "int"},
        {"arrow functions capture by value", u"<?php function f() { $r = 1; $c = fn() => $r = 'a';^ }", "int"},
        {"global documented by the function", u"<?php /** @global int $g */ function f() { global $g; $r = $g;^ }",
         "int"},
    };
    ExpectTypes(rows);
    // Two things are told about a call through a variable: that its name is an expression, and
    // that its argument was checked against the parameter found in the closure's signature.
    const Answer closure = At(u"<?php function f() { $f = fn(string $s): string => $s; $r = $f('a');^ }");
    EXPECT_TRUE(closure.Hooks.Has("indirect function") && closure.Hooks.Has("param 0")) << closure.Hooks.All();
    EXPECT_TRUE(At(u"<?php function f($o, $m) { $o->$m();^ }").Hooks.Has("indirect method"));
}

TEST_F(TablesCallsTest, MethodsAreResolvedOverTheReceiversClasses) {
    // Declares the three classes a second time, each with a different signature and a string
    // result. The printed type therefore shows which declaration was chosen: "int" for the one in
    // Declarations, "string" for this one, "int|string" for both.
    const std::u16string twice = u"<?php class Twice { public function m($a, $b): string { return ''; } }"
                                 u" class Named { public function m($x, $y = 0): string { return ''; } }"
                                 u" class Dual { public static function both(): string { return ''; } }";
    const auto at = [&](std::u16string code) { return At(std::move(code), u"r", true, twice); };
    // AllFailed marks the row in which no candidate binds cleanly, the one case in which the
    // candidates' errors are expected to come through.
    struct MethodRow {
        const char* What;
        std::u16string Code;
        std::string Type;
        bool AllFailed;
    };
    // For m(1) on Twice, m($a, $b) drops out because it needs two arguments, which leaves int. On
    // Named both declarations take one argument, as $y has a default, but the one with $x has no
    // parameter called a, so m(a: 1) goes to the other.
    const MethodRow rows[] = {
        {"instance method", u"<?php function f() { $r = (new Counter())->next();^ }", "int", false},
        {"static method returning static", u"<?php function f() { $r = Counter::make();^ }", "Counter", false},
        {"of two declarations the one that accepts one argument", u"<?php function f() { $r = (new Twice())->m(1);^ }",
         "int", false},
        {"of two declarations the one that accepts two arguments",
         u"<?php function f() { $r = (new Twice())->m(1, 2);^ }", "string", false},
        {"neither accepts: both, with both reports", u"<?php function f() { $r = (new Twice())->m();^ }", "int|string",
         true},
        {"of two that accept the count, the one that binds cleanly",
         u"<?php function f() { $r = (new Named())->m(a: 1);^ }", "int", false},
        {"called statically from outside: the static one", u"<?php function f() { $r = Dual::both();^ }", "string",
         false},
        {"on an instance: both", u"<?php function f() { $r = (new Dual())->both();^ }", "int|string", false},
        {"undefined, with __call", u"<?php function f() { $r = (new Magic())->nope();^ }", "mixed", false},
        {"undefined", u"<?php function f() { $r = (new Plain())->nope();^ }", "mixed", false},
    };
    for (const MethodRow& row : rows) {
        const Answer answer = at(row.Code);
        EXPECT_EQ(answer.Type, row.Type) << row.What;
        // Every report of a failed candidate is kept when no candidate is
        // clean, none otherwise.
        const std::ptrdiff_t reported = answer.Hooks.Count("error MandatoryParametersMissing");
        // A failing m($a) logs "missing m 0" and a failing m($a, $b) logs "missing m 0 1", so the
        // sum is the number of candidates that failed. Each must have its error passed on when all
        // failed, and none otherwise.
        const std::ptrdiff_t failed = answer.Hooks.Count("missing m 0") + answer.Hooks.Count("missing m 0 1");
        EXPECT_EQ(reported, row.AllFailed ? failed : 0) << row.What << ": " << answer.Hooks.All();
        if (row.AllFailed) {
            // Without this the comparison above could pass as 0 equal to 0. It makes sure that the
            // declaration with two parameters really was tried.
            EXPECT_GE(answer.Hooks.Count("missing m 0 1"), 1) << row.What;
        }
    }
    // With one argument, m/2 is ruled out by its count before the candidate hook is called, so
    // only the declaration with one parameter appears in the log.
    const Log twiceHooks = at(u"<?php function f() { (new Twice())->m(1);^ }").Hooks;
    EXPECT_TRUE(twiceHooks.Has("method use m") && twiceHooks.Has("candidate Twice::m/1")) << twiceHooks.All();
    EXPECT_FALSE(twiceHooks.Has("candidate Twice::m/2")) << twiceHooks.All();
    EXPECT_TRUE(at(u"<?php function f() { (new Magic())->nope();^ }").Hooks.Has("magic __call for nope"));
    const Log plain = at(u"<?php function f() { (new Plain())->nope();^ }").Hooks;
    EXPECT_TRUE(plain.Has("unknown nope (method)")) << plain.All();
    EXPECT_FALSE(at(u"<?php function f($o) { $o->nope();^ }").Hooks.Has("unknown nope (method)"))
        << "no class known, nothing to report";
}

TEST_F(TablesCallsTest, AMethodEndsTheFlowByItsFlagsAloneWhateverItsName) {
    // Puts the call at the end of the else branch of a method in a subclass of Counter. $r is an
    // int from the then branch and a string from the else branch, so "int" means that the call
    // ended the flow and "int|string" that it returned.
    const auto run = [](std::u16string call) {
        return At(u"<?php class Ftp extends Counter { public function run($c) { if ($c) { $r = 1; } else { $r = 'a'; " +
                      call + u"; } $q = 0;^ } }",
                  u"r", true, {}, u"run")
            .Type;
    };
    EXPECT_EQ(run(u"$this->abort()"), "int|string") << "a method named abort returns";
    EXPECT_EQ(run(u"$this->stop()"), "int") << "declared never";
    EXPECT_EQ(run(u"$this->fail()"), "int|string") << "documented never: an override may return";
    EXPECT_EQ(run(u"abort()"), "int") << "the global helper";
}

TEST_F(TablesCallsTest, CallableValuesInVariablesResolveByTheirAnalysedTypes) {
    auto project = testing::FlowProject::CreateWithLibrary();
    project->Add(u"/w/decl.php", std::u16string(Declarations));
    // The bare statements "$g; $i; $o;" have no effect in PHP. They provide expressions to resolve
    // at a point where the variables already have their types.
    auto file = project->Add(u"/w/a.php", u"<?php function f(Counter $o, Invokable $i) {"
                                          u" $c = [$o, 'next']; $g = function (int $a) { return 1; }; $g; $i; $o; }");
    // Gives the name and parameter count of the callable found, such as "next/0", or "(none)" if
    // the expression does not resolve. It receives only the project and the expression, and this
    // test runs no analysis of its own beforehand.
    const auto resolve = [&](const Expression* expression) -> std::string {
        std::shared_ptr<const nodes::tables::ITableFunction> callable;
        if (!nodes::ProjectExtension::TryResolveCallable(project.get(), expression, callable))
            return "(none)";
        return Utf8(callable->QualifiedName().Name().View()) + "/" + std::to_string(callable->ParamsCount());
    };
    // In source order: 0 assigns the array, 1 assigns the closure, and 2, 3 and 4 are $g, $i and
    // $o. The closure's body holds just a return, which is not an expression statement, so the
    // count is five.
    std::vector<const Expression*> statements;
    for (LangElement* element : testing::Elements(*const_cast<LangElement*>(file->Element())))
        if (auto* statement = dynamic_cast<ExpressionStmt*>(element))
            statements.push_back(statement->Expression());
    ASSERT_EQ(statements.size(), 5u);
    const auto* array = dynamic_cast<const ValueAssignEx*>(statements[0]);
    ASSERT_NE(array, nullptr);
    // Resolves the array literal on the right of the assignment, a pair of object and method name.
    // Counter::next takes no parameters, hence the 0.
    EXPECT_EQ(resolve(array->RValue()), "next/0") << "the object's class has the method";
    // Only the part from the slash on is compared, so the test does not depend on the name given
    // to a closure.
    EXPECT_EQ(resolve(statements[2]).substr(resolve(statements[2]).find('/')), "/1") << "the closure itself";
    EXPECT_EQ(resolve(statements[3]), "__invoke/1");
    EXPECT_EQ(resolve(statements[4]), "(none)") << "no __invoke";
}

TEST_F(TablesCallsTest, AClosureArgumentIsAnalysedWithTheParametersExpectedType) {
    // The caret is inside the closure, so the closure itself is the routine analysed. Its
    // parameters have no types of their own: int and string come from the callable type documented
    // for the parameter of each2.
    const std::u16string code = u"<?php function f() { each2(function ($a, $b) { $q = 0;^ }); }";
    EXPECT_EQ(At(code, u"a", true, {}, u"{closure}").Type, "int");
    EXPECT_EQ(At(code, u"b", true, {}, u"{closure}").Type, "string");
    // Its return type binds the callee's template.
    EXPECT_EQ(At(u"<?php function f() { $r = made(function () { return 1.5; });^ }").Type, "float");
}

TEST_F(TablesCallsTest, RecursiveCallsOnDemandEndWithBothPasses) {
    // f and g call each other, so analysing f on demand leads to g and back to an f that is still
    // in progress. h stands apart and is used at the end.
    auto project = testing::FlowProject::CreateWithLibrary();
    auto file = project->Add(u"/w/a.php", u"<?php function f($n) { $x = 1; return $n ? g($n - 1) : 1; }"
                                          u" function g($n) { $y = 'a'; return f($n); }"
                                          u" function h() { $k = function () { return 'k'; }; return $k(); }");
    const auto tables = project->Tables();
    State::SetVisitorFactory([tables](LocalsTable& table, std::stop_token stop) {
        return std::make_unique<TablesAnalysisVisitor>(table, tables, false, std::move(stop));
    });
    const auto f = testing::RoutineNamed(*file, u"f"), g = testing::RoutineNamed(*file, u"g");
    AnalysisChain chain;
    // Starting from f has to be enough: g is not asked for by the test, and its table below can
    // only come from the call inside f.
    const auto table = FlowAnalysis::EnsureRoutineAnalysed(f, tables, chain);
    ASSERT_NE(table, nullptr);
    EXPECT_NE(RoutineHelpers::GetLocalsTable(*g), nullptr) << "g was analysed on f's chain";
    EXPECT_FALSE(RoutineAnalysis::IsAnalysisPending(*f));
    EXPECT_FALSE(RoutineAnalysis::IsAnalysisPending(*g));
    // An empty chain shows that each routine entered was also left, and the cleared flag that no
    // unfinished nested result is carried over. The same chain is then reused for h.
    EXPECT_EQ(chain.Count(), 0u);
    EXPECT_FALSE(chain.HasFlag(AnalysisChain::NestedIncomplete));
    // A closure called in its routine gives its own result.
    const auto h = FlowAnalysis::EnsureRoutineAnalysed(testing::RoutineNamed(*file, u"h"), tables, chain);
    ASSERT_NE(h, nullptr);
    // $k() is typed from the body of the closure assigned just before it, which returns 'k', and h
    // passes that type on as its own result.
    EXPECT_EQ(testing::MaskText(static_cast<const LocalsTable&>(*h), h->ResultType()), "string");
}

/// Each routine's variables and result after analysing the file's routines
/// on demand, `entry` first.
std::string AnalyseCycleFrom(const std::u16string& code, const std::vector<std::u16string>& names,
                             std::u16string_view entry) {
    // A fresh project for each run keeps results of an earlier entry point from being found
    // finished, which would hide a dependence on the order.
    auto project = testing::FlowProject::CreateWithLibrary();
    auto file = project->Add(u"/w/a.php", code);
    const auto tables = project->Tables();
    State::SetVisitorFactory([tables](LocalsTable& table, std::stop_token stop) {
        return std::make_unique<TablesAnalysisVisitor>(table, tables, false, std::move(stop));
    });
    AnalysisChain chain;
    // Comes before the loop over the names, so the cycle is entered at the chosen routine. The
    // loop then goes through the routines in a fixed order, and the texts of different entries can
    // be compared directly.
    FlowAnalysis::EnsureRoutineAnalysed(testing::RoutineNamed(*file, entry), tables, chain);
    std::string text;
    for (const auto& name : names) {
        const auto routine = testing::RoutineNamed(*file, name);
        FlowAnalysis::EnsureRoutineAnalysed(routine, tables, chain);
        const auto* table = dynamic_cast<const LocalsTable*>(RoutineHelpers::GetLocalsTable(*routine).get());
        // Builds "f($x: mixed ): K; ", with a blank after each variable, including the last one.
        // The expected strings contain that blank. A routine without a table gives "none", and one
        // still being analysed adds "(in progress) ", so both make the comparison fail.
        text += text::Utf16ToUtf8(name) + "(";
        if (table)
            for (int32_t i = 0; i < table->VarCount(); ++i)
                text += "$" + text::Utf16ToUtf8(table->VarName(i)) + ": " +
                        testing::MaskText(*table, table->GetVarType(table->VarName(i))) + " ";
        text += table ? "): " + testing::MaskText(*table, table->ResultType()) + "; " : "): none; ";
        if (RoutineAnalysis::IsAnalysisPending(*routine))
            text += "(in progress) ";
    }
    // The factory holds the tables of this run's project, and the next run creates another
    // project, so it is removed here and not left to TearDown.
    State::SetVisitorFactory(nullptr);
    return text;
}

TEST_F(TablesCallsTest, ACycleEndsTheSameWhereverItIsEntered) {
    // Routines serves two purposes: the order of printing, and the list of entry points to try.
    struct Row {
        const char* Name;
        const char16_t* Code;
        std::vector<std::u16string> Routines;
        // What the members see of each other is their declared and
        // documented types only.
        const char* Expected;
    };
    // No routine here declares a return type, so calls between members of a cycle give mixed,
    // although each member's own result is exact. In the method row, o is outside the cycle, so $w
    // gets the bool inferred from its body.
    static const Row rows[] = {
        // Entered at f, g used to see f in progress and f the finished g; from
        // g the other way round.
        {"two functions",
         u"<?php class K {} function f() { $x = g(); return new K(); } function g() { $y = f(); return 1; }",
         {u"f", u"g"},
         "f($x: mixed ): K; g($y: mixed ): int; "},
        // Entered at a, c met b finished (a member of the cycle, finished
        // before its entry was), entered at c it met b in progress.
        {"a member met again from another member after its own first pass",
         u"<?php class K {} function a() { $p = b(); $q = c(); return new K(); }"
         u" function b() { $r = a(); return 'b'; } function c() { $s = b(); $t = 2.5; return [1]; }",
         {u"a", u"b", u"c"},
         "a($p: mixed $q: mixed ): K; b($r: mixed ): string; c($s: mixed $t: float ): int[]; "},
        {"a method cycle with a sibling outside it",
         u"<?php class M { function m() { $u = $this->n(); return 1; } function n() { $v = $this->m(); "
         u"$w = $this->o(); return 'n'; } function o() { return true; } }",
         {u"m", u"n", u"o"},
         "m($u: mixed $this: void ): int; n($v: mixed $this: void $w: bool ): string; o(): bool; "},
    };
    // Tries each routine of a row as the entry and expects the same text each time: two runs for
    // the first row and three for each of the others.
    for (const Row& row : rows) {
        for (const auto& entry : row.Routines)
            EXPECT_EQ(AnalyseCycleFrom(row.Code, row.Routines, entry), row.Expected)
                << row.Name << ", entered at " << text::Utf16ToUtf8(entry);
    }
}

/// A method the framework support would add to a model: a plain method
/// wearing the marker.
class EloquentStandIn final : public nodes::tables::ITableFunction, public nodes::tables::IEloquentQueryMethod {
public:
    explicit EloquentStandIn(std::shared_ptr<const ITableFunction> inner) : inner_(std::move(inner)) {}
    nodes::typeref::TypeAliasRefs TypeArguments() const override { return inner_->TypeArguments(); }
    const syntax::QualifiedName& QualifiedName() const override { return inner_->QualifiedName(); }
    nodes::typeref::TypeRefMask GetReturnType(typeref::TypeRefContext& table,
                                              const nodes::typeref::ICallSiteContext* site,
                                              const nodes::typeref::AnalysisContext& analysis) const override {
        return inner_->GetReturnType(table, site, analysis);
    }
    bool ReturnsStatic() const override { return inner_->ReturnsStatic(); }
    bool ReturnsByRef() const override { return inner_->ReturnsByRef(); }
    bool IsPure() const override { return inner_->IsPure(); }
    nodes::NoReturnFlags NoReturnFlags() const override { return inner_->NoReturnFlags(); }
    int32_t ParamsCount() const override { return inner_->ParamsCount(); }
    int32_t RequiredParamsCount() const override { return inner_->RequiredParamsCount(); }
    bool TryGetParamByName(const syntax::VariableName& name, int32_t& index) const override {
        return inner_->TryGetParamByName(name, index);
    }
    nodes::typeref::TypeRefMask GetExpectedParamType(typeref::TypeRefContext& table, int32_t index,
                                                     const nodes::typeref::ICallSiteContext* site) const override {
        return inner_->GetExpectedParamType(table, index, site);
    }
    bool IsParamByRef(int32_t index) const override { return inner_->IsParamByRef(index); }
    bool IsParamVariadic(int32_t index) const override { return inner_->IsParamVariadic(index); }
    // Returns the wrapped method's own member, so whatever is read through it, such as the
    // declaring class or modifiers, is that of the real method.
    const nodes::tables::ITableTypeMember* AsTypeMember() const override { return inner_->AsTypeMember(); }

private:
    std::shared_ptr<const ITableFunction> inner_;
};

TEST_F(TablesCallsTest, AnInstanceMethodCalledStaticallyFromOutsideIsNoCandidate) {
    using helpers::PhpMemberResolution;
    auto project = testing::FlowProject::CreateWithLibrary();
    project->Add(u"/w/model.php",
                 u"<?php /** @method static int fromDoc() */"
                 u" class Model { public function whereName($value) {} public static function make() {}"
                 u" public function withTwo($a, $b = 0, ...$rest) {} }");
    // The three calls pass one, no and three arguments. They supply just the target type and the
    // argument list. The candidate is handed in separately, so the name written in the calls plays
    // no part in the verdict.
    auto file = project->Add(u"/w/a.php", u"<?php function f() { Model::m(1); Model::m(); Model::m(1, 2, 3); }");
    const auto routine = testing::RoutineNamed(*file, u"f");
    // The positions are used as indices below: 0 has one argument, 1 has none and 2 has three.
    std::vector<DirectStMtdCall*> calls;
    for (LangElement* element : testing::Elements(*const_cast<LangElement*>(file->Element())))
        if (auto* call = dynamic_cast<DirectStMtdCall*>(element))
            calls.push_back(call);
    ASSERT_EQ(calls.size(), 3u);
    auto graph = ClassRefGraph::Get(project->Tables());
    const auto& model = (*graph)[syntax::QualifiedName::Parse(u"Model", false)].Declaration();
    ASSERT_NE(model, nullptr);
    const auto method = [&](std::u16string_view name) { return model->GetMethod(syntax::Name(name)); };
    // Asks about one candidate for one of the calls, as seen from f, a plain function. That makes
    // each call a static one from outside the class. The flags are 0 except in the mixin case.
    const auto valid = [&](const nodes::tables::ITableFunction& candidate, uint32_t flags, std::size_t call) {
        return PhpMemberResolution::IsValidMethodCall(*routine, *graph, candidate, flags, calls[call]->TargetType(),
                                                      &calls[call]->CallSignature());
    };
    // whereName takes one argument and call 0 passes one, so the count cannot be the reason for
    // the refusal. Being an instance method is what rules it out, and the next two lines show what
    // lifts that.
    EXPECT_FALSE(valid(*method(u"whereName"), 0, 0)) << "an instance method";
    EXPECT_TRUE(valid(EloquentStandIn(method(u"whereName")), 0, 0)) << "a where-method of a model";
    EXPECT_TRUE(valid(*method(u"whereName"), 8, 0)) << "through a mixin that allows static calls";
    // Paired with the call without arguments because neither fromDoc nor make declares a
    // parameter.
    EXPECT_TRUE(valid(*method(u"fromDoc"), 0, 1)) << "@method static";
    EXPECT_TRUE(valid(*method(u"make"), 0, 1));
    // The argument count: one required, one optional, then variadic.
    EXPECT_FALSE(valid(EloquentStandIn(method(u"withTwo")), 0, 1)) << "too few";
    // One argument meets the single required parameter, and $b falls back on its default.
    EXPECT_TRUE(valid(EloquentStandIn(method(u"withTwo")), 0, 0));
    EXPECT_TRUE(valid(EloquentStandIn(method(u"withTwo")), 0, 2)) << "variadic takes the rest";
    EXPECT_FALSE(valid(EloquentStandIn(method(u"whereName")), 0, 2)) << "too many";
}

TEST_F(TablesCallsTest, NewBindsTheConstructorOfASingleClass) {
    // The argument 5 binds T through the constructor's documented parameter, giving Box<int>. In
    // the union row $o holds an object, and new on it creates an instance of its class, so the
    // result is the union of the possible classes.
    const Row rows[] = {
        {"class without constructor", u"<?php function f() { $r = new NoConstructor();^ }", "NoConstructor"},
        {"template bound by the constructor", u"<?php function f() { $r = new Box(5);^ }", "Box<int>"},
        {"a union of classes", u"<?php function f(Child|Base $o) { $r = new $o();^ }", "Base|Child"},
    };
    ExpectTypes(rows);
    // Both lines are needed: the first shows that the class and its constructor were reported, the
    // second that the argument was then bound to the constructor's parameter.
    const Log bound = At(u"<?php function f() { new WithConstructor(1);^ }").Hooks;
    EXPECT_TRUE(bound.Has("new WithConstructor __construct") && bound.Has("bound __construct")) << bound.All();
    const Log missing = At(u"<?php function f() { new WithConstructor();^ }").Hooks;
    EXPECT_TRUE(missing.Has("missing __construct 0")) << missing.All();
    // The argument has no constructor to go to. The hook for classes without one is called with
    // the signature in place of an ordinary binding.
    const Log without = At(u"<?php function f() { new NoConstructor(1);^ }").Hooks;
    EXPECT_TRUE(without.Has("no constructor NoConstructor")) << without.All();
    // Each class of the union is reported by name, even Child, which neither declares nor inherits
    // a constructor in Declarations.
    const Log unions = At(u"<?php function f(Child|WithConstructor $o) { new $o();^ }").Hooks;
    EXPECT_TRUE(unions.Has("new Child __construct") && unions.Has("new WithConstructor __construct")) << unions.All();
    // The call passes nothing, while the constructor of WithConstructor requires $a. Had that
    // constructor been bound, "missing __construct 0" would be in the log.
    EXPECT_FALSE(unions.Has("missing __construct 0")) << "no constructor is bound for a union";
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
