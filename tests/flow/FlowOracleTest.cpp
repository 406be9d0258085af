// The flow area against PHP 8.2 running the code, all fixtures in one run:
// no executed line lies in a block found unreachable, every line under a
// constant false condition (or behind a jump) is found, and the values the
// analysis folds are the ones `var_export` prints.
#include "../OracleAvailability.h"
#include "FlowOracleSupport.h"
#include "FlowTestSupport.h"

#include "flow/BinaryExEvaluator.h"
#include "flow/PseudoConstEvaluator.h"
#include "flow/RoutineAnalysis.h"
#include "nodes/Routines.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Utf.h"
#include "types/cfg/UnreachableBlockVisitor.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <span>

namespace quorvale::php::controlflow::analysis {
namespace {

using namespace syntax::ast;
using testing::LineOf;
using testing::PhpAvailable;
using testing::SplitOutput;

// `M;` marks a line that may run, `X;` one that never can.
constexpr const char* ReachFixtures[] = {
    R"(<?php
if (0) { X; } elseif (false) { X; } else { M; }
if (1) { M; } else { X; }
if ('0') { X; }
if ('a') { M; } else { X; }
if (null) { X; }
while (false) { X; }
while (0.0) { X; }
M;
)",
    R"(<?php
function r1($x) { M;
    if ($x) { M; return 1; X; }
    M;
    for ($i = 0; $i < 3; $i++) { M;
        if ($i == 1) { M; continue; X; }
        if ($i == 2) { M; break; X; }
    }
    M;
    return 0;
    X;
}
r1(0); r1(1);
M;
)",
    R"(<?php
function r2() { M;
    foreach ([1, 2] as $v) { M;
        foreach ([1, 2] as $w) { M;
            if ($w == 2) { M; continue 2; X; }
            if ($v == 2) { M; break 2; X; }
        }
        M;
    }
    M;
    do { M; } while (0);
    M;
}
r2();
M;
)",
    R"(<?php
function r3($x) { M;
    switch ($x) {
        case 1: M;
        case 2: M; break;
        default: M; return;
    }
    M;
    try { M;
        if ($x == 1) { M; throw new Exception('e'); X; }
        M;
    } catch (Exception $e) { M;
    } finally { M;
    }
    M;
}
r3(1); r3(2); r3(3);
M;
)",
    R"(<?php
function r4($x) { M;
    try { M;
        return $x;
    } finally { M;
    }
    X;
}
function r5() { M;
    try { M; } finally { M; return 5; }
    X;
}
function r8() { M;
    try { M;
        return 8;
        X;
    } catch (Exception $e) { M;
    }
}
r4(1); r5(); r8();
M;
)",
    R"(<?php
function r6() { M;
    $i = 0;
    goto skip;
    X;
    skip: M;
    $i++;
    if ($i < 2) { M; goto skip; }
    static $s = 1;
    global $g;
    unset($s);
    echo 'x', "\n";
    M;
}
r6();
function r7() { M;
    throw new LogicException('l');
    X;
}
try { r7(); } catch (LogicException $e) { M; }
M;
)",
};

std::string Expand(std::string fixture) {
    for (const char* marker : {"M;", "X;", "D;"}) {
        const std::string replacement = std::string("echo '") + marker[0] + "', __LINE__, \"\\n\";";
        // The search restarts from the beginning each time. It ends because the inserted text has
        // a quote after the letter, never a semicolon, so no replacement makes a new marker.
        for (std::size_t at; (at = fixture.find(marker)) != std::string::npos;)
            fixture.replace(at, 2, replacement);
    }
    return fixture;
}

/// The marker statements in blocks found unreachable, over global code and
/// every function: the lines of the M markers and the offsets of the X ones.
struct Dead {
    // Lines, because a line number is all PHP's output gives. When two M markers share a line, as
    // in `if ($x) { M; } else { M; }`, one of them in a dead block is enough to put the line here,
    // so if that line runs both must be found reachable.
    std::set<int32_t> MarkerLines;
    // Offsets, because an X often shares its line with an M, as in `if (1) { M; } else { X; }`.
    // Only the offset tells which of the two statements lies in the dead block.
    std::set<int32_t> NeverOffsets;
    /// Of the D markers: lines that never run where the analysis may or may
    /// not know it.
    std::set<int32_t> MaybeOffsets;
};

