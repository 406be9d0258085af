// A sample of the corpus, one file from each twentieth, through the locals
// and the engine: the part of the corpus run the sanitiser builds repeat.
#include "../CorpusFiles.h"
#include "FlowTestSupport.h"

#include <gtest/gtest.h>

namespace quorvale::php::controlflow::analysis {
namespace {

TEST(FlowCorpusSampleTest, SampledRoutinesSettle) {
    const auto files = quorvale::testing::CorpusFiles();
    if (files.empty())
        GTEST_SKIP() << "no PHP corpus is installed";
    testing::CorpusFigures figures;
    constexpr std::size_t parts = 20;
    for (std::size_t part = 0; part < parts; ++part)
        for (std::size_t i = part * files.size() / parts; i < (part + 1) * files.size() / parts; ++i)
            if (auto unit = testing::ParseCorpusFile(files[i]); unit && unit->Code().size() < 64 * 1024) {
                testing::AnalyseEveryRoutine(unit, figures);
                break;
            }
    EXPECT_GE(figures.Files, parts / 2);
    EXPECT_GT(figures.Routines, figures.Files);
    EXPECT_EQ(figures.GuardHits, 0u);
    EXPECT_EQ(figures.IncompletePasses, 0u);
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
