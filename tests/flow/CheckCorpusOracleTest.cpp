// The diagnostic pass over the whole corpus (every package over its own files
// and the built-in library, PHP 8.2, the workspace's flags 43), which PHP 8.2
// runs and compiles cleanly, so what the checks say there is mostly noise:
// - each code's count per 10,000 non-blank lines may rise at most 10 % (or
//   three diagnostics, for the order of on-demand analyses) above
//   tests/flow/ChecksCorpusBaseline.tsv; QV_RENEW_CHECK_BASELINE="<reason>"
//   rewrites the baseline and keeps the reason in its history;
// - no file gets more than 100 diagnostics of one code unless
//   tests/flow/ChecksCorpusStorms.tsv lists the file and the code;
// - every error and fatal error is triaged in tests/flow/ChecksCorpusTriage.tsv:
//   a true finding, or a named false-positive class whose budget holds, and
//   the false positives stay at most 1 per 100,000 lines;
// - a fixed sample of 50 per warning code goes to checks-corpus-sample.tsv in
//   the build folder, for classification in tests/flow/ChecksCorpusSample.tsv.
// UninitializedVarUse is counted a second time with a local assigned only
// where every path assigns it ("PHP1412&"), for a "possibly unassigned" hint.
// The figures go to checks-corpus.md in the build folder.
#include "../OracleAvailability.h"
#include "CheckCorpusSupport.h"
#include "IntrinsicFlowSupport.h"

#include "flow/LocalsState.h"
#include "flow/NodeFootPrint.h"
#include "flow/ProjectAnalysis.h"
#include "project/tables/ProjectTables.h"

#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace quorvale::php::controlflow::analysis {
namespace {

constexpr double AllowedRise = 1.10;
constexpr std::size_t StormLimit = 100;
constexpr std::size_t SamplePerCode = 50;
constexpr int Threads = 8;
// Rounds of checking again the units whose dynamic properties grew.
constexpr int MaxRounds = 20;

const std::string BaselinePath = QV_SOURCE_DIR "/tests/flow/ChecksCorpusBaseline.tsv";
const std::string StormsPath = QV_SOURCE_DIR "/tests/flow/ChecksCorpusStorms.tsv";
const std::string TriagePath = QV_SOURCE_DIR "/tests/flow/ChecksCorpusTriage.tsv";

struct Finding {
    std::string Code;
    std::string Key;
    int32_t Severity = 0;
    std::string File;
    int32_t Line = 0;
    std::string Message;
};

struct CodeCount {
    std::string Key;
    int32_t Severity = 0;
    std::size_t Count = 0;
};

struct CorpusRun {
    std::size_t Listed = 0;
    std::size_t Files = 0;
    std::size_t Lines = 0;
    double Seconds = 0;
    testing::ExpressionFigures Figures;
    std::vector<Finding> Findings;
    std::map<std::string, CodeCount> Codes;
    /// UninitializedVarUse with a local assigned only when every path assigns
    /// it: the reads a "possibly unassigned" hint would report.
    std::size_t UnassignedOnSomePath = 0;
    /// Units checked again because a property they read grew afterwards.
    std::size_t Rechecked = 0;
    std::vector<std::string> Failures;
};

double Per10k(std::size_t count, std::size_t lines) {
    return lines ? 10000.0 * static_cast<double>(count) / static_cast<double>(lines) : 0.0;
}

std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');)
        cells.push_back(cell);
    return cells;
}

/// The rows of a committed tab-separated file, comments and blank lines left out.
std::vector<std::vector<std::string>> ReadRows(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            rows.push_back(Cells(line));
    return rows;
}