// Recognises a marker by the source text at the statement's start, which must match the spelling
// Expand writes: `echo 'M'` and so on. Change one and the other must follow. The span is checked
// first because `substr` throws when the start lies past the end of the text.
bool IsMarker(std::u16string_view code, const Statement& statement, char16_t kind) {
    const std::u16string prefix = std::u16string(u"echo '") + kind + u"'";
    const syntax::Span span = statement.Span();
    return span.IsValid() && code.substr(static_cast<std::size_t>(span.Start()), prefix.size()) == prefix;
}

/// With `typed`, each routine is first analysed by the visitor every
/// analysis gets, so the conditions carry the values it found.
Dead DeadMarkers(const testing::ParsedCode& parsed, bool typed = false) {
    Dead dead;
    const std::u16string_view code = parsed.Unit->Code();
    // Sorts the marker statements of one graph's dead blocks into the three sets. It is shared by
    // both modes below, which differ only in how the graph comes about and whether values were
    // worked out on it first.
    auto collect = [&](ControlFlowGraph& graph) {
        const auto result = UnreachableBlockVisitor::CollectUnreachableBlocks(graph);
        // An overflow fails the test but does not stop it, so whatever blocks were returned are
        // still collected.
        EXPECT_FALSE(result.Overflow);
        for (const Block* block : result.UnreachableBlocks)
            for (const Statement* statement : block->Statements()) {
                if (IsMarker(code, *statement, u'M'))
                    dead.MarkerLines.insert(LineOf(code, statement->Span().Start()));
                if (IsMarker(code, *statement, u'X'))
                    dead.NeverOffsets.insert(statement->Span().Start());
                if (IsMarker(code, *statement, u'D'))
                    dead.MaybeOffsets.insert(statement->Span().Start());
            }
    };
    // Global code comes first, then every function declaration with a body. Methods and closures
    // are not added, so markers in a reachability fixture belong in global code or in plain
    // functions.
    std::vector<LangElement*> routines{&parsed.Root()};
    for (FunctionDecl* function : parsed.All<FunctionDecl>())
        if (function->Body())
            routines.push_back(function);
    for (LangElement* element : routines) {
        if (typed) {
            // Each routine gets a new chain. It is declared before the analysis that is given it,
            // so it is also destroyed after it.
            AnalysisChain chain;
            auto analysis = State::CreateAnalysis(RoutineFactory::CreateRoutine(*element), nullptr, chain);
            // The variables are set up in the initial state before the graph is analysed, since
            // AnalyseGraph starts from that state.
            State::InitVariables(*analysis->Table, *analysis->Initial, nullptr);
            EXPECT_TRUE(analysis->Visitor->AnalyseGraph(*analysis->Graph, *analysis->Initial, false));
            // Collected from the very graph that was just analysed. A graph built anew from the
            // statements would not have been through this analysis.
            collect(*analysis->Graph);
            continue;
        }
        // The cast gives null for global code, whose statements then come from the root. Nothing
        // is analysed in this mode, so only what the graph itself can tell about conditions and
        // jumps counts.
        auto* function = dynamic_cast<FunctionDecl*>(element);
        auto graph = ControlFlowGraph::Build(function ? function->Body()->Statements() : parsed.Root().Statements());
        collect(*graph);
    }
    return dead;
}

