// A sample of the corpus through the declaration-aware analysis: a few
// packages, each as a project of all its files over the library, every
// fifth file's routines typed (a second pass where the first asks for one).
// The part of the corpus run the sanitiser builds repeat.
#include "DeclarationOracleSupport.h"

#include "text/Utf.h"

#include <gtest/gtest.h>

namespace quorvale::php::controlflow::analysis {
namespace {

TEST(TablesCorpusSampleTest, SampledPackagesAreTypedOverTheirDeclarations) {
    const auto packages = testing::CorpusPackages();
    testing::ExpressionFigures figures;
    std::size_t files = 0;
    for (const char* name : {"php/Monolog", "php/PhpParser", "php/Twig", "php/Carbon"}) {
        const auto found = packages.find(name);
        if (found == packages.end())
            continue;
        auto project = testing::LibraryFlowProject::Create();
        for (const std::string& file : found->second)
            project->AddFile(file);
        const auto tables = project->Tables();
        for (std::size_t i = 0; i < project->Units().size(); i += 5) {
            const auto& unit = project->Units()[i];
            ++files;
            try {
                testing::TypeEveryRoutineOver(unit, tables, figures, testing::Passes::AsAsked);
            } catch (const std::exception& failure) {
                ADD_FAILURE() << text::Utf16ToUtf8(unit->FilePath()) << ": " << failure.what();
            }
        }
        project->Dispose();
    }
    if (files == 0)
        GTEST_SKIP() << "no PHP corpus is installed";
    EXPECT_GT(figures.Routines, files);
    EXPECT_EQ(figures.IncompletePasses, 0u);
    EXPECT_EQ(figures.GuardHits, 0u);
    // Declarations type most expressions: a visitor that typed nothing fails here.
    EXPECT_LT(figures.Mixed + figures.Unvisited, figures.Expressions / 2);
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
