// A sample of the corpus, one file from each twentieth, through the locals
// and the engine, and through expression inference: the part of the corpus
// runs the sanitiser builds repeat.
#include "../CorpusFiles.h"
#include "FlowTestSupport.h"

#include <gtest/gtest.h>

namespace quorvale::php::controlflow::analysis {
namespace {

/// The first file below 64 KiB of each twentieth of the corpus.
std::vector<std::shared_ptr<nodes::AstSourceUnit>> Sample() {
    const auto files = quorvale::testing::CorpusFiles();
    std::vector<std::shared_ptr<nodes::AstSourceUnit>> units;
    constexpr std::size_t parts = 20;
    for (std::size_t part = 0; part < parts; ++part)
        for (std::size_t i = part * files.size() / parts; i < (part + 1) * files.size() / parts; ++i)
            if (auto unit = testing::ParseCorpusFile(files[i]); unit && unit->Code().size() < 64 * 1024) {
                units.push_back(std::move(unit));
                break;
            }
    return units;
}

TEST(FlowCorpusSampleTest, SampledRoutinesSettle) {
    const auto units = Sample();
    if (units.empty())
        GTEST_SKIP() << "no PHP corpus is installed";
    testing::CorpusFigures figures;
    for (const auto& unit : units)
        testing::AnalyseEveryRoutine(unit, figures);
    EXPECT_GE(figures.Files, 10u);
    EXPECT_GT(figures.Routines, figures.Files);
    EXPECT_EQ(figures.GuardHits, 0u);
    EXPECT_EQ(figures.IncompletePasses, 0u);
}

TEST(FlowCorpusSampleTest, SampledRoutinesAreTyped) {
    const auto units = Sample();
    if (units.empty())
        GTEST_SKIP() << "no PHP corpus is installed";
    testing::ExpressionFigures figures;
    for (const auto& unit : units)
        testing::TypeEveryRoutine(unit, figures);
    EXPECT_GT(figures.Routines, units.size());
    EXPECT_EQ(figures.GuardHits, 0u);
    EXPECT_EQ(figures.IncompletePasses, 0u);
    EXPECT_LT(figures.Mixed + figures.Unvisited, figures.Expressions * 9 / 10);
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