/// Each package's files loaded into a project of their own, PHP 8.2; the
/// package's units checked on `Threads` threads.
CorpusRun RunCorpus() {
    CorpusRun run;
    const auto started = std::chrono::steady_clock::now();
    auto packages = testing::CorpusPackages();
    std::mutex lock;
    for (auto& [name, files] : packages) {
        auto project = testing::LibraryFlowProject::Create();
        testing::SetPhpVersion(*project, u"8.2");
        run.Listed += files.size();
        for (const std::string& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!text::IsValidUtf8(bytes))
                continue;
            std::u16string code = text::Utf8ToUtf16(bytes);
            const std::size_t nonBlank = testing::NonBlankLines(code);
            std::u16string path = text::Utf8ToUtf16(file);
            if (project->Add(path, std::move(code)))
                run.Lines += nonBlank;
        }
        const auto tables = project->Tables();
        const auto& units = project->Units();
        run.Files += units.size();
        // A unit that read a dynamic property before another filled it is
        // checked again, round after round until none is: the findings do
        // not depend on which thread reached which file first.
        std::map<std::u16string, std::size_t, std::less<>> unitOf;
        for (std::size_t i = 0; i < units.size(); ++i)
            unitOf.emplace(std::u16string(units[i]->FilePath()), i);
        std::mutex staleLock;
        std::set<std::size_t> stale;
        auto* ownTables = dynamic_cast<nodes::project::containers::ProjectTables*>(project->OwnTables());
        auto* dynamic = ownTables ? &ownTables->DynamicProperties() : nullptr;
        if (dynamic)
            dynamic->SetStaleReadersListener([&](const std::vector<std::u16string>& readers) {
                std::lock_guard guard(staleLock);
                for (const auto& reader : readers)
                    if (auto found = unitOf.find(reader); found != unitOf.end())
                        stale.insert(found->second);
            });
        std::vector<std::vector<Finding>> perUnit(units.size());
        std::vector<std::string> failed(units.size());
        std::vector<std::size_t> batch(units.size());
        for (std::size_t i = 0; i < units.size(); ++i)
            batch[i] = i;
        std::atomic<std::size_t> next{0};
        std::vector<std::thread> workers;
        for (int round = 0; !batch.empty() && round < MaxRounds; ++round) {
            for (std::size_t i : batch)
                if (const auto tree = NodeFootPrint::TreeOf(project->GetNode(units[i]->FilePath())))
                    ProjectAnalysis::ForgetRoutines(*tree);
            next = 0;
            for (int t = 0; t < Threads; ++t)
                workers.emplace_back([&] {
                    testing::ExpressionFigures figures;
                    for (std::size_t k = next++; k < batch.size(); k = next++) {
                        const auto& unit = units[batch[k]];
                        const std::string path = text::Utf16ToUtf8(unit->FilePath());
                        std::vector<Finding> found;
                        failed[batch[k]].clear();
                        try {
                            const auto errors =
                                testing::CheckEveryRoutine(unit, tables, 43, round == 0 ? &figures : nullptr);
                            const auto text = unit->CodeText();
                            const std::u16string_view code = text ? std::u16string_view(*text) : std::u16string_view();
                            for (const auto& error : errors)
                                found.push_back(
                                    {testing::CodeOf(error), text::Utf16ToUtf8(error.Info()->Key()), error.Severity(),
                                     path, error.Span().IsValid() ? testing::LineOf(code, error.Span().Start()) : 0,
                                     text::Utf16ToUtf8(error.ToString())});
                        } catch (const std::exception& failure) {
                            failed[batch[k]] = path + ": " + failure.what();
                        }
                        perUnit[batch[k]] = std::move(found);
                    }
                    std::lock_guard guard(lock);
                    run.Figures.Add(figures);
                });
            for (auto& worker : workers)
                worker.join();
            workers.clear();
            std::lock_guard guard(staleLock);
            batch.assign(stale.begin(), stale.end());
            run.Rechecked += batch.size();
            stale.clear();
        }
        if (dynamic)
            dynamic->SetStaleReadersListener(nullptr);
        for (std::size_t i = 0; i < units.size(); ++i) {
            run.Findings.insert(run.Findings.end(), std::make_move_iterator(perUnit[i].begin()),
                                std::make_move_iterator(perUnit[i].end()));
            if (!failed[i].empty())
                run.Failures.push_back(failed[i]);
        }
        workers.clear();
        next = 0;
        for (int t = 0; t < Threads; ++t)
            workers.emplace_back([&] {
                LocalsState::AssignedOnEveryPath = true;
                std::size_t found = 0;
                for (std::size_t i = next++; i < units.size(); i = next++) {
                    try {
                        for (const auto& error : testing::CheckEveryRoutine(units[i], tables))
                            found += testing::CodeOf(error) == "PHP1412" ? 1 : 0;
                    } catch (const std::exception&) {
                        // Reported by the first run.
                    }
                }
                LocalsState::AssignedOnEveryPath = false;
                std::lock_guard guard(lock);
                run.UnassignedOnSomePath += found;
            });
        for (auto& worker : workers)
            worker.join();
        project->Dispose();
    }
    // The threads' order is not the corpus order: sort, so the sample and
    // the reports do not depend on it.
    std::sort(run.Findings.begin(), run.Findings.end(), [](const Finding& a, const Finding& b) {
        return std::tie(a.File, a.Line, a.Code, a.Message) < std::tie(b.File, b.Line, b.Code, b.Message);
    });
    for (const auto& finding : run.Findings) {
        CodeCount& count = run.Codes[finding.Code];
        count.Key = finding.Key;
        count.Severity = finding.Severity;
        ++count.Count;
    }
    run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return run;
}

