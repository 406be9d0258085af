// The whole chain over the corpus, one thread, parse and lexing excluded:
// MB/s of UTF-8 input per code style, the same for the HTML-heavy files (more
// than half of their bytes inline HTML) on their own, the 50th and 95th
// percentile and the largest time per file, and the 20 slowest files. Then,
// in the same run, PHP_CodeSniffer's phpcbf --standard=PSR12 against our
// PSR12 style over a fixed sample of the same files (medians of three runs),
// the seconds one run over domains.php takes in each style and a file of
// about 2,000 lines formatted whole (medians of five runs).
//
// usage: formatter_line_structure_bench [--cbf-every N] [--no-cbf] [FILE...]
//        (default: the corpus; the phpcbf sample is every N-th parsed file, 16)

#include "CorpusFiles.h"
#include "formatter/PhpFormatter.h"
#include "formatter/settings/CodeStyle.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/FormatSettings.h"
#include "parser/CodeSourceUnit.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace quorvale;
using namespace quorvale::php;
using formatter::settings::CodeStyle;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int StyleCount = static_cast<int>(CodeStyle::Count);
constexpr std::size_t Psr12 = static_cast<std::size_t>(CodeStyle::PSR12);
using Styles = std::array<std::shared_ptr<formatter::settings::IFormatSettings>, StyleCount>;

struct Input {
    std::string Path;
    std::u16string Code;
    std::size_t Bytes = 0;
    bool HtmlHeavy = false;
    std::unique_ptr<syntax::CodeSourceUnit> Unit;
    std::unique_ptr<codesense::parser::TokensBuffer> Buffer;
};

std::size_t Utf8Length(std::u16string_view text) {
    std::size_t bytes = 0;
    for (char16_t c : text)
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : (c >= 0xD800 && c <= 0xDFFF) ? 2 : 3;
    return bytes;
}

bool Load(const std::string& path, Input& input) {
    std::ifstream in(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    input.Path = path;
    input.Code = text::Utf8ToUtf16(content);
    input.Bytes = content.size();
    input.Unit = syntax::CodeSourceUnit::ParseCode(input.Code, text::Utf8ToUtf16(path));
    if (!input.Unit->Ast())
        return false;
    // The server's buffer is already filled when it formats.
    input.Buffer = std::make_unique<codesense::parser::TokensBuffer>(
        std::make_shared<text::snapshot::TextSnap>(nullptr, input.Code, 0), syntax::LanguageFeatures::PhpLevel84);
    std::size_t html = 0;
    for (const auto& token : input.Buffer->AllTokens())
        if (token.Token == syntax::Tokens::T_INLINE_HTML)
            html += Utf8Length(std::u16string_view(input.Code)
                                   .substr(static_cast<std::size_t>(token.Span.Start()),
                                           static_cast<std::size_t>(token.Span.Length())));
    input.HtmlHeavy = 2 * html > input.Bytes;
    return true;
}

double Run(Input& input, const std::shared_ptr<formatter::settings::IFormatSettings>& settings) {
    auto start = Clock::now();
    auto result = formatter::PhpFormatter::FormatSelection(input.Unit->Ast(), input.Buffer.get(), settings,
                                                           syntax::Span::Invalid());
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (result.Text.empty() && !input.Code.empty())
        std::fprintf(stderr, "empty result: %s\n", input.Path.c_str());
    return seconds;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/// The value below which `share` of the values lie (nearest rank).
double Percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    std::size_t rank = static_cast<std::size_t>(share * static_cast<double>(values.size()));
    return values[std::min(rank, values.size() - 1)];
}

/// Median seconds of `runs` runs over one loaded file in one style.
double MedianRun(Input& input, const std::shared_ptr<formatter::settings::IFormatSettings>& settings, int runs) {
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i)
        seconds.push_back(Run(input, settings));
    return Median(seconds);
}

/// Wall seconds of one phpcbf run over fresh copies of `files` (copying not
/// counted), or a negative figure when phpcbf does not run.
double TimePhpcbf(const std::vector<std::string>& files, const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (std::size_t i = 0; i < files.size(); ++i)
        fs::copy_file(files[i], dir / (std::to_string(i) + ".php"));
    // phpcbf exits 1 when it fixed something and 2 when something is left;
    // only a missing tool (127) or a crash counts as no answer.
    std::string command = "phpcbf -q --standard=PSR12 --extensions=php " + dir.string() + " >/dev/null 2>&1";
    auto start = Clock::now();
    int status = std::system(command.c_str());
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) <= 3 ? seconds : -1;
}

