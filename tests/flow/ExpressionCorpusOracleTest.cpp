// Every routine of the corpus typed by the visitor every analysis gets: no
// crash, every pass complete, no block at the visit guard. The share of
// expressions left mixed, per package, goes to flow-expressions-mixed.md in
// the build folder; tests/flow/ExpressionsMixedBaseline.md keeps the copy
// the declaration-aware analysis is measured against.
#include "../CorpusFiles.h"
#include "../OracleAvailability.h"
#include "DeclarationOracleSupport.h"
#include "FlowTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>

namespace quorvale::php::controlflow::analysis {
namespace {

using testing::PackageOf;
using testing::Percent;

struct Package {
    std::size_t Files = 0;
    testing::ExpressionFigures Figures;
};

void WriteReport(const std::map<std::string, Package>& packages, const Package& total, const std::string& path) {
    std::ofstream out(path);
    out << "# Expressions left mixed by expression inference\n\n"
        << "Every routine of the corpus, one first pass each, without declarations (calls, members and constants "
           "are mixed until the declaration-aware analysis). Expressions of a routine's own body; never reached "
           "ones (no mask) are counted apart.\n\n"
        << "| package | files | routines | expressions | mixed | share mixed | not reached |\n"
        << "|---|---:|---:|---:|---:|---:|---:|\n";
    auto row = [&](const std::string& name, const Package& package) {
        const auto& f = package.Figures;
        out << "| " << name << " | " << package.Files << " | " << f.Routines << " | " << f.Expressions << " | "
            << f.Mixed << " | " << Percent(f.Mixed, f.Expressions) << " | " << f.Unvisited << " |\n";
    };
    for (const auto& [name, package] : packages)
        row(name, package);
    row("**all**", total);
}

TEST(ExpressionCorpusOracleTest, EveryRoutineIsTyped) {
    const auto files = quorvale::testing::CorpusFiles();
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus is installed");
    std::map<std::string, Package> packages;
    for (const std::string& file : files)
        if (auto unit = testing::ParseCorpusFile(file)) {
            Package& package = packages[PackageOf(file)];
            ++package.Files;
            testing::TypeEveryRoutine(unit, package.Figures);
        }
    Package total;
    for (const auto& [name, package] : packages) {
        total.Files += package.Files;
        total.Figures.Add(package.Figures);
    }
    const auto& figures = total.Figures;
    EXPECT_GT(figures.Routines, 10000u);
    EXPECT_EQ(figures.IncompletePasses, 0u);
    EXPECT_EQ(figures.GuardHits, 0u);
    // Literals alone are never mixed: a visitor that types nothing fails here.
    EXPECT_LT(figures.Mixed + figures.Unvisited, figures.Expressions * 9 / 10);
    WriteReport(packages, total, std::string(QV_BINARY_DIR) + "/flow-expressions-mixed.md");
    std::printf("files %zu, routines %zu, expressions %zu, mixed %s, not reached %zu\n", total.Files, figures.Routines,
                figures.Expressions, Percent(figures.Mixed, figures.Expressions).c_str(), figures.Unvisited);
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
