// Parentheses the analysis calls unnecessary, against PHP-Parser: for every
// pair flagged at PHP 8.2 in the corpus, the text without the pair must parse
// to the tree of the original, positions aside (tools/oracles/
// parentheses_removal.php). A right operand regrouped under an operator of its
// own precedence (`$a + ($b - $c)`, `$a && ($b && $c)`) keeps its value and
// is counted apart; any other change fails. And PHP itself (php-wasm) reads
// `new A()->m()` from 8.4 on only, as the rule for `(new A())->m()` assumes.
#include "CorpusFiles.h"
#include "OracleAvailability.h"
#include "PhpWasm.h"
#include "TreeWalkSupport.h"
#include "parser/CodeSourceUnit.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "text/Utf.h"
#include "types/SemanticUtils.h"
#include "types/nodes/PhpEnvironmentId.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace quorvale::php;
using namespace quorvale::php::syntax::ast;
using controlflow::analysis::helpers::SemanticUtils;
using nodes::environments::PhpEnvironmentId;
namespace fs = std::filesystem;

// Only the version varies between calls, so whatever differs in the answers of the rules comes
// from the language level.
PhpEnvironmentId Php(std::u16string_view version) {
    return PhpEnvironmentId{u"PHP", {}, quorvale::text::Version::TryParse(version)};
}

// Returns what the command wrote to standard output. The exit status is dropped and a pipe that
// fails to open gives an empty string, so callers have to judge a run by its text.
std::string RunCommand(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        // A read of 0 bytes ends the loop, at the end of the output or on an error. Appending by
        // count keeps zero bytes.
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

/// The byte offset of each UTF-16 offset of a text that came from UTF-8.
std::vector<int32_t> ByteOffsets(std::u16string_view text) {
    // One entry more than there are units, so that the end of the text has an offset too.
    std::vector<int32_t> offsets(text.size() + 1);
    int32_t bytes = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        offsets[i] = bytes;
        char16_t c = text[i];
        // Each half of a surrogate pair counts 2, which makes the 4 bytes of the whole character.
        // For "a€😀" the offsets are 0, 1, 4, 6, 8; the 6 lies inside the last character and
        // matches no parenthesis.
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : (c >= 0xD800 && c < 0xE000) ? 2 : 3;
    }
    offsets[text.size()] = bytes;
    return offsets;
}

// The findings for one file, which become one line of a list for the PHP script.
struct Flagged {
    std::string Path;
    std::vector<std::pair<int32_t, int32_t>> Pairs; // byte offsets of "(" and ")"
};

/// The pairs of one file the rules call unnecessary at 8.2; none for a file
/// that is not UTF-8 or that our parser refuses.
Flagged FlagFile(const std::string& path, std::size_t& judged) {
    Flagged flagged{path, {}};
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string text = quorvale::text::Utf8ToUtf16(bytes);
    // Bytes that are not valid UTF-8 do not survive the round trip. Equality also guarantees that
    // offsets computed from the text fit the file on disk.
    if (quorvale::text::Utf16ToUtf8(text) != bytes)
        return flagged;
    auto unit = syntax::CodeSourceUnit::ParseCode(text, quorvale::text::Utf8ToUtf16(path));
    if (!unit->Ast())
        return flagged;
    std::vector<int32_t> offsets;
    const PhpEnvironmentId level = Php(u"8.2");
    for (const ParenthesisExpression* pair : quorvale::php::testing::ParenthesesOf(unit->Ast())) {
        // Counts every pair looked at, flagged or not.
        ++judged;
        syntax::Span span = pair->Span();
        // The end of a span is exclusive: "(a)" starting at 6 ends at 9, and its ")" is at 8. The
        // length is tested before the characters are read, and a pair whose span does not begin
        // and end with parentheses is judged but not listed.
        if (SemanticUtils::IsUnnecessary(*pair, level) && span.IsValid() && span.Length() >= 2 &&
            text[span.Start()] == u'(' && text[span.End() - 1] == u')') {
            // The table is built at the first flagged pair, so files without one do not pay for
            // it.
            if (offsets.empty())
                offsets = ByteOffsets(text);
            flagged.Pairs.emplace_back(offsets[span.Start()], offsets[span.End() - 1]);
        }
    }
    return flagged;
}