std::string Fixed(double value, int digits = 2) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

void WriteBaseline(const CorpusRun& run, const std::string& reason) {
    std::vector<std::string> history;
    {
        std::ifstream in(BaselinePath);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("# renewed ", 0) == 0)
                history.push_back(line);
    }
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&now));
    history.push_back(std::string("# renewed ") + date + ": " + reason);
    std::ofstream out(BaselinePath);
    out << "# The check pass over the corpus (PHP 8.2, flags 43): diagnostics per code and per 10,000 non-blank\n"
           "# lines. CheckCorpusOracleTest fails when a code rises more than 10 % above its row; renew with\n"
           "# QV_RENEW_CHECK_BASELINE=\"<reason>\" and commit the file with the reason.\n";
    for (const auto& line : history)
        out << line << "\n";
    out << "lines\t" << run.Lines << "\nfiles\t" << run.Files << "\n";
    out << "#code\tkey\tseverity\tcount\tper 10,000 lines\n";
    for (const auto& [code, count] : run.Codes)
        out << code << "\t" << count.Key << "\t" << count.Severity << "\t" << count.Count << "\t"
            << Fixed(Per10k(count.Count, run.Lines), 3) << "\n";
    out << "PHP1412&\tUninitializedVarUse, assigned only on every path\t2\t" << run.UnassignedOnSomePath << "\t"
        << Fixed(Per10k(run.UnassignedOnSomePath, run.Lines), 3) << "\n";
}

/// File and code of each diagnostic storm (more than `StormLimit` of one code in one file).
std::map<std::pair<std::string, std::string>, std::size_t> Storms(const CorpusRun& run) {
    std::map<std::pair<std::string, std::string>, std::size_t> perFile;
    for (const auto& finding : run.Findings)
        ++perFile[{finding.File, finding.Code}];
    std::erase_if(perFile, [](const auto& entry) { return entry.second <= StormLimit; });
    return perFile;
}

/// A fixed choice of at most `SamplePerCode` findings of each code: the
/// findings sorted by a hash of their place that does not depend on the
/// rest of the corpus, the first ones taken.
std::vector<const Finding*> Sample(const CorpusRun& run, const std::string& code) {
    std::vector<std::pair<uint64_t, const Finding*>> keyed;
    for (const auto& finding : run.Findings) {
        if (finding.Code != code)
            continue;
        uint64_t hash = 1469598103934665603ull;
        for (char c : finding.File + ":" + std::to_string(finding.Line) + ":" + finding.Message)
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        keyed.emplace_back(hash, &finding);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const Finding*> chosen;
    for (std::size_t i = 0; i < keyed.size() && i < SamplePerCode; ++i)
        chosen.push_back(keyed[i].second);
    return chosen;
}

class CheckCorpusOracleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!testing::CorpusPackages().empty())
            run_ = new CorpusRun(RunCorpus());
    }
    static void TearDownTestSuite() {
        delete run_;
        run_ = nullptr;
    }
    void SetUp() override {
        if (!run_)
            QV_ORACLE_UNAVAILABLE("no PHP corpus is installed");
    }

public:
    static const CorpusRun& Run() { return *run_; }

private:
    static inline CorpusRun* run_ = nullptr;
};

