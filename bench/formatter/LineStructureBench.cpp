// The chain as it stands over the corpus, one thread, parse and lexing
// excluded: MB/s of UTF-8 input per code style, the same for the HTML-heavy
// files (more than half of their bytes inline HTML) on their own, and the
// seconds one run over domains.php takes in each style.
//
// usage: formatter_line_structure_bench [FILE...]   (default: the corpus)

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

#include <array>
#include <chrono>
#include <cstdio>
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

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
        files.emplace_back(argv[i]);
    if (files.empty())
        files = testing::CorpusFiles();
    std::string domains;
    for (const auto& path : files)
        if (std::filesystem::path(path).filename() == "domains.php")
            domains = path;
    std::array<std::shared_ptr<formatter::settings::IFormatSettings>, StyleCount> styles;
    for (int style = 0; style < StyleCount; ++style)
        styles[static_cast<std::size_t>(style)] = formatter::settings::FormatSettingExtensions2::With(
            std::make_shared<formatter::settings::FormatSettings>(), CodeStyle(style));

    std::array<double, StyleCount> seconds{}, htmlSeconds{};
    std::size_t bytes = 0, htmlBytes = 0, parsed = 0, htmlFiles = 0;
    // One file at a time through every style, so the corpus never sits in memory whole.
    for (const auto& path : files) {
        Input input;
        if (!Load(path, input))
            continue;
        ++parsed;
        bytes += input.Bytes;
        if (input.HtmlHeavy) {
            ++htmlFiles;
            htmlBytes += input.Bytes;
        }
        for (int style = 0; style < StyleCount; ++style) {
            double s = Run(input, styles[static_cast<std::size_t>(style)]);
            seconds[static_cast<std::size_t>(style)] += s;
            if (input.HtmlHeavy)
                htmlSeconds[static_cast<std::size_t>(style)] += s;
        }
    }
    std::printf("chain as built, 1 thread: %zu files, %.1f MB; HTML-heavy: %zu files, %.2f MB\n", parsed,
                static_cast<double>(bytes) / 1e6, htmlFiles, static_cast<double>(htmlBytes) / 1e6);
    std::printf("%-6s %10s %10s %14s %10s\n", "style", "seconds", "MB/s", "HTML seconds", "HTML MB/s");
    for (int style = 0; style < StyleCount; ++style) {
        double s = seconds[static_cast<std::size_t>(style)], h = htmlSeconds[static_cast<std::size_t>(style)];
        std::printf("%-6d %10.3f %10.1f %14.3f %10.1f\n", style, s, static_cast<double>(bytes) / 1e6 / s, h,
                    h > 0 ? static_cast<double>(htmlBytes) / 1e6 / h : 0.0);
    }
    if (!domains.empty()) {
        Input input;
        if (Load(domains, input)) {
            std::printf("%s (%.2f MB):", domains.c_str(), static_cast<double>(input.Bytes) / 1e6);
            for (int style = 0; style < StyleCount; ++style)
                std::printf(" %d=%.3fs", style, Run(input, styles[static_cast<std::size_t>(style)]));
            std::printf("\n");
        }
    } else {
        std::printf("domains.php: not among the files\n");
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
