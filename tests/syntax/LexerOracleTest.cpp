// The lexer against PHP's own tokenizer: PHP 8.2's token_get_all over the
// corpus of real PHP, PHP 8.5 (php-wasm) over fixtures of the newest syntax,
// and PHP's evaluation of the corpus literals. tools/lexer/token_dump.php
// produces the reference and lists the deliberate differences it normalises.

#include "syntax/LexerTestSupport.h"
#include "syntax/Tokens.h"
#include "syntax/lexer/Lexer.h"
#include "text/Utf.h"

#include "OracleAvailability.h"
#include "PhpWasm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <unordered_map>

using namespace quorvale::php::syntax;
namespace fs = std::filesystem;
namespace support = quorvale::php::syntax::testing;

namespace {

// QV_SOURCE_DIR has to be defined by the build as a string literal, because the script is run from
// the source tree.
std::string TokenDumpScript() {
    return std::string(QV_SOURCE_DIR) + "/tools/lexer/token_dump.php";
}

/// Runs `php token_dump.php MODE LIST` once over all files.
std::map<std::string, std::vector<std::string>> RunPhp(const std::string& php, const std::string& mode,
                                                       const std::vector<std::string>& files) {
    // Process id and mode are part of the name, so test processes running side by side, or two
    // modes within one, do not overwrite each other's list.
    auto list = fs::temp_directory_path() / ("qv-lexer-oracle-" + std::to_string(::getpid()) + "-" + mode + ".lst");
    {
        // The inner scope closes the stream, and so flushes the list, before PHP reads it.
        std::ofstream out(list);
        for (const auto& f : files)
            out << f << '\n';
    }
    std::string output = support::RunCommand(php + " " + TokenDumpScript() + " " + mode + " " + list.string());
    fs::remove(list);
    std::map<std::string, std::vector<std::string>> result;
    std::istringstream in(output);
    std::string line;
    // Points into the map while more keys are added; this works because std::map does not move its
    // elements on insertion.
    std::vector<std::string>* current = nullptr;
    while (std::getline(in, line)) {
        if (mode == "digest") {
            // Splits at the last space, so a path may contain spaces itself: "/a b.php 12ab"
            // becomes the key "/a b.php" and the value "12ab".
            auto space = line.rfind(' ');
            if (space != std::string::npos)
                result[line.substr(0, space)] = {line.substr(space + 1)};
        } else if (line.rfind("== ", 0) == 0) {
            // In the other modes a line "== path" opens a section and the lines after it belong to
            // that file. Lines before the first header are dropped.
            current = &result[line.substr(3)];
        } else if (current) {
            current->push_back(line);
        }
    }
    return result;
}

std::string Php82() {
    // Short open tags are off because the tests lex without AllowShortOpenTag; otherwise "<?"
    // would be a tag on one side and plain text on the other.
    return "php -d memory_limit=-1 -d short_open_tag=0";
}

/// Runs `work(i)` for every index on several threads.
template <class F>
void Parallel(size_t count, F work) {
    // Half the hardware threads, held between 1 and 8: 16 give 8, 6 give 3. The standard allows
    // hardware_concurrency to return 0, which the lower bound turns into 1.
    unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency() / 2));
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            // fetch_add hands out each index once. Calls of `work` overlap, so it must write to a
            // slot of its own or take a lock, and no exception may leave it, since that would end
            // the process.
            for (size_t i; (i = next.fetch_add(1)) < count;)
                work(i);
        });
    for (auto& t : pool)
        t.join();
}

} // namespace

