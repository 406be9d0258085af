// Statement rewrites and the use block: each row builds its input once, runs
// its work repeatedly and reports the median against its goal.
//
// usage: statementactions_bench [ROW-NAME-SUBSTRING]

#include "CorpusFiles.h"
#include "RefactoringTestSupport.h"
#include "refactoring/RefactoringFactory.h"
#include "refactoring/codeactions/CodeActionsResolver.h"
#include "refactoring/codeactions/ImplementMethodOverride.h"
#include "refactoring/codeactions/UseStatements.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/Declarations.h"
#include "types/ClassRefGraph.h"
#include "types/nodes/NodeInterfaces.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace quorvale::php;
namespace text = quorvale::text;
using namespace quorvale::php::refactoring;
using Clock = std::chrono::steady_clock;
using codeactions::CodeActionList;
using codeactions::CodeActionsResolver;

namespace {

// Times editor code actions on PHP source, one table row per case. A row's Prepare builds
// projects, token buffers and class lists outside the clock and returns a closure that owns them,
// and main calls that closure once untimed and 31 times timed. The closures return summed
// replacement lengths, which main adds up and prints, so the work has a visible result and a sum
// of 0 shows that nothing was produced. The two use-block rows share one corpus file, searched for
// when the first of them is prepared.
struct Row {
    const char* Name;
    /// The goal for one run, in milliseconds.
    double GoalMs;
    /// Prepares its input and answers the work to time; the work answers a
    /// count (of characters, stubs …) so it cannot be optimised away.
    std::function<std::function<std::size_t()>()> Prepare;
};

// Takes its values by copy, so sorting leaves the caller's run order alone.
double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // For an even count this is the upper of the two middle values; main's 31 runs give index 15,
    // the true middle.
    return values[values.size() / 2];
}

/// The action with `id` offered at `position`, applied; the replaced length.
std::size_t ApplyOffered(const std::shared_ptr<testing::TestProject>& project, syntax::ast::GlobalCode* root,
                         const std::u16string& code, int32_t position, std::u16string_view id) {
    CodeActionList actions;
    // The zero-length span stands for a caret without a selection. Finding every action offered
    // there is part of the timed work, as is building the token buffer below.
    CodeActionsResolver::GetCodeActions(&actions, project.get(), root, syntax::Span(position, 0));
    codesense::parser::TokensBuffer tokens(std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, code, 0),
                                           syntax::LanguageFeatures::PhpLevel85);
    std::size_t size = 0;
    // Id is tested before it is dereferenced, since an action may have none. If no action matches,
    // the size stays 0.
    for (const auto& action : actions)
        if (action->Info().Id && *action->Info().Id == id)
            size += action->Apply(&tokens, position).Text.value_or(u"").size();
    return size;
}

std::function<std::size_t()> IfChainToSwitch() {
    std::u16string code = u"<?php\nfunction f($k) {\n    if ($k == 0) {\n        a(0);\n    }";
    // The opening if plus 49 elseif branches make the 50 in the row's name. Each added branch
    // holds a break inside its own foreach, which belongs to that loop and must not be taken for
    // one that leaves the switch.
    for (int i = 1; i < 50; ++i) {
        const std::u16string n = quorvale::text::Utf8ToUtf16(std::to_string(i));
        code += u" elseif ($k == " + n + u") {\n        foreach ($k as $e) { if ($e) break; }\n        a(" + n +
                u");\n    }";
    }
    code += u"\n}\n";
    auto project = testing::TestProject::Create();
    auto file = project->Add(u"/bench/chain.php", code);
    // The first match is the head of the chain; the nested if statements come later in the text.
    const int32_t position = static_cast<int32_t>(code.find(u"if ("));
    return [project, file, code, position] {
        return ApplyOffered(project, const_cast<syntax::ast::GlobalCode*>(&file->Root()), code, position,
                            u"ReplaceWithSwitch");
    };
}

std::u16string ReadCorpusFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Text that is not valid UTF-8 becomes an empty string, the same as an empty file, so callers
    // see a file with no uses and no declarations.
    return quorvale::text::IsValidUtf8(bytes) ? quorvale::text::Utf8ToUtf16(bytes) : std::u16string();
}

