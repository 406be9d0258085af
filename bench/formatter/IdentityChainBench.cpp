// The identity chain over the corpus on one thread, parse excluded: MB/s of
// UTF-8 input and the ratio to PHP 8.2's token_get_all over the same files,
// measured in the same run; then the visitor alone (into a composer that
// drops everything) and VerifyTokens alone. Allocations are counted for the
// chain without its printer (a printer that does not allocate stands in).
//
// usage: formatter_identity_bench [FILE...]   (default: the corpus)

#include "AllocationCounter.h"
#include "CorpusFiles.h"
#include "formatter/MergingComposer.h"
#include "formatter/PhpFormatter.h"
#include "formatter/helpers/EditHelper.h"
#include "formatter/settings/FormatSettings.h"
#include "formatter/visitor/TokenVisitor.h"
#include "parser/CodeSourceUnit.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "php/PhpPassTiming.h"
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace quorvale;
using namespace quorvale::php;

namespace {

using Clock = std::chrono::steady_clock;

// Seconds from `since` until now, on a steady clock that changes to the system time cannot
// disturb.
double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The end of the chain when no output is wanted. It adds up text lengths and stores no token, so
// it does not allocate; GetSourceCode is empty, and nothing may rely on its result.
class DroppingComposer final : public formatter::IFormattingComposer {
public:
    void ConsumeToken(syntax::Tokens, std::u16string_view text, syntax::Span) override { Units += text.size(); }
    std::u16string GetSourceCode() override { return {}; }
    syntax::Span SourceCodeSpan() override { return syntax::Span::Invalid(); }
    std::size_t Units = 0;
};

} // namespace

// Takes each file through three separate measurements over one shared tree: the full chain with
// its check, the visitor alone, and the allocations. The rates come from the sums over all files,
// so large files weigh more than small ones.
int main(int argc, char** argv) {
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
        files.emplace_back(argv[i]);
    if (files.empty())
        files = testing::CorpusFiles();
    auto settings = std::make_shared<formatter::settings::FormatSettings>();
    double chain = 0, visitorOnly = 0, verify = 0;
    std::size_t bytes = 0, parsed = 0, refused = 0, tokens = 0;
    uint64_t allocations = 0;
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::u16string code = text::Utf8ToUtf16(content);
        // Reading, conversion and parsing all happen before the first clock is started. The tree
        // is then used by all three blocks.
        auto unit = syntax::CodeSourceUnit::ParseCode(code, text::Utf8ToUtf16(path));
        // A file without a tree adds neither bytes nor time, so it does not distort the rates.
        if (!unit->Ast())
            continue;
        ++parsed;
        // UTF-8 bytes as read from disk, not UTF-16 units: an é counts as 2 here but is one unit
        // in `code`.
        bytes += content.size();
        auto snapshot = std::make_shared<text::snapshot::TextSnap>(nullptr, code, 0);
        {
            // The buffer is lexed up front in every measurement: the server's
            // buffer is already filled when it formats.
            codesense::parser::TokensBuffer buffer(snapshot, syntax::LanguageFeatures::PhpLevel82);
            buffer.AllTokens();
            auto start = Clock::now();
            auto result = formatter::PhpFormatter::FormatSelection(
                unit->Ast(), &buffer, settings, syntax::Span::Invalid(), {}, formatter::ChainConfiguration::Identity);
            chain += Seconds(start);
            // Counted after the clock was read. The sum is the divisor for the allocations per
            // token at the end.
            tokens += static_cast<std::size_t>(buffer.Count());
            // A clock of its own keeps the check out of the chain time. A result that tests true
            // counts as a refusal, which is reported in the summary but does not stop the run.
            auto check = Clock::now();
            if (formatter::helpers::EditHelper::VerifyTokens(code, result.Text))
                ++refused;
            verify += Seconds(check);
        }
        {
            // Each block lexes a buffer of its own over the shared snapshot, so no measurement
            // sees what an earlier one did to its buffer.
            codesense::parser::TokensBuffer buffer(snapshot, syntax::LanguageFeatures::PhpLevel82);
            buffer.AllTokens();
            DroppingComposer sink;
            formatter::visitor::TreeContext context(unit->Ast());
            formatter::visitor::TokenVisitor visitor(&context, &sink, &buffer);
            // Started after the buffer, context and visitor are built, so only the walk is timed.
            // The chain time above also includes what FormatSelection sets up.
            auto start = Clock::now();
            visitor.VisitElement(unit->Ast());
            visitorOnly += Seconds(start);
        }
        {
            // The merging composer feeding a printer that does not allocate.
            codesense::parser::TokensBuffer buffer(snapshot, syntax::LanguageFeatures::PhpLevel82);
            buffer.AllTokens();
            DroppingComposer sink;
            // Tokens go from the visitor to this composer and on to the sink. The objects are
            // declared from the end of the chain to its start, so each one outlives those that
            // point to it.
            formatter::MergingComposer merging(&buffer, code, &sink);
            formatter::visitor::TreeContext context(unit->Ast());
            formatter::visitor::TokenVisitor visitor(&context, &merging, &buffer);
            // Read after the objects are built, so only allocations during the walk count. Nothing
            // is timed in this block.
            uint64_t before = bench::AllocationCounter::Count();
            visitor.VisitElement(unit->Ast());
            allocations += bench::AllocationCounter::Count() - before;
        }
    }
    // Decimal megabytes, the unit of every rate printed for the chain.
    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("identity chain, 1 thread: %zu files, %.1f MB, %.3f s, %.1f MB/s (%zu refused)\n", parsed, mb, chain,
                mb / chain, refused);
    std::printf("visitor alone: %.3f s, %.1f MB/s\n", visitorOnly, mb / visitorOnly);
    std::printf("VerifyTokens alone: %.3f s, %.1f MB/s\n", verify, mb / verify);
    // If no file was parsed, the divisor falls back to 1 and the line shows 0.000 per token.
    std::printf("allocations, visitor and merging composer: %llu for %zu buffer tokens (%.3f per token)\n",
                static_cast<unsigned long long>(allocations), tokens,
                static_cast<double>(allocations) / static_cast<double>(tokens ? tokens : 1));

    // Run last, after all the chain's own clocks have stopped. The comparison is between rates,
    // not seconds: 50 MB/s for the chain against 25 MB/s for PHP prints 2.00x. If there is no PHP
    // measurement, the line says so and the program still succeeds.
    auto php = bench::TimePhpPass("token_get_all", files);
    if (php.Measured)
        std::printf("php token_get_all: %llu files, %.3f s, %.1f MB/s; identity chain is %.2fx its speed\n", php.Files,
                    php.Seconds, php.MegabytesPerSecond(), (mb / chain) / php.MegabytesPerSecond());
    else
        std::printf("php token_get_all: not measured\n");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, so 204,800 prints as 200.0 MB. It is the peak of the
    // whole process, not of a single measurement.
    std::printf("peak memory: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
