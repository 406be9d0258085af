// Extraction over real code: in every method and function of the Laravel
// framework and of 300 MediaWiki files, each run of one to three consecutive
// statements and each returned expression is offered to the resolver. Every
// offered extraction, applied with a fresh name, compiles; refusals are
// counted by reason; and the data flow of 200 sampled runs equals the one
// PHP-Parser gives under the same rules (tools/oracles/extract_flow.php).
// Selections by whole lines of 100 WordPress and 100 Laravel files compile
// too.
#include "refactoring/codeactions/CorpusLint.h"

#include "../../CorpusFiles.h"
#include "../../OracleAvailability.h"
#include "ExtractTestSupport.h"

#include "refactoring/codeactions/extract/ExtractCodeAction.h"
#include "refactoring/codeactions/extract/ExtractResolver.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/lexer/TokensBuffer.h"
#include "syntax/query/QueryExtensions.h"
#include "text/TextSnap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <mutex>

namespace quorvale::php::refactoring::codeactions::testing {
namespace {

namespace fs = std::filesystem;
using namespace extract;
using namespace syntax::ast;

// Tries extraction on installed PHP code and has PHP judge the results. The tests gather files,
// and Examine, run in parallel, picks selections in a file, applies what the resolver offers and
// packs the edits into as few changed copies as its greedy pass finds. CompileRounds then adds up
// the results on one thread and compiles each copy beside its unchanged file. The first test
// selects by syntax tree and also compares sampled data flows with PHP-Parser; the second selects
// by whole lines. Results are kept by file index, which links the selections, the written files
// and the failure messages.
std::vector<std::string> Corpus() {
    std::vector<std::string> files, mediawiki;
    for (const std::string& path : ::quorvale::testing::CorpusFiles(::quorvale::testing::CorpusPaths::Canonical)) {
        if (path.starts_with("/usr/share/php/Illuminate/"))
            files.push_back(path);
        else if (path.starts_with("/usr/share/mediawiki/"))
            mediawiki.push_back(path);
    }
    // Spreads the picks over the list: 1000 files give a step of 3 and the indexes 0, 3, 6 up to
    // 897. The division rounds down, so 700 files give a step of 2, and the count of taken files
    // ends the loop at 300. With fewer than 300 files the step would be 0, hence the lower bound
    // of 1.
    const std::size_t step = std::max<std::size_t>(1, mediawiki.size() / 300);
    for (std::size_t i = 0, taken = 0; i < mediawiki.size() && taken < 300; i += step, ++taken)
        files.push_back(mediawiki[i]);
    return files;
}

/// The selections offered: every run of one to three statements of every
/// statement list inside a routine body, and every returned expression.
void CollectSelections(LangElement* root, std::vector<syntax::Span>& runs, std::vector<syntax::Span>& returns) {
    // An explicit stack instead of recursion, so deeply nested code cannot exhaust the call stack.
    // The flag says whether the element lies inside a method or function.
    std::vector<std::pair<LangElement*, bool>> pending{{root, false}};
    std::vector<LangElement*> children;
    while (!pending.empty()) {
        // The binding copies the pair, so it stays valid after pop_back.
        auto [element, inRoutine] = pending.back();
        pending.pop_back();
        // Child lists may hold null for parts that are absent.
        if (!element)
            continue;
        // Once set, the flag is handed down to all descendants, so blocks of nested loops and
        // closures count as well, while blocks of top-level code do not.
        const bool routine = inRoutine || NodeCast<MethodDecl>(element) || NodeCast<FunctionDecl>(element);
        if (auto* block = dynamic_cast<BlockStmt*>(element); block && routine) {
            auto statements = block->Statements();
            for (std::size_t i = 0; i < statements.size(); ++i)
                for (std::size_t n = 1; n <= 3 && i + n <= statements.size(); ++n)
                    runs.push_back(
                        syntax::Span::FromBounds(syntax::SyntaxFacts::EntireSpan(statements[i]).Start(),
                                                 syntax::SyntaxFacts::EntireSpan(statements[i + n - 1]).End()));
        }
        // A `return;` without a value has no expression to select and is left out.
        if (auto* jump = NodeCast<JumpStmt>(element);
            routine && jump && jump->Type() == JumpStmt::Types::Return && jump->Expression())
            returns.push_back(syntax::SyntaxFacts::EntireSpan(jump->Expression()));
        children.clear();
        syntax::query::QueryExtensions::Children(element, &children);
        // Pushed in reverse, so that elements come off the stack in source order.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.emplace_back(*it, routine);
    }
}

// Sorted, because the reference answer is compared as a string and the order in which the analysis
// met the names must not matter.
std::string SortedNames(const OrderedNameSet& set) {
    std::vector<std::string> names;
    for (const auto& name : set.Names())
        names.push_back(text::Utf16ToUtf8(name));
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const auto& name : names)
        joined += (joined.empty() ? "" : ",") + name;
    return joined;
}

// The parser counts UTF-16 units and the PHP script counts bytes, so the text before the offset is
// converted and measured. After a single é, offset 1 becomes byte 2.
std::size_t ByteOffset(const std::u16string& code, int32_t offset) {
    return text::Utf16ToUtf8(std::u16string_view(code).substr(0, static_cast<std::size_t>(offset))).size();
}

struct FileResult {
    // Number of refused selections by the name of the reason.
    std::map<std::string, int> Refusals;
    // Offered extractions by kind. They are counted before the edits are applied.
    int Functions = 0, Constants = 0;
    /// Files with every offered extraction applied, a round at a time, with
    /// the extractions of one round apart from each other.
    std::vector<std::string> Rounds;
    /// "path\tstart\tend" and the sets the analysis gave, for a sample.
    std::vector<std::pair<std::string, std::string>> Flows;
};

// Spans are half open, so [10, 20) and [20, 30) are apart. An empty span is an insertion and
// clashes only strictly inside the other: at 15 it cuts [10, 20), at 10 or 20 it does not. Two
// insertions at one position do not clash either, which lets several new functions go before the
// same method.
bool Overlaps(const TextReplacement& a, const TextReplacement& b) {
    const int32_t as = a.Span.Start(), ae = a.Span.End(), bs = b.Span.Start(), be = b.Span.End();
    if (a.Span.Length() == 0)
        return bs < as && as < be;
    if (b.Span.Length() == 0)
        return as < bs && bs < ae;
    return as < be && bs < ae;
}

/// What an editor selects by lines: each line from its first to its last
/// character that is not blank, and each run of two or three lines that
/// neither starts with what closes or continues nor ends with what opens.
/// Such selections cut across branches, tags and the colon form.
std::vector<syntax::Span> LineSelections(std::u16string_view code) {
    // Bounds and text of a line without its outer blanks. A blank line has Start equal to End and
    // an empty text.
    struct Line {
        int32_t Start, End;
        std::u16string_view Text;
    };
    std::vector<Line> lines;
    // Runs up to and including the size, so the text after the last line break counts as a line
    // even if it is empty. Without a further break, `next` is one past the size and ends the loop.
    for (std::size_t at = 0; at <= code.size();) {
        std::size_t end = code.find(u'\n', at);
        const std::size_t next = end == std::u16string_view::npos ? code.size() + 1 : end + 1;
        if (end == std::u16string_view::npos)
            end = code.size();
        std::size_t first = at, last = end;
        while (first < last && (code[first] == u' ' || code[first] == u'\t'))
            ++first;
        while (last > first && (code[last - 1] == u' ' || code[last - 1] == u'\t' || code[last - 1] == u'\r'))
            --last;
        lines.push_back({static_cast<int32_t>(first), static_cast<int32_t>(last), code.substr(first, last - first)});
        at = next;
    }
    // Turns down lines that close or continue something, such as `}`, `->foo()` or `?>`, and
    // comment lines, as the first line of a longer run.
    auto starts = [](std::u16string_view text) {
        return !text.empty() && std::u16string_view(u"})]*.,:?#").find(text[0]) == std::u16string_view::npos &&
               !text.starts_with(u"//") && !text.starts_with(u"/*") && !text.starts_with(u"->");
    };
    // A run may not stop at an opening bracket or a comma. Blank lines are turned down too, so no
    // run ends in one.
    auto ends = [](std::u16string_view text) {
        return !text.empty() && std::u16string_view(u"{([,").find(text.back()) == std::u16string_view::npos;
    };
    std::vector<syntax::Span> selections;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Single lines skip both filters, so `} else {` is offered too. The resolver has to refuse
        // it by itself.
        if (!lines[i].Text.empty())
            selections.push_back(syntax::Span::FromBounds(lines[i].Start, lines[i].End));
        if (!starts(lines[i].Text))
            continue;
        // At most two further lines, so runs have two or three lines. Lines in the middle are not
        // looked at.
        for (std::size_t k = i + 1; k < std::min(i + 3, lines.size()); ++k)
            if (ends(lines[k].Text))
                selections.push_back(syntax::Span::FromBounds(lines[i].Start, lines[k].End));
    }
    return selections;
}

