// The intrinsic functions in the flow against PHP 8.2 running the code: at
// each probe `Q(<id>, get_defined_vars());` PHP prints what each local holds,
// and the analysis (over the library's tables, calls asking the intrinsic
// rules first) answers the state just before the probe. Sound means: the
// runtime type is one of the mask's types, or the mask is mixed.
#include "../OracleAvailability.h"
#include "DeclarationOracleSupport.h"
#include "FlowOracleSupport.h"
#include "FlowTestSupport.h"
#include "IntrinsicFlowSupport.h"
#include "ProbeProgramsSupport.h"
#include "ProbeTypesSupport.h"

#include "flow/RoutineAnalysis.h"
#include "nodes/RoutineFactory.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "text/Utf.h"
#include "types/ITypeRef.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

#include <set>

namespace quorvale::php::controlflow::analysis {
namespace {

using namespace syntax::ast;
using nodes::typeref::TypeRefMask;

// One fixture per group of functions; "P;" is a probe. Every function is run
// with each pair of `qv_arguments()`, so the narrowing rules see every kind
// of value on both branches.
constexpr const char* Fixtures[] = {
    R"(<?php
function checks($p, $q) { P;
    if (is_int($p)) { P; } else { P; }
    if (is_string($p) || is_null($q)) { P; } else { P; }
    if (is_array($p)) { P; } else { P; }
    if (is_numeric($p)) { P; } else { P; }
    if (is_object($q)) { P; } else { P; }
    if (is_a($p, A::class)) { P; } else { P; }
    if (is_a($q, B::class, true)) { P; } else { P; }
    if (is_subclass_of($p, 'A')) { P; } else { P; }
    $c = is_string($p) ? $p : 'A';
    if (is_a($c, 'A', true)) { P; }
    $v = clone (is_object($p) ? $p : new C); P;
}
foreach (qv_arguments() as [$x, $y]) { checks($x, $y); }
)",
    R"(<?php
function results($p, $q) { P;
    $a = [3, 1, 2];
    $r = array_pop($a); P;
    $b = []; $r = array_pop($b); P;
    $r = min(1, 2.5); P;
    $r = max($a); P;
    $r = min([2.5, 1]); P;
    $r = microtime(); P;
    $r = microtime(true); P;
    $r = microtime((bool)$p); P;
    $r = explode(',', 'a,b'); P;
    $r = explode(',', is_string($p) ? $p : ''); P;
    $r = array_rand(['x' => 1, 2 => 2]); P;
    $r = array_rand([5, 6, 7], 2); P;
    $r = array_rand(['x' => 1], 1); P;
    $r = var_export($p, true); P;
    ob_start(); $r = var_export($q); ob_end_clean(); P;
    $r = print_r($p, true); P;
    ob_start(); $r = print_r($q); ob_end_clean(); P;
    $r = str_replace('a', 'b', 'abc'); P;
    $r = str_replace('a', 'b', ['abc', 'a']); P;
    $r = array_flip(['a' => 1, 'b' => 2]); P;
    $r = array_flip([1, 'x']); P;
    $c = new B; $r = clone $c; P;
    $r = clone (is_object($p) ? $p : $c); P;
    $s = [1]; array_unshift($s, 'x', 2.5); P;
    $s = $p; if (is_array($s)) { array_unshift($s, ...array_values($s)); P; }
}
foreach (qv_arguments() as [$x, $y]) { results($x, $y); }
)",
};

/// The fixture with each probe marker replaced by a probe of a fresh id.
std::string ExpandProbes(std::string fixture, int32_t& probe) {
    for (std::size_t at; (at = fixture.find("P;")) != std::string::npos;)
        fixture.replace(at, 2, "Q(" + std::to_string(probe++) + ", get_defined_vars());");
    return fixture;
}

TEST(IntrinsicProbesOracleTest, IntrinsicCallsAreTypedSoundly) {
    if (!testing::PhpAvailable())
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    int32_t probe = 1;
    std::vector<std::string> sources;
    for (const char* fixture : Fixtures)
        sources.push_back(ExpandProbes(fixture, probe));
    testing::PhpFixtures files;
    const auto output = testing::SplitOutput(files.RunAll(sources, testing::ProbePrelude, true));

    auto project = testing::LibraryFlowProject::Create();
    testing::SetPhpVersion(*project, u"8.2");
    const auto tables = project->Tables();
    State::SetVisitorFactory([tables](LocalsTable& table, std::stop_token stop) {
        return std::make_unique<testing::CallRecordingVisitor>(table, tables, false, std::move(stop));
    });
    int32_t reached = 0, compared = 0, typed = 0;
    std::set<std::string> unsound;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        testing::Observations observed;
        if (const auto found = output.find(static_cast<int>(i)); found != output.end()) {
            for (const std::string& line : found->second)
                EXPECT_EQ(line.find("Error"), std::string::npos) << "fixture " << i << ": " << line;
            testing::ReadObservations(found->second, observed);
        }
        const auto file = project->Add(text::Utf8ToUtf16(files.PathOf(i)), text::Utf8ToUtf16(sources[i]));
        for (LangElement* element : testing::Elements(*const_cast<LangElement*>(file->Element()))) {
            auto* call = dynamic_cast<DirectFcnCall*>(element);
            if (!call || call->SimpleName() != std::u16string_view(u"Q") || call->CallSignature().Parameters().empty())
                continue;
            const auto* literal = NodeCast<LongIntLiteral>(call->CallSignature().Parameters()[0].Expression());
            const auto seen = literal ? observed.find(static_cast<int32_t>(literal->Value())) : observed.end();
            if (seen == observed.end())
                continue;
            ++reached;
            auto result = State::AnalyseStateAt(nullptr, call->Span().Start(),
                                                RoutineFactory::GetContainingRoutine(call), tables, 1);
            const std::string where = "probe " + std::to_string(literal->Value()) + " of fixture " + std::to_string(i);
            EXPECT_TRUE(result.Reached) << where;
            const LocalsTable& table = *result.Analysis->Table;
            for (const auto& [name, runs] : seen->second) {
                const int32_t index = table.GetVarIndex(text::Utf8ToUtf16(name));
                if (index < 0)
                    continue;
                const TypeRefMask mask = result.State->GetVarTypeAt(index);
                // Bits past the context's types stand for nothing: a corrupt mask.
                if (!mask.IsMixed() && (mask.TypeBits() >> table.Context().Count()) != 0) {
                    unsound.insert(where + ": $" + name + " has a mask of unknown types");
                    continue;
                }
                for (const testing::Observed& run : runs) {
                    ++compared;
                    typed += !mask.IsMixed() && !table.Context().IsMixed(mask);
                    if (!testing::MaskAdmits(table.Context(), mask, run))
                        unsound.insert(where + ": $" + name + " is " + testing::MaskText(table, mask) + ", PHP has " +
                                       run.Type + (run.Ancestry.empty() ? "" : " " + run.Ancestry.front()));
                }
            }
        }
    }
    State::SetVisitorFactory(nullptr);
    std::printf("intrinsics: %d probes reached, %d local types compared (%d not mixed), %zu unsound\n", reached,
                compared, typed, unsound.size());
    for (const std::string& finding : unsound)
        ADD_FAILURE() << finding;
    // PHP ran nearly every probe: a fixture PHP rejects would make the checks vacuous.
    EXPECT_GT(reached, (probe - 1) * 9 / 10);
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
