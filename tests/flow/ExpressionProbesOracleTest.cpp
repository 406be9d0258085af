// Expression inference against PHP 8.2 running the code, every program in one
// PHP process. At each probe `Q(<id>, get_defined_vars());` PHP prints what
// each local holds; the analysis answers the state just before the probe.
// Sound means: the runtime type is one of the mask's types (or the mask is
// mixed), a value the state knows is the value PHP holds, and a probe PHP
// reaches is one the analysis reaches.
#include "../OracleAvailability.h"
#include "FlowOracleSupport.h"
#include "FlowTestSupport.h"
#include "ProbeProgramsSupport.h"
#include "ProbeTypesSupport.h"

#include "flow/RoutineAnalysis.h"
#include "nodes/Routines.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "text/Utf.h"
#include "types/ITypeRef.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace quorvale::php::controlflow::analysis {
namespace {

using namespace syntax::ast;
using nodes::typeref::TypeRefMask;
using testing::IsObject;
using testing::MaskAdmits;
using testing::Observations;
using testing::Observed;
using testing::ReadObservations;

/// The value as the probe prints it.
std::string ValueText(const FactValue& value) {
    switch (value.index()) {
    case 0:
        return "N";
    case 1:
        return "I" + std::to_string(std::get<int64_t>(value));
    case 3:
        return std::get<bool>(value) ? "B1" : "B0";
    case 4: {
        static constexpr char digits[] = "0123456789abcdef";
        std::string hex = "S";
        for (unsigned char c : text::Utf16ToUtf8(std::get<std::u16string>(value))) {
            hex += digits[c >> 4];
            hex += digits[c & 15];
        }
        return hex;
    }
    default:
        return "-"; // floats are not printed
    }
}

struct Finding {
    std::string Where; // the source lines before the probe
    std::string What;
};

/// The `count` lines before the one at `offset`, and that line up to it.
std::string LinesBefore(std::u16string_view code, int32_t offset, int32_t count) {
    std::size_t start = static_cast<std::size_t>(offset);
    for (int32_t n = 0; start > 0; --start)
        if (code[start - 1] == u'\n' && ++n > count)
            break;
    return text::Utf16ToUtf8(code.substr(start, static_cast<std::size_t>(offset) - start));
}

struct ProbeFigures {
    int32_t Probes = 0;  // probe sites PHP reached
    int32_t Checked = 0; // (probe, local, runtime type) triples compared
    int32_t Typed = 0;   // of them, with a mask other than mixed
    int32_t Values = 0;  // known values compared
    std::vector<Finding> Unsound;
    /// Findings at probes listed as exceptions, with the rule at fault.
    std::vector<Finding> Excepted;
    /// The listed probes that had a finding.
    std::set<int32_t> ExceptedProbes;
};

/// The rule at fault for findings at a local the table marks as a reference.
constexpr const char* ReferenceRule =
    "a reference (=&, &$a[0], a by-reference use or foreach) marks the local but keeps its own type: a write "
    "through the other name changes it unseen";

/// Probes whose findings are known faults of a rule: probe id to the rule.
using Exceptions = std::map<int32_t, std::string>;

/// Compares every probe of `sources` with what PHP printed for them.
ProbeFigures CheckProbes(const std::vector<std::string>& sources, const std::map<int, std::vector<std::string>>& output,
                         const testing::PhpFixtures& files, const Exceptions& exceptions = {}) {
    ProbeFigures figures;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        Observations observations;
        if (auto found = output.find(static_cast<int>(i)); found != output.end()) {
            ReadObservations(found->second, observations);
            for (const std::string& line : found->second)
                EXPECT_EQ(line.find("Error"), std::string::npos) << "fixture " << i << ": " << line;
        }
        std::optional<testing::ParsedCode> parsing;
        try {
            parsing = testing::Parse(text::Utf8ToUtf16(sources[i]), text::Utf8ToUtf16(files.PathOf(i)));
        } catch (const std::runtime_error&) {
            ADD_FAILURE() << "fixture " << i << " does not parse:\n" << sources[i];
            continue;
        }
        const testing::ParsedCode& parsed = *parsing;
        const std::u16string_view code = parsed.Unit->Code();
        for (DirectFcnCall* call : parsed.All<DirectFcnCall>()) {
            if (call->SimpleName() != std::u16string_view(u"Q") || call->CallSignature().Parameters().empty())
                continue;
            const auto* literal = NodeCast<LongIntLiteral>(call->CallSignature().Parameters()[0].Expression());
            if (!literal)
                continue;
            const auto seen = observations.find(static_cast<int32_t>(literal->Value()));
            if (seen == observations.end())
                continue; // PHP never got there
            ++figures.Probes;
            const int32_t position = call->Span().Start();
            auto routine = RoutineFactory::GetContainingRoutine(call);
            auto result = State::AnalyseStateAt(nullptr, position, routine, nullptr, 1);
            const std::string where = LinesBefore(code, position, 3) + "<probe " + std::to_string(literal->Value()) +
                                      " of fixture " + std::to_string(i) + ">";
            const auto excepted = exceptions.find(static_cast<int32_t>(literal->Value()));
            auto& probeFindings = excepted == exceptions.end() ? figures.Unsound : figures.Excepted;
            const std::size_t listedBefore = figures.Excepted.size();
            const std::string probeRule = excepted == exceptions.end() ? "" : " (" + excepted->second + ")";
            if (!result.Reached)
                probeFindings.push_back({where, "PHP reaches the probe, the analysis does not" + probeRule});
            const LocalsTable& table = *result.Analysis->Table;
            for (const auto& [name, runs] : seen->second) {
                const int32_t index = table.GetVarIndex(text::Utf8ToUtf16(name));
                if (index < 0) {
                    probeFindings.push_back({where, "$" + name + " is no local of the analysis" + probeRule});
                    continue;
                }
                const TypeRefMask mask = result.State->GetVarTypeAt(index);
                // A write through another name of a reference changes the
                // local behind the analysis's back.
                const bool aliased = excepted == exceptions.end() && table.References().Test(index);
                auto& findings = aliased ? figures.Excepted : probeFindings;
                const std::string rule = aliased ? std::string(" (") + ReferenceRule + ")" : probeRule;
                FactValue value;
                const bool known = result.State->TryGetVarValue(text::Utf8ToUtf16(name), value);
                for (const Observed& run : runs) {
                    ++figures.Checked;
                    figures.Typed += !mask.IsMixed() && !table.Context().IsMixed(mask);
                    if (!MaskAdmits(table.Context(), mask, run))
                        findings.push_back({where, "$" + name + " is " + testing::MaskText(table, mask) + ", PHP has " +
                                                       run.Type + (IsObject(run) ? " " + run.Ancestry.front() : "") +
                                                       " " + run.Value + rule});
                    if (known) {
                        ++figures.Values;
                        const std::string ours = ValueText(value);
                        if (ours != "-" && run.Value != "-" && ours != run.Value)
                            findings.push_back(
                                {where, "$" + name + " has the value " + ours + ", PHP has " + run.Value + rule});
                    }
                }
            }
            if (excepted != exceptions.end() && figures.Excepted.size() > listedBefore)
                figures.ExceptedProbes.insert(excepted->first);
        }
    }
    return figures;
}