/// Runs the fixtures and compares: no line PHP ran lies in a block found
/// unreachable, and every X marker is found. Gives how many D markers were
/// found, of how many.
std::pair<int32_t, int32_t> CheckReachability(std::span<const char* const> fixtures, bool typed) {
    // Lives to the end of the function because the paths of its files are needed again when the
    // sources are parsed, after PHP has run.
    testing::PhpFixtures work;
    std::vector<std::string> sources;
    for (const char* fixture : fixtures)
        sources.push_back(Expand(fixture));
    const auto output = SplitOutput(work.RunAll(sources));
    // First is the D markers found dead, second all D markers seen.
    std::pair<int32_t, int32_t> maybe{0, 0};
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // A failure below then shows the expanded source, whose lines are the ones the messages
        // name.
        SCOPED_TRACE(sources[i]);
        auto parsed = testing::Parse(text::Utf8ToUtf16(sources[i]), text::Utf8ToUtf16(work.PathOf(i)));
        const Dead dead = DeadMarkers(parsed, typed);
        std::set<int32_t> executed;
        for (const std::string& line : output.at(static_cast<int>(i))) {
            if (line.size() > 1 && line[0] == 'M')
                executed.insert(std::stoi(line.substr(1)));
            else
                EXPECT_TRUE(line == "x" || line.find("Exception") != std::string::npos) << "unexpected: " << line;
        }
        // Without this, a fixture that printed nothing would pass the next loop without a single
        // comparison.
        EXPECT_FALSE(executed.empty());
        for (int32_t line : executed)
            EXPECT_FALSE(dead.MarkerLines.count(line)) << "line " << line << " runs but lies in an unreachable block";
        // Every X marker (PHP never printed one) is found.
        const std::u16string_view code = parsed.Unit->Code();
        // Walks the echo statements of the tree rather than the dead set, so an X the analysis
        // missed is noticed as absent. The M check above goes the other way and catches live code
        // called dead.
        for (EchoStmt* echo : parsed.All<EchoStmt>()) {
            if (IsMarker(code, *echo, u'X')) {
                EXPECT_TRUE(dead.NeverOffsets.count(echo->Span().Start()))
                    << "line " << LineOf(code, echo->Span().Start()) << " never runs but is not found";
            }
            if (IsMarker(code, *echo, u'D')) {
                ++maybe.second;
                // `count` on a set gives 0 or 1, so this adds one for each D marker found. A D
                // that is not found fails nothing.
                maybe.first += static_cast<int32_t>(dead.MaybeOffsets.count(echo->Span().Start()));
            }
        }
    }
    return maybe;
}

// Runs without the value analysis, so each X here must follow from a literal condition, such as
// `if ('0')`, or from a jump, such as the code behind `continue 2`.
TEST(FlowOracleTest, UnreachableBlocksAgreeWithExecution) {
    if (!PhpAvailable())
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    CheckReachability(ReachFixtures, false);
}

// Conditions whose values only the expression analysis knows: variables
// assigned false, true or null, negations and folded operators, also inside
// loops that come back to a condition with another value. X marks what the
// analysis must find; D what never runs but it need not know.
constexpr const char* ValueReachFixtures[] = {
    R"(<?php
function v1($x) { M;
    $f = false;
    if ($f) { X; } else { M; }
    $t = true;
    if ($t) { M; } else { X; }
    $n = null;
    if ($n) { X; } else { M; }
    if ($n === null) { M; } else { X; }
    if (1 === '1') { X; } else { M; }
    if (null !== false) { M; } else { X; }
    if ($t === true) { M; } else { X; }
    if (1 + 1 === 3) { D; } else { M; }
    if (1 + 1 == 3) { D; } else { M; }
    if (2 * 3 === 6) { M; } else { D; }
    if (!$t) { D; } else { M; }
    if (!$f) { M; } else { D; }
    if (!true) { D; }
    if ($t && $f) { D; } else { M; }
    if ($f || $t) { M; } else { D; }
    $s = 'a' . 'b';
    if ($s === 'ab') { M; } else { D; }
    $z = 0;
    while ($z) { X; }
    if ($x) { M; } else { M; }
    $f = $x;
    if ($f) { M; } else { M; }
    M;
}
v1(0); v1(1);
)",
    R"(<?php
function v2() { M;
    $a = false;
    for ($i = 0; $i < 3; $i++) { M;
        if ($a) { M; } else { M; }
        $a = true;
    }
    $b = null;
    $n = 0;
    while ($n < 3) { M;
        $n++;
        if ($b === null) { M; } else { M; }
        if ($b) { M; }
        $b = 1;
    }
    $c = true;
    do { M;
        if (!$c) { M; }
        $c = false;
    } while ($n-- > 0);
    M;
}
v2();
)",
};

