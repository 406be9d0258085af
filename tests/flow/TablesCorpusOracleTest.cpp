// Every routine of each corpus package typed by the declaration-aware
// visitor over that package's own files and the built-in library: no crash,
// every pass complete, no block at the visit guard, and a share of mixed
// expressions below the one expression inference leaves without
// declarations (tests/flow/ExpressionsMixedBaseline.md), package by
// package. The figures go to flow-declarations-mixed.md in the build folder.
#include "../OracleAvailability.h"
#include "DeclarationOracleSupport.h"

#include "flow/FlowAnalysis.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>

namespace quorvale::php::controlflow::analysis {
namespace {

using testing::Percent;

// Holds the counts of one corpus package, and also serves as the running total: every field starts
// at zero, so the test can add package after package into a fresh instance.
struct Package {
    std::size_t Files = 0;
    // Taken as a difference between two readings of FlowAnalysis::ChainRefusals(), not counted
    // here.
    std::size_t Refusals = 0;
    double Seconds = 0;
    testing::ExpressionFigures Figures;
};

// Rows come out in name order because the packages sit in a std::map, and the total is written
// last.
void WriteReport(const std::map<std::string, Package>& packages, const Package& total,
                 const std::map<std::string, testing::MixedCount>& baseline, const std::string& path) {
    std::ofstream out(path);
    out << "# Expressions left mixed by the declaration-aware analysis\n\n"
        << "Every routine of each package, one first pass each, over the package's own files and the built-in "
           "library; the baseline is the share expression inference left without declarations. Refusals are "
           "on-demand analyses refused at the limits of a chain of nested analyses.\n\n"
        << "| package | files | routines | expressions | mixed | share mixed | baseline | not reached | refusals | "
           "seconds |\n"
        << "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    // One formatter serves the packages and the total. The name doubles as the baseline key, so
    // the total row shows a baseline if the baseline has an entry called **all**; a name without
    // an entry shows a dash.
    auto row = [&](const std::string& name, const Package& package) {
        const auto& f = package.Figures;
        const auto base = baseline.find(name);
        // snprintf is bounded by the buffer, so a very long figure would be cut rather than
        // written past the end.
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", package.Seconds);
        out << "| " << name << " | " << package.Files << " | " << f.Routines << " | " << f.Expressions << " | "
            << f.Mixed << " | " << Percent(f.Mixed, f.Expressions) << " | "
            << (base == baseline.end() ? std::string("-") : Percent(base->second.Mixed, base->second.Expressions))
            << " | " << f.Unvisited << " | " << package.Refusals << " | " << seconds << " |\n";
    };
    for (const auto& [name, package] : packages)
        row(name, package);
    row("**all**", total);
}

TEST(TablesCorpusOracleTest, EveryRoutineIsTypedOverItsPackage) {
    const auto packages = testing::CorpusPackages();
    if (packages.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus is installed");
    const auto baseline = testing::ReadMixedCounts(QV_SOURCE_DIR "/tests/flow/ExpressionsMixedBaseline.md");
    // This has to be fatal. A package missing from the baseline is skipped by the comparison
    // below, so an empty baseline would let the whole test pass without comparing anything.
    ASSERT_GT(baseline.size(), 10u) << "the baseline could not be read";

    std::map<std::string, Package> results;
    Package total;
    for (const auto& [name, files] : packages) {
        // The clock starts before the project is built, so the seconds include adding the files as
        // well as typing them.
        const auto started = std::chrono::steady_clock::now();
        auto project = testing::LibraryFlowProject::Create();
        for (const std::string& file : files)
            project->AddFile(file);
        // The tables are asked for after the last file was added, and typing starts after that, so
        // routines are typed against the package as a whole and not against the files added so
        // far.
        const auto tables = project->Tables();
        // Indexing creates a zeroed entry. The reference stays valid while the entry is filled,
        // since a std::map does not move its elements.
        Package& package = results[name];
        // The counter is read through a static call and is not reset per package, so the reading
        // before is subtracted from the one after: 12 before and 15 after give 3 refusals.
        const std::size_t refusedBefore = FlowAnalysis::ChainRefusals();
        for (const auto& unit : project->Units()) {
            // Counted ahead of the try block, so a file whose analysis throws is still in the
            // figure. The throw is recorded as a non-fatal failure and the loop goes on with the
            // next file.
            ++package.Files;
            try {
                testing::TypeEveryRoutineOver(unit, tables, package.Figures, testing::Passes::AsAsked);
            } catch (const std::exception& failure) {
                ADD_FAILURE() << text::Utf16ToUtf8(unit->FilePath()) << ": " << failure.what();
            }
        }
        package.Refusals = FlowAnalysis::ChainRefusals() - refusedBefore;
        package.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        project->Dispose();

        total.Files += package.Files;
        total.Refusals += package.Refusals;
        total.Seconds += package.Seconds;
        total.Figures.Add(package.Figures);
        const auto& f = package.Figures;
        // These checks are non-fatal so that the remaining packages still run and the report is
        // still written.
        EXPECT_EQ(f.IncompletePasses, 0u) << name;
        EXPECT_EQ(f.GuardHits, 0u) << name;
        // The same expressions as the baseline's, fewer of them mixed.
        if (const auto base = baseline.find(name); base != baseline.end() && f.Expressions > 0) {
            // The comparison is strict, so matching the baseline fails too. The casts avoid
            // integer division, which would turn 30 of 100 into 0 instead of 0.30, and the
            // condition above keeps the divisor on the left from being zero.
            EXPECT_LT(static_cast<double>(f.Mixed) / static_cast<double>(f.Expressions),
                      static_cast<double>(base->second.Mixed) / static_cast<double>(base->second.Expressions))
                << name << ": " << f.Mixed << " of " << f.Expressions << " expressions mixed, " << base->second.Mixed
                << " of " << base->second.Expressions << " without declarations";
        }
    }
    WriteReport(results, total, baseline, std::string(QV_BINARY_DIR) + "/flow-declarations-mixed.md");
    const auto& figures = total.Figures;
    // A floor on the amount of work: without it, a run that found almost no routines would meet
    // the zero counts above trivially.
    EXPECT_GT(figures.Routines, 10000u);
    const auto all = baseline.find("**all**");
    // The strings returned by Percent are temporaries that live until the printf call ends, which
    // is what makes passing their c_str() valid.
    std::printf("files %zu, routines %zu (%zu with a second pass), expressions %zu, mixed %s (baseline %s), not "
                "reached %zu, refusals %zu, %.1f s\n",
                total.Files, figures.Routines, figures.SecondPasses, figures.Expressions,
                Percent(figures.Mixed, figures.Expressions).c_str(),
                all == baseline.end() ? "-" : Percent(all->second.Mixed, all->second.Expressions).c_str(),
                figures.Unvisited, total.Refusals, total.Seconds);
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