void EveryRoutineIsCheckedWithoutFailure() {
    const auto& run = CheckCorpusOracleTest::Run();
    for (const auto& failure : run.Failures)
        ADD_FAILURE() << failure;
    EXPECT_GT(run.Files, 10000u);
    EXPECT_GT(run.Figures.Routines, 100000u);
    EXPECT_EQ(run.Figures.IncompletePasses, 0u);
    EXPECT_EQ(run.Figures.GuardHits, 0u);

    std::ofstream out(std::string(QV_BINARY_DIR) + "/checks-corpus.md");
    out << "# The check pass over the corpus\n\n"
        << run.Files << " files, " << run.Lines << " non-blank lines, " << run.Figures.Routines << " routines ("
        << run.Figures.SecondPasses << " with a second pass), " << run.Rechecked
        << " files checked again after a property they read grew, " << run.Findings.size() << " diagnostics, "
        << Fixed(run.Seconds, 1) << " s on " << Threads << " threads.\n\n"
        << "| code | key | severity | count | per 10,000 lines |\n|---|---|---:|---:|---:|\n";
    for (const auto& [code, count] : run.Codes)
        out << "| " << code << " | " << count.Key << " | " << count.Severity << " | " << count.Count << " | "
            << Fixed(Per10k(count.Count, run.Lines), 3) << " |\n";
    out << "| PHP1412 under AND | UninitializedVarUse, assigned only on every path | 2 | " << run.UnassignedOnSomePath
        << " | " << Fixed(Per10k(run.UnassignedOnSomePath, run.Lines), 3) << " |\n";
    std::printf("listed %zu, files %zu, lines %zu, routines %zu, rechecked %zu, diagnostics %zu, UninitializedVarUse "
                "under AND %zu, %.1f s\n",
                run.Listed, run.Files, run.Lines, run.Figures.Routines, run.Rechecked, run.Findings.size(),
                run.UnassignedOnSomePath, run.Seconds);
}

void NoCodeRisesAboveItsBaseline() {
    const auto& run = CheckCorpusOracleTest::Run();
    if (const char* reason = std::getenv("QV_RENEW_CHECK_BASELINE"); reason && *reason) {
        WriteBaseline(run, reason);
        std::printf("baseline renewed: %s\n", BaselinePath.c_str());
        return;
    }
    std::map<std::string, double> baseline;
    bool readLines = false;
    for (const auto& row : ReadRows(BaselinePath)) {
        if (row.size() >= 2 && row[0] == "lines")
            readLines = true;
        if (row.size() >= 5 && row[0].rfind("PHP", 0) == 0)
            baseline[row[0]] = std::strtod(row[4].c_str(), nullptr);
    }
    ASSERT_TRUE(readLines) << BaselinePath << " could not be read";
    auto codes = run.Codes;
    codes["PHP1412&"] = {"UninitializedVarUse, assigned only on every path", 2, run.UnassignedOnSomePath};
    for (const auto& [code, count] : codes) {
        const double now = Per10k(count.Count, run.Lines);
        const auto base = baseline.find(code);
        // Which routines a callee's on-demand analysis reaches first differs
        // from run to run, and with it a few diagnostics: a code of a handful
        // may move by three either way.
        const double allowed =
            base == baseline.end() ? 0.0 : std::max(base->second * AllowedRise, base->second + Per10k(3, run.Lines));
        // Rounded to the baseline's three digits, so a code at its baseline
        // never fails by the rounding alone.
        EXPECT_LE(std::stod(Fixed(now, 3)), allowed + 0.0005)
            << code << " (" << count.Key << "): " << count.Count << " diagnostics, " << Fixed(now, 3)
            << " per 10,000 lines, baseline " << (base == baseline.end() ? "none" : Fixed(base->second, 3))
            << "; renew with QV_RENEW_CHECK_BASELINE=\"<reason>\" if the rise is meant";
    }
}

void NoFileGetsAStormOfOneCode() {
    std::set<std::pair<std::string, std::string>> listed;
    for (const auto& row : ReadRows(StormsPath))
        if (row.size() >= 2)
            listed.insert({row[0], row[1]});
    for (const auto& [place, count] : Storms(CheckCorpusOracleTest::Run()))
        EXPECT_TRUE(listed.contains(place)) << place.first << ": " << count << " diagnostics " << place.second;
}