/// The first `use` of a file's first block at the top level, -1 when none.
int32_t FirstUse(codesense::parser::TokensBuffer& tokens) {
    for (const auto& token : tokens.AllTokens()) {
        if (token.Token == syntax::Tokens::T_USE)
            return token.Span.Start();
        // A trait use stands inside a class body and a closure's use clause follows its function
        // keyword, so meeting one of these tokens first means there is no import to report. A
        // namespace written with braces also ends the search here, even if uses follow inside it.
        if (token.Token == syntax::Tokens::T_CLASS || token.Token == syntax::Tokens::T_FUNCTION ||
            token.Token == syntax::Tokens::T_LBRACE)
            return -1;
    }
    return -1;
}

/// The corpus file with the most use statements in one block, found once.
const std::u16string& LargestBlockFile() {
    // The static initialiser runs on the first call only, so a filter that leaves out both
    // use-block rows avoids the corpus scan. Its line is printed between the table header and the
    // first row that needs it.
    static const std::u16string best = [] {
        std::u16string found;
        std::size_t most = 0;
        for (const std::string& path : quorvale::testing::CorpusFiles()) {
            std::u16string code = ReadCorpusFile(path);
            codesense::parser::TokensBuffer tokens(std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, code, 0),
                                                   syntax::LanguageFeatures::PhpLevel85);
            const int32_t first = FirstUse(tokens);
            if (first < 0)
                continue;
            const std::size_t count = codeactions::SortUsesCodeAction::ScanUses(tokens, first).size();
            // Strictly greater, so the first file wins a tie, and a corpus without uses leaves the
            // text empty.
            if (count > most) {
                most = count;
                found = std::move(code);
            }
        }
        std::printf("largest use block: %zu statements, %zu characters\n", most, found.size());
        return found;
    }();
    return best;
}

/// "Sort Uses" (with `clean`: "Remove Unused Uses", the file's analysis
/// included) of the largest block.
std::function<std::size_t()> LargestBlock(bool clean) {
    // The reference stays valid because the text lives in a function-level static.
    const std::u16string& code = LargestBlockFile();
    auto project = testing::TestProject::Create();
    auto file = project->Add(u"/bench/uses.php", code);
    // Built once and shared by all runs, so lexing for this buffer is not in the measured time,
    // unlike in ApplyOffered.
    auto tokens = std::make_shared<codesense::parser::TokensBuffer>(
        std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, code, 0), syntax::LanguageFeatures::PhpLevel85);
    const int32_t first = FirstUse(*tokens);
    // Capturing project and file keeps the syntax tree alive for as long as the closure may read
    // it.
    return [project, file, tokens, first, clean] {
        if (!clean) {
            codeactions::SortUsesCodeAction sort(codeactions::UseSortFlags::Alphabetic |
                                                 codeactions::UseSortFlags::SeparateKinds);
            return sort.Apply(tokens.get(), first).Text.value_or(u"").size();
        }
        std::shared_ptr<codeactions::SortUsesCodeAction> action;
        syntax::Span span;
        if (!RefactoringFactory::TryGetRemoveUnusedUsesCodeAction(const_cast<syntax::ast::GlobalCode*>(&file->Root()),
                                                                  codeactions::UseSortFlags::RemoveUnused, action,
                                                                  span))
            return std::size_t(0);
        return action->Apply(tokens.get(), first).Text.value_or(u"").size();
    };
}