void Report(const char* what, const ProbeFigures& figures) {
    std::printf("%s: %d probes reached, %d local types compared (%d not mixed), %d values, %zu unsound, %zu at "
                "listed exceptions\n",
                what, figures.Probes, figures.Checked, figures.Typed, figures.Values, figures.Unsound.size(),
                figures.Excepted.size());
    std::map<std::string, int32_t> byRule;
    for (const Finding& finding : figures.Excepted)
        ++byRule[finding.What.substr(finding.What.find(" (", finding.What.find("PHP has")))];
    for (const auto& [rule, count] : byRule)
        std::printf("  %d at%s\n", count, rule.c_str());
    // All of them, for the one who mends the rules at fault.
    std::ofstream all(std::string(QV_BINARY_DIR) + "/flow-probes-" + what + ".txt");
    for (const Finding& finding : figures.Unsound)
        all << finding.What << "\n" << finding.Where << "\n\n";
    // One report per source place is enough to see the fault.
    std::set<std::string> shown;
    for (const Finding& finding : figures.Unsound)
        if (shown.insert(finding.Where + finding.What).second && shown.size() <= 40)
            ADD_FAILURE() << finding.What << "\n" << finding.Where;
}

class ExpressionProbesOracleTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::PhpAvailable())
            QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    }
};

TEST_F(ExpressionProbesOracleTest, GeneratedProgramsAreTypedSoundly) {
    int32_t probe = 1;
    const auto sources = testing::GenerateProbePrograms(0x51ab1e5eedull, 60, probe);
    testing::PhpFixtures files;
    const auto output = testing::SplitOutput(files.RunAll(sources, testing::ProbePrelude, true));
    const ProbeFigures figures = CheckProbes(sources, output, files);
    Report("generated", figures);
    // PHP ran most of the programs' probes: a generator that writes code PHP
    // rejects would make every check vacuous.
    EXPECT_GT(figures.Probes, probe / 2);
}

