// Formatting settings: a typed read through the per-run cache (the composers
// read settings for every token), and building one document's settings stack
// (editor options, preset, rules, the two .editorconfig sources, language
// layer) as a formatting request does. Reports ns per read, µs per stack and
// heap allocations per operation.
#include "AllocationCounter.h"
#include "formatter/settings/CachingReadOnlyFormatSettings.h"
#include "formatter/settings/EditorConfigFormatSettings.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/FormatSettings.h"
#include "formatter/settings/IntelliJFormatSettings.h"
#include "formatter/settings/KnownSettings.h"
#include "project/TempFolder.h"
#include "project/editorconfig/ConventionProviderFactory.h"
#include "project/editorconfig/FileContext.h"
#include "text/Utf.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace quorvale::php::formatter::settings;
using quorvale::editorconfig::ConventionProviderFactory;
using quorvale::editorconfig::FileContext;
using quorvale::editorconfig::Workspace;
using quorvale::php::syntax::LanguageFeatures;
using X = FormatSettingExtensions2;
using K = KnownSettings;

namespace {

// The 95th percentile of the repetitions, beside the median Google Benchmark reports.
double Percentile95(const std::vector<double>& values) {
    // Sorted as a copy, since the library passes the values as const.
    std::vector<double> sorted(values);
    std::sort(sorted.begin(), sorted.end());
    // The nearest-rank method: 10 values give 0.95 * 10 = 9.5, rounded up to rank 10, index 9,
    // which is the largest. The list must not be empty, as rank 0 minus 1 would wrap around.
    return sorted[static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(sorted.size()))) - 1];
}

// A double, so that callers can subtract two readings and divide without casts.
double Allocations() {
    return static_cast<double>(quorvale::bench::AllocationCounter::Count());
}

// The inputs that stay the same between stacks. `folder` is declared first and so destroyed last,
// after the workspace that was opened on it.
struct Fixture {
    quorvale::testing::TempFolder folder;
    std::shared_ptr<Workspace> workspace;
    std::u16string file;
    std::shared_ptr<FormatSettings> editor = std::make_shared<FormatSettings>();
    std::shared_ptr<FormatSettings> rules = std::make_shared<FormatSettings>();

    Fixture() {
        // `root = true` ends the EditorConfig search at this folder, so files above the temp
        // folder do not affect the figures. The sections mix `php_format_` and `ij_php_` keys,
        // which gives both .editorconfig layers something to read.
        folder.Write(".editorconfig", "root = true\n[*]\nindent_style = space\n[*.php]\n"
                                      "php_format_max_line_length = 120\nij_php_blank_lines_around_class = 1\n"
                                      "ij_php_method_brace_style = next_line\nend_of_line = lf\n");
        workspace = std::make_shared<Workspace>(quorvale::text::Utf8ToUtf16(folder.Path().string()),
                                                &ConventionProviderFactory::TryOpenFile);
        // Only a path: the fixture does not write this file. It lies below the .editorconfig and
        // matches `[*.php]`, so both sections apply to it.
        file = quorvale::text::Utf8ToUtf16((folder / "src/Controller.php").string());
        X::SetSettingValue(*editor, K::TabSize, 4);
        X::SetSettingValue(*editor, K::InsertSpaces, true);
        X::SetSettingValue(*rules, K::SpaceAfterCast, false);
    }

    // Builds a new chain on each call, from the editor options inside to the language layer
    // outside, with every layer wrapping the one before. Only the editor and rule settings and the
    // workspace are reused, so the cost measured is that of the layers and the file context.
    std::shared_ptr<IFormatSettings> Stack() const {
        auto conventions = std::make_shared<FileContext>(workspace, file);
        auto stack = X::With(X::With(editor, CodeStyle::PER), rules);
        // The argument is evaluated before the assignment, so the new layer gets the old stack as
        // its base. This layer and the next share one file context.
        stack = std::make_shared<IntelliJFormatSettings>(conventions, stack);
        stack = std::make_shared<EditorConfigFormatSettings>(conventions, stack);
        return std::make_shared<FormatSettings>(stack, true, LanguageFeatures::PhpLevel82);
    }
};

// The first benchmark to run builds the fixture, before its timed loop, and the others reuse it.
Fixture& GetFixture() {
    static Fixture fixture;
    return fixture;
}

void TypedReadThroughRunCache(benchmark::State& state) {
    CachingReadOnlyFormatSettings run(GetFixture().Stack());
    for (const auto* setting : K::All) { // a run asks each setting once, then reads the cache
        SettingValue value;
        run.TryGetSettingValue(*setting, value);
    }
    // Read after the warm-up loop, so what filling the cache allocates is not charged to the
    // reads.
    const double before = Allocations();
    int64_t reads = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(X::GetSettingValue(run, K::TabSize));
        benchmark::DoNotOptimize(X::GetSettingValue(run, K::OpenBraceOnNewLineForFunctions));
        benchmark::DoNotOptimize(X::GetSettingValue(run, K::BlankLinesBeforeClass));
        benchmark::DoNotOptimize(X::GetSettingValue(run, K::ArrayInitializersWrap));
        // Has to match the number of reads above, as both per-read figures divide by the total.
        reads += 4;
    }
    state.SetItemsProcessed(reads);
    // A rate that is inverted gives time per read: 1,000,000 reads in 0.02 s come out as 2e-8 s,
    // which the console shows as 20n.
    state.counters["ns_per_read"] =
        benchmark::Counter(static_cast<double>(reads), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_read"] = (Allocations() - before) / static_cast<double>(reads);
}
// Only the aggregates of the ten repetitions are printed. With ten values, p95 is the slowest
// repetition.
BENCHMARK(TypedReadThroughRunCache)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p95", Percentile95);

void BuildDocumentStack(benchmark::State& state) {
    const Fixture& fixture = GetFixture();
    fixture.Stack(); // the .editorconfig file is read once and kept by the workspace
    // Has to come after the unmeasured stack above, or the first read of the file would be counted
    // too.
    const double before = Allocations();
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.Stack());
    state.counters["allocs_per_stack"] = (Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BuildDocumentStack)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p95", Percentile95);

// The stack and the first read of every setting through it, as one run starts.
void BuildStackAndReadAll(benchmark::State& state) {
    const Fixture& fixture = GetFixture();
    const double before = Allocations();
    for (auto _ : state) {
        // Made inside the loop so that its cache starts empty in every iteration.
        // TypedReadThroughRunCache keeps one object instead and measures reads from a filled
        // cache.
        CachingReadOnlyFormatSettings run(fixture.Stack());
        for (const auto* setting : K::All) {
            SettingValue value;
            benchmark::DoNotOptimize(run.TryGetSettingValue(*setting, value));
        }
    }
    state.counters["allocs_per_run"] = (Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BuildStackAndReadAll)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p95", Percentile95);

} // namespace

// Expands to main(), so no other source linked into this program may define one.
BENCHMARK_MAIN();
