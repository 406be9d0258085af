/*
 * Drives HeapTrimSchedule and RetiredTextTally through scripted runs, with times passed in by the
 * test, so nothing here sleeps. Owe records that a trim falls due one Delay after the given time,
 * DueTime tells when, and TakeDue says whether to trim now and clears the debt when it says yes.
 * The schedule keeps its debt between calls, so the steps of a case must run in order on one
 * object. The tally sums text lengths and reports when they reach Large.
 */
#include "server/HeapTrimSchedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using quorvale::php::languageserver::HeapTrimSchedule;
using namespace std::chrono_literals;

namespace {

// A step of a run: at `at` (from the run's start) either a large tree is freed
// or the periodic step asks whether to trim, with documents waiting or not.
struct Step {
    std::chrono::milliseconds at;
    enum { Freed, Ask, AskWhileWaiting } what;
    // A Freed step gives false just to fill the field; the loop does not read it there.
    bool trims; // for the asks
};

TEST(HeapTrimScheduleTest, TrimsOnceTypingHasRestedAfterTheLastLargeTreeWasFreed) {
    using Run = std::vector<Step>;
    struct Case {
        std::string name;
        Run steps;
    };
    const auto delay = HeapTrimSchedule::Delay;
    for (const Case& c : std::vector<Case>{
             {"nothing freed", {{0ms, Step::Ask, false}, {delay * 5, Step::Ask, false}}},
             {"not before the delay",
              {{0ms, Step::Freed, false}, {delay - 1ms, Step::Ask, false}, {delay, Step::Ask, true}}},
             {"once per debt", {{0ms, Step::Freed, false}, {delay, Step::Ask, true}, {delay * 3, Step::Ask, false}}},
             // The next parse of the typing session reuses the pages.
             {"not while a document waits for its parse",
              {{0ms, Step::Freed, false},
               {delay, Step::AskWhileWaiting, false},
               {delay * 2, Step::AskWhileWaiting, false},
               {delay * 2, Step::Ask, true}}},
             // The delay counts from the last tree freed.
             {"a later tree postpones it",
              {{0ms, Step::Freed, false},
               {delay / 2, Step::Freed, false},
               {delay, Step::Ask, false},
               {delay + delay / 2, Step::Ask, true}}},
             {"a tree freed after the trim owes another",
              {{0ms, Step::Freed, false},
               {delay, Step::Ask, true},
               {delay * 2, Step::Freed, false},
               {delay * 3, Step::Ask, true}}},
         }) {
        SCOPED_TRACE(c.name);
        HeapTrimSchedule schedule;
        const HeapTrimSchedule::Clock::time_point start{};
        for (const Step& step : c.steps) {
            const auto now = start + step.at;
            if (step.what == Step::Freed) {
                schedule.Owe(now);
                // A later Owe replaces the due time: trees freed at 0 and delay / 2 make it delay
                // + delay / 2, so the ask at delay is refused.
                EXPECT_EQ(now + delay, schedule.DueTime());
            } else {
                // A refused ask must leave the debt standing: after two refusals while a document
                // waits, the ask at the same delay * 2 without one still trims.
                EXPECT_EQ(step.trims, schedule.TakeDue(now, step.what == Step::AskWhileWaiting))
                    << "at " << step.at.count() << " ms";
            }
        }
    }
}

TEST(HeapTrimScheduleTest, DueTimeIsTheEndOfTimeWhenNothingIsOwed) {
    HeapTrimSchedule schedule;
    EXPECT_EQ(HeapTrimSchedule::Clock::time_point::max(), schedule.DueTime());
    const HeapTrimSchedule::Clock::time_point start{};
    schedule.Owe(start);
    ASSERT_TRUE(schedule.TakeDue(start + HeapTrimSchedule::Delay, false));
    EXPECT_EQ(HeapTrimSchedule::Clock::time_point::max(), schedule.DueTime());
}

} // namespace

TEST(HeapTrimScheduleTest, FreedTextsOweATrimOnceTheyAddUpToALargeOne) {
    using quorvale::php::languageserver::RetiredTextTally;
    constexpr int32_t large = RetiredTextTally::Large;
    struct Case {
        std::string name;
        std::vector<int32_t> lengths;
        std::vector<bool> owes;
    };
    // The sum owes at exactly Large and then restarts from zero. If -large were subtracted, large
    // - 1 and 1 would only bring the sum back to 0 and the last row would fail.
    for (const Case& c : std::vector<Case>{
             {"one large text", {large, 10}, {true, false}},
             {"small texts adding up", {large / 3, large / 3, large / 3 + 1, large / 2}, {false, false, true, false}},
             {"the count starts again after each", {large / 2, large / 2, large / 2, large / 2}, {false, true, false, true}},
             {"a length below zero counts nothing", {-large, large - 1, 1}, {false, false, true}},
         }) {
        SCOPED_TRACE(c.name);
        RetiredTextTally tally;
        for (std::size_t i = 0; i < c.lengths.size(); ++i)
            EXPECT_EQ(c.owes[i], tally.Add(c.lengths[i])) << "text " << i;
    }
}