// Fixtures of the edge cases: "P;" is a probe; "P!<n>;" a probe at which a
// finding is a known fault of rule n of `ExceptionRules` (reported, not failed).
constexpr const char* ExceptionRules[] = {
    /* 0 */
    "++ and -- of a bool, and -- of null or of a non-numeric string, leave it as it is in PHP; the rule "
    "gives numbers",
    /* 1 */ "++ and -- of a mixed operand give int; PHP keeps floats, and strings and null as rule 0 says",
    /* 2 */ "a read of a local no path assigned has no type at all; PHP reads null",
    /* 3 */ "the right side of ?? and ?\?= is taken to run always, so what it assigns is taken as certain",
    /* 4 */
    "each arm of match (true) starts from the state after the subject: the next arm does not see what a "
    "failed arm's condition assigned",
    /* 5 */ "int arithmetic that overflows gives a float in PHP; the rule gives int",
    /* 6 */
    "an item of a string is a one-character string; the rule gives only the arrays' element types of a "
    "mask of strings and arrays",
};

constexpr const char* EdgeFixtures[] = {
    // Literals, arrays, shapes and destructuring.
    R"(<?php
function e1($p) { P;
    $a = "12"; P;
    $b = "1.5e3"; P;
    $c = "abc"; P;
    $d = " 12 "; P;
    $a = []; P;
    $a[] = 1; P;
    $a[] = 'x'; P;
    $b = $a[1]; P;
    $a = ['k' => 1, 'j' => 'x']; P;
    $b = $a['k']; P;
    $c = $a['j']; P;
    [$b, $c] = [1, 'a']; P;
    ['x' => $d] = ['x' => 2.5]; P;
    ['k' => $d] = $a; P;
    [$b, [$c, $d]] = [null, [true, 'z']]; P;
    $c = null; $d = null; P;
    [, $b] = $p; P;
    $a = [[1, [2, [3]]]]; P;
    $b = $a[0][1][1][0]; P;
}
e1([1, 2]); e1(null);
)",
    // Increments, decrements and compound assignments.
    R"(<?php
function e2($p) { P;
    $a = 5; $a++; P;
    $b = 1.5; $b++; P;
    $c = 'a'; $c++; P;
    $d = '1.5'; $d++; P;
    $a = null; $a++; P;
    $c = 'z'; --$c; P!0;
    $c = null; P;
    $d = true; $d++; P!0;
    $d = null; P;
    $a = null; $a--; P;
    $b = $p; $b++; P!1;
    $b = null; P;
    $a = 2 ** -1; P;
    $a = 9223372036854775807 + 1; P!5;
    $a = null; P;
    $a = $p ? null : 'x'; P;
    $a .= 1; P;
    $b = $p ? null : 's'; P;
    $b ??= 5; P;
    $c = 3; $c += 1.5; P;
    $d = [1]; $d += ['k' => 'x']; P;
    $a = 7; $a /= 2; P;
    $c = 10; $c %= 3; P;
    $d = '5'; $d *= 2; P;
    $a = 'abc'; $a |= 'd'; P;
    $b = 6; $b <<= 2; P;
    $c = -$p; P;
    $d = +'1.5'; P;
}
e2(0); e2(1); e2(2.5);
)",
    // Closures, casts, annotations and indirect variables.
    R"(<?php
function e3($p) { P;
    $fn = fn() => 1; P;
    $fn = strlen(...); P;
    $a = function () { return 1; }; P;
    $b = (int)'12abc'; P;
    $c = (float)$p; P;
    $d = (string)$p; P;
    $a = (bool)$p; P;
    $b = (array)$p; P;
    $c = (object)$p; P;
    $d = new B;
    /** @var A $d */
    $a = $p; P;
    $b = "x{$p}y"; P;
    $c = `echo 1`; P;
    $d = print 'x'; P;
    ${'a'} = 2.5; P;
    unset($a); P;
    $b = $p ? $a : 1; P!2;
    $d ??= $a; P!2;
    $b = 1; $d = 'x';
    $c = $b ?? ($d = 2.5); P!3;
    $d = 'x';
    $c = match (true) { ($d = 5) > 9 => 'big', default => $d }; P!4;
    $a = 5;
    [$b, $c] = $a; P;
    $a = $p ? 'xyz' : [1];
    $b = $a[0] ?? 1; P!6;
}
e3(0); e3('7');
)",
    // Narrowing by comparisons, isset, instanceof, && and match.
    R"(<?php
