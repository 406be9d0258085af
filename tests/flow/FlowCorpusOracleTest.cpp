// Every routine of the corpus gets its locals table and a completed pass of
// the engine, and no block of any of them hits the visit guard.
#include "../CorpusFiles.h"
#include "../OracleAvailability.h"
#include "FlowTestSupport.h"

#include <gtest/gtest.h>

namespace quorvale::php::controlflow::analysis {
namespace {

TEST(FlowCorpusOracleTest, EveryRoutineSettles) {
    const auto files = quorvale::testing::CorpusFiles();
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus is installed");
    testing::CorpusFigures figures;
    for (const std::string& file : files)
        if (auto unit = testing::ParseCorpusFile(file))
            testing::AnalyseEveryRoutine(unit, figures);
    EXPECT_GT(figures.Routines, 10000u);
    EXPECT_EQ(figures.GuardHits, 0u);
    EXPECT_EQ(figures.IncompletePasses, 0u);
    for (std::size_t i = 0; i < figures.Failures.size() && i < 20; ++i)
        ADD_FAILURE() << figures.Failures[i];
    std::printf("files %zu, routines %zu, locals %zu, block visits %lld\n", figures.Files, figures.Routines,
                figures.Locals, static_cast<long long>(figures.BlockVisits));
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