int LineCount(std::u16string_view code) {
    return 1 + static_cast<int>(std::count(code.begin(), code.end(), u'\n'));
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    std::size_t cbfEvery = 16;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cbf-every") == 0 && i + 1 < argc)
            cbfEvery = static_cast<std::size_t>(std::max(1, std::atoi(argv[++i])));
        else if (std::strcmp(argv[i], "--no-cbf") == 0)
            cbfEvery = 0;
        else
            files.emplace_back(argv[i]);
    }
    if (files.empty())
        files = testing::CorpusFiles();
    std::string domains;
    for (const auto& path : files)
        if (std::filesystem::path(path).filename() == "domains.php")
            domains = path;
    Styles styles;
    for (int style = 0; style < StyleCount; ++style)
        styles[static_cast<std::size_t>(style)] = formatter::settings::FormatSettingExtensions2::With(
            std::make_shared<formatter::settings::FormatSettings>(), CodeStyle(style));

    std::array<double, StyleCount> seconds{}, htmlSeconds{};
    std::array<std::vector<double>, StyleCount> perFile;
    struct Slow {
        double Seconds;
        int Style;
        std::size_t Bytes;
        std::string Path;
    };
    std::vector<Slow> slowest; // per file: its slowest style
    std::vector<std::string> sample;
    std::string twoThousand;
    int twoThousandLines = 0;
    std::size_t bytes = 0, htmlBytes = 0, parsed = 0, htmlFiles = 0;
    // One file at a time through every style, so the corpus never sits in memory whole.
    for (const auto& path : files) {
        Input input;
        if (!Load(path, input))
            continue;
        if (cbfEvery && parsed % cbfEvery == 0)
            sample.push_back(path);
        ++parsed;
        bytes += input.Bytes;
        if (input.HtmlHeavy) {
            ++htmlFiles;
            htmlBytes += input.Bytes;
        }
        int lines = LineCount(input.Code);
        if (twoThousand.empty() || std::abs(lines - 2000) < std::abs(twoThousandLines - 2000)) {
            twoThousand = path;
            twoThousandLines = lines;
        }
        Slow worst{0, 0, input.Bytes, path};
        for (int style = 0; style < StyleCount; ++style) {
            auto at = static_cast<std::size_t>(style);
            double s = Run(input, styles[at]);
            seconds[at] += s;
            perFile[at].push_back(s);
            if (input.HtmlHeavy)
                htmlSeconds[at] += s;
            if (s > worst.Seconds)
                worst = {s, style, input.Bytes, path};
        }
        slowest.push_back(std::move(worst));
        std::sort(slowest.begin(), slowest.end(), [](const Slow& a, const Slow& b) { return a.Seconds > b.Seconds; });
        if (slowest.size() > 20)
            slowest.pop_back();
    }
    std::printf("whole chain, 1 thread: %zu files, %.1f MB; HTML-heavy: %zu files, %.2f MB\n", parsed,
                static_cast<double>(bytes) / 1e6, htmlFiles, static_cast<double>(htmlBytes) / 1e6);
    std::printf("%-6s %10s %8s %12s %10s %9s %9s %9s\n", "style", "seconds", "MB/s", "HTML seconds", "HTML MB/s",
                "p50 ms", "p95 ms", "max ms");
    for (int style = 0; style < StyleCount; ++style) {
        auto at = static_cast<std::size_t>(style);
        double s = seconds[at], h = htmlSeconds[at];
        std::printf("%-6d %10.3f %8.1f %12.3f %10.1f %9.3f %9.3f %9.1f\n", style, s,
                    static_cast<double>(bytes) / 1e6 / s, h, h > 0 ? static_cast<double>(htmlBytes) / 1e6 / h : 0.0,
                    1e3 * Percentile(perFile[at], 0.50), 1e3 * Percentile(perFile[at], 0.95),
                    1e3 * Percentile(perFile[at], 1.0));
    }
    std::printf("the 20 slowest files (their slowest style):\n");
    for (const Slow& slow : slowest)
        std::printf("  %8.1f ms  style %2d  %8.1f KB  %s\n", 1e3 * slow.Seconds, slow.Style,
                    static_cast<double>(slow.Bytes) / 1e3, slow.Path.c_str());

    if (!sample.empty()) {
        // Our PSR12 style and phpcbf over the same sample, three runs each, in turn.
        std::vector<Input> loaded;
        std::size_t sampleBytes = 0;
        for (const auto& path : sample) {
            Input input;
            if (Load(path, input)) {
                sampleBytes += input.Bytes;
                loaded.push_back(std::move(input));
            }
        }
        auto dir = std::filesystem::temp_directory_path() / ("qv-phpcbf-bench-" + std::to_string(::getpid()));
        std::vector<double> ours, theirs;
        for (int run = 0; run < 3; ++run) {
            double s = 0;
            for (auto& input : loaded)
                s += Run(input, styles[Psr12]);
            ours.push_back(s);
            theirs.push_back(TimePhpcbf(sample, dir));
        }
        std::filesystem::remove_all(dir);
        double o = Median(ours), t = Median(theirs);
        if (t < 0)
            std::printf("phpcbf: not installed or failed\n");
        else
            std::printf(
                "phpcbf --standard=PSR12 over every %zu-th file (%zu files, %.1f MB): phpcbf %.2f s (%.3f MB/s), "
                "PSR12 style %.3f s (%.1f MB/s), ratio %.0fx\n",
                cbfEvery, sample.size(), static_cast<double>(sampleBytes) / 1e6, t,
                static_cast<double>(sampleBytes) / 1e6 / t, o, static_cast<double>(sampleBytes) / 1e6 / o, t / o);
    }
    if (!domains.empty()) {
        Input input;
        if (Load(domains, input)) {
            std::printf("%s (%.2f MB), median of 3:", domains.c_str(), static_cast<double>(input.Bytes) / 1e6);
            for (int style = 0; style < StyleCount; ++style)
                std::printf(" %d=%.3fs", style, MedianRun(input, styles[static_cast<std::size_t>(style)], 3));
            std::printf("\n");
        }
    } else {
        std::printf("domains.php: not among the files\n");
    }
    if (!twoThousand.empty()) {
        Input input;
        if (Load(twoThousand, input)) {
            std::printf("%s (%d lines, %.1f KB), whole document, median of 5:", twoThousand.c_str(), twoThousandLines,
                        static_cast<double>(input.Bytes) / 1e3);
            for (int style = 0; style < StyleCount; ++style)
                std::printf(" %d=%.1fms", style, 1e3 * MedianRun(input, styles[static_cast<std::size_t>(style)], 5));
            std::printf("\n");
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