void EveryErrorIsTriaged() {
    const auto& run = CheckCorpusOracleTest::Run();
    // "true <tab> code <tab> file:line <tab> why" or "false <tab> code <tab>
    // file:line <tab> class" (the place "*": every other one of the code);
    // "class <tab> name <tab> budget <tab> what".
    std::map<std::string, std::size_t> budgets;
    std::map<std::pair<std::string, std::string>, std::string> verdicts;
    for (const auto& row : ReadRows(TriagePath)) {
        if (row.size() >= 3 && row[0] == "class")
            budgets[row[1]] = std::strtoul(row[2].c_str(), nullptr, 10);
        else if (row.size() >= 4 && (row[0] == "true" || row[0] == "false"))
            verdicts[{row[1], row[2]}] = row[0] == "true" ? "" : row[3];
    }
    std::map<std::string, std::size_t> perClass;
    std::size_t falsePositives = 0;
    std::ofstream untriaged(std::string(QV_BINARY_DIR) + "/checks-corpus-untriaged.tsv");
    std::ofstream triaged(std::string(QV_BINARY_DIR) + "/checks-corpus-errors.tsv");
    std::size_t missing = 0;
    for (const auto& finding : run.Findings) {
        if (finding.Severity < 2)
            continue;
        auto verdict = verdicts.find({finding.Code, finding.File + ":" + std::to_string(finding.Line)});
        if (verdict == verdicts.end())
            verdict = verdicts.find({finding.Code, "*"});
        if (verdict == verdicts.end()) {
            untriaged << finding.Code << "\t" << finding.File << ":" << finding.Line << "\t" << finding.Message << "\n";
            ++missing;
            continue;
        }
        triaged << finding.Code << "\t" << finding.File << ":" << finding.Line << "\t"
                << (verdict->second.empty() ? "true" : verdict->second) << "\t" << finding.Message << "\n";
        if (!verdict->second.empty()) {
            ++perClass[verdict->second];
            ++falsePositives;
        }
    }
    EXPECT_EQ(missing, 0u) << "errors not triaged in " << TriagePath << ": see " << QV_BINARY_DIR
                           << "/checks-corpus-untriaged.tsv";
    for (const auto& [name, count] : perClass) {
        std::printf("false positives, %s: %zu\n", name.c_str(), count);
        const auto budget = budgets.find(name);
        EXPECT_TRUE(budget != budgets.end() && count <= budget->second)
            << "false-positive class " << name << ": " << count << " over its budget";
    }
    EXPECT_LE(static_cast<double>(falsePositives), static_cast<double>(run.Lines) / 100000.0)
        << falsePositives << " false-positive errors in " << run.Lines << " lines";
}

void WarningsAreSampledForClassification() {
    const auto& run = CheckCorpusOracleTest::Run();
    std::ofstream out(std::string(QV_BINARY_DIR) + "/checks-corpus-sample.tsv");
    out << "#code\tfile:line\tmessage\n";
    std::size_t sampled = 0;
    for (const auto& [code, count] : run.Codes) {
        if (count.Severity != 1)
            continue;
        const auto chosen = Sample(run, code);
        EXPECT_EQ(chosen.size(), std::min(count.Count, SamplePerCode)) << code;
        for (const Finding* finding : chosen)
            out << code << "\t" << finding->File << ":" << finding->Line << "\t" << finding->Message << "\n";
        sampled += chosen.size();
    }
    std::printf("%zu warnings sampled\n", sampled);
}

// The corpus is analysed once for all the measures: CTest runs each test in
// a process of its own, and the analysis is what takes the time.
TEST_F(CheckCorpusOracleTest, TheCorpusIsJudgedByEveryMeasure) {
    {
        SCOPED_TRACE("every routine is checked without failure");
        EveryRoutineIsCheckedWithoutFailure();
    }
    {
        SCOPED_TRACE("no code rises above its baseline");
        NoCodeRisesAboveItsBaseline();
    }
    {
        SCOPED_TRACE("no file gets a storm of one code");
        NoFileGetsAStormOfOneCode();
    }
    {
        SCOPED_TRACE("every error is triaged");
        EveryErrorIsTriaged();
    }
    {
        SCOPED_TRACE("warnings are sampled for classification");
        WarningsAreSampledForClassification();
    }
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
