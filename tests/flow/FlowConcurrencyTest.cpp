// Many threads ask for one file's routines while a background pass walks
// them: every routine is analysed once for the version, and a stop request
// ends a long pass within a few visits, keeping what was there before.
#include "FlowTestSupport.h"

#include "flow/FlowAnalysis.h"
#include "flow/RoutineAnalysis.h"
#include "types/RoutineHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace quorvale::php::controlflow::analysis {
namespace {

using testing::LiteralsVisitor;
using testing::VersionedTables;

/// Counts the first passes of analyses made for a routine's status (the
/// state-at-a-position runs keep nothing and are left out).
class CountingVisitor final : public LiteralsVisitor {
public:
    // Visitors run on the background thread and on sixteen asking threads, so each increment of
    // the map happens under this lock.
    static std::mutex Lock;
    // The key is the address of a routine's syntax element, so passes made by different visitor
    // objects for one routine add up in one entry.
    static std::map<const syntax::ast::LangElement*, int>& Counts() {
        static std::map<const syntax::ast::LangElement*, int> counts;
        return counts;
    }
    using LiteralsVisitor::LiteralsVisitor;
    void VisitCFG(ControlFlowGraph& graph) override {
        // The askers below also query states at a position, which walk the graph through this same
        // method; counted, they would lift a routine above one.
        if (!IsSecondPass() && !IsStateAtQuery()) {
            std::lock_guard guard(Lock);
            ++Counts()[Table().Routine()->Element()];
        }
        LiteralsVisitor::VisitCFG(graph);
    }
};
std::mutex CountingVisitor::Lock;

TEST(FlowConcurrencyTest, EachRoutineIsAnalysedOncePerVersion) {
    // The factory is set through a static call and serves every thread, so it goes in before the
    // first thread starts and comes out after the last is joined.
    State::SetVisitorFactory([](LocalsTable& table, std::stop_token stop) {
        return std::make_unique<CountingVisitor>(table, std::move(stop));
    });
    std::u16string code = u"<?php";
    constexpr int count = 24;
    for (int i = 0; i < count; ++i) {
        // Each calls the next, the last the first: every routine meets
        // others in progress somewhere.
        std::string text = " function f" + std::to_string(i) + "($p) { $x = 1; while (c()) { $x = 'a'; f" +
                           std::to_string((i + 1) % count) + "($x); } return $x; }";
        code += std::u16string(text.begin(), text.end());
    }
    auto parsed = testing::Parse(code);
    std::vector<std::shared_ptr<const IRoutine>> routines;
    for (int i = 0; i < count; ++i) {
        std::string name = "f" + std::to_string(i);
        routines.push_back(parsed.Routine(std::u16string(name.begin(), name.end())));
    }
    // All threads share this one object, so they all ask for version 1 and a finished analysis can
    // serve the others.
    auto tables = std::make_shared<VersionedTables>(1);

    // A starting gate: the threads spin on it until all of them exist, which makes their requests
    // overlap instead of running one after another.
    std::atomic<bool> go{false};
    std::thread background([&] {
        while (!go.load())
            std::this_thread::yield();
        for (const auto& routine : routines) {
            AnalysisChain chain;
            FlowAnalysis::AnalyseRoutine(routine, tables, chain);
        }
    });
    std::vector<std::thread> askers;
    std::atomic<int> states{0};
    for (int t = 0; t < 16; ++t)
        askers.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < count; ++i) {
                // Asker t starts at routine t and wraps round: t = 15 with i = 10 gives 25 % 24 =
                // 1. Different starting points let the threads meet in different routines.
                const auto& routine = routines[static_cast<size_t>((i + t) % count)];
                AnalysisChain chain;
                FlowAnalysis::EnsureRoutineAnalysed(routine, tables, chain);
                const auto* element = routine->Element();
                // The position lies at the tail of the body, behind the loop.
                auto state = State::AnalyseStateAt(nullptr, element->Span().End() - 2, routine, tables, 0);
                if (state.State)
                    states.fetch_add(1);
            }
        });
    go.store(true);
    background.join();
    for (auto& asker : askers)
        asker.join();
    State::SetVisitorFactory(nullptr);

    // Each of the 16 askers must get a state for all 24 routines, 384 in total.
    EXPECT_EQ(states.load(), 16 * count);
    std::lock_guard guard(CountingVisitor::Lock);
    for (const auto& routine : routines) {
        // A routine that was never counted gets a fresh entry of 0 here, so a missing analysis
        // fails the check just as a repeated one does.
        EXPECT_EQ(CountingVisitor::Counts()[routine->Element()], 1);
        EXPECT_NE(RoutineHelpers::GetLocalsTable(*routine), nullptr);
        EXPECT_FALSE(RoutineAnalysis::IsAnalysisPending(*routine));
    }
}