// Runs the typed mode, where `$f = false; if ($f) { X; }` must be found dead. The loops in v2
// check the opposite: `$a` is false on the first round and true on later ones, so neither branch
// of `if ($a)` may be called dead.
TEST(FlowOracleTest, BranchesDeadThroughValuesAgreeWithExecution) {
    if (!PhpAvailable())
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    const auto [found, of] = CheckReachability(ValueReachFixtures, true);
    // The D figures are only printed, not asserted, so folding more or fewer operators changes the
    // number but not the result of the test.
    std::printf("lines that never run where the analysis need not know: %d of %d found\n", found, of);
}

// Each `V(<expression>);` prints the line and PHP's `var_export` of it.
constexpr const char* ValueFixtures[] = {
    R"(<?php
namespace App\Sub;
V('a' . 'b');
V(__NAMESPACE__);
V(__FILE__);
V(__DIR__);
V(__DIR__ . '/a/very/long/path/below/the/folder.php');
V(1 === '1');
V(1 === 1);
V(null == null);
V(7 == 7);
V(8 != 8);
V(false && f());
V(0 || '');
V('x' || f());
V(null === false);
V('1' !== '1');
function f() {
    V(__FUNCTION__);
    V(__METHOD__);
    V(__NAMESPACE__);
    return 1;
}
f();
class K {
    function m() {
        V(__FUNCTION__);
        V(__METHOD__);
        V(__CLASS__);
        V(__NAMESPACE__);
        $c = function () {
            V(__FUNCTION__);
            V(__METHOD__);
            V(__DIR__);
            V(__NAMESPACE__);
        };
        $c();
    }
}
(new K)->m();
trait T {
    function t() {
        V(__FUNCTION__);
        V(__METHOD__);
        V(__TRAIT__);
        V(__NAMESPACE__);
    }
}
class U { use T; }
(new U)->t();
)",
    R"(<?php
V(__NAMESPACE__);
function g() {
    V(__FUNCTION__);
    V(__METHOD__);
}
g();
class L {
    static function s() {
        V(__METHOD__);
        V(__CLASS__);
    }
}
L::s();
)",
};

// Turns `V(x)` into `\var_export_line(__LINE__, x)`. The leading backslash names the global
// function even from inside `namespace App\Sub`. The new text holds no capital V before a bracket,
// so the loop ends, and it stays on one line, so line numbers are kept.
std::string ExpandValues(std::string fixture) {
    for (std::size_t at; (at = fixture.find("V(")) != std::string::npos;)
        fixture.replace(at, 2, "\\var_export_line(__LINE__, ");
    return fixture;
}

// Writes a value the way `var_export` does, so the two texts can be compared directly. The cases
// follow the order of the variant: null, int, double, bool, string. A double falls to the default,
// whose text equals no `var_export` output, so a folded float would fail the comparison instead of
// passing unnoticed.
std::string Export(const ExpressionValue::Value& value) {
    switch (value.index()) {
    case 0:
        return "NULL";
    case 1:
        return std::to_string(std::get<int64_t>(value));
    case 3:
        return std::get<bool>(value) ? "true" : "false";
    case 4: {
        std::string text = "'";
        // Quotes and backslashes are escaped as PHP does, so the namespace App\Sub becomes
        // 'App\\Sub'. Going byte by byte over UTF-8 is fine, since neither character can occur
        // inside a multi-byte sequence.
        for (char c : text::Utf16ToUtf8(std::get<std::u16string>(value))) {
            if (c == '\'' || c == '\\')
                text += '\\';
            text += c;
        }
        return text + "'";
    }
    default:
        return "(float)";
    }
}

