// php-parsecheck [--level X.Y] [--jobs N] [--semantic] [--keep] (FILE... | --list FILE)
// Parses PHP files and prints one line per file, in input order:
//   OK path
//   ERR path LINE COL ID message
// LINE and COL (1-based, COL in UTF-16 code units) locate the first error or
// fatal error the lexer, the parser or the node factory reported; a file that
// gives no tree without any such report is "ERR path 0 0 0 no tree", an
// unreadable file "ERR path 0 0 0 <reason>". A summary line follows:
//   files=N ok=N err=N bytes=N ms=N
// Exit code 0 when every file is OK, 1 otherwise, 2 on bad usage.
// --jobs N parses on N threads (0: one per core); the output order stays.
// --semantic parses with the semantic model's node factory (which also
// records the declarations and reports the declaration errors PHP reports at
// compile time); --keep keeps every parsed unit until the end, so that the
// process's peak memory measures the trees.

#include "nodes/AstHelpers.h"
#include "nodes/AstSourceUnit.h"
#include "nodes/PhpNodesFactory.h"
#include "parser/CodeSourceUnit.h"
#include "syntax/ErrorInfo.h"
#include "syntax/IErrorSink.h"
#include "syntax/LanguageFeatures.h"
#include "text/Utf.h"
#include "types/errors/ErrorSink.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace quorvale::php::syntax;