enum class Selections { StatementRuns, WholeLines };

// Does all the work for one file and touches nothing outside its own result, so calls for
// different files can run at the same time. A file that cannot be parsed gives an empty result.
FileResult Examine(const std::string& path, std::size_t fileIndex, std::size_t flowEvery,
                   Selections kind = Selections::StatementRuns) {
    FileResult result;
    auto parsed = ParseCorpusFile(path);
    if (!parsed)
        return result;
    std::vector<syntax::Span> runs, returns;
    // Line selections go into `returns`, which are offered as not being runs. They take no part in
    // the flow sample, so `flowEvery` has no effect on them.
    if (kind == Selections::WholeLines)
        returns = LineSelections(parsed->Code);
    else
        CollectSelections(parsed->Root(), runs, returns);
    auto tokens = std::make_unique<codesense::parser::TokensBuffer>(
        std::make_shared<text::snapshot::TextSnap>(nullptr, parsed->Code, 0), syntax::LanguageFeatures::PhpLevel85);
    std::vector<std::vector<TextReplacement>> offered;
    std::size_t runIndex = 0;
    // Handles one selection: counts a refusal, or applies the extraction to the original text and
    // stores its edits for the rounds below.
    auto offer = [&](syntax::Span selection, bool isRun) {
        std::shared_ptr<IExtractCodeAction> action;
        ExtractRefusal why = ExtractRefusal::None;
        if (!ExtractResolver::IsExtractAvailable(parsed->Root(), selection, action, parsed->Project.get(), &why)) {
            ++result.Refusals[RefusalName(why)];
            return;
        }
        const bool function = dynamic_cast<ExtractFunctionCodeAction*>(action.get()) != nullptr;
        ++(function ? result.Functions : result.Constants);
        std::vector<TextReplacement> replacements = action->ApplyAll(tokens.get());
        // The number makes the name unique in the file, since one round may bring several
        // extractions into the same class or namespace.
        const std::u16string fresh =
            (function ? u"qv_extracted_" : u"QV_EXTRACTED_") + text::Utf8ToUtf16(std::to_string(offered.size()));
        for (TextReplacement& replacement : replacements)
            for (std::size_t at;
                 replacement.Text && (at = replacement.Text->find(action->Placeholder())) != std::u16string::npos;)
                replacement.Text->replace(at, action->Placeholder().size(), fresh);
        offered.push_back(std::move(replacements));
        auto* extracted = dynamic_cast<ExtractFunctionCodeAction*>(action.get());
        // Only runs that are still extracted as statements are counted, as the index moves on only
        // once the tests before it have passed. The file's offset shifts the first pick, so that
        // short files are sampled too: for file 1 and every 85th run, 7919 % 85 is 14, and run 71
        // is the first taken.
        if (isRun && extracted && !extracted->Elements().front()->AsExpression() &&
            (fileIndex * 7919 + runIndex++) % flowEvery == 0) {
            // Repeats the analysis on the elements the action settled on, not on the raw
            // selection, and the request below uses their span for the same reason.
            auto analysis = ExtractFlowAnalysis::Build(extracted->Elements(),
                                                       ExtractFunctionCodeAction::BodyOwner(extracted->Container()));
            const syntax::Span span = extracted->ElementsSpan();
            result.Flows.emplace_back(
                path + "\t" + std::to_string(ByteOffset(parsed->Code, span.Start())) + "\t" +
                    std::to_string(ByteOffset(parsed->Code, span.End())),
                "in=" + SortedNames(analysis->Inputs()) + " out=" + SortedNames(analysis->Outputs()) +
                    " r=" + std::to_string(analysis->HasReturn()) + " y=" + std::to_string(analysis->HasYield()));
        }
    };
    for (syntax::Span run : runs)
        offer(run, true);
    for (syntax::Span returned : returns)
        offer(returned, false);
    // Rounds of extractions that touch no text of each other.
    std::vector<bool> done(offered.size(), false);
    // Greedy: each pass takes every remaining extraction that is apart from those already in the
    // round. The first one left always fits into an empty round, so each pass makes progress and
    // the loop ends.
    for (std::size_t remaining = offered.size(); remaining > 0;) {
        std::vector<TextReplacement> round;
        for (std::size_t i = 0; i < offered.size(); ++i) {
            if (done[i])
                continue;
            bool apart = true;
            for (const TextReplacement& mine : offered[i])
                for (const TextReplacement& taken : round)
                    apart = apart && !Overlaps(mine, taken);
            if (!apart)
                continue;
            // The edits of an extraction go in together or not at all. A declaration without its
            // call would still compile and hide an error.
            round.insert(round.end(), offered[i].begin(), offered[i].end());
            done[i] = true;
            --remaining;
        }
        // From the end back; at one position the text an edit replaces goes
        // first, then the insertions, the earlier of which ends up first.
        std::reverse(round.begin(), round.end());
        // Going from the end keeps the offsets of earlier edits valid. With insertions A and B and
        // a replacement R at 40, the order is R, B, A, and as each insertion pushes the former
        // text back, the result reads A, B, R. The sort must be stable to keep B before A.
        std::stable_sort(round.begin(), round.end(), [](const TextReplacement& a, const TextReplacement& b) {
            if (a.Span.Start() != b.Span.Start())
                return a.Span.Start() > b.Span.Start();
            return a.Span.Length() > 0 && b.Span.Length() == 0;
        });
        // Each round starts from the unchanged text, as all spans were measured in it.
        std::u16string code = parsed->Code;
        for (const TextReplacement& replacement : round)
            code.replace(static_cast<std::size_t>(replacement.Span.Start()),
                         static_cast<std::size_t>(replacement.Span.Length()), replacement.Text.value_or(u""));
        result.Rounds.push_back(text::Utf16ToUtf8(code));
    }
    return result;
}

