#include "text/Processors.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sched.h>

namespace {

// The count is read once per process, so each row runs in a fresh process
// (the thread-safe death-test style re-executes the binary).
TEST(ProcessorsTest, CountsOnlyTheProcessorsTheAffinityAllows) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    int first = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE && first < 0; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            first = cpu;
    ASSERT_GE(first, 0);

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(first, &one);
            if (sched_setaffinity(0, sizeof(one), &one) != 0)
                std::_Exit(100);
            std::_Exit(quorvale::text::ProcessorCount());
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(quorvale::text::ProcessorCount(), CPU_COUNT(&allowed));
}

} // namespace
