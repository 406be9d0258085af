// A fixed sample of the corpus: every declaration node answers every query
// without an error (also under the address and undefined-behaviour checks).
#include "CorpusFiles.h"
#include "NodeQueriesSupport.h"

#include <gtest/gtest.h>

namespace quorvale::php::nodes {
namespace {

TEST(DeclarationNodesCorpusTest, ThousandFilesAnswerEveryQuery) {
    std::vector<std::string> files = quorvale::testing::CorpusFiles();
    if (files.empty())
        GTEST_SKIP() << "no PHP corpus under /usr/share";
    testing::QueryCounts counts;
    std::vector<std::string> failures;
    // Every n-th file of the sorted list: the same sample on every run.
    std::size_t visited = testing::QueryCorpus(files, 1000, counts, failures);
    EXPECT_TRUE(failures.empty()) << failures.size() << " files failed, first: " << failures.front();
    EXPECT_GT(counts.Functions + counts.Methods, 0);
    RecordProperty("files", static_cast<int>(visited));
    RecordProperty("queries", static_cast<int>(counts.Queries));
}

} // namespace
} // namespace quorvale::php::nodes