/// Asks its own stop after a number of block visits, as an editor's
/// cancellation would arrive in the middle of a pass.
class SelfStoppingVisitor final : public AnalysisVisitor {
public:
    // The source is kept by reference and must outlive the visitor; the base class watches a token
    // of that same source.
    SelfStoppingVisitor(LocalsTable& table, std::stop_source& source, int64_t after)
        : AnalysisVisitor(table, source.get_token()), source_(source), after_(after) {}
    int64_t StoppedAt = -1;
    void VisitCFGBlock(Block& block) override {
        // The test for a negative value lets the request happen once and keeps the visit number at
        // which it was made.
        if (StoppedAt < 0 && BlockVisits() >= after_) {
            StoppedAt = BlockVisits();
            source_.request_stop();
        }
        // The block is still visited after the request: ending the pass is left to the engine's
        // own reading of the token.
        AnalysisVisitor::VisitCFGBlock(block);
    }

private:
    std::stop_source& source_;
    int64_t after_;
};

TEST(FlowConcurrencyTest, StopEndsALongPassAndKeepsThePreviousTable) {
    // Ten thousand labelled statements: a chain of ten thousand blocks.
    std::u16string code = u"<?php function big() {";
    for (int i = 0; i < 10000; ++i) {
        std::string label = " l" + std::to_string(i) + ": $x = " + std::to_string(i) + ";";
        code += std::u16string(label.begin(), label.end());
    }
    code += u" }";
    auto parsed = testing::Parse(code);
    auto routine = parsed.Routine(u"big");
    AnalysisChain chain;
    ASSERT_TRUE(FlowAnalysis::AnalyseRoutine(routine, std::make_shared<VersionedTables>(1), chain));
    // Held to compare by pointer later: the stopped pass must leave this very table in place, not
    // an equal copy.
    auto before = RoutineHelpers::GetLocalsTable(*routine);

    std::stop_source source;
    // Only observes the visitor, which the factory hands over to its caller; it is read while the
    // analysis is still in scope.
    SelfStoppingVisitor* visitor = nullptr;
    State::SetVisitorFactory([&](LocalsTable& table, std::stop_token) {
        auto made = std::make_unique<SelfStoppingVisitor>(table, source, 5000);
        visitor = made.get();
        return made;
    });
    // Version 2 makes this a new analysis over the finished version 1. The factory is cleared
    // right after, so the visitor has to be made within this call.
    auto analysis = State::CreateAnalysis(routine, std::make_shared<VersionedTables>(2), chain, source.get_token());
    State::SetVisitorFactory(nullptr);
    bool needsSecondPass = false;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(RoutineAnalysis::AnalyseRoutine(*analysis, chain, false, needsSecondPass));
    const auto elapsed = std::chrono::steady_clock::now() - started;
    ASSERT_NE(visitor, nullptr);
    EXPECT_GE(visitor->StoppedAt, 5000);
    // With a stop at visit 5000 and an interval of 64, the pass may reach visit 5064 at the
    // latest.
    EXPECT_LE(visitor->BlockVisits(), visitor->StoppedAt + AnalysisVisitor::StopCheckInterval)
        << "the token is read every 64 visits";
    EXPECT_EQ(RoutineHelpers::GetLocalsTable(*routine), before);
    EXPECT_EQ(RoutineAnalysisStatus::TryGet(routine->Element())->Version.load(), 1);
    EXPECT_FALSE(RoutineAnalysis::IsAnalysisPending(*routine));
    std::printf("pass of 10,000 blocks stopped after %lld visits, %.2f ms in all\n",
                static_cast<long long>(visitor->BlockVisits()),
                std::chrono::duration<double, std::milli>(elapsed).count());
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
