// Analysis on demand: the status on a routine, the two passes of a routine
// that met one in progress, the chain's depth limits, and stopping.
#include "FlowTestSupport.h"

#include "flow/FlowAnalysis.h"
#include "flow/RoutineAnalysis.h"
#include "nodes/GlobalCodeNode.h"
#include "text/Utf.h"
#include "types/RoutineAnalysisHooks.h"
#include "types/RoutineHelpers.h"

#include <gtest/gtest.h>

#include <thread>

namespace quorvale::php::controlflow::analysis {
namespace {

using testing::LiteralsVisitor;
using testing::Parse;
using testing::VersionedTables;

/// Every analysis of these tests gets the literal visitor.
class OnDemandAnalysisTest : public ::testing::Test {
protected:
    // The factory is set through a static call and so outlives any one test object. Each test
    // therefore installs it before creating an analysis, and `TearDown` clears it so that later
    // tests do not inherit the literal visitor.
    void SetUp() override {
        State::SetVisitorFactory([](LocalsTable& table, std::stop_token stop) {
            return std::make_unique<LiteralsVisitor>(table, std::move(stop));
        });
    }
    void TearDown() override { State::SetVisitorFactory(nullptr); }

    // The number is what the routine's status records in `Version` and what later requests are
    // compared with. Each call builds a new tables object, so two requests with the same number
    // count as the same version even though the objects differ.
    static std::shared_ptr<const nodes::tables::ITables> Tables(int32_t version) {
        return std::make_shared<VersionedTables>(version);
    }
};

// Drives the passes by hand through `RoutineAnalysis`, so the state between them can be checked.
// `f` calls itself, so its first pass meets `f` already in progress and asks for a second; until
// that has run, the routine stays pending and has no published table.
TEST_F(OnDemandAnalysisTest, SecondPassKeepsTheRoutineInProgressAndOtherThreadsFail) {
    auto parsed = Parse(u"<?php function f() { $x = 1; f(); }");
    auto routine = parsed.Routine(u"f");
    auto tables = Tables(1);
    AnalysisChain chain;
    auto analysis = State::CreateAnalysis(routine, tables, chain);
    bool needsSecondPass = false;
    ASSERT_TRUE(RoutineAnalysis::AnalyseRoutine(*analysis, chain, false, needsSecondPass));
    EXPECT_TRUE(needsSecondPass) << "the inner call met f in progress";
    EXPECT_TRUE(RoutineAnalysis::IsAnalysisPending(*routine));
    EXPECT_EQ(RoutineHelpers::GetLocalsTable(*routine), nullptr) << "a table is published once complete";

    // Starts as true, so the check below passes only if the other thread really stored a refusal.
    bool otherSucceeded = true, otherNeeds = false;
    // The second thread brings its own chain and analysis and shares only the routine's status
    // with the first. Joining at once, before the second pass, fixes the order: the request always
    // arrives while the routine is pending, and the captured results are read without a race.
    std::thread other([&] {
        AnalysisChain otherChain;
        auto second = State::CreateAnalysis(routine, tables, otherChain);
        otherSucceeded = RoutineAnalysis::AnalyseRoutine(*second, otherChain, false, otherNeeds);
    });
    other.join();
    EXPECT_FALSE(otherSucceeded) << "the routine waits for its second pass";
    EXPECT_TRUE(RoutineAnalysis::IsAnalysisPending(*routine));

    // The second pass must get the analysis and chain of the first. It clears the pending state,
    // empties the chain and publishes the table that this analysis already holds, and the same
    // visitor counts both passes.
    ASSERT_TRUE(RoutineAnalysis::Analyse2ndPass(*analysis, chain));
    EXPECT_FALSE(RoutineAnalysis::IsAnalysisPending(*routine));
    EXPECT_EQ(chain.Count(), 0u);
    std::shared_ptr<const ILocalsTable> table;
    bool inProgress = true;
    // Version 1 matches the completed analysis; asking for version 2 below reports the same
    // routine as not analysed.
    EXPECT_TRUE(RoutineAnalysis::IsAnalysed(*routine, 1, table, inProgress));
    EXPECT_FALSE(inProgress);
    EXPECT_EQ(table.get(), analysis->Table.get());
    EXPECT_FALSE(RoutineAnalysis::IsAnalysed(*routine, 2, table, inProgress)) << "stale for a newer version";
    EXPECT_EQ(static_cast<LiteralsVisitor&>(*analysis->Visitor).Passes, 2);

    // The same version again is refused; a closure is analysed every time.
    auto again = State::CreateAnalysis(routine, tables, chain);
    EXPECT_FALSE(RoutineAnalysis::AnalyseRoutine(*again, chain, false, needsSecondPass));
    EXPECT_FALSE(RoutineAnalysis::IsAnalysisPending(*routine)) << "a refusal restores the flag";
}

// The cycle runs f, g, f: `g` meets `f` in progress although neither calls itself. Here
// `FlowAnalysis` runs the second passes on its own, so nothing may be left pending or on the
// chain.
TEST_F(OnDemandAnalysisTest, RecursionOnDemandEndsWithBothPasses) {
    auto parsed = Parse(u"<?php function f() { $x = 1; g(); } function g() { $y = 'a'; f(); }");
    auto f = parsed.Routine(u"f"), g = parsed.Routine(u"g");
    AnalysisChain chain;
    auto table = FlowAnalysis::EnsureRoutineAnalysed(f, Tables(1), chain);
    ASSERT_NE(table, nullptr);
    // The single variable is `$x`; `$y` belongs to `g`.
    EXPECT_EQ(table->VarCount(), 1);
    EXPECT_NE(RoutineHelpers::GetLocalsTable(*g), nullptr) << "g was analysed on f's chain";
    EXPECT_FALSE(RoutineAnalysis::IsAnalysisPending(*f));
    EXPECT_FALSE(RoutineAnalysis::IsAnalysisPending(*g));
    EXPECT_EQ(chain.Count(), 0u);
}

TEST_F(OnDemandAnalysisTest, MethodsMeetingEachOtherTakeTheirSiblingsAlong) {
    auto parsed = Parse(u"<?php class A { function a() { $this->b(); } function b() { $this->a(); }"
                        u" function c() { $x = 1; } abstract function d(); }");
    AnalysisChain chain;
    // Only `a` is requested. `b` is reached through the call, but nothing calls `c`, so its table
    // shows that the siblings were taken along.
    EXPECT_TRUE(FlowAnalysis::AnalyseRoutine(parsed.Routine(u"a"), Tables(1), chain));
    for (const char16_t* name : {u"a", u"b", u"c"}) {
        EXPECT_NE(RoutineHelpers::GetLocalsTable(*parsed.Routine(name)), nullptr) << text::Utf16ToUtf8(name);
        EXPECT_FALSE(RoutineAnalysis::IsAnalysisPending(*parsed.Routine(name)));
    }
    // `d` has no body to analyse, so not even a status is created for it.
    EXPECT_EQ(RoutineAnalysisStatus::TryGet(parsed.Routine(u"d")->Element()), nullptr);
}

TEST_F(OnDemandAnalysisTest, APublishedTableDoesNotKeepItsFileAlive) {
    // A weak pointer watches the file without holding it. The inner scope ends the test's own
    // references, so a strong reference from a published table back to its file would keep the
    // pointer from expiring.
    std::weak_ptr<const nodes::AstSourceUnit> watched;
    {
        auto parsed = Parse(u"<?php $a = 1; $f = function() use ($a) { $b = 2; };");
        watched = parsed.Unit;
        // The file's node stands for its global code, and its routine shares the file.
        nodes::GlobalCodeNode::GetNode(std::shared_ptr<const syntax::CodeSourceUnit>(parsed.Unit));
        AnalysisChain chain;
        ASSERT_NE(FlowAnalysis::EnsureRoutineAnalysed(parsed.Routine(u"{main}"), Tables(1), chain), nullptr);
        ASSERT_NE(FlowAnalysis::EnsureRoutineAnalysed(parsed.Routine(u"{closure}"), Tables(1), chain), nullptr);
    }
    EXPECT_TRUE(watched.expired());
}

TEST_F(OnDemandAnalysisTest, ChainRefusesTheThirtyThirdNestedFreshRoutine) {
    std::u16string code = u"<?php";
    // Builds a line of calls, f1 to f2 and on to f40, longer than the limit, so that the depth
    // limit ends the descent and not the end of the code.
    for (int i = 1; i <= 40; ++i) {
        std::string line = " function f" + std::to_string(i) + "() { f" + std::to_string(i + 1) + "(); }";
        code += std::u16string(line.begin(), line.end());
    }
    auto parsed = Parse(code);
    auto routine = [&](int i) {
        std::string name = "f" + std::to_string(i);
        return parsed.Routine(std::u16string(name.begin(), name.end()));
    };
    AnalysisChain chain;
    // Succeeds even though a routine deep in the chain is refused: the refusal does not fail the
    // callers.
    EXPECT_TRUE(FlowAnalysis::AnalyseRoutine(routine(1), Tables(1), chain));
    // f1 holds the chain; f2 is the first nested routine, f34 the 33rd.
    EXPECT_NE(RoutineHelpers::GetLocalsTable(*routine(33)), nullptr);
    EXPECT_EQ(RoutineHelpers::GetLocalsTable(*routine(34)), nullptr);
    EXPECT_EQ(RoutineAnalysisStatus::TryGet(routine(34)->Element()), nullptr) << "refused before any status";
    // Includes the refused f34, so neither the unwinding nor the refusal may leave a pending flag
    // behind.
    for (int i = 1; i <= 34; ++i)
        EXPECT_FALSE(RoutineAnalysis::IsAnalysisPending(*routine(i))) << i;

    // A newer version: under the chain flag a stale routine is answered as it is.
    AnalysisChain keepStale(AnalysisChain::KeepStale);
    auto staleTable = RoutineHelpers::GetLocalsTable(*routine(20));
    // Returns true without renewing anything: the table and version 1 stay, although version 2 was
    // asked for.
    EXPECT_TRUE(FlowAnalysis::AnalyseRoutine(routine(20), Tables(2), keepStale));
    EXPECT_EQ(RoutineHelpers::GetLocalsTable(*routine(20)), staleTable);
    EXPECT_EQ(RoutineAnalysisStatus::TryGet(routine(20)->Element())->Version.load(), 1);
    // Without it, a stale routine is analysed again, but not beyond four in
    // progress: f21 to f25 are renewed, f26 (five in progress) keeps its table.
    auto old26 = RoutineHelpers::GetLocalsTable(*routine(26));
    AnalysisChain renew;
    EXPECT_TRUE(FlowAnalysis::AnalyseRoutine(routine(21), Tables(2), renew));
    // f25 starts with four routines in progress, f21 to f24, which is still within the limit.
    EXPECT_EQ(RoutineAnalysisStatus::TryGet(routine(25)->Element())->Version.load(), 2);
    EXPECT_EQ(RoutineAnalysisStatus::TryGet(routine(26)->Element())->Version.load(), 1);
    EXPECT_EQ(RoutineHelpers::GetLocalsTable(*routine(26)), old26);
}

TEST_F(OnDemandAnalysisTest, StoppedPassKeepsThePreviousTableAndVersion) {
    auto parsed = Parse(u"<?php function f() { $x = 1; while (c()) { $x = 'a'; } }");
    auto routine = parsed.Routine(u"f");
    AnalysisChain chain;
    ASSERT_TRUE(FlowAnalysis::AnalyseRoutine(routine, Tables(1), chain));
    auto before = RoutineHelpers::GetLocalsTable(*routine);
    ASSERT_NE(before, nullptr);

    std::stop_source stop;
    // Stopping before the call makes the outcome independent of timing.
    stop.request_stop();
    EXPECT_FALSE(FlowAnalysis::AnalyseRoutine(routine, Tables(2), chain, stop.get_token()));
    EXPECT_EQ(RoutineHelpers::GetLocalsTable(*routine), before);
    EXPECT_EQ(RoutineAnalysisStatus::TryGet(routine->Element())->Version.load(), 1);
    EXPECT_FALSE(RoutineAnalysis::IsAnalysisPending(*routine));
    // The chain remembers the interruption, so a caller can tell that something on it was left
    // unfinished.
    EXPECT_TRUE(chain.HasFlag(AnalysisChain::NestedIncomplete));

    // The hook the lower layers use reaches the same analysis once installed.
    FlowAnalysis::Install();
    auto renewed = RoutineAnalysisHooks::EnsureRoutineAnalysed(routine, Tables(3));
    EXPECT_NE(renewed, before);
    EXPECT_EQ(RoutineAnalysisStatus::TryGet(routine->Element())->Version.load(), 3);
    // Removes the hook for later tests. Only `EXPECT` checks follow the installation, so a failed
    // one does not skip this reset.
    RoutineAnalysisHooks::Install(nullptr);
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