// Flags pairs on several threads, writes one list per thread, runs the PHP script once per list
// and adds up its reports.
TEST(ParenthesesOracleTest, RemovingFlaggedParenthesesKeepsTheTree) {
    if (!fs::exists("/usr/share/php/PhpParser/autoload.php"))
        QV_ORACLE_UNAVAILABLE("PHP-Parser (php-parser) is not installed");
    // Running a script shows that php works, not merely that a file of that name exists.
    if (RunCommand("php -r 'echo 1;' 2>/dev/null") != "1")
        QV_ORACLE_UNAVAILABLE("php is not installed");
    std::vector<std::string> files = quorvale::testing::CorpusFiles();
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus under /usr/share");
    // PHP-Parser 4 still reads "." as tight as "+"; PHP 8 itself does not, so
    // arithmetic inside a concatenation is counted apart.
    ASSERT_EQ(RunCommand("php -r 'echo \"x\" . 1 + 2;' 2>/dev/null"), "x3");

    // hardware_concurrency may return 0 when the number is unknown. So 0 gives 1 thread, 4 gives 4
    // and 32 gives 8.
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    // Each worker writes only to the slot of its own number, and the vectors keep their size while
    // threads run, so no lock is needed.
    std::vector<std::vector<Flagged>> found(threads);
    std::vector<std::size_t> judged(threads);
    std::atomic<std::size_t> next{0};
    {
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                // fetch_add hands each index to exactly one worker. Which slot a file lands in can
                // change from run to run, so nothing later may depend on the order.
                for (std::size_t i; (i = next.fetch_add(1)) < files.size();)
                    if (Flagged f = FlagFile(files[i], judged[t]); !f.Pairs.empty())
                        found[t].push_back(std::move(f));
            });
        // The slots may be read only after all workers have been joined.
        for (auto& worker : workers)
            worker.join();
    }

    // The process id keeps test runs at the same time out of each other's directory.
    const fs::path work = fs::temp_directory_path() / ("qv-parentheses-" + std::to_string(getpid()));
    fs::create_directories(work);
    std::size_t flaggedPairs = 0;
    std::vector<std::string> lists;
    for (unsigned t = 0; t < threads; ++t) {
        lists.push_back((work / ("list" + std::to_string(t) + ".txt")).string());
        // The stream is closed at the end of each pass, so every list is complete on disk before
        // PHP opens it.
        std::ofstream out(lists.back());
        for (const Flagged& f : found[t]) {
            // A line is the path, a tab, then the pairs, as in "12,20 31,44 " for two of them.
            out << f.Path << '\t';
            for (auto [open, close] : f.Pairs)
                out << open << ',' << close << ' ';
            out << '\n';
            flaggedPairs += f.Pairs.size();
        }
    }
    std::vector<std::string> outputs(threads);
    {
        const std::string script = std::string(QV_SOURCE_DIR) + "/tools/oracles/parentheses_removal.php";
        std::vector<std::thread> runners;
        for (unsigned t = 0; t < threads; ++t)
            runners.emplace_back([&, t] {
                // Errors are merged into the output so that a script that dies leaves its message
                // there, and standard input is empty so that it cannot wait for any.
                outputs[t] = RunCommand("php -d memory_limit=-1 '" + script + "' '" + lists[t] + "' 2>&1 </dev/null");
            });
        for (auto& runner : runners)
            runner.join();
    }
    // Comes after the joins, since the scripts read their lists from this directory.
    fs::remove_all(work);

    std::map<std::string, std::size_t> counts;
    std::vector<std::string> failures;
    std::size_t checkedFiles = 0;
    std::size_t checkedPairs = 0;
    std::size_t skippedFiles = 0;
    for (const std::string& output : outputs) {
        std::istringstream lines(output);
        bool finished = false;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            if (kind == "files") {
                std::size_t f = 0, p = 0, s = 0;
                std::string word;
                // The words between the numbers are read and dropped: "files 12 x 340 y 2" gives
                // 12 files, 340 pairs and 2 skipped.
                words >> f >> word >> p >> word >> s;
                checkedFiles += f;
                checkedPairs += p;
                skippedFiles += s;
                finished = true;
            } else {
                // Any other line counts under its first word, and all but two kinds are failures.
                // A PHP warning or an empty line therefore fails the test as well.
                ++counts[kind];
                if (kind != "regrouped" && kind != "concat8")
                    failures.push_back(line);
            }
        }
        // Without this check, a script that stopped before its closing line would look like one
        // that found nothing wrong.
        EXPECT_TRUE(finished) << "the oracle stopped early:\n" << output.substr(0, 2000);
    }
    std::size_t judgedPairs = 0;
    for (std::size_t j : judged)
        judgedPairs += j;
    // Indexing the map adds a zero for a kind that was not reported, so every figure prints.
    std::cout << "parentheses: " << judgedPairs << " pairs judged, " << flaggedPairs << " flagged in "
              << checkedFiles + skippedFiles << " files; PHP-Parser checked " << checkedPairs << " pairs in "
              << checkedFiles << " files (" << skippedFiles << " files it refuses skipped); " << counts["regrouped"]
              << " regrouped, " << counts["concat8"] << " arithmetic in a concatenation (PHP 8 precedence), "
              << counts["changed"] << " changed, " << counts["broken"] << " broken\n";
    // Keeps the test from passing merely because almost nothing was checked.
    EXPECT_GT(checkedPairs, 1000u) << "the corpus should give many flagged pairs";
    std::string listed;
    // Only the first 40 lines are shown; the message still gives the full number.
    for (std::size_t i = 0; i < failures.size() && i < 40; ++i)
        listed += failures[i] + "\n";
    EXPECT_TRUE(failures.empty()) << failures.size() << " pairs change the program:\n" << listed;
}