/// Our value of an argument: magic constants through the routine that holds
/// them, operators folded inner first.
std::optional<ExpressionValue::Value> Evaluate(Expression* expression, const IRoutine& routine) {
    // `__DIR__` is read without the routine; the other magic constants are given it, because a
    // value like `__METHOD__` depends on where the constant stands.
    if (auto* use = NodeCast<PseudoConstUse>(expression))
        return use->Type() == PseudoConstUseTypes::Dir ? ExpressionValue::GetValue(use)
                                                       : PseudoConstEvaluator::GetValue(*use, routine);
    if (auto* binary = NodeCast<BinaryEx>(expression)) {
        typeref::TypeRefContext context;
        auto left = Evaluate(binary->Left(), routine), right = Evaluate(binary->Right(), routine);
        // The array follows the variant's index order (null, int, double, bool, string), the same
        // order Export relies on. A string has index 4 and picks the string mask. An operand
        // without a value becomes mixed, so the evaluator is still called and can decide from the
        // other side alone, as `false && f()` allows.
        auto maskOf = [&](const std::optional<ExpressionValue::Value>& value) {
            if (!value)
                return nodes::typeref::TypeRefMask::Mixed();
            const nodes::typeref::TypeRefMask byKind[] = {context.GetNullTypeMask(), context.GetIntTypeMask(),
                                                          context.GetDoubleTypeMask(), context.GetBooleanTypeMask(),
                                                          context.GetStringTypeMask()};
            return byKind[value->index()];
        };
        // True only when the left operand is itself a magic constant, as in `__DIR__ . '/a'`. With
        // a longer chain the left operand is another binary expression, and this is false.
        const bool pseudo = NodeCast<PseudoConstUse>(binary->Left()) != nullptr;
        return BinaryExEvaluator::Evaluate(context, binary->Operation(), left, right, maskOf(left), maskOf(right),
                                           pseudo);
    }
    return ExpressionValue::GetValue(expression);
}

// Matches the two sides by line number: PHP's output is grouped by the line it printed, and each
// rewritten call in the parsed tree looks up its own line. Each `V(` therefore needs a line to
// itself and must run exactly once.
TEST(FlowOracleTest, FoldedValuesAndMagicConstantsMatchPhp) {
    if (!PhpAvailable())
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    testing::PhpFixtures work;
    std::vector<std::string> sources;
    for (const char* fixture : ValueFixtures)
        sources.push_back(ExpandValues(fixture));
    const auto output = SplitOutput(work.RunAll(sources));
    int compared = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        std::map<int32_t, std::vector<std::string>> printed;
        for (const std::string& line : output.at(static_cast<int>(i))) {
            // The first colon ends the line number. Later ones belong to the value, as in
            // 28:'App\\Sub\\K::m', which splits into 28 and the quoted method name.
            const std::size_t colon = line.find(':');
            ASSERT_NE(colon, std::string::npos) << line;
            printed[std::stoi(line.substr(0, colon))].push_back(line.substr(colon + 1));
        }
        auto parsed = testing::Parse(text::Utf8ToUtf16(sources[i]), text::Utf8ToUtf16(work.PathOf(i)));
        const std::u16string_view code = parsed.Unit->Code();
        for (DirectFcnCall* call : parsed.All<DirectFcnCall>()) {
            // Skips the fixtures' own calls, such as `f()`. The rewritten calls have two
            // arguments, `__LINE__` and then the expression to check.
            if (call->SimpleName() != std::u16string_view(u"var_export_line") ||
                call->CallSignature().Parameters().size() != 2)
                continue;
            const int32_t line = LineOf(code, call->Span().Start());
            Expression* argument = call->CallSignature().Parameters()[1].Expression();
            // The routine around the call, not the file's global code, so that `__FUNCTION__`
            // inside a method or a closure is evaluated for that method or closure.
            auto routine = RoutineFactory::GetContainingRoutine(call);
            ASSERT_TRUE(routine);
            auto ours = Evaluate(argument, *routine);
            // An expression the analysis cannot fold is passed over, not failed; the minimum at
            // the end keeps this from hiding a general loss of values.
            if (!ours)
                continue;
            // Exactly one value is expected. A line that was never printed gets an empty list from
            // `operator[]` and fails here, before its first entry is read.
            ASSERT_EQ(printed[line].size(), 1u) << "line " << line;
            EXPECT_EQ(Export(*ours), printed[line][0]) << "line " << line;
            ++compared;
        }
    }
    // The fixtures hold 35 `V(` expressions, so at most five may go without a value.
    EXPECT_GE(compared, 30) << "most values are known here";
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
