// Extraction over the 20 largest methods and functions of the corpus sample:
// the resolver over every run of one to three statements, and `Apply` (both
// graphs and the texts) of each offered action. Reports medians and 95th
// percentiles against the goals (0.5 ms per resolver call, 20 ms per Apply in
// the largest method) and the allocations of an Apply, also per statement of its routine.
//
// usage: extract_bench [FILE...]

#include "AllocationCounter.h"
#include "BenchFigures.h"
#include "CorpusFiles.h"
#include "RefactoringTestSupport.h"
#include "refactoring/codeactions/extract/ExtractCodeAction.h"
#include "refactoring/codeactions/extract/ExtractResolver.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/lexer/TokensBuffer.h"
#include "syntax/query/QueryExtensions.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

using namespace quorvale::php;
using namespace quorvale::php::refactoring;
using namespace quorvale::php::refactoring::codeactions;
using namespace quorvale::php::syntax::ast;
using Clock = std::chrono::steady_clock;

namespace {

// One routine to measure, with what it needs to stay alive: `Routine` is a bare pointer into the
// tree reached through `File`, so a copy must keep `File` and `Project` along with it.
struct Method {
    std::shared_ptr<testing::TestProject> Project;
    std::shared_ptr<const nodes::GlobalCodeNode> File;
    std::u16string Code;
    LangElement* Routine = nullptr;
    int32_t Length = 0;
    std::string Where;
};

// Walks the tree with an explicit stack, so deep nesting can't exhaust the call stack. Routines
// come out in no useful order; `main` sorts them by length.
void Routines(LangElement* root, std::vector<LangElement*>& found) {
    std::vector<LangElement*> pending{root}, children;
    while (!pending.empty()) {
        LangElement* element = pending.back();
        pending.pop_back();
        if (!element)
            continue;
        // A method without a body, such as an abstract or interface one, has no statements to
        // extract. The walk goes on below a match, so a function declared inside a method is also
        // found on its own.
        if ((NodeCast<MethodDecl>(element) && NodeCast<MethodDecl>(element)->Body()) || NodeCast<FunctionDecl>(element))
            found.push_back(element);
        children.clear();
        syntax::query::QueryExtensions::Children(element, &children);
        pending.insert(pending.end(), children.begin(), children.end());
    }
}

// Collects the selections to try: in each block under the routine, nested ones included, every run
// of one to three neighbouring statements. A run never crosses the border of its block.
std::vector<syntax::Span> Runs(LangElement* routine) {
    std::vector<syntax::Span> runs;
    std::vector<LangElement*> pending{routine}, children;
    while (!pending.empty()) {
        LangElement* element = pending.back();
        pending.pop_back();
        if (auto* block = dynamic_cast<BlockStmt*>(element)) {
            auto statements = block->Statements();
            // A block of 4 statements gives 9 runs: three each from the first and second, two from
            // the third and one from the last.
            for (std::size_t i = 0; i < statements.size(); ++i)
                for (std::size_t n = 1; n <= 3 && i + n <= statements.size(); ++n)
                    runs.push_back(
                        syntax::Span::FromBounds(syntax::SyntaxFacts::EntireSpan(statements[i]).Start(),
                                                 syntax::SyntaxFacts::EntireSpan(statements[i + n - 1]).End()));
        }
        children.clear();
        syntax::query::QueryExtensions::Children(element, &children);
        pending.insert(pending.end(), children.begin(), children.end());
    }
    return runs;
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i)
        paths.emplace_back(argv[i]);
    // Files named on the command line replace the default sample; they aren't added to it.
    if (paths.empty())
        paths = quorvale::testing::IlluminateAndSamples();
    std::vector<Method> methods;
    for (const std::string& path : paths) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!quorvale::text::IsValidUtf8(bytes))
            continue;
        Method file;
        file.Code = quorvale::text::Utf8ToUtf16(bytes);
        // Each file gets a project of its own, so the same path can serve for all of them without
        // one replacing another.
        file.Project = testing::TestProject::Create();
        try {
            file.File = file.Project->Add(u"/bench/extract.php", file.Code);
        } catch (const std::exception&) {
            // A file that can't be added is left out, and the run goes on with the next one.
            continue;
        }
        std::vector<LangElement*> found;
        Routines(const_cast<GlobalCode*>(&file.File->Root()), found);
        for (LangElement* routine : found) {
            // The copy shares the project and the tree but duplicates the source text, which the
            // token buffer later needs.
            Method method = file;
            method.Routine = routine;
            method.Length = routine->Span().Length();
            method.Where = path;
            methods.push_back(std::move(method));
        }
        // Trimming after each file rather than at the end lets go of projects and trees that no
        // longer hold one of the 20 longest routines. It also leaves the longest at index 0, on
        // which the figures for the largest method rely.
        std::sort(methods.begin(), methods.end(), [](const Method& a, const Method& b) { return a.Length > b.Length; });
        if (methods.size() > 20)
            methods.resize(20);
    }
    std::vector<double> resolve, apply, applyLargest;
    std::vector<double> allocationsPerApply, statementsPerApply;
    std::size_t offered = 0;
    for (std::size_t m = 0; m < methods.size(); ++m) {
        Method& method = methods[m];
        auto* root = const_cast<GlobalCode*>(&method.File->Root());
        // Made once per method, outside the timed sections, and shared by all `ApplyAll` calls on
        // that method.
        codesense::parser::TokensBuffer tokens(
            std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, method.Code, 0),
            syntax::LanguageFeatures::PhpLevel85);
        const std::vector<syntax::Span> runs = Runs(method.Routine);
        for (syntax::Span run : runs) {
            std::shared_ptr<IExtractCodeAction> action;
            const auto t0 = Clock::now();
            const bool found = extract::ExtractResolver::IsExtractAvailable(root, run, action, method.Project.get());
            // Recorded before the check of `found`, so runs that offer nothing count towards the
            // resolver's figures too.
            resolve.push_back(Ms(Clock::now() - t0));
            if (!found)
                continue;
            ++offered;
            const uint64_t before = quorvale::bench::AllocationCounter::Count();
            const auto t1 = Clock::now();
            const auto replacements = action->ApplyAll(&tokens);
            // Time and allocations are both taken before the `push_back` calls below, whose growth
            // would otherwise be charged to the action.
            const double ms = Ms(Clock::now() - t1);
            const uint64_t allocations = quorvale::bench::AllocationCounter::Count() - before;
            apply.push_back(ms);
            if (m == 0)
                applyLargest.push_back(ms);
            allocationsPerApply.push_back(static_cast<double>(allocations));
            // Holds allocations per statement, despite its name. The statement count is estimated
            // from the runs, as a long block has almost three per statement: 10 statements give 27
            // runs, counted as 9. The floor of 1 covers routines with fewer than three runs.
            statementsPerApply.push_back(static_cast<double>(allocations) /
                                         std::max<double>(1.0, static_cast<double>(runs.size()) / 3));
        }
    }
    // `Percentiles` picks a measured value by rounding the index down: of 20 values, the median is
    // the 10th smallest and p95 the 19th. Without values it gives zeros, so an empty run still
    // prints.
    const auto r = bench::Percentiles(resolve);
    const auto a = bench::Percentiles(apply);
    const auto l = bench::Percentiles(applyLargest);
    const auto k = bench::Percentiles(allocationsPerApply);
    const auto s = bench::Percentiles(statementsPerApply);
    std::printf("methods %zu (largest %d characters, %s)\n", methods.size(), methods.empty() ? 0 : methods[0].Length,
                methods.empty() ? "-" : methods[0].Where.c_str());
    std::printf("resolver calls %zu: median %.4f ms, p95 %.4f ms, max %.4f ms (goal 0.5 ms)\n", resolve.size(), r.P50,
                r.P95, r.Max);
    std::printf("apply %zu: median %.3f ms, p95 %.3f ms, max %.3f ms\n", offered, a.P50, a.P95, a.Max);
    std::printf("apply in the largest method %zu: median %.3f ms, p95 %.3f ms, max %.3f ms (goal 20 ms)\n",
                applyLargest.size(), l.P50, l.P95, l.Max);
    std::printf("allocations per apply: median %.0f, p95 %.0f; per statement of the routine: median %.1f, p95 %.1f\n",
                k.P50, k.P95, s.P50, s.P95);
    // The goals are only printed for comparison; exceeding them doesn't change the exit status.
    return 0;
}
