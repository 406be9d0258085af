// Inlay hints resolved directly on the 20 largest files of the framework:
// a 100-line viewport in the middle of each file and the whole file, warm
// (its routines analysed by an earlier call) and cold (a fresh project whose
// routines are analysed by the call). Reported: medians and 95th percentiles
// of one call in milliseconds, and cold over warm as a ratio. Each cold
// sample parses the file first, outside the timed call. QV_BENCH_ROUNDS sets
// the samples per file and case (default 10).
#include "InlayHintsSupport.h"

#include "FlowTestSupport.h"
#include "flow/FlowAnalysis.h"
#include "flow/RoutineAnalysis.h"
#include "nodes/GlobalCodeNode.h"
#include "text/Utf.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace quorvale::php;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

/// The span of `lines` lines from the middle of the text.
syntax::Span Viewport(const std::u16string& code, int lines) {
    std::vector<int32_t> starts{0};
    for (std::size_t i = 0; i < code.size(); ++i)
        if (code[i] == u'\n')
            starts.push_back(static_cast<int32_t>(i + 1));
    const std::size_t first = starts.size() > static_cast<std::size_t>(lines) ? (starts.size() - lines) / 2 : 0;
    const std::size_t last = std::min(starts.size() - 1, first + static_cast<std::size_t>(lines));
    const int32_t end = last + 1 < starts.size() ? starts[last] : static_cast<int32_t>(code.size());
    return syntax::Span::FromBounds(starts[first], std::max(end, starts[first] + 1));
}

double TimeResolve(const nodes::GlobalCodeNode& file, syntax::Span span, std::size_t& hints) {
    const auto resolver = codesense::inlayhints::testing::MakeResolver();
    const auto start = Clock::now();
    hints = resolver.Resolve(&file, span, 0x1FF).size();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main() {
    controlflow::analysis::FlowAnalysis::Install();
    controlflow::analysis::State::SetVisitorFactory(nullptr);
    const int rounds = std::getenv("QV_BENCH_ROUNDS") ? std::atoi(std::getenv("QV_BENCH_ROUNDS")) : 10;
    std::vector<std::pair<std::uintmax_t, std::string>> sized;
    for (const auto& entry : fs::recursive_directory_iterator("/usr/share/php/Illuminate"))
        if (entry.path().extension() == ".php")
            sized.emplace_back(entry.file_size(), entry.path().string());
    std::sort(sized.rbegin(), sized.rend());
    sized.resize(std::min<std::size_t>(sized.size(), 20));
    if (sized.empty()) {
        std::fprintf(stderr, "the framework's files are not installed\n");
        return 1;
    }

    std::vector<double> samples[2][2]; // [viewport, whole][warm, cold]
    std::size_t hintCount[2] = {};
    for (const auto& [size, path] : sized) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        const std::u16string code = quorvale::text::Utf8ToUtf16(content.str());
        const syntax::Span spans[2] = {Viewport(code, 100), syntax::Span(0, static_cast<int32_t>(code.size()))};
        for (int which = 0; which < 2; ++which) {
            for (int round = 0; round < rounds; ++round) {
                auto project = controlflow::analysis::testing::FlowProject::CreateWithLibrary();
                auto file = project->Add(quorvale::text::Utf8ToUtf16(path), code);
                std::size_t hints = 0;
                samples[which][1].push_back(TimeResolve(*file, spans[which], hints));
                samples[which][0].push_back(TimeResolve(*file, spans[which], hints));
                hintCount[which] += hints;
            }
        }
    }
    const char* names[2] = {"viewport of 100 lines", "whole file"};
    for (int which = 0; which < 2; ++which) {
        const double warm50 = Percentile(samples[which][0], 0.5), warm95 = Percentile(samples[which][0], 0.95);
        const double cold50 = Percentile(samples[which][1], 0.5), cold95 = Percentile(samples[which][1], 0.95);
        std::printf("%-22s warm p50 %.2f ms p95 %.2f ms | cold p50 %.2f ms p95 %.2f ms | cold/warm p95 %.1fx | "
                    "%.0f hints a call\n",
                    names[which], warm50, warm95, cold50, cold95, warm95 > 0 ? cold95 / warm95 : 0.0,
                    static_cast<double>(hintCount[which]) / (static_cast<double>(rounds) * sized.size()));
    }
    return 0;
}
