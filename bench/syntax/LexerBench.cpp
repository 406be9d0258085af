// Lexing the whole corpus on one thread: MB/s of UTF-8 input and the ratio to
// PHP 8.2's token_get_all over the same files, measured in the same run (both
// sides read everything into memory first and report the median of five
// rounds), plus the peak memory of this process.
//
// usage: lexer_bench [FILE...]   (default: every .php under the corpus roots)

#include "CorpusFiles.h"
#include "syntax/lexer/Lexer.h"
#include "text/Utf.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace quorvale::php::syntax;
namespace fs = std::filesystem;

namespace {


} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files(argv + 1, argv + argc);
    if (files.empty())
        files = ::quorvale::testing::CorpusFiles();
    std::vector<std::u16string> texts;
    size_t bytes = 0;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes += content.size();
        texts.push_back(quorvale::text::Utf8ToUtf16(content));
    }

    constexpr int Rounds = 5;
    std::vector<double> seconds;
    size_t tokens = 0;
    for (int round = 0; round < Rounds; ++round) {
        tokens = 0;
        auto start = std::chrono::steady_clock::now();
        for (const auto& text : texts) {
            Lexer lexer(text, {}, nullptr, LanguageFeatures::PhpLevel82);
            while (lexer.GetNextToken() != Tokens::END)
                ++tokens;
        }
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    double mb = static_cast<double>(bytes) / 1e6;
    std::printf("lexer: %zu files, %.1f MB, %zu tokens, median %.3f s, %.1f MB/s\n", files.size(), mb, tokens, median,
                mb / median);

    auto list = fs::temp_directory_path() / ("qv-lexer-bench-" + std::to_string(::getpid()) + ".lst");
    {
        std::ofstream out(list);
        for (const auto& f : files)
            out << f << '\n';
    }
    std::string command = "php -d memory_limit=-1 -d short_open_tag=0 " + std::string(QV_SOURCE_DIR) +
                          "/tools/lexer/token_bench.php " + list.string();
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    double phpSeconds = 0;
    unsigned long long phpBytes = 0, phpTokens = 0;
    if (pipe && std::fscanf(pipe.get(), "%lf %llu %llu", &phpSeconds, &phpBytes, &phpTokens) == 3 && phpSeconds > 0)
        std::printf("php token_get_all: %llu tokens, median %.3f s, %.1f MB/s; ratio %.2fx\n", phpTokens, phpSeconds,
                    static_cast<double>(phpBytes) / 1e6 / phpSeconds, phpSeconds / median);
    else
        std::printf("php token_get_all: not measured\n");
    fs::remove(list);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