/// What the files' results add up to, their rounds compiled by PHP in `dir`.
struct Totals {
    std::map<std::string, int> Refusals;
    int Functions = 0, Constants = 0, Linted = 0, Failed = 0;
    std::vector<std::pair<std::string, std::string>> Flows;
};

// Takes the rounds out of `results` while writing them. The file index is part of every written
// name, so files with equal names in different directories do not collide.
Totals CompileRounds(const std::vector<std::string>& files, std::vector<FileResult>& results, const fs::path& dir,
                     unsigned threads) {
    Totals totals;
    std::vector<std::string> written;
    // Leads from a written round to the copy of its source and to the file's index, which the
    // failure message needs.
    std::map<std::string, std::pair<std::string, std::size_t>> originOf;
    for (std::size_t i = 0; i < files.size(); ++i) {
        for (const auto& [reason, count] : results[i].Refusals)
            totals.Refusals[reason] += count;
        totals.Functions += results[i].Functions;
        totals.Constants += results[i].Constants;
        totals.Flows.insert(totals.Flows.end(), results[i].Flows.begin(), results[i].Flows.end());
        if (results[i].Rounds.empty())
            continue;
        const std::string original = (dir / ("o" + std::to_string(i) + ".php")).string();
        // The unchanged file is compiled as well and serves as the baseline for its rounds.
        fs::copy_file(files[i], original);
        written.push_back(original);
        for (std::size_t r = 0; r < results[i].Rounds.size(); ++r) {
            const std::string round = (dir / ("f" + std::to_string(i) + "_" + std::to_string(r) + ".php")).string();
            std::ofstream(round) << results[i].Rounds[r];
            written.push_back(round);
            originOf[round] = {original, i};
        }
        // The texts are on disk by now, so their memory is released before the next file is
        // handled.
        results[i].Rounds.clear();
    }
    {
        // The block closes the stream, so the list is complete when the compiler reads it.
        std::ofstream list(dir / "lint.list");
        for (const std::string& file : written)
            list << file << "\n";
    }
    const auto compiles = LintNative(dir / "lint.list", threads);
    for (const auto& [round, origin] : originOf) {
        auto found = compiles.find(origin.first);
        if (found == compiles.end() || !found->second)
            continue; // the file itself does not compile here
        // Counts only rounds whose source compiles, so code this PHP does not accept is not held
        // against the extraction.
        ++totals.Linted;
        auto verdict = compiles.find(round);
        // A round without a verdict counts as failed, so a compiler that stops early cannot pass
        // for success.
        if (verdict == compiles.end() || !verdict->second) {
            ++totals.Failed;
            // Only the first five are reported one by one. The total still decides the test.
            if (totals.Failed <= 5)
                ADD_FAILURE() << "does not compile: " << round << " (extractions in " << files[origin.second] << ")";
        }
    }
    return totals;
}

