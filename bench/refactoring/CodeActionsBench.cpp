// The code action registry over the 20 largest corpus files: every line's
// span (a code-action request; at most 2,000 lines a file), the whole text (the hint resolver's call),
// then `Apply` of every action offered. Trees parsed and analysis warm (each
// line asked once before timing); p50 and p95 per line and per `Apply`,
// and the whole-text call per file with its line count.
//
// usage: codeactions_bench [FILES]   (default: the 20 largest corpus files)

#include "BenchFigures.h"
#include "CorpusFiles.h"
#include "RefactoringTestSupport.h"
#include "refactoring/codeactions/CodeActionsResolver.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace quorvale::php;
using namespace quorvale::php::refactoring;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using codeactions::CodeActionList;
using codeactions::CodeActionsResolver;

namespace {

using bench::Figures;
using bench::Percentiles;

double Micros(Clock::time_point from) {
    return std::chrono::duration<double, std::micro>(Clock::now() - from).count();
}

std::vector<syntax::Span> Lines(const std::u16string& code) {
    std::vector<syntax::Span> lines;
    std::size_t start = 0;
    while (start <= code.size()) {
        std::size_t end = code.find(u'\n', start);
        if (end == std::u16string::npos)
            end = code.size();
        lines.push_back(syntax::Span::FromBounds(static_cast<int32_t>(start), static_cast<int32_t>(end)));
        start = end + 1;
    }
    return lines;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> paths = bench::BenchFiles(argc, argv);
    auto project = testing::TestProject::Create();
    std::vector<double> perLine, perApply;
    std::size_t offered = 0;
    std::printf("%-70s %8s %12s %10s\n", "file", "lines", "whole text", "actions");
    std::fflush(stdout);
    for (const std::string& path : paths) {
        std::ifstream in(path, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::u16string code = quorvale::text::Utf8ToUtf16(content);
        std::shared_ptr<const nodes::GlobalCodeNode> node;
        try {
            node = project->Add(quorvale::text::Utf8ToUtf16(path), code);
        } catch (const std::exception&) {
            continue;
        }
        auto* root = const_cast<syntax::ast::GlobalCode*>(&node->Root());
        std::vector<syntax::Span> lines = Lines(code);
        // At most 2,000 evenly spread lines of a file keep a run of the 20
        // files short; the whole-text call still covers every line.
        if (lines.size() > 2000) {
            std::vector<syntax::Span> sampled;
            for (std::size_t i = 0; i < 2000; ++i)
                sampled.push_back(lines[i * lines.size() / 2000]);
            lines.swap(sampled);
        }
        // Warm: analysis of every routine a line asks about runs here.
        for (const syntax::Span& line : lines) {
            CodeActionList actions;
            CodeActionsResolver::GetCodeActions(&actions, project.get(), root, line);
        }
        for (const syntax::Span& line : lines) {
            CodeActionList actions;
            const auto start = Clock::now();
            CodeActionsResolver::GetCodeActions(&actions, project.get(), root, line);
            perLine.push_back(Micros(start));
        }
        CodeActionList all;
        const auto wholeStart = Clock::now();
        CodeActionsResolver::GetCodeActions(&all, project.get(), root,
                                            syntax::Span(0, static_cast<int32_t>(code.size())));
        const double whole = Micros(wholeStart);
        codesense::parser::TokensBuffer tokens(std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, code, 0),
                                               syntax::LanguageFeatures::PhpLevel84);
        (void)tokens.AllTokens();
        for (const auto& action : all) {
            const auto start = Clock::now();
            if (auto* compound = dynamic_cast<codeactions::ICompoundCodeAction*>(action.get()))
                (void)compound->ApplyAll(&tokens);
            else
                (void)action->Apply(&tokens, 0);
            perApply.push_back(Micros(start));
        }
        offered += all.size();
        std::printf("%-70s %8zu %10.2fms %10zu\n", path.substr(path.size() > 70 ? path.size() - 70 : 0).c_str(),
                    static_cast<std::size_t>(std::count(code.begin(), code.end(), u'\n') + 1), whole / 1000.0, all.size());
        std::fflush(stdout);
    }
    const Figures line = Percentiles(perLine);
    const Figures apply = Percentiles(perApply);
    std::printf("GetCodeActions per line: %zu lines, p50 %.1f us, p95 %.1f us, max %.1f us\n", perLine.size(), line.P50,
                line.P95, line.Max);
    std::printf("Apply: %zu actions, p50 %.1f us, p95 %.1f us, max %.1f us\n", perApply.size(), apply.P50, apply.P95,
                apply.Max);
    std::printf("offered over whole texts: %zu\n", offered);
    return 0;
}