/// All stubs of one subclass of the Eloquent model per run, the subclasses
/// taken in turn, so the median is the time per class.
std::function<std::size_t()> ModelSubclassStubs() {
    auto project = testing::TestProject::Create();
    // The override does not call the base visitor, so the walk stops at each type and does not
    // enter its body.
    struct Declared : syntax::TreeVisitor {
        std::vector<syntax::QualifiedName> Names;
        void VisitNamedTypeDecl(syntax::ast::NamedTypeDecl& x) override { Names.push_back(x.QualifiedName()); }
    };
    std::vector<syntax::QualifiedName> names;
    std::vector<std::shared_ptr<const nodes::GlobalCodeNode>> files;
    for (const std::string& path : quorvale::testing::CorpusFiles()) {
        if (!path.starts_with("/usr/share/php/Illuminate/"))
            continue;
        const std::u16string code = ReadCorpusFile(path);
        // A file that throws while being added or visited is skipped, and the rest of the corpus
        // still counts.
        try {
            auto file = project->Add(quorvale::text::Utf8ToUtf16(path), code);
            Declared declared;
            declared.VisitGlobalCode(const_cast<syntax::ast::GlobalCode&>(file->Root()));
            names.insert(names.end(), declared.Names.begin(), declared.Names.end());
            files.push_back(std::move(file));
        } catch (const std::exception&) {
        }
    }
    // Asked for after the loop, when the project's tables already hold the added files.
    auto graph = controlflow::ClassRefGraph::Get(project->Tables());
    std::vector<std::shared_ptr<const nodes::tables::ITableType>> subclasses;
    for (const syntax::QualifiedName& name : names) {
        // The walk starts at the direct base, so the model itself is not listed. For A extends B
        // extends Model it looks at B at depth 0 and matches at depth 1. The limit of 32 steps
        // ends the loop if classes extend each other in a circle.
        int depth = 0;
        for (controlflow::ClassRefNode* base = (*graph)[name].BaseClass(); base && depth < 32;
             base = base->BaseClass(), ++depth)
            if (base->QualifiedName().ToString() == u"Illuminate\\Database\\Eloquent\\Model") {
                if (auto type = project->Tables()->GetClass(name))
                    subclasses.push_back(std::move(type));
                break;
            }
    }
    std::printf("model subclasses: %zu\n", subclasses.size());
    // The counter is shared because the closure's call operator is const and a captured plain
    // integer could not be advanced.
    auto next = std::make_shared<std::size_t>(0);
    return [project, files, subclasses, next] {
        // Guards the modulo below against division by zero when no subclass was found.
        if (subclasses.empty())
            return std::size_t(0);
        // With 10 subclasses, call 12 (counting from 0) takes number 2. The untimed call uses
        // number 0, so timing begins at number 1.
        const auto& type = subclasses[(*next)++ % subclasses.size()];
        std::size_t size = 0;
        for (const auto& stub : codeactions::ImplementMethodOverrideAction::ResolveMethodOverrideActions(
                 project->Tables(), *type->AsTypeNode(), true, u"    "))
            size += stub->Apply(nullptr, 0).Text.value_or(u"").size();
        return size;
    };
}

// The name is also what the command-line filter is matched against, case-sensitively: "largest use
// block" selects two rows.
const Row Rows[] = {
    {"ConvertIfToSwitch, 50 branches", 5.0, IfChainToSwitch},
    {"Sort the largest use block", 2.0, [] { return LargestBlock(false); }},
    {"Remove unused of the largest use block", 2.0, [] { return LargestBlock(true); }},
    {"All stubs of an Eloquent model subclass", 20.0, ModelSubclassStubs},
};

} // namespace

int main(int argc, char** argv) {
    const std::string filter = argc > 1 ? argv[1] : "";
    std::printf("%-40s %10s %10s %8s\n", "row", "median ms", "goal ms", "ratio");
    for (const Row& row : Rows) {
        if (!filter.empty() && std::string(row.Name).find(filter) == std::string::npos)
            continue;
        auto work = row.Prepare();
        // The untimed first call takes the cost of anything set up lazily, so that it does not
        // enter the median.
        std::size_t sink = work();
        std::vector<double> runs;
        for (int i = 0; i < 31; ++i) {
            const auto start = Clock::now();
            // Adding to the sink keeps each result in use; the printed total covers all 32 calls.
            sink += work();
            runs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        const double median = Median(runs);
        // A ratio below 1 meets the goal: a median of 2.5 ms against 5.0 prints 0.50.
        std::printf("%-40s %10.3f %10.3f %8.2f   (%zu)\n", row.Name, median, row.GoalMs, median / row.GoalMs, sink);
    }
    // A missed goal shows only in the ratio column; the exit status stays 0.
    return 0;
}
