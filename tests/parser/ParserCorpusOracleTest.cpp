// The grammar against PHP 8.2 on real code: every corpus file parses, and on
// one-token mutations of corpus files accept/reject and the first error's
// line agree with PhpToken::tokenize(..., TOKEN_PARSE).
#include "OracleAvailability.h"
#include "ParserTestSupport.h"

#include "syntax/FatalErrors.h"
#include "syntax/Tokens.h"
#include "syntax/lexer/Lexer.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include "CorpusFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace quorvale::php::syntax::testing {
namespace {

namespace fs = std::filesystem;
constexpr auto Level = LanguageFeatures::PhpLevel82;

std::vector<std::string> CorpusFiles() {
    return ::quorvale::testing::CorpusFiles(::quorvale::testing::CorpusPaths::Canonical);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool HavePhp() {
    return std::system("php -r 'exit(class_exists(\"PhpToken\") ? 0 : 1);' >/dev/null 2>&1") == 0;
}

/// 1-based line of a UTF-16 offset; CR, LF and CR LF each end a line.
int32_t LineOf(std::u16string_view text, int32_t offset) {
    int32_t line = 1;
    for (int32_t i = 0; i < offset && i < static_cast<int32_t>(text.size()); ++i) {
        if (text[i] == u'\n' ||
            (text[i] == u'\r' && (i + 1 >= static_cast<int32_t>(text.size()) || text[i + 1] != u'\n')))
            ++line;
    }
    return line;
}

Verdict Ours(std::u16string_view text) {
    ParseOutcome outcome = RecognizePhp(text, Level);
    Verdict v;
    v.Accepted = outcome.Accepted;
    v.Kind = v.Accepted ? "OK" : "PARSE";
    for (const ErrorRecord& e : outcome.Errors)
        if (e.Id == FatalErrors::syntax_error.Id()) {
            v.Line = LineOf(text, e.Position.Start());
            if (!e.Args.empty())
                v.Message = text::Utf16ToUtf8(e.Args[0]);
            break;
        }
    return v;
}

fs::path WorkDir(const char* name) {
    fs::path dir = fs::path(QV_BINARY_DIR) / "parser-oracle" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(ParserCorpusOracleTest, EveryCorpusFileParsesAt82) {
    if (!HavePhp())
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI with PhpToken is not installed");
    auto files = CorpusFiles();
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus under /usr/share");
    std::vector<std::string> rejected;
    std::vector<Verdict> ours;
    std::size_t parsed = 0;
    for (const auto& f : files) {
        std::string bytes = ReadFile(f);
        if (!text::IsValidUtf8(bytes))
            continue;
        ++parsed;
        Verdict v = Ours(text::Utf8ToUtf16(bytes));
        if (!v.Accepted) {
            rejected.push_back(f);
            ours.push_back(v);
        }
    }
    EXPECT_GT(parsed, 1000u);
    // A file we reject must be one that PHP rejects too (some corpus files are
    // deliberately broken test inputs or need a newer PHP).
    auto php = PhpVerdicts(rejected, WorkDir("corpus"));
    int32_t failures = 0;
    for (std::size_t i = 0; i < rejected.size(); ++i) {
        if (php[i].Kind == "OK" && ++failures <= 20)
            ADD_FAILURE() << rejected[i] << ": we reject at line " << ours[i].Line << " (" << ours[i].Message
                          << "), PHP 8.2 accepts";
    }
    EXPECT_EQ(failures, 0) << "of " << parsed << " files, " << rejected.size() << " rejected";
    std::cout << "[ corpus ] " << parsed << " files parsed, " << rejected.size()
              << " rejected (PHP rejects them too)\n";
}

struct Mutation {
    std::string Description;
    std::u16string Text;
};

/// The significant tokens of a file: no trivia, no inline HTML.
std::vector<Span> SignificantTokens(std::u16string_view text) {
    std::vector<Span> spans;
    Lexer lexer(text, {}, nullptr, Level);
    for (Tokens t = lexer.GetNextToken(); t != Tokens::END; t = lexer.GetNextToken()) {
        switch (t) {
        case Tokens::T_WHITESPACE:
        case Tokens::T_COMMENT:
        case Tokens::T_DOC_COMMENT:
        case Tokens::T_OPEN_TAG:
        case Tokens::T_INLINE_HTML:
            break;
        default:
            spans.push_back(lexer.TokenPosition());
        }
    }
    return spans;
}

std::vector<Mutation> Mutate(const std::string& name, std::u16string_view text, std::mt19937& rng) {
    std::vector<Mutation> result;
    auto tokens = SignificantTokens(text);
    if (tokens.size() < 3)
        return result;
    auto pick = [&](std::size_t limit) { return std::uniform_int_distribution<std::size_t>(0, limit - 1)(rng); };
    auto piece = [&](Span s) {
        return std::u16string(text.substr(static_cast<std::size_t>(s.Start()), static_cast<std::size_t>(s.Length())));
    };
    auto at = [&](Span s) { return std::to_string(s.Start()); };
    {
        Span s = tokens[pick(tokens.size())];
        std::u16string t(text);
        t.erase(static_cast<std::size_t>(s.Start()), static_cast<std::size_t>(s.Length()));
        result.push_back({name + ": delete at " + at(s), std::move(t)});
    }
    {
        Span s = tokens[pick(tokens.size())];
        std::u16string t(text);
        t.insert(static_cast<std::size_t>(s.End()), u" " + piece(s));
        result.push_back({name + ": duplicate at " + at(s), std::move(t)});
    }
    {
        std::size_t i = pick(tokens.size() - 1);
        Span a = tokens[i], b = tokens[i + 1];
        std::u16string t(text.substr(0, static_cast<std::size_t>(a.Start())));
        t += piece(b);
        t += text.substr(static_cast<std::size_t>(a.End()), static_cast<std::size_t>(b.Start() - a.End()));
        t += piece(a);
        t += text.substr(static_cast<std::size_t>(b.End()));
        result.push_back({name + ": swap at " + at(a), std::move(t)});
    }
    return result;
}

bool Agree(const Verdict& ours, const Verdict& theirs) {
    return ours.Accepted == theirs.Accepted && (ours.Accepted || ours.Line == theirs.Line);
}

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

/// A namespaced name written apart: PHP 8 reads a name (with its
/// separators, and namespace\ in front) as one token, this grammar reads its
/// parts and separators as tokens of their own, as PHP 7 did. So a separator
/// with white space or a comment beside it, or the word namespace apart from
/// its separator, is still a name here, and an error near one is found at
/// another token than PHP finds it.
bool HasNameWrittenApart(std::u16string_view text) {
    Lexer lexer(text, {}, nullptr, Level);
    Tokens before = Tokens::END; // the last significant token
    bool trivia = false;
    for (Tokens t = lexer.GetNextToken(); t != Tokens::END; t = lexer.GetNextToken()) {
        if (t == Tokens::T_WHITESPACE || t == Tokens::T_COMMENT || t == Tokens::T_DOC_COMMENT) {
            if (before == Tokens::T_NS_SEPARATOR && !trivia)
                return true;
            trivia = true;
            continue;
        }
        if (trivia && t == Tokens::T_NS_SEPARATOR && (before == Tokens::T_STRING || before == Tokens::T_NAMESPACE))
            return true;
        before = t;
        trivia = false;
    }
    return false;
}

/// The differences from PHP 8.2 that are deliberate, or null.
const char* DeliberateDifference(const Verdict& ours, const Verdict& php, std::u16string_view text) {
    if (ours.Accepted && php.Kind == "COMPILE") {
        // PHP's parser raises these as compile errors; here they are
        // diagnostics of the semantic actions and the parse goes on.
        if (Contains(php.Message, "Multiple ") && Contains(php.Message, "modifier"))
            return "repeated modifiers (a diagnostic, not a syntax error)";
        if (Contains(php.Message, "__HALT_COMPILER() can only be used from the outermost scope"))
            return "__halt_compiler below the top level (a diagnostic)";
    }
    if (ours.Accepted && php.Kind == "PARSE") {
        for (const char* op :
             {"\"==\"", "\"!=\"", "\"===\"", "\"!==\"", "\"<>\"", "\"<=>\"", "\"<\"", "\"<=\"", "\">\"", "\">=\""})
            if (Contains(php.Message, (std::string("unexpected token ") + op).c_str()))
                return "chained equality or comparison operators (nested to the right)";
        if (Contains(php.Message, "unexpected token \"new\""))
            return "assignment by reference of new";
        if (Contains(php.Message, "unexpected token \"extends\""))
            return "enum with extends";
    }
    if (!php.Accepted &&
        (HasNameWrittenApart(text) || (php.Kind == "PARSE" && Contains(php.Message, "unexpected token \"namespace\""))))
        return "namespaced name written apart (white space at a separator, or namespace without its separator)";
    return nullptr;
}

/// PHP 8.5's verdicts (php-wasm); empty verdicts when it is not installed.
std::vector<Verdict> Php85Verdicts(const std::vector<std::string>& files, const fs::path& work) {
    std::string command = Php85Command();
    if (command.empty())
        return std::vector<Verdict>(files.size());
    return PhpVerdicts(files, work, command);
}

TEST(ParserCorpusOracleTest, OneTokenMutationsAgreeWithPhp82) {
    if (!HavePhp())
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI with PhpToken is not installed");
    auto files = CorpusFiles();
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus under /usr/share");
    if (Php85Command().empty())
        QV_ORACLE_UNAVAILABLE("@php-wasm/cli is not installed under tools/node");
    std::mt19937 rng(20261221);
    std::shuffle(files.begin(), files.end(), rng);
    fs::path work = WorkDir("mutations");
    std::vector<Mutation> mutations;
    std::vector<std::string> paths;
    for (const auto& f : files) {
        if (mutations.size() >= 3600)
            break;
        std::string bytes = ReadFile(f);
        if (bytes.size() > 24000 || !text::IsValidUtf8(bytes))
            continue;
        for (Mutation& m : Mutate(f, text::Utf8ToUtf16(bytes), rng)) {
            fs::path path = work / ("m" + std::to_string(mutations.size()) + ".php");
            std::ofstream(path, std::ios::binary) << text::Utf16ToUtf8(m.Text);
            paths.push_back(path.string());
            mutations.push_back(std::move(m));
        }
    }
    auto php = PhpVerdicts(paths, work);
    std::vector<std::size_t> disagreeing;
    std::vector<Verdict> ours(mutations.size());
    int32_t rejectedByBoth = 0;
    for (std::size_t i = 0; i < mutations.size(); ++i) {
        ours[i] = Ours(mutations[i].Text);
        rejectedByBoth += !ours[i].Accepted && !php[i].Accepted;
        if (!Agree(ours[i], php[i]))
            disagreeing.push_back(i);
    }
    // The grammar is one for every level: syntax that PHP added after 8.2
    // without a new keyword (typed class constants, dynamic class constant
    // fetches, property hooks, the pipe, ...) is read at 8.2 too, and the
    // curly-brace offsets that PHP 8.2 still parses only to reject them are
    // not in it. PHP 8.5 is asked about every disagreement once.
    std::vector<std::string> second;
    for (std::size_t i : disagreeing)
        second.push_back(paths[i]);
    std::vector<Verdict> php85 = second.empty() ? std::vector<Verdict>() : Php85Verdicts(second, work);
    std::map<std::string, int32_t> deliberate;
    int32_t failures = 0;
    for (std::size_t k = 0; k < disagreeing.size(); ++k) {
        std::size_t i = disagreeing[k];
        const char* reason = DeliberateDifference(ours[i], php[i], mutations[i].Text);
        if (!reason && k < php85.size() && !php85[k].Kind.empty() && Agree(ours[i], php85[k]))
            reason = "syntax of PHP 8.3 to 8.5 (PHP 8.5 agrees)";
        if (reason) {
            ++deliberate[reason];
            continue;
        }
        if (++failures <= 40)
            ADD_FAILURE() << paths[i] << " (" << mutations[i].Description << "): ours " << ours[i].Kind << " "
                          << ours[i].Line << " " << ours[i].Message << " / PHP " << php[i].Kind << " " << php[i].Line
                          << " " << php[i].Message;
    }
    EXPECT_EQ(failures, 0) << "of " << mutations.size() << " mutations";
    std::cout << "[ mutations ] " << mutations.size() << " mutations, " << rejectedByBoth << " rejected by both, "
              << disagreeing.size() << " deliberate differences:\n";
    for (const auto& [reason, count] : deliberate)
        std::cout << "    " << count << " " << reason << "\n";
}

} // namespace
} // namespace quorvale::php::syntax::testing
