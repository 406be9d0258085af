// Deep and large input through the identity chain: no stack overflow, and
// the time grows linearly with the input.
#include "FormatterTestSupport.h"
#include "formatter/helpers/EditHelper.h"
#include "formatter/settings/FormatSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

namespace quorvale::testing::formatter {
namespace {

using php::formatter::ChainConfiguration;
using php::formatter::PhpFormatter;

std::u16string Concatenation(int terms) {
    std::u16string code = u"<?php $a = $b";
    for (int i = 0; i < terms; ++i)
        code += u" . $b";
    return code + u";\n";
}
std::u16string NestedParentheses(int depth) {
    return u"<?php $a = " + std::u16string(static_cast<std::size_t>(depth), u'(') + u"1" +
           std::u16string(static_cast<std::size_t>(depth), u')') + u";\n";
}
std::u16string NestedArrays(int depth) {
    std::u16string code = u"<?php $a = ";
    for (int i = 0; i < depth; ++i)
        code += u"[1, ";
    code += u"2";
    for (int i = 0; i < depth; ++i)
        code += u"]";
    return code + u";\n";
}

/// CPU seconds of the calling thread: unlike the wall clock, time this thread
/// waits while a loaded machine runs others does not count.
double ThreadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// The kernel's share of it (sampled at the scheduler's tick), for the report.
double ThreadSystemSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) * 1e-6;
}

/// CPU seconds for one identity run, parse excluded; the text must come back.
/// The system seconds of the run go to `system` when given.
double IdentitySeconds(const std::u16string& code, double* system = nullptr) {
    Document document(code);
    EXPECT_NE(document.Root(), nullptr);
    if (!document.Root())
        return 0;
    double begin = ThreadCpuSeconds(), systemBegin = ThreadSystemSeconds();
    auto result = PhpFormatter::FormatSelection(document.Root(), document.Buffer.get(),
                                                std::make_shared<php::formatter::settings::FormatSettings>(),
                                                Span::Invalid(), {}, ChainConfiguration::Identity);
    double seconds = ThreadCpuSeconds() - begin;
    if (system)
        *system = ThreadSystemSeconds() - systemBegin;
    EXPECT_EQ(result.Text.size(), code.size());
    EXPECT_TRUE(result.Text == code);
    return seconds;
}

TEST(DeepInputTest, DeepNestingComesBackWithoutOverflow) {
    IdentitySeconds(Concatenation(100000));
    IdentitySeconds(NestedParentheses(10000));
    IdentitySeconds(NestedArrays(10000));
}

/// Keeps the memory a run frees in the process, so the next run of the same
/// size finds it mapped. By default a block above the allocator's mapping
/// threshold is mapped afresh and unmapped again on every run: only the large
/// input's blocks are that big (one of 40 MiB), so each of its runs paid the
/// kernel's page faults and the small one's did not, and on a machine short
/// of memory the faults alone took the ratio over the bar (12.5x at load
/// 40-55, a fifth of the large run in system time). With no mapped blocks and
/// no trimming, every block comes from the heap and stays there.
class HeapKeptWarm {
public:
    HeapKeptWarm() {
        ::mallopt(M_MMAP_MAX, 0);
        ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
    ~HeapKeptWarm() {
        ::mallopt(M_MMAP_MAX, 65536);
        ::mallopt(M_TRIM_THRESHOLD, 128 << 10);
    }
    HeapKeptWarm(const HeapKeptWarm&) = delete;
    HeapKeptWarm& operator=(const HeapKeptWarm&) = delete;
};

TEST(DeepInputTest, TimeIsLinearInTheInput) {
    HeapKeptWarm warm;
    // Ten times the input may take at most twelve times as long.
    // Sizes large enough that a run takes milliseconds, not microseconds.
    using Maker = std::u16string (*)(int);
    for (auto [make, size] :
         {std::pair<Maker, int>{Concatenation, 50000}, std::pair<Maker, int>{NestedArrays, 10000}}) {
        // Each figure is the best of five runs, the two sizes taking turns so
        // that both see the machine as it is at the time.
        double small = 0, large = 0, system[2] = {0, 0};
        auto measure = [&] {
            small = large = 1e9;
            for (int k = 0; k < 5; ++k) {
                double kernel = 0, seconds = IdentitySeconds(make(size), &kernel);
                if (seconds < small) {
                    small = seconds;
                    system[0] = kernel;
                }
                seconds = IdentitySeconds(make(10 * size), &kernel);
                if (seconds < large) {
                    large = seconds;
                    system[1] = kernel;
                }
            }
        };
        // A busy machine can spoil one measurement: up to three tries.
        for (int attempt = 0; attempt < 3; ++attempt) {
            measure();
            if (large <= 12 * small + 0.005)
                break;
        }
        EXPECT_LE(large, 12 * small + 0.005) << small << " s against " << large << " s";
        std::printf("10x input: %.4f s against %.4f s (%.1fx); system time besides: %.4f s against %.4f s\n", small,
                    large, large / small, system[0], system[1]);
    }
}

TEST(DeepInputTest, LargeArrayFile) {
    const char* path = "/usr/share/mediawiki/extensions-core/SecureLinkFixer/domains.php";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is missing";
    std::ifstream in(path, std::ios::binary);
    std::u16string code = text::Utf8ToUtf16(std::string(std::istreambuf_iterator<char>(in), {}));
    double seconds = IdentitySeconds(code);
    EXPECT_LT(seconds, 10.0);
    std::printf("domains.php: %zu units in %.3f s\n", code.size(), seconds);
}

} // namespace
} // namespace quorvale::testing::formatter
