// Statement rewrites and the use block: each row builds its input once, runs
// its work repeatedly and reports the median against its goal.
//
// usage: statementactions_bench [ROW-NAME-SUBSTRING]

#include "RefactoringTestSupport.h"
#include "refactoring/codeactions/CodeActionsResolver.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace quorvale::php;
using namespace quorvale::php::refactoring;
using Clock = std::chrono::steady_clock;
using codeactions::CodeActionList;
using codeactions::CodeActionsResolver;

namespace {

struct Row {
    const char* Name;
    /// The goal for one run, in milliseconds.
    double GoalMs;
    /// Prepares its input and answers the work to time; the work answers a
    /// count (of characters, stubs …) so it cannot be optimised away.
    std::function<std::function<std::size_t()>()> Prepare;
};

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/// The action with `id` offered at `position`, applied; the replaced length.
std::size_t ApplyOffered(const std::shared_ptr<testing::TestProject>& project, syntax::ast::GlobalCode* root,
                         const std::u16string& code, int32_t position, std::u16string_view id) {
    CodeActionList actions;
    CodeActionsResolver::GetCodeActions(&actions, project.get(), root, syntax::Span(position, 0));
    codesense::parser::TokensBuffer tokens(std::make_shared<text::snapshot::TextSnap>(nullptr, code, 0),
                                           syntax::LanguageFeatures::PhpLevel85);
    std::size_t size = 0;
    for (const auto& action : actions)
        if (action->Info().Id && *action->Info().Id == id)
            size += action->Apply(&tokens, position).Text.value_or(u"").size();
    return size;
}

std::function<std::size_t()> IfChainToSwitch() {
    std::u16string code = u"<?php\nfunction f($k) {\n    if ($k == 0) {\n        a(0);\n    }";
    for (int i = 1; i < 50; ++i) {
        const std::u16string n = text::Utf8ToUtf16(std::to_string(i));
        code += u" elseif ($k == " + n + u") {\n        foreach ($k as $e) { if ($e) break; }\n        a(" + n +
                u");\n    }";
    }
    code += u"\n}\n";
    auto project = testing::TestProject::Create();
    auto file = project->Add(u"/bench/chain.php", code);
    const int32_t position = static_cast<int32_t>(code.find(u"if ("));
    return [project, file, code, position] {
        return ApplyOffered(project, const_cast<syntax::ast::GlobalCode*>(&file->Root()), code, position,
                            u"ReplaceWithSwitch");
    };
}

const Row Rows[] = {
    {"ConvertIfToSwitch, 50 branches", 5.0, IfChainToSwitch},
};

} // namespace

int main(int argc, char** argv) {
    const std::string filter = argc > 1 ? argv[1] : "";
    std::printf("%-40s %10s %10s %8s\n", "row", "median ms", "goal ms", "ratio");
    for (const Row& row : Rows) {
        if (!filter.empty() && std::string(row.Name).find(filter) == std::string::npos)
            continue;
        auto work = row.Prepare();
        std::size_t sink = work();
        std::vector<double> runs;
        for (int i = 0; i < 31; ++i) {
            const auto start = Clock::now();
            sink += work();
            runs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        const double median = Median(runs);
        std::printf("%-40s %10.3f %10.3f %8.2f   (%zu)\n", row.Name, median, row.GoalMs, median / row.GoalMs, sink);
    }
    return 0;
}