// Works in two stages: all files are compared by one digest each, and full token dumps are
// requested for at most five that differ. This keeps PHP's output small when everything agrees.
TEST(LexerOracleTest, CorpusTokensEqualPhp82) {
    auto files = support::CorpusFiles();
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus installed");
    auto reference = RunPhp(Php82(), "digest", files);
    ASSERT_FALSE(reference.empty()) << "php produced no output";

    // One slot per file, allocated before the threads start, so they can write without a lock.
    std::vector<std::string> digests(files.size());
    std::vector<std::string> coverage(files.size());
    Parallel(files.size(), [&](size_t i) {
        std::string bytes = support::ReadFile(files[i]);
        if (!quorvale::text::IsValidUtf8(bytes)) {
            // The same word that the reference uses for a file it leaves out; the two are compared
            // below.
            digests[i] = "skip";
            return;
        }
        std::u16string text = quorvale::text::Utf8ToUtf16(bytes);
        std::string lines = support::TokenLines(text, LanguageFeatures::PhpLevel82, &coverage[i]);
        // 16 hex digits and the terminating zero. The padding with zeros matters because digests
        // are compared as strings.
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(support::Fnv1a64(lines)));
        digests[i] = hex;
    });

    std::vector<std::string> mismatched;
    size_t compared = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(coverage[i], "") << files[i];
        auto it = reference.find(files[i]);
        ASSERT_NE(it, reference.end()) << "no reference for " << files[i];
        // Both sides must agree on skipping. If just one of them skips, the comparison fails, and
        // the file does not enter the count either way.
        if (it->second[0] == "skip" || digests[i] == "skip") {
            EXPECT_EQ(it->second[0], digests[i]) << files[i];
            continue;
        }
        ++compared;
        if (it->second[0] != digests[i])
            mismatched.push_back(files[i]);
    }
    // Show the first differing token of a few files.
    if (!mismatched.empty()) {
        std::vector<std::string> some(mismatched.begin(), mismatched.begin() + std::min<size_t>(5, mismatched.size()));
        auto dumps = RunPhp(Php82(), "dump", some);
        for (const auto& f : some) {
            auto ours = support::SplitLines(support::TokenLines(quorvale::text::Utf8ToUtf16(support::ReadFile(f)),
                                                                LanguageFeatures::PhpLevel82, nullptr));
            // operator[] yields an empty list for a file without a dump, so the difference is then
            // reported at token 0 with "<end>" for PHP.
            const auto& theirs = dumps[f];
            size_t k = 0;
            // Walks the common start of both lists. It may stop at the end of the shorter one,
            // hence the bounds checks in the message.
            while (k < ours.size() && k < theirs.size() && ours[k] == theirs[k])
                ++k;
            ADD_FAILURE() << f << ": first difference at token " << k << ": ours "
                          << (k < ours.size() ? ours[k] : "<end>") << ", PHP "
                          << (k < theirs.size() ? theirs[k] : "<end>");
        }
    }
    EXPECT_EQ(mismatched.size(), 0u) << "of " << compared << " files";
}

TEST(LexerOracleTest, CorpusLiteralValuesEqualPhp) {
    auto files = support::CorpusFiles();
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus installed");
    auto reference = RunPhp(Php82(), "values", files);
    ASSERT_FALSE(reference.empty());
    std::atomic<size_t> literals{0};
    std::mutex failuresLock;
    std::vector<std::string> failures;
    Parallel(files.size(), [&](size_t i) {
        // Uses find, as operator[] could insert into the map while other threads read it. Files
        // without a reference are passed over.
        auto it = reference.find(files[i]);
        if (it == reference.end())
            return;
        std::string bytes = support::ReadFile(files[i]);
        if (!quorvale::text::IsValidUtf8(bytes))
            return;
        auto ours = support::LiteralValueLines(quorvale::text::Utf8ToUtf16(bytes), LanguageFeatures::PhpLevel82);
        const auto& theirs = it->second;
        literals += theirs.size();
        std::string problem;
        // Equal counts come first, since the loop below indexes both lists with the same k.
        if (ours.size() != theirs.size()) {
            problem = "literal count " + std::to_string(ours.size()) + " vs " + std::to_string(theirs.size());
        } else {
            // Stops at the first problem of a file. A '?' as third character of PHP's line marks a
            // literal that is not compared, and the size check guards that index.
            for (size_t k = 0; k < ours.size() && problem.empty(); ++k)
                if (theirs[k].size() > 2 && theirs[k][2] != '?' && ours[k] != theirs[k])
                    problem = "literal " + std::to_string(k) + ": ours " + ours[k] + ", PHP " + theirs[k];
        }
        if (!problem.empty()) {
            std::lock_guard lock(failuresLock);
            failures.push_back(files[i] + ": " + problem);
        }
    });
    // Threads finish in varying order; sorting makes the ten failures shown the same from run to
    // run.
    std::sort(failures.begin(), failures.end());
    for (size_t k = 0; k < std::min<size_t>(10, failures.size()); ++k)
        ADD_FAILURE() << failures[k];
    EXPECT_EQ(failures.size(), 0u) << "files with differing literal values, of " << literals.load() << " literals";
}