function e4($p) { P;
    $a = $p ? null : 'x';
    if ($a === null) { P; } else { P; }
    if (null !== $a) { P; } else { P; }
    $b = $p ? 'a' : 5;
    if ($b == 'a') { P; } else { P; }
    $c = $p ? 'A' : 7;
    if ($c === A::class) { P; } else { P; }
    if (isset($d)) { P; } else { P; }
    $d = $p ? 1 : null;
    if (isset($d)) { P; } else { P; }
    $a = $p ? ['k' => 1] : [];
    if (!isset($a['k'])) { P; } else { P; $b = $a['k']; P; }
    $v = $p ? new B : new C;
    $b = $v instanceof A ? $v : null; P;
    if (!($v instanceof A)) { P; } else { P; }
    if (($c = $v) instanceof C) { P; } else { P; }
    $a = $p ? 1 : 0;
    $b = $p ? 'x' : '';
    if ($a && $b) { P; } else { P; }
    if ($a || $b) { P; } else { P; }
    if (!$a) { P; } else { P; }
    $c = match (true) { $v instanceof A => $v, default => 0 }; P;
    $d = match ($a) { 1 => 'one', 0 => 0.5 }; P;
    $b = $a ?: 'zero'; P;
    $c = $d ?? 'none'; P;
    if (empty($b)) { P; } else { P; }
    if ($a < 1) { P; } else { P; }
}
e4(0); e4(1);
)",
    // Loose comparisons hold for values of other types: '' == null,
    // 0 == null, [] == null, false == null, '5' == 5, true == 'a', '1e1' == '10'.
    R"(<?php
function e5($p) { P;
    $a = $p ? [] : [1];
    if ($a == null) { P; } else { P; }
    $b = $p ? '' : 'x';
    if ($b == null) { P; } else { P; }
    $c = $p ? 0 : 3;
    if ($c == null) { P; } else { P; }
    $d = $p ? false : true;
    if ($d == null) { P; } else { P; }
    $a = $p ? '5' : 'x';
    if ($a == 5) { P; if ($a === '5') { P; } else { P; } }
    $b = $p ? '1e1' : 'x';
    if ($b == '10') { P; if ($b === '1e1') { P; } else { P; } }
    $c = $p ? true : false;
    if ($c == 'a') { P; } else { P; }
    $d = $p ? 'x' : null;
    if ($d != null) { P; } else { P; }
    $v = $p ? 1.0 : 2;
    if ($v == 1) { P; } else { P; }
    if ('a' != $b) { P; } else { P; }
}
function items($items) {
    if ($items == null) { $v = count($items); P; }
    return 0;
}
e5(0); e5(1); items([]); items([1]);
)",
    // References, by-reference captures and loops that revisit a condition.
    R"(<?php
function e6($p) { P;
    $a = 1; $b = &$a; $b = 'x'; P;
    $c = [1]; $d = &$c[0]; $d = 'y'; $v = $c[0]; P;
    foreach ([1, 2] as &$v) { P; $v = 'z'; } P;
    unset($v); P;
    $b = 1;
    $fn = function () use (&$b) { $b = 'changed'; };
    $fn(); P;
    $a = false;
    for ($i = 0; $i < 3; $i++) { P;
        if ($a) { P; } else { P; }
        $a = true; P;
    }
    $d = null;
    while ($i < 6) { P; $i++; if ($d !== null) { P; } $d = 1; }
    P;
    $c = 0;
    do { P; $c = $c . 'x'; } while (strlen($c) < 3);
    P;
}
e6(0);
)",
};

/// The fixture with each probe marker replaced by a probe of a fresh id.
std::string ExpandProbes(std::string fixture, int32_t& probe, Exceptions& exceptions) {
    for (std::size_t at;
         (at = fixture.find("P;")) != std::string::npos || (at = fixture.find("P!")) != std::string::npos;) {
        std::size_t end = at + 2;
        if (fixture[at + 1] == '!') {
            end = fixture.find(';', at);
            exceptions[probe] = ExceptionRules[std::stoi(fixture.substr(at + 2, end - at - 2))];
            ++end;
        }
        fixture.replace(at, end - at, "Q(" + std::to_string(probe++) + ", get_defined_vars());");
    }
    return fixture;
}

TEST_F(ExpressionProbesOracleTest, EdgeCasesAreTypedSoundly) {
    int32_t probe = 1;
    Exceptions exceptions;
    std::vector<std::string> sources;
    for (const char* fixture : EdgeFixtures)
        sources.push_back(ExpandProbes(fixture, probe, exceptions));
    testing::PhpFixtures files;
    const auto output = testing::SplitOutput(files.RunAll(sources, testing::ProbePrelude, true));
    const ProbeFigures figures = CheckProbes(sources, output, files, exceptions);
    Report("edge-cases", figures);
    // A listed probe that finds nothing may tell of a mended rule.
    for (const auto& [id, rule] : exceptions)
        if (!figures.ExceptedProbes.count(id))
            std::printf("  listed probe %d found nothing: %s\n", id, rule.c_str());
    EXPECT_GT(figures.Probes, probe * 3 / 4);
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