// Compares the rule with the verdict of each PHP version, instead of writing the expected answers
// down here.
TEST(ParenthesesOracleTest, NewWithArgumentsTakesAMemberFromPhp84On) {
    if (!quorvale::testing::HavePhpWasm())
        QV_ORACLE_UNAVAILABLE("@php-wasm/cli is not installed under tools/node");
    const fs::path script = fs::temp_directory_path() / ("qv-new-member-" + std::to_string(getpid()) + ".php");
    {
        // The inner block closes the file, so its text is written out before PHP runs it.
        std::ofstream out(script);
        // TOKEN_PARSE makes the tokenizer parse as well and throw a ParseError. The tested code is
        // a string that is never run, so class A need not exist and a refusal does not stop the
        // script itself.
        out << "<?php\ntry { token_get_all('<?php new A()->m();', TOKEN_PARSE); echo \"parses\\n\"; }\n"
               "catch (ParseError $e) { echo \"refused\\n\"; }\n";
    }
    // The pair below points into the tree of this unit, so the unit has to be kept until the loop
    // is done.
    auto unit = syntax::CodeSourceUnit::ParseCode(u"<?php (new A())->m();", u"t.php");
    auto pairs = quorvale::php::testing::ParenthesesOf(unit->Ast());
    ASSERT_EQ(pairs.size(), 1u);
    const ParenthesisExpression* pair = pairs.front();
    ASSERT_NE(pair, nullptr);
    for (const char* version : {"8.3", "8.4", "8.5"}) {
        SCOPED_TRACE(version);
        std::string verdict = RunCommand(quorvale::testing::PhpWasmCommand(version) + " '" + script.string() +
                                         "' 2>/dev/null </dev/null");
        // Checked first, because the empty output of a failed run would otherwise count as a
        // refusal and could agree with the rule by accident.
        ASSERT_TRUE(verdict == "parses\n" || verdict == "refused\n") << verdict;
        // Takes exactly three characters, widening each; a version such as "8.10" would be cut to
        // "8.1".
        std::u16string level(version, version + 3);
        EXPECT_EQ(SemanticUtils::IsUnnecessary(*pair, Php(level)), verdict == "parses\n");
    }
    fs::remove(script);
}

} // namespace