TEST(LexerOracleTest, NewestSyntaxEqualsPhp85) {
    const std::string php85 = quorvale::testing::PhpWasmCommand("8.5");
    if (php85.empty())
        QV_ORACLE_UNAVAILABLE("php-wasm is not installed");
    // PHP 8.3-8.5 syntax; the (void) cast of PHP 8.5 has no token of ours and is left out.
    const char* fixtures[] = {
        "<?php\nclass A { const int X = 1; public const string|null Y = null; }\n",
        "<?php\nclass B { public string $name { get => strtoupper($this->name); set(string $v) { $this->name = $v; } } "
        "}\n",
        "<?php\nclass C { public private(set) int $a; protected(set) string $b; public function "
        "__construct(private(set) "
        "readonly int $c) {} }\n",
        "<?php\n$r = $x |> trim(...) |> strlen(...);\n",
        "<?php\n$b = clone($a, ['x' => 1]);\n$c = clone $a;\n",
        "<?php\n$v = new X()->m();\n$w = new Y()::C;\necho __PROPERTY__;\n",
        "<?php\nenum Suit: string { case Hearts = 'H'; }\n$f = fn(&$x) => $x;\n",
    };
    auto dir = fs::temp_directory_path() / ("qv-lexer-php85-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<std::string> files;
    for (size_t i = 0; i < std::size(fixtures); ++i) {
        auto path = (dir / ("f" + std::to_string(i) + ".php")).string();
        // The temporary stream is destroyed at the end of the statement, so the file is closed
        // before PHP is started.
        std::ofstream(path) << fixtures[i];
        files.push_back(path);
    }
    auto reference = RunPhp(php85, "dump", files);
    for (size_t i = 0; i < files.size(); ++i) {
        auto ours = support::SplitLines(
            support::TokenLines(quorvale::text::Utf8ToUtf16(fixtures[i]), LanguageFeatures::PhpLevel85, nullptr));
        // A mismatch does not end the test, so the remaining fixtures are still compared and the
        // directory is removed below.
        EXPECT_EQ(ours, reference[files[i]]) << fixtures[i];
    }
    fs::remove_all(dir);
}

namespace {

struct Piece {
    Tokens Token;
    int32_t Start;
    int32_t End;
};

/// The tokens of `text` lexed one line at a time, each line restarting from
/// the state saved at the end of the previous one.
std::vector<Piece> LexByLines(std::u16string_view text) {
    // One lexer is reused for all lines, with nothing carried over on purpose except the saved
    // state. A token that spans lines therefore comes out as one piece per line or more.
    std::vector<Piece> pieces;
    Lexer lexer(std::u16string_view(), {}, nullptr, LanguageFeatures::PhpLevel82);
    std::optional<Lexer::CompressedState> saved;
    size_t start = 0;
    // The second condition lets an empty text through once, so the lexer runs on it too; the break
    // below then ends the loop.
    while (start < text.size() || (start == 0 && text.empty())) {
        size_t end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        // "\r\n" counts as one break: in "a\r\nb" the first line ends at 3. Cutting between the
        // two characters would give a line holding just "\n".
        if (end < text.size())
            end += (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1;
        // Passing the line's start as position keeps all spans relative to the whole text. The
        // saved state has to be restored after this call, which sets INITIAL.
        lexer.Initialize(text.substr(start, end - start), LexicalStates::INITIAL, static_cast<int32_t>(start));
        if (saved)
            lexer.RestoreCompressedState(*saved);
        for (Tokens t; (t = lexer.GetNextToken()) != Tokens::END;)
            pieces.push_back({t, lexer.TokenPosition().Start(), lexer.TokenPosition().End()});
        // Taken after END was returned, which is the state the next line must continue from.
        saved.emplace(lexer);
        if (end == start)
            break;
        start = end;
    }
    return pieces;
}

/// Empty when lexing by lines agrees with lexing continuously: every token
/// that lies on one line is found again with its kind and span (a closing
/// heredoc label may take its indentation along), and the pieces tile the text.
std::string CompareRestart(std::u16string_view text) {
    auto pieces = LexByLines(text);
    // Keyed by end because a closing heredoc label may start at a different place in the two
    // readings but ends at the same one. The pointers stay valid because `pieces` does not change
    // any more.
    std::unordered_map<int32_t, const Piece*> byEnd;
    int32_t expected = 0;
    for (const auto& p : pieces) {
        // Each piece must begin where the one before it ended, which rules out gaps as well as
        // overlaps.
        if (p.Start != expected)
            return "line pieces do not tile the text at " + std::to_string(p.Start);
        expected = p.End;
        byEnd[p.End] = &p;
    }
    if (expected != static_cast<int32_t>(text.size()))
        return "line pieces end early";
    Lexer lexer(text, {}, nullptr, LanguageFeatures::PhpLevel82);
    for (Tokens t; (t = lexer.GetNextToken()) != Tokens::END;) {
        Span span = lexer.TokenPosition();
        auto body = text.substr(static_cast<size_t>(span.Start()), static_cast<size_t>(span.Length()));
        auto inner = body;
        // A token may own its closing line break, as "// c\n" does, and still lie on one line. One
        // break is therefore cut off before looking for others.
        if (inner.ends_with(u"\r\n"))
            inner.remove_suffix(2);
        else if (inner.ends_with(u"\n") || inner.ends_with(u"\r"))
            inner.remove_suffix(1);
        bool oneLine = inner.find_first_of(u"\r\n") == std::u16string_view::npos;
        // Line by line, such a token is read in parts, so it has no single counterpart to compare
        // with.
        if (!oneLine)
            continue;
        auto it = byEnd.find(span.End());
        if (it == byEnd.end() || it->second->Token != t ||
            (it->second->Start != span.Start() && t != Tokens::T_END_HEREDOC))
            return "token " + ToString(t) + " at " + std::to_string(span.Start()) + " differs when lexed by lines";
    }
    return {};
}

} // namespace

TEST(LexerOracleTest, RestartingAtEveryLineMatchesContinuousLexing) {
    auto files = support::CorpusFiles();
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus installed");
    std::mutex lock;
    std::vector<std::string> failures;
    Parallel(files.size(), [&](size_t i) {
        std::string bytes = support::ReadFile(files[i]);
        // Both readings use our own lexer on the same text, so this needs neither a PHP reference
        // nor a check for valid UTF-8.
        auto problem = CompareRestart(quorvale::text::Utf8ToUtf16(bytes));
        if (!problem.empty()) {
            std::lock_guard guard(lock);
            failures.push_back(files[i] + ": " + problem);
        }
    });
    std::sort(failures.begin(), failures.end());
    for (size_t k = 0; k < std::min<size_t>(10, failures.size()); ++k)
        ADD_FAILURE() << failures[k];
    EXPECT_EQ(failures.size(), 0u);
}
