/*
 * Runs PHP source through the lexer, the token adapter and the grammar tables, and asks an
 * external PHP process for verdicts on files. A parse builds a chain of local objects, runs it
 * once, and then moves what the sink, the provider and the recognizer recorded into a
 * ParseOutcome. On the PHP side, a list of paths is written to a file, a script reads it, and its
 * output lines are matched back to the files by index. The compile variant spreads that work over
 * threads, with a folder of its own for each round.
 */
#include "ParserTestSupport.h"

#include "PhpWasm.h"
#include "syntax/Tokens.h"
#include "text/Utf.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <unordered_map>

namespace quorvale::php::syntax::testing {

// With the values "a", "" and "b" the rule's value becomes "(a b)"; with "a" and "" it is plain
// "a", so chains of single-symbol rules add no brackets. An empty rule gives an empty string.
void TreeRecognizer::DoAction(int32_t rule) {
    const auto n = static_cast<int32_t>(Rules()[static_cast<std::size_t>(rule)].Rhs().size());
    Reduction r{rule, {}, currentPosition_, currentHasPosition_};
    std::string joined;
    int32_t nonEmpty = 0;
    for (int32_t k = 1; k <= n; ++k) {
        const std::string& value = Symbol(k, n).Value;
        // Empty values are kept here, so Children[k - 1] is right-hand symbol k whatever the other
        // symbols hold.
        r.Children.push_back(value);
        if (value.empty())
            continue;
        if (nonEmpty++ > 0)
            joined += ' ';
        joined += value;
    }
    currentValue_ = nonEmpty > 1 ? "(" + joined + ")" : joined;
    Reductions.push_back(std::move(r));
}

ParseOutcome RecognizePhp(std::u16string_view source, LanguageFeatures level) {
    RecordingSink sink;
    LexerTokenProvider lexer(source, level, &sink);
    CompliantLexer adapter(lexer, level);
    SilentRecognizer recognizer;
    ParseOutcome outcome;
    outcome.Accepted = recognizer.Run(adapter);
    outcome.Errors = std::move(sink.Errors);
    return outcome;
}

int32_t TextValueProvider::GetNextToken() {
    int32_t token = adapter_.GetNextToken();
    Tokens.push_back(token);
    return token;
}

std::string TextValueProvider::TokenValue() const {
    return text::Utf16ToUtf8(adapter_.TokenTextSpan());
}

void TextValueProvider::ReportError(const std::vector<std::string>* expected) {
    ErrorReported = true;
    // A null list leaves Expected as it was, so ErrorReported is the flag to test. The adapter is
    // told in both cases.
    if (expected)
        Expected = *expected;
    adapter_.ReportError(expected);
}

void RecordingSink::Error(Span span, const ErrorInfo& info, std::span<const std::u16string_view> args) {
    ErrorRecord record{span, info.Id(), {}};
    // The arguments arrive as views, so each is copied into an owned string that stays valid after
    // the call.
    for (auto a : args)
        record.Args.emplace_back(a);
    Errors.push_back(std::move(record));
}

std::vector<std::string> ParseOutcome::Statements() const {
    std::vector<std::string> result;
    // The engine reduces bottom-up, so a statement nested in another one, such as one in a closure
    // body, comes before the statement around it.
    for (const Reduction& r : Reductions)
        if (r.Rule == 162)
            result.push_back(r.Children[0]);
    return result;
}

ParseOutcome ParsePhp(std::u16string_view source, LanguageFeatures level) {
    RecordingSink sink;
    LexerTokenProvider lexer(source, level, &sink);
    CompliantLexer adapter(lexer, level);
    TextValueProvider provider(adapter);
    TreeRecognizer recognizer;
    ParseOutcome outcome;
    outcome.Accepted = recognizer.Run(provider);
    outcome.Reductions = std::move(recognizer.Reductions);
    outcome.Errors = std::move(sink.Errors);
    outcome.Tokens = std::move(provider.Tokens);
    return outcome;
}

ParseOutcome ParsePhp(const std::string& utf8, LanguageFeatures level) {
    // The other overload takes only a view, so the converted text has to live here until the parse
    // returns. The outcome keeps owned strings and does not refer to it.
    std::u16string source = text::Utf8ToUtf16(utf8);
    return ParsePhp(std::u16string_view(source), level);
}

std::vector<std::string> AdapterTokens(const std::string& utf8, LanguageFeatures level) {
    std::u16string source = text::Utf8ToUtf16(utf8);
    LexerTokenProvider lexer(source, level);
    CompliantLexer adapter(lexer, level);
    std::vector<std::string> names;
    for (;;) {
        int32_t t = adapter.GetNextToken();
        names.push_back(ToString(static_cast<Tokens>(t)));
        if (t == 0)
            return names;
    }
}

// PHP's own messages go to stderr, which the verdict command discards, so they do not mix with the
// verdict lines on stdout.
const char* const Php82 = "php -d display_errors=stderr -d memory_limit=-1";

std::string PhpWasmCommand(const std::string& version) {
    // The qualified name is essential: an unqualified call would find this function itself and
    // recurse without end.
    return quorvale::testing::PhpWasmCommand(version);
}

std::string Php85Command() {
    return PhpWasmCommand("8.5");
}

namespace {

std::vector<Verdict> VerdictsOfScript(const std::vector<std::string>& files, const std::filesystem::path& work,
                                      const std::string& interpreter, const std::string& script) {
    namespace fs = std::filesystem;
    // One list per interpreter: a test may ask several of them in the same folder.
    fs::path list =
        work / (interpreter == Php82 ? std::string("files.txt")
                                     : "files-" + std::to_string(std::hash<std::string>{}(interpreter)) + ".txt");
    {
        // The inner scope closes and flushes the list before a process reads it. The work folder
        // must exist already, since a stream does not create folders.
        std::ofstream out(list);
        for (const auto& f : files)
            out << f << '\n';
    }
    std::vector<Verdict> verdicts(files.size());
    std::size_t next = 0;
    while (next < files.size()) {
        std::string command = interpreter + " '" + script + "' '" + list.string() + "' " + std::to_string(next) +
                              " </dev/null 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        // Files not reached when the pipe cannot be opened keep a default verdict: not accepted,
        // with an empty Kind.
        if (!pipe)
            break;
        char buffer[8192];
        while (fgets(buffer, sizeof buffer, pipe)) {
            std::istringstream line(buffer);
            std::size_t index;
            Verdict v;
            line >> index >> v.Kind;
            // Output that does not begin with a valid index and a word is skipped, so stray text
            // cannot write outside the vector.
            if (!line || index >= files.size())
                continue;
            v.Accepted = v.Kind == "OK";
            if (!v.Accepted) {
                line >> v.Line;
                std::getline(line, v.Message);
                // Reading the line number stops at the space before the message, and fgets keeps
                // the newline, so both ends are trimmed.
                if (!v.Message.empty() && v.Message[0] == ' ')
                    v.Message.erase(0, 1);
                while (!v.Message.empty() && (v.Message.back() == '\n' || v.Message.back() == ' '))
                    v.Message.pop_back();
            }
            verdicts[index] = v;
            next = index + 1;
        }
        pclose(pipe);
        // An empty Kind means the process ended before it reported this file. Stepping past it
        // also makes progress when a process prints nothing at all.
        if (next < files.size() && verdicts[next].Kind.empty()) {
            verdicts[next].Kind = "FATAL";
            ++next;
        }
    }
    return verdicts;
}

} // namespace

std::vector<Verdict> PhpVerdicts(const std::vector<std::string>& files, const std::filesystem::path& work,
                                 const std::string& interpreter) {
    return VerdictsOfScript(files, work, interpreter, std::string(QV_SOURCE_DIR) + "/tools/grammar/parse_verdicts.php");
}

std::vector<Verdict> PhpCompileVerdicts(const std::vector<std::string>& files, const std::filesystem::path& work,
                                        const std::string& interpreter, const std::vector<std::size_t>& family) {
    namespace fs = std::filesystem;
    // PHP binds a file's functions (and, before 8.0, its classes) while it
    // compiles the file, so one process may compile one file of a family:
    // round k takes the k-th file of each family, each round a process of
    // its own, several at a time.
    std::vector<std::vector<std::size_t>> rounds;
    std::unordered_map<std::size_t, std::size_t> seen;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The post-increment gives the file's position within its family. Families {7, 7, 9, 7}
        // give rounds 0, 1, 0, 2, so the rounds hold files {0, 2}, {1} and {3}. A non-empty family
        // needs an entry for each file.
        const std::size_t round = family.empty() ? 0 : seen[family[i]]++;
        if (rounds.size() <= round)
            rounds.resize(round + 1);
        rounds[round].push_back(i);
    }
    std::vector<Verdict> verdicts(files.size());
    // Each worker claims a round by incrementing this counter, so no round runs twice. A file
    // belongs to one round, so the workers write to different elements of verdicts and need no
    // lock.
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w)
        workers.emplace_back([&] {
            for (std::size_t r; (r = next++) < rounds.size();) {
                const fs::path folder = work / ("round" + std::to_string(r));
                // OPcache compiles without running; its file cache, since not
                // every build can map shared memory, starts empty so nothing
                // is taken from an earlier run.
                const fs::path cache = folder / "opcache";
                fs::remove_all(cache);
                // This creates the round's folder as well, which VerdictsOfScript needs for its
                // list.
                fs::create_directories(cache);
                const std::string withCache = interpreter +
                                              " -d opcache.enable_cli=1 -d opcache.file_cache_only=1 "
                                              "-d opcache.file_cache='" +
                                              cache.string() + "'";
                std::vector<std::string> list;
                for (const std::size_t i : rounds[r])
                    list.push_back(files[i]);
                const std::vector<Verdict> found = VerdictsOfScript(
                    list, folder, withCache, std::string(QV_SOURCE_DIR) + "/tools/oracles/compile_verdicts.php");
                // found is indexed by position within the round: for round {0, 2}, found[1]
                // belongs to verdicts[2].
                for (std::size_t k = 0; k < found.size(); ++k)
                    verdicts[rounds[r][k]] = found[k];
                fs::remove_all(folder);
            }
        });
    // The workers use this function's locals by reference, so they must all finish before it
    // returns.
    for (std::thread& worker : workers)
        worker.join();
    return verdicts;
}

} // namespace quorvale::php::syntax::testing
