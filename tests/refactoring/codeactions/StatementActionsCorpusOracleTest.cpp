// Every statement rewrite offered on a line of real code, applied alone:
// PHP still compiles the file, and every name PHP-Parser resolves in it
// resolves to what it did before.
#include "refactoring/codeactions/CodeActionsTestSupport.h"
#include "refactoring/codeactions/CorpusLint.h"

#include "../../CorpusFiles.h"
#include "../../OracleAvailability.h"
#include "../../ScriptOutput.h"
#include "../RefactoringTestSupport.h"

#include "refactoring/codeactions/CodeActionsResolver.h"
#include "syntax/ast/Statements.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace quorvale::php::refactoring::codeactions::testing {
namespace {

namespace fs = std::filesystem;

// The ids the test keeps; whatever else the resolver offers on a line is passed over. A
// function-local static is initialised once even when several threads arrive together, which
// matters because ApplyOffered is run through ForEachInParallel.
const std::set<std::u16string>& StatementActions() {
    static const std::set<std::u16string> ids = {
        u"AddConstType",       u"RemoveRedundantClosingTag",        u"ReplaceShorthandOpeningTag",
        u"ReplaceWithArrowFn", u"ReplaceWithCallableSyntax",        u"ReplaceWithSimpleNamespace",
        u"SwitchToMatch",      u"ReplaceWithConditionalExpression", u"ReplaceWithSwitch"};
    return ids;
}

/// Typed constants need 8.3, which the native interpreter is not.
constexpr std::u16string_view NeedsPhp83 = u"AddConstType";

/// Results of one kind per file, so that a file full of one pattern does not fill the run.
constexpr int PerKindAndFile = 4;

// One rewritten copy on disk. Original is the index of the source file in the corpus list, not a
// position in the list handed to PHP; Line counts from 1 and serves only the failure message.
struct Result {
    std::size_t Original;
    std::string Path;
    std::string Id;
    int Line;
};

/// Each offered statement rewrite of the file applied alone and written out.
void ApplyOffered(const std::string& path, std::size_t index, const fs::path& work, std::vector<Result>& results) {
    // A file that ParseCorpusFile gives nothing for adds no results and is not counted as a
    // failure.
    const auto parsed = ParseCorpusFile(path);
    if (!parsed)
        return;
    const std::u16string& code = parsed->Code;
    const auto& project = parsed->Project;
    auto* root = parsed->Root();
    // Keyed by id and start of the appliable span. A rewrite that covers several lines can be
    // offered on each of them, and without this set it would be written out once per line.
    std::set<std::pair<std::u16string, int32_t>> seen;
    std::map<std::u16string, int> perKind;
    int32_t lineStart = 0;
    int line = 1;
    int written = 0;
    // The bound is inclusive so that the empty line after a final newline is asked about too: for
    // "ab\n" the spans are 0..2 and then 3..3, where no newline is found and the loop ends.
    while (lineStart <= static_cast<int32_t>(code.size())) {
        const std::size_t end = code.find(u'\n', static_cast<std::size_t>(lineStart));
        const int32_t lineEnd =
            end == std::u16string::npos ? static_cast<int32_t>(code.size()) : static_cast<int32_t>(end);
        CodeActionList actions;
        CodeActionsResolver::GetCodeActions(&actions, project.get(), root,
                                            syntax::Span::FromBounds(lineStart, lineEnd));
        for (const auto& action : actions) {
            const std::u16string id = action->Info().Id.value_or(u"");
            // The order of the three tests matters. An id outside the set never enters seen, and a
            // repeated offer stops before the counter, so only new places use up the quota: the
            // fifth place of one id makes the count 5, which is over 4, and is skipped.
            if (!StatementActions().contains(id) || !seen.insert({id, action->AppliableSpan().Start()}).second ||
                ++perKind[id] > PerKindAndFile)
                continue;
            std::u16string applied;
            // A rewrite that throws is reported as a failure of its own, and the remaining actions
            // of the line are still tried.
            try {
                applied = ApplyAction(*action, code);
            } catch (const std::exception& e) {
                ADD_FAILURE() << path << ":" << line << ": " << text::Utf16ToUtf8(id) << " failed: " << e.what();
                continue;
            }
            // The corpus index keeps names from different workers apart and the counter those of
            // one file, as in s12_0.php and s12_1.php. The counter moves only when a copy is
            // written.
            const fs::path out = work / ("s" + std::to_string(index) + "_" + std::to_string(written++) + ".php");
            // Binary mode keeps the line endings of the source as they are. The temporary stream
            // is closed at the end of the statement, so the copy is complete before its path is
            // recorded.
            std::ofstream(out, std::ios::binary) << text::Utf16ToUtf8(applied);
            results.push_back({index, out.string(), text::Utf16ToUtf8(id), line});
        }
        if (end == std::u16string::npos)
            break;
        lineStart = lineEnd + 1;
        ++line;
    }
}

// Writes one path per line. The order is part of the contract: the names script refers to files by
// their position in this list, and the 8.3 verdicts are looked up by position too. The stream
// closes on return, before PHP opens the list.
void WriteList(const fs::path& list, const std::vector<std::string>& paths) {
    std::ofstream out(list);
    for (const std::string& path : paths)
        out << path << '\n';
}

/// Per listed file, the distinct "kind name fallback" lines PHP-Parser resolves
/// (offsets dropped: the rewrites move text); "!" when it cannot read the file.
std::vector<std::vector<std::string>> ResolvedNames(const fs::path& list, std::size_t count) {
    // A file the script never mentions keeps an empty list, which is different from the single "!"
    // of an unreadable one.
    std::vector<std::vector<std::string>> names(count);
    std::istringstream out(
        quorvale::testing::ReadCommandOutput("php -d memory_limit=-1 '" + std::string(QV_SOURCE_DIR) +
                                             "/tools/oracles/resolved_names.php' '" + list.string() + "' 2>/dev/null"));
    // The file that the following name lines belong to. It stays in force until the next "@" or
    // "!" line changes it.
    std::size_t current = 0;
    for (std::string line; std::getline(out, line);) {
        if (line.starts_with("@ ")) {
            current = std::stoul(line.substr(2));
            continue;
        }
        if (line.starts_with("! ")) {
            std::istringstream fields(line.substr(2));
            fields >> current;
            // Assignment, not push_back: the marker must stand alone, because callers compare the
            // whole list with {"!"}.
            if (current < count)
                names[current] = {"!"};
            continue;
        }
        std::istringstream fields(line);
        std::string kind, offset, name, fallback;
        // The offset has to be read to reach the name behind it, but it is not stored. A line with
        // fewer than four fields is dropped, as is one for a position beyond the list.
        if (current < count && fields >> kind >> offset >> name >> fallback)
            names[current].push_back(kind + " " + name + " " + fallback);
    }
    // As a set: `?:` writes the two equal targets once.
    for (auto& list : names) {
        // unique removes only neighbours, so the sort must come first. The sorted order is also
        // what the comparison and the set_difference calls in the test rely on.
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return names;
}

// Rewrites are written by workers, merged into one list with their originals, and judged by PHP in
// batches; only then is each result compared with its original. A result is charged with at most
// one failure, and originals that PHP itself refuses are left out of the count.
TEST(StatementActionsCorpusOracleTest, RewritesCompileAndResolveNamesAsBefore) {
    // With stderr discarded, empty output is the sign that php could not be run.
    if (quorvale::testing::ReadCommandOutput("php -r 'echo PHP_MAJOR_VERSION;' 2>/dev/null").empty())
        QV_ORACLE_UNAVAILABLE("php is not installed");
    const std::vector<std::string> files = ::quorvale::testing::IlluminateAndSamples();
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus under /usr/share");
    const fs::path work = fs::path(QV_BINARY_DIR) / "refactoring-oracle" / "statement-actions";
    fs::remove_all(work);
    fs::create_directories(work);

    // hardware_concurrency may return 0 when the number is unknown, and half of 1 is 0 as well, so
    // at least one thread is forced.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency() / 2);
    std::vector<std::vector<Result>> perFile(files.size());
    // The outer vector has its full size before the workers start and each call touches only its
    // own perFile[i], so no lock is needed.
    ForEachInParallel(files.size(), threads, [&](std::size_t i) { ApplyOffered(files[i], i, work, perFile[i]); });
    std::vector<Result> results;
    std::set<std::size_t> originals;
    for (auto& list : perFile)
        for (auto& result : list) {
            // Only files with at least one result get into the set, so originals without a rewrite
            // are not linted.
            originals.insert(result.Original);
            results.push_back(std::move(result));
        }

    // One list for the lint and the names: the originals, then the results.
    std::vector<std::string> listed;
    std::map<std::size_t, std::size_t> originalAt;
    for (std::size_t original : originals) {
        originalAt[original] = listed.size();
        listed.push_back(files[original]);
    }
    // Result i sits at firstResult + i in the list and therefore in names: with 300 originals,
    // result 5 is entry 305. Nothing may be inserted in the list between the two groups.
    const std::size_t firstResult = listed.size();
    for (const Result& result : results)
        listed.push_back(result.Path);
    WriteList(work / "all.list", listed);
    auto compiles = LintNative(work / "all.list", threads);
    const auto names = ResolvedNames(work / "all.list", listed.size());

    // Typed constants are parsed by PHP 8.3, with their originals.
    std::vector<std::string> newer;
    // Maps a position in the 8.3 list back to the index in results; both vectors grow together.
    std::vector<std::size_t> newerResults;
    for (std::size_t i = 0; i < results.size(); ++i)
        if (text::Utf8ToUtf16(results[i].Id) == NeedsPhp83) {
            newer.push_back(results[i].Path);
            newerResults.push_back(i);
        }
    WriteList(work / "php83.list", newer);
    // An empty map stands for "no 8.3 check was made", either because there was nothing to check
    // or because the WebAssembly PHP is not there.
    const auto verdicts83 =
        newer.empty() || !HasWasmCli() ? std::map<std::size_t, bool>() : ParseUnder("8.3", work / "php83.list");

    std::map<std::string, std::pair<int, int>> byKind;
    int failures = 0;
    const auto fail = [&](const Result& result, const std::string& why) {
        // Every failure is counted, but only the first 20 are printed.
        if (++failures <= 20)
            ADD_FAILURE() << result.Id << " at " << files[result.Original] << ":" << result.Line << " " << why << " ("
                          << result.Path << ")";
    };
    for (std::size_t i = 0; i < results.size(); ++i) {
        const Result& result = results[i];
        const std::string& original = files[result.Original];
        if (!compiles[original])
            continue;
        auto& [checked, failed] = byKind[result.Id];
        ++checked;
        bool good = true;
        if (text::Utf8ToUtf16(result.Id) == NeedsPhp83) {
            // Turns the result's index into its position in the 8.3 list, the key of the verdicts.
            const auto at = std::find(newerResults.begin(), newerResults.end(), i) - newerResults.begin();
            const auto verdict = verdicts83.find(static_cast<std::size_t>(at));
            // With no verdicts at all the syntax check is skipped; once there are some, a result
            // without one counts as refused.
            if (!verdicts83.empty() && (verdict == verdicts83.end() || !verdict->second)) {
                fail(result, "is refused by PHP 8.3");
                good = false;
            }
        } else if (!compiles[result.Path]) {
            fail(result, "is refused by php -l");
            good = false;
        }
        const auto& before = names[originalAt[result.Original]];
        const auto& after = names[firstResult + i];
        // The installed PHP-Parser predates typed constants: it reads none of them.
        const bool unreadable = after == std::vector<std::string>{"!"} && text::Utf8ToUtf16(result.Id) == NeedsPhp83;
        // Names are compared only for results that passed the syntax check and whose original
        // PHP-Parser could read. If the original was readable and the copy is not, the lists
        // differ and that is a failure, except for typed constants.
        if (good && !unreadable && before != std::vector<std::string>{"!"} && before != after) {
            std::vector<std::string> lost, gained;
            // With A and B before and A and C after, B is lost and C is gained. The message shows
            // just the first of each.
            std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(lost));
            std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(gained));
            fail(result, "resolves other names: lost " + (lost.empty() ? std::string("-") : lost.front()) +
                             ", gained " + (gained.empty() ? std::string("-") : gained.front()));
            good = false;
        }
        if (!good)
            ++failed;
    }
    for (const auto& [id, counts] : byKind)
        std::cout << "[ statements ] " << id << ": " << counts.first << " applied, " << counts.second << " failed\n";
    std::cout << "[ statements ] " << files.size() << " files, " << results.size() << " results, " << newer.size()
              << " parsed by 8.3" << (verdicts83.empty() && !newer.empty() ? " (not available)" : "") << "\n";
    // Zero failures would prove nothing if hardly any rewrite were offered, so a minimum number of
    // results is required.
    EXPECT_GT(results.size(), 500u);
    EXPECT_EQ(failures, 0);
    // After a failure the copies stay on disk, since the messages name their paths.
    if (!::testing::Test::HasFailure())
        fs::remove_all(work);
}

} // namespace
} // namespace quorvale::php::refactoring::codeactions::testing
