// Deep and large input through the identity chain: no stack overflow, and
// the time grows linearly with the input.
#include "FormatterTestSupport.h"
#include "formatter/helpers/EditHelper.h"
#include "formatter/settings/FormatSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

/// CPU seconds for one identity run, parse excluded; the text must come back.
double IdentitySeconds(const std::u16string& code) {
    Document document(code);
    EXPECT_NE(document.Root(), nullptr);
    if (!document.Root())
        return 0;
    double begin = ThreadCpuSeconds();
    auto result = PhpFormatter::FormatSelection(document.Root(), document.Buffer.get(),
                                                std::make_shared<php::formatter::settings::FormatSettings>(),
                                                Span::Invalid(), {}, ChainConfiguration::Identity);
    double seconds = ThreadCpuSeconds() - begin;
    EXPECT_EQ(result.Text.size(), code.size());
    EXPECT_TRUE(result.Text == code);
    return seconds;
}

TEST(DeepInputTest, DeepNestingComesBackWithoutOverflow) {
    IdentitySeconds(Concatenation(100000));
    IdentitySeconds(NestedParentheses(10000));
    IdentitySeconds(NestedArrays(10000));
}

TEST(DeepInputTest, TimeIsLinearInTheInput) {
    // Ten times the input may take at most twelve times as long; each figure
    // is the best of five runs, so a slow moment does not decide.
    // Sizes large enough that a run takes milliseconds, not microseconds.
    using Maker = std::u16string (*)(int);
    for (auto [make, size] :
         {std::pair<Maker, int>{Concatenation, 50000}, std::pair<Maker, int>{NestedArrays, 10000}}) {
        auto best = [&](int size) {
            double fastest = 1e9;
            for (int k = 0; k < 5; ++k)
                fastest = std::min(fastest, IdentitySeconds(make(size)));
            return fastest;
        };
        // A busy machine can spoil one measurement: up to three tries.
        double small = 0, large = 0;
        for (int attempt = 0; attempt < 3; ++attempt) {
            small = best(size);
            large = best(10 * size);
            if (large <= 12 * small + 0.005)
                break;
        }
        EXPECT_LE(large, 12 * small + 0.005) << small << " s against " << large << " s";
        std::printf("10x input: %.4f s against %.4f s (%.1fx)\n", small, large, large / small);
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
