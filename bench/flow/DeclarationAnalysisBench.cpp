// The corpus analysed with declarations on 8 threads: every package as a
// project of its own files over the library of the default manual books,
// then every routine of the corpus typed by the declaration-aware visitor
// (a second pass where the first asks for one). Reported: the wall time,
// routines per second, and the share of the threads' analysis time spent in
// member lookup (properties and constants), in calls (resolution, binding,
// return types; `new` included) and in the on-demand analyses of callees.
// The first two count only the analysed routine's own work, the last all of
// a nested analysis, so the three do not overlap. Peak memory is that of the
// process. QV_BENCH_FILES limits the analysed files (the tables keep every
// file of a package).
#include "DeclarationOracleSupport.h"

#include "flow/AnalysisChain.h"
#include "flow/RoutineAnalysis.h"
#include "flow/TablesAnalysisVisitor.h"
#include "syntax/ast/LangElement.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using namespace quorvale::php;
using namespace quorvale::php::controlflow;
using namespace quorvale::php::controlflow::analysis;
using Clock = std::chrono::steady_clock;
using nodes::typeref::TypeRefMask;

enum Part { Own, Members, Calls, PartCount };

/// One thread's figures.
struct Times {
    double Parts[PartCount] = {};
    double Nested = 0;
    double Busy = 0;
    testing::ExpressionFigures Figures;
};

// The part the thread's analysis is in, and since when; nested analyses
// count apart, as a whole.
thread_local Times* times = nullptr;
thread_local Part current = Own;
thread_local Clock::time_point since;
thread_local int nestedDepth = 0;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

/// Charges the time until now to the current part and makes `next` current.
Part SwitchTo(Part next) {
    const auto now = Clock::now();
    times->Parts[current] += Seconds(since, now);
    since = now;
    return std::exchange(current, next);
}

/// The analysed routine's own time in one part while it lives.
class InPart {
public:
    explicit InPart(Part part) : active_(times && nestedDepth == 0) {
        if (active_)
            previous_ = SwitchTo(part);
    }
    ~InPart() {
        if (active_)
            SwitchTo(previous_);
    }
    InPart(const InPart&) = delete;
    InPart& operator=(const InPart&) = delete;

private:
    bool active_;
    Part previous_ = Own;
};

class TimedVisitor final : public TablesAnalysisVisitor {
public:
    using TablesAnalysisVisitor::TablesAnalysisVisitor;

    TypeRefMask HandleGlobalConstant(syntax::ast::GlobalConstUse& x) override {
        InPart part(Members);
        return TablesAnalysisVisitor::HandleGlobalConstant(x);
    }
    TypeRefMask HandleClassConstant(syntax::ast::DirectClassConstUse& x) override {
        InPart part(Members);
        return TablesAnalysisVisitor::HandleClassConstant(x);
    }
    TypeRefMask HandleFieldUse(syntax::ast::Expression& x, TypeRefMask objectMask) override {
        InPart part(Members);
        return TablesAnalysisVisitor::HandleFieldUse(x, objectMask);
    }
    TypeRefMask HandleStaticFieldUse(syntax::ast::DirectStFldUse& x) override {
        InPart part(Members);
        return TablesAnalysisVisitor::HandleStaticFieldUse(x);
    }
    TypeRefMask HandleFunctionCall(syntax::ast::FunctionCall& x, int32_t branch, Access access) override {
        InPart part(Calls);
        return TablesAnalysisVisitor::HandleFunctionCall(x, branch, access);
    }
    TypeRefMask HandleNewEx(syntax::ast::NewEx& x) override {
        InPart part(Calls);
        return TablesAnalysisVisitor::HandleNewEx(x);
    }
    void VisitCFG(ControlFlowGraph& graph) override {
        // A routine analysed on demand runs on the chain of the one that asked.
        const AnalysisChain* chain = Chain();
        const bool nested = times && chain && chain->Count() > 0;
        if (!nested) {
            TablesAnalysisVisitor::VisitCFG(graph);
            return;
        }
        Clock::time_point started;
        if (nestedDepth++ == 0) {
            SwitchTo(current);
            started = Clock::now();
        }
        struct Leave {
            Clock::time_point Started;
            ~Leave() {
                if (--nestedDepth == 0) {
                    since = Clock::now();
                    times->Nested += Seconds(Started, since);
                }
            }
        } leave{started};
        TablesAnalysisVisitor::VisitCFG(graph);
    }
};