void Print(const Totals& totals) {
    std::cout << "[ extract ] " << totals.Functions << " functions, " << totals.Constants << " constants offered; "
              << totals.Linted << " rounds compiled";
    for (const auto& [reason, count] : totals.Refusals)
        std::cout << "; refused " << reason << ": " << count;
    std::cout << "\n";
}

TEST(ExtractCorpusOracleTest, OfferedExtractionsCompileAndFlowsMatchPhpParser) {
    if (!fs::exists("/usr/share/php/Illuminate") || !fs::exists("/usr/share/php/PhpParser/autoload.php"))
        QV_ORACLE_UNAVAILABLE("the Laravel corpus or PHP-Parser is not installed");
    const std::vector<std::string> files = Corpus();
    ASSERT_GT(files.size(), 300u);
    // Sized up front, so each worker writes only its own element and no lock is needed.
    std::vector<FileResult> results(files.size());
    // hardware_concurrency may return 0 when the number is unknown, and 1 / 2 is 0 too, so at
    // least one thread is asked for.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency() / 2);
    // About 200 sampled runs over the whole corpus.
    ForEachInParallel(files.size(), threads, [&](std::size_t i) { results[i] = Examine(files[i], i, 85); });

    const fs::path dir = fs::temp_directory_path() / ("qv-extract-corpus-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Totals totals = CompileRounds(files, results, dir, threads);
    const auto& flows = totals.Flows;
    Print(totals);
    EXPECT_EQ(totals.Failed, 0);
    // Guards against a pass without evidence, such as when hardly any source compiles.
    EXPECT_GT(totals.Linted, 100);

    // The sampled flows against PHP-Parser.
    {
        // One request per line. The script's answers refer to these lines by their index from 0,
        // the order of `flows`.
        std::ofstream list(dir / "flow.list");
        for (const auto& [request, expected] : flows)
            list << request << "\n";
    }
    std::istringstream answers(::quorvale::testing::ReadCommandOutput(
        "php -d memory_limit=-1 '" + std::string(QV_SOURCE_DIR) + "/tools/oracles/extract_flow.php' '" +
        (dir / "flow.list").string() + "' 2>&1"));
    std::map<std::size_t, std::string> byIndex;
    // An answer such as "12 in=a out=b r=0 y=0" is split at the first blank into the index and the
    // text to compare. Lines without a blank are skipped.
    for (std::string line; std::getline(answers, line);) {
        const auto space = line.find(' ');
        if (space != std::string::npos)
            byIndex[std::stoul(line.substr(0, space))] = line.substr(space + 1);
    }
    fs::remove_all(dir);
    EXPECT_GE(flows.size(), 150u);
    int equal = 0;
    for (std::size_t i = 0; i < flows.size(); ++i) {
        // A request without an answer gets a text that no flow can equal, so it is reported as a
        // difference.
        const std::string reference = byIndex.count(i) ? byIndex[i] : "(no answer)";
        if (reference == flows[i].second)
            ++equal;
        else
            ADD_FAILURE() << flows[i].first << "\n  ours:       " << flows[i].second << "\n  PHP-Parser: " << reference;
    }
    std::cout << "[ extract ] " << equal << " of " << flows.size() << " sampled flows equal PHP-Parser's\n";
}

// Selections by whole lines of blog templates and framework classes, as an
// editor makes them: they cut across `else`, the colon form and the PHP
// tags, where the extraction must refuse or keep the file valid.
TEST(ExtractCorpusOracleTest, ExtractionsOfWholeLinesCompile) {
    if (!fs::exists("/usr/share/wordpress") || !fs::exists("/usr/share/php/Illuminate"))
        QV_ORACLE_UNAVAILABLE("the WordPress or Laravel corpus is not installed");
    std::vector<std::string> wordpress, illuminate, files;
    for (const std::string& path : ::quorvale::testing::CorpusFiles(::quorvale::testing::CorpusPaths::Canonical)) {
        if (path.starts_with("/usr/share/wordpress/"))
            wordpress.push_back(path);
        else if (path.starts_with("/usr/share/php/Illuminate/"))
            illuminate.push_back(path);
    }
    // Takes 100 files at even distances from each list: of 250 files, those at 0, 2, 5, 7 and so
    // on. A list shorter than 100 gives some files more than once.
    for (const auto* corpus : {&wordpress, &illuminate})
        for (std::size_t i = 0; i < 100 && !corpus->empty(); ++i)
            files.push_back((*corpus)[i * corpus->size() / 100]);
    // unique drops only neighbours, so the list is sorted first. A file taken twice would only be
    // compiled twice.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    // Makes sure that both corpora contribute, since one alone gives at most 100 files.
    ASSERT_GT(files.size(), 150u);
    std::vector<FileResult> results(files.size());
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency() / 2);
    ForEachInParallel(files.size(), threads,
                      [&](std::size_t i) { results[i] = Examine(files[i], i, 1, Selections::WholeLines); });
    const fs::path dir = fs::temp_directory_path() / ("qv-extract-lines-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Totals totals = CompileRounds(files, results, dir, threads);
    fs::remove_all(dir);
    Print(totals);
    EXPECT_EQ(totals.Failed, 0);
    // Refusing everything would also leave no failures, so a fair number of extractions has to be
    // offered and compiled.
    EXPECT_GT(totals.Linted, 100);
}

} // namespace
} // namespace quorvale::php::refactoring::codeactions::testing
