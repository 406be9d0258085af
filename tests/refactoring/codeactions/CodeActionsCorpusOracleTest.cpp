// Every action the registry offers on a line of real code, applied alone,
// leaves a file PHP 8.2 still compiles.
#include "refactoring/codeactions/CodeActionsTestSupport.h"
#include "refactoring/codeactions/CorpusLint.h"

#include "../../CorpusFiles.h"
#include "../../OracleAvailability.h"
#include "../../ScriptOutput.h"
#include "../RefactoringTestSupport.h"

#include "refactoring/codeactions/CodeActionsResolver.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/Expressions.h"
#include "syntax/query/QueryExtensions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace quorvale::php::refactoring::codeactions::testing {
namespace {

namespace fs = std::filesystem;

/// Every file of the framework, then 500 evenly spread files of each application.
std::vector<std::string> Corpus() { return ::quorvale::testing::IlluminateAndSamples(); }

struct Result {
    std::string Original;
    std::string Path;
    std::string Id;
    std::string Line;
};

/// Actions of one kind applied per file, so that a file full of one pattern
/// does not fill the run.
constexpr int PerKindAndFile = 3;


/// The outermost expression whose span is exactly `span`; null when none.
const syntax::ast::LangElement* ExpressionAt(syntax::ast::GlobalCode* root, syntax::Span span) {
    const syntax::ast::LangElement* found = nullptr;
    CodeActionsResolver::ForEachIntersecting(root, span, [&](syntax::ast::LangElement* element) {
        if (!found && element->AsExpression() && element->Span() == span)
            found = element;
    });
    return found;
}

/// Where an element stands: its parent's class and which of the parent's
/// children it is.
std::string Place(const syntax::ast::LangElement* element) {
    const syntax::ast::LangElement* parent = element->ContainingElement();
    if (!parent)
        return "root";
    std::vector<syntax::ast::LangElement*> children;
    syntax::query::QueryExtensions::Children(const_cast<syntax::ast::LangElement*>(parent), &children);
    const auto at = std::find(children.begin(), children.end(), element) - children.begin();
    return std::string(typeid(*parent).name()) + "#" + std::to_string(at);
}

/// The variables and properties an element reads, each once, in the order
/// they first appear: a rewrite may merge two reads of one name, but keeps
/// every name and their order.
std::vector<std::u16string> NamesInOrder(const syntax::ast::LangElement* element) {
    std::vector<std::pair<int32_t, std::u16string>> found;
    CodeActionsResolver::ForEachIntersecting(
        const_cast<syntax::ast::LangElement*>(element), element->Span(), [&](syntax::ast::LangElement* inner) {
            if (const auto* use = syntax::ast::NodeCast<syntax::ast::DirectVarUse>(inner))
                found.emplace_back(use->NameSpan().Start(), std::u16string(use->Variable().View()));
        });
    std::sort(found.begin(), found.end());
    std::vector<std::u16string> names;
    for (auto& [at, name] : found)
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    return names;
}

std::string Joined(const std::vector<std::u16string>& names) {
    std::string text;
    for (const auto& name : names)
        text += "$" + text::Utf16ToUtf8(name) + " ";
    return text;
}

/// The new text parses into one expression that stands where the old one
/// stood: same parent class, same child position. Empty when it does.
std::string CheckPlace(const std::u16string& applied, const syntax::ast::LangElement* old, syntax::Span newSpan,
                       bool sameNames) {
    std::shared_ptr<refactoring::testing::TestProject> project;
    std::shared_ptr<const nodes::GlobalCodeNode> file;
    try {
        project = refactoring::testing::TestProject::Create();
        file = project->Add(u"/corpus/applied.php", applied);
    } catch (const std::exception&) {
        return "the result does not parse";
    }
    // `array (1)` keeps its blank, now before the bracket.
    while (newSpan.Length() > 0 && (applied[static_cast<std::size_t>(newSpan.Start())] == u' ' ||
                                    applied[static_cast<std::size_t>(newSpan.Start())] == u'\t'))
        newSpan = syntax::Span(newSpan.Start() + 1, newSpan.Length() - 1);
    const syntax::ast::LangElement* now =
        ExpressionAt(const_cast<syntax::ast::GlobalCode*>(&file->Root()), newSpan);
    if (!now)
        return "the new text is no single expression";
    if (Place(now) != Place(old))
        return "it stands at " + Place(now) + " instead of " + Place(old);
    if (sameNames && NamesInOrder(now) != NamesInOrder(old))
        return "it reads " + Joined(NamesInOrder(now)) + "instead of " + Joined(NamesInOrder(old));
    return {};
}

void ApplyOffered(const std::string& path, std::size_t index, const fs::path& work, const char16_t* version,
                  std::vector<Result>& results) {
    const auto parsed = ParseCorpusFile(path, version);
    if (!parsed)
        return;
    const std::u16string& code = parsed->Code;
    const auto& project = parsed->Project;
    auto* root = parsed->Root();
    std::set<std::tuple<std::u16string, int32_t, int32_t>> seen;
    std::map<std::u16string, int> perKind;
    int32_t lineStart = 0;
    int32_t lineNumber = 1;
    int written = 0;
    while (lineStart <= static_cast<int32_t>(code.size())) {
        std::size_t end = code.find(u'\n', static_cast<std::size_t>(lineStart));
        const int32_t lineEnd = end == std::u16string::npos ? static_cast<int32_t>(code.size()) : static_cast<int32_t>(end);
        CodeActionList actions;
        CodeActionsResolver::GetCodeActions(&actions, project.get(), root, syntax::Span::FromBounds(lineStart, lineEnd));
        for (const auto& action : actions) {
            const std::u16string id = action->Info().Id.value_or(u"");
            const auto key = std::make_tuple(id, action->AppliableSpan().Start(), action->AppliableSpan().Length());
            if (!seen.insert(key).second || ++perKind[id] > PerKindAndFile)
                continue;
            std::u16string applied;
            try {
                applied = ApplyAction(*action, code);
            } catch (const std::exception& e) {
                ADD_FAILURE() << path << ":" << lineNumber << ": " << text::Utf16ToUtf8(id) << " failed: " << e.what();
                continue;
            }
            // An expression replaced by an expression (`const` and `if` are
            // statements): the new one must take the old one's place in the tree.
            const bool statement = id == u"ReplaceWithConst" || id == u"ReplaceWithJsonValidate";
            if (const syntax::ast::LangElement* old = statement ? nullptr : ExpressionAt(root, action->AppliableSpan())) {
                const auto delta = static_cast<int32_t>(applied.size()) - static_cast<int32_t>(code.size());
                const syntax::Span span = action->AppliableSpan();
                const std::string misplaced =
                    CheckPlace(applied, old, syntax::Span(span.Start(), span.Length() + delta),
                               // The callable form drops the parameters it forwarded.
                               id != u"ReplaceWithCallableSyntax");
                if (!misplaced.empty())
                    ADD_FAILURE() << path << ":" << lineNumber << ": " << text::Utf16ToUtf8(id) << ": " << misplaced;
            }
            const fs::path out = work / ("r" + std::to_string(index) + "_" + std::to_string(written++) + ".php");
            std::ofstream(out, std::ios::binary) << text::Utf16ToUtf8(applied);
            results.push_back({path, out.string(), text::Utf16ToUtf8(id), std::to_string(lineNumber)});
        }
        if (end == std::u16string::npos)
            break;
        lineStart = lineEnd + 1;
        ++lineNumber;
    }
}

/// The verdicts of a lint over the list: path to whether it compiles.
using Verdicts = std::map<std::string, bool>;

/// PHP of another version parses each file (through @php-wasm/cli).
Verdicts ParseUnder(const char* version, const fs::path& listPath, const std::vector<std::string>& listed) {
    Verdicts verdicts;
    for (const auto& [index, parses] : codeactions::testing::ParseUnder(version, listPath))
        if (index < listed.size())
            verdicts[listed[index]] = parses;
    return verdicts;
}

/// Applies every offered action alone at `version` (none: no known level)
/// and expects the interpreter of that level to accept each result whose
/// original it accepts.
void CheckCorpusAt(const char16_t* version, const char* wasmVersion) {
    const std::vector<std::string> files = Corpus();
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus under /usr/share");
    const std::string tag = wasmVersion ? wasmVersion : "native";
    const fs::path work = fs::path(QV_BINARY_DIR) / "refactoring-oracle" / ("codeactions-" + tag);
    fs::remove_all(work);
    fs::create_directories(work);

    const unsigned threads = std::max(1u, std::thread::hardware_concurrency() / 2);
    std::vector<std::vector<Result>> perFile(files.size());
    ForEachInParallel(files.size(), threads,
                      [&](std::size_t i) { ApplyOffered(files[i], i, work, version, perFile[i]); });
    std::vector<Result> results;
    std::set<std::string> originals;
    for (auto& list : perFile)
        for (auto& result : list) {
            originals.insert(result.Original);
            results.push_back(std::move(result));
        }
    const fs::path listPath = work / "lint.list";
    std::vector<std::string> listed(originals.begin(), originals.end());
    for (const Result& result : results)
        listed.push_back(result.Path);
    {
        std::ofstream list(listPath);
        for (const std::string& path : listed)
            list << path << '\n';
    }
    Verdicts compiles = wasmVersion ? ParseUnder(wasmVersion, listPath, listed) : LintNative(listPath, threads);
    ASSERT_EQ(compiles.size(), listed.size()) << "the lint script stopped";
    std::map<std::string, std::pair<int, int>> byKind;
    int refused = 0;
    for (const Result& result : results) {
        // Typed constants are 8.3 syntax: the 8.3 run checks them.
        if (!compiles[result.Original] || (!wasmVersion && result.Id == "AddConstType"))
            continue;
        auto& [checked, failed] = byKind[result.Id];
        ++checked;
        if (!compiles[result.Path]) {
            ++failed;
            if (++refused <= 20)
                ADD_FAILURE() << tag << " refuses " << result.Id << " at " << result.Original << ":" << result.Line
                              << " (" << result.Path << ")";
        }
    }
    for (const auto& [id, counts] : byKind)
        std::cout << "[ actions " << tag << " ] " << id << ": " << counts.first << " applied, " << counts.second
                  << " refused\n";
    std::cout << "[ actions " << tag << " ] " << files.size() << " files, " << results.size() << " results\n";
    EXPECT_GT(results.size(), 1000u);
    EXPECT_EQ(refused, 0);
    if (!::testing::Test::HasFailure())
        fs::remove_all(work);
}

TEST(CodeActionsCorpusOracleTest, PhpCompilesEveryActionAppliedAlone) {
    if (quorvale::testing::ReadCommandOutput("php -r 'echo PHP_MAJOR_VERSION;' 2>/dev/null").empty())
        QV_ORACLE_UNAVAILABLE("php is not installed");
    CheckCorpusAt(nullptr, nullptr);
}

TEST(CodeActionsCorpusOracleTest, OlderAndNewerLevelsParseTheirActions) {
    if (!HasWasmCli())
        QV_ORACLE_UNAVAILABLE("@php-wasm/cli is not installed under tools/node");
    CheckCorpusAt(u"7.4", "7.4");
    CheckCorpusAt(u"8.3", "8.3");
}

} // namespace
} // namespace quorvale::php::refactoring::codeactions::testing