struct Loaded {
    std::vector<std::shared_ptr<testing::LibraryFlowProject>> Projects;
    std::vector<std::pair<std::shared_ptr<const IRoutine>, std::shared_ptr<const nodes::tables::ITables>>> Routines;
    std::size_t Files = 0;
};

Loaded& Corpus() {
    static Loaded loaded = [] {
        Loaded result;
        std::size_t step = 1;
        if (const char* text = std::getenv("QV_BENCH_FILES")) {
            std::size_t all = 0;
            for (const auto& [name, files] : testing::CorpusPackages())
                all += files.size();
            step = std::max<std::size_t>(1, all / std::max<std::size_t>(1, std::strtoul(text, nullptr, 10)));
        }
        std::size_t index = 0;
        for (const auto& [name, files] : testing::CorpusPackages()) {
            auto project = testing::LibraryFlowProject::Create();
            for (const std::string& file : files)
                project->AddFile(file);
            const auto tables = project->Tables();
            for (const auto& unit : project->Units())
                if (index++ % step == 0) {
                    ++result.Files;
                    for (auto& routine : testing::EveryRoutine(*unit))
                        result.Routines.emplace_back(std::move(routine), tables);
                }
            result.Projects.push_back(std::move(project));
        }
        return result;
    }();
    return loaded;
}

void BM_DeclarationAnalysisCorpus(benchmark::State& state) {
    const auto threads = static_cast<std::size_t>(state.range(0));
    auto& corpus = Corpus();
    // The visitor an analysis over tables gets, timed.
    analysis::State::SetVisitorFactory(analysis::State::VisitorFactory(
        [](LocalsTable& table, const std::shared_ptr<const nodes::tables::ITables>& tables, const AnalysisChain& chain,
           std::stop_token stop) -> std::unique_ptr<AnalysisVisitor> {
            TablesAnalysisVisitor::Frame frame;
            frame.Chain = &chain;
            return std::make_unique<TimedVisitor>(table, tables, false, std::move(stop), std::move(frame));
        }));
    std::vector<Times> perThread(threads);
    double wall = 0;
    for (auto _ : state) {
        std::atomic<std::size_t> next{0};
        const auto started = Clock::now();
        std::vector<std::thread> workers;
        for (std::size_t t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                times = &perThread[t];
                for (std::size_t i; (i = next.fetch_add(1)) < corpus.Routines.size();) {
                    const auto& [routine, tables] = corpus.Routines[i];
                    current = Own;
                    since = Clock::now();
                    const auto begun = since;
                    testing::TypeRoutineOver(routine, tables, times->Figures, testing::Passes::AsAsked);
                    SwitchTo(Own);
                    times->Busy += Seconds(begun, Clock::now());
                }
                times = nullptr;
            });
        for (auto& worker : workers)
            worker.join();
        wall = Seconds(started, Clock::now());
    }
    analysis::State::SetVisitorFactory(nullptr);

    Times all;
    for (const Times& one : perThread) {
        for (int p = 0; p < PartCount; ++p)
            all.Parts[p] += one.Parts[p];
        all.Nested += one.Nested;
        all.Busy += one.Busy;
        all.Figures.Add(one.Figures);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["files"] = static_cast<double>(corpus.Files);
    state.counters["routines"] = static_cast<double>(all.Figures.Routines);
    state.counters["routines_per_s"] = static_cast<double>(all.Figures.Routines) / wall;
    state.counters["corpus_s"] = wall;
    state.counters["member_lookup_%"] = 100 * all.Parts[Members] / all.Busy;
    state.counters["calls_%"] = 100 * all.Parts[Calls] / all.Busy;
    state.counters["callee_analysis_%"] = 100 * all.Nested / all.Busy;
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(BM_DeclarationAnalysisCorpus)->Arg(8)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