namespace {

constexpr const char* Usage =
    "usage: php-parsecheck [--level X.Y] [--jobs N] [--semantic] [--keep] (FILE... | --list FILE)\n";

bool ParseLevel(const std::string& level, LanguageFeatures& features) {
    std::optional<LanguageFeatures> found = LanguageLevelOf(level);
    if (found)
        features = *found;
    return found.has_value();
}

/// Keeps the first report of an error or a fatal error; warnings and notes do
/// not make a file fail.
class FirstErrorSink final : public IErrorSink<Span> {
public:
    using IErrorSink<Span>::Error;
    void Error(Span span, const ErrorInfo& info, std::span<const std::u16string_view> args) override {
        if (found_ || (info.Severity() != ErrorSeverity::Error && info.Severity() != ErrorSeverity::FatalError))
            return;
        found_ = true;
        span_ = span;
        id_ = info.Id();
        message_ = info.Format(args);
    }
    /// The same for a diagnostic already formatted.
    void Report(Span span, int32_t id, std::u16string message) {
        if (found_)
            return;
        found_ = true;
        span_ = span;
        id_ = id;
        message_ = std::move(message);
    }
    bool Found() const noexcept { return found_; }
    Span Position() const noexcept { return span_; }
    int32_t Id() const noexcept { return id_; }
    const std::u16string& Message() const noexcept { return message_; }

private:
    bool found_ = false;
    Span span_ = Span::Invalid();
    int32_t id_ = 0;
    std::u16string message_;
};

/// The 1-based line and column of a UTF-16 offset; CR, LF and CR LF each end
/// a line, as for PHP.
std::pair<int32_t, int32_t> LineAndColumn(std::u16string_view text, int32_t offset) {
    int32_t line = 1;
    std::size_t lineStart = 0;
    std::size_t end = std::min(static_cast<std::size_t>(std::max(offset, 0)), text.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    return {line, static_cast<int32_t>(end - lineStart) + 1};
}

/// A message on one line: line breaks and tabs become spaces.
std::string OneLine(std::string message) {
    for (char& c : message)
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    return message;
}

struct Outcome {
    bool Ok = false;
    std::string Line; // the whole output line, with its line feed
    std::size_t Bytes = 0;
    std::unique_ptr<CodeSourceUnit> Kept;
};

struct Options {
    LanguageFeatures Features = LanguageFeatures::PhpLevel82;
    bool Semantic = false;
    bool Keep = false;
};

/// A semantic parse: the unit, its first error or fatal error (syntax or
/// declaration) reported to the sink.
std::unique_ptr<CodeSourceUnit> ParseSemantic(std::u16string code, const std::string& path, LanguageFeatures features,
                                              FirstErrorSink& sink) {
    using namespace quorvale::php;
    controlflow::analysis::errors::ErrorSink errors;
    std::unique_ptr<nodes::AstSourceUnit> unit;
    std::unique_ptr<nodes::PhpNodesFactory> factory;
    nodes::AstHelpers::CreateUnit(std::move(code), quorvale::text::Utf8ToUtf16(path), &errors, unit, factory, features);
    unit->Parse(*factory, errors);
    nodes::AstHelpers::FinalizeSourceUnitProperties(*unit, nullptr, factory.get());
    for (const auto& error : errors.Errors()) {
        if (error.IsError()) {
            sink.Report(error.Span(), error.Info()->Code(), error.ToString());
            break;
        }
    }
    return unit;
}

std::string Err(const std::string& path, int32_t line, int32_t column, int32_t id, const std::string& message) {
    return "ERR " + path + " " + std::to_string(line) + " " + std::to_string(column) + " " + std::to_string(id) + " " +
           OneLine(message) + "\n";
}

/// Reads a whole file; the reason when it cannot be read, else empty.
std::string ReadFile(const std::string& path, std::string& bytes) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return std::strerror(EISDIR);
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::strerror(errno != 0 ? errno : ENOENT);
    try {
        // One sized read: a character-by-character copy costs a tenth of a parse.
        in.seekg(0, std::ios::end);
        std::streamoff size = in.tellg();
        in.seekg(0, std::ios::beg);
        if (size >= 0) {
            bytes.resize(static_cast<std::size_t>(size));
            in.read(bytes.data(), size);
            bytes.resize(static_cast<std::size_t>(in.gcount()));
        } else {
            in.clear();
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    } catch (const std::exception& e) {
        return e.what();
    }
    return in.bad() ? "read failed" : "";
}

Outcome Check(const std::string& path, const Options& options) {
    const LanguageFeatures features = options.Features;
    Outcome outcome;
    std::string bytes;
    if (std::string why = ReadFile(path, bytes); !why.empty()) {
        outcome.Line = Err(path, 0, 0, 0, "cannot read: " + why);
        return outcome;
    }
    outcome.Bytes = bytes.size();
    std::u16string code = quorvale::text::Utf8ToUtf16(bytes);
    FirstErrorSink sink;
    bool tree = false;
    try {
        std::unique_ptr<CodeSourceUnit> unit =
            options.Semantic ? ParseSemantic(code, path, features, sink)
                             : CodeSourceUnit::ParseCode(code, quorvale::text::Utf8ToUtf16(path), nullptr, &sink,
                                                         features, LexicalStates::INITIAL, 0);
        tree = unit->Ast() != nullptr;
        if (options.Keep)
            outcome.Kept = std::move(unit);
    } catch (const std::exception& e) {
        // Bad input never throws; an exception is a fault of the parser, shown
        // like a missing tree so that it is seen and counted.
        if (!sink.Found()) {
            outcome.Line = Err(path, 0, 0, 0, std::string("exception: ") + e.what());
            return outcome;
        }
    }
    if (sink.Found()) {
        auto [line, column] = sink.Position().IsValid() ? LineAndColumn(code, sink.Position().Start())
                                                        : std::pair<int32_t, int32_t>(0, 0);
        outcome.Line = Err(path, line, column, sink.Id(), quorvale::text::Utf16ToUtf8(sink.Message()));
    } else if (!tree) {
        outcome.Line = Err(path, 0, 0, 0, "no tree");
    } else {
        outcome.Ok = true;
        outcome.Line = "OK " + path + "\n";
    }
    return outcome;
}

std::optional<std::vector<std::string>> ReadList(const std::string& listPath) {
    std::ifstream in(listPath);
    if (!in)
        return std::nullopt;
    std::vector<std::string> files;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            files.push_back(line);
    }
    return files;
}

int BadUsage(const std::string& why) {
    std::fprintf(stderr, "php-parsecheck: %s\n%s", why.c_str(), Usage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    LanguageFeatures& features = options.Features;
    unsigned jobs = 1;
    std::vector<std::string> files;
    std::optional<std::string> list;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--level") {
            if (!hasValue || !ParseLevel(argv[i + 1], features))
                return BadUsage(hasValue ? std::string("unknown level ") + argv[i + 1] : "--level needs a value");
            ++i;
        } else if (arg == "--jobs") {
            if (!hasValue)
                return BadUsage("--jobs needs a value");
            std::string value = argv[++i];
            if (value.empty() || value.size() > 4 || value.find_first_not_of("0123456789") != std::string::npos)
                return BadUsage("--jobs needs a number, not " + value);
            jobs = static_cast<unsigned>(std::stoul(value));
        } else if (arg == "--semantic") {
            options.Semantic = true;
        } else if (arg == "--keep") {
            options.Keep = true;
        } else if (arg == "--list") {
            if (!hasValue)
                return BadUsage("--list needs a file");
            if (list)
                return BadUsage("--list is given twice");
            list = argv[++i];
        } else if (arg == "--") {
            files.insert(files.end(), argv + i + 1, argv + argc);
            break;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return BadUsage("unknown option " + arg);
        } else {
            files.push_back(arg);
        }
    }
    if (list) {
        if (!files.empty())
            return BadUsage("give files or --list, not both");
        auto listed = ReadList(*list);
        if (!listed)
            return BadUsage("cannot read the list " + *list);
        files = std::move(*listed);
    } else if (files.empty()) {
        return BadUsage("no files");
    }
    if (jobs == 0)
        jobs = std::max(1u, std::thread::hardware_concurrency());
    jobs = static_cast<unsigned>(std::min<std::size_t>(jobs, std::max<std::size_t>(files.size(), 1)));

    auto start = std::chrono::steady_clock::now();
    std::vector<Outcome> outcomes(files.size());
    std::vector<std::atomic<bool>> done(files.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < files.size();) {
            outcomes[i] = Check(files[i], options);
            done[i].store(true, std::memory_order_release);
            done[i].notify_one();
        }
    };
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < jobs; ++t)
        workers.emplace_back(work);

    // Lines are written as soon as every file before them is done.
    std::size_t ok = 0, bytes = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        done[i].wait(false, std::memory_order_acquire);
        const Outcome& o = outcomes[i];
        std::fwrite(o.Line.data(), 1, o.Line.size(), stdout);
        ok += o.Ok;
        bytes += o.Bytes;
        if (!options.Keep)
            outcomes[i] = Outcome();
    }
    workers.clear();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::printf("files=%zu ok=%zu err=%zu bytes=%zu ms=%lld\n", files.size(), ok, files.size() - ok, bytes,
                static_cast<long long>(ms));
    return ok == files.size() ? 0 : 1;
}
