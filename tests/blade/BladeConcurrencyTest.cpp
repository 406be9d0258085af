#include "BladeTestSupport.h"
#include "blade/BladeBlockProjectionHelper.h"
#include "blade/BladeLexer.h"
#include "blade/keywords/KnownBladeKeywords.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace quorvale::php::blade {
namespace {

// One token sequence enumerated by many threads at once, each projecting the
// template and reading the shared tables (built on first use by whichever
// thread comes first), gives every thread the same results.
TEST(BladeConcurrencyTest, EnumerationsAndTablesAreShareable) {
    std::ifstream in(QV_SOURCE_DIR "/tests/blade/fixtures/directives.blade.php");
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::u16string text = testing::U(buffer.str());
    ASSERT_FALSE(text.empty());
    const auto sequence = BladeLexer::Tokenize(text);

    constexpr int threadCount = 8;
    std::vector<std::vector<BladeToken>> tokens(threadCount);
    std::vector<std::u16string> projections(threadCount);
    std::vector<size_t> keywordCounts(threadCount);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < threadCount; ++i) {
            threads.emplace_back([&, i] {
                keywordCounts[i] = keywords::KnownBladeKeywords::All().size();
                projections[i] = BladeBlockProjectionHelper::TransformBladeTemplate(text);
                for (const BladeToken& token : sequence)
                    tokens[i].push_back(token);
            });
        }
    }
    for (int i = 1; i < threadCount; ++i) {
        EXPECT_EQ(tokens[i], tokens[0]);
        EXPECT_EQ(projections[i], projections[0]);
        EXPECT_EQ(keywordCounts[i], keywordCounts[0]);
    }
    EXPECT_GT(tokens[0].size(), 100u);
}

} // namespace
} // namespace quorvale::php::blade
