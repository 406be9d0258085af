// Every file of the corpus: every declaration node answers every query
// without an error.
#include "CorpusFiles.h"
#include "NodeQueriesSupport.h"
#include "OracleAvailability.h"

#include <gtest/gtest.h>

#include <iostream>

namespace quorvale::php::nodes {
namespace {

// Passes the complete file list to QueryCorpus with a limit of 0, expects its failure list to stay
// empty, and prints the totals it counted.
TEST(DeclarationNodesCorpusOracleTest, EveryFileAnswersEveryQuery) {
    std::vector<std::string> files = quorvale::testing::CorpusFiles();
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus under /usr/share");
    testing::QueryCounts counts;
    std::vector<std::string> failures;
    std::size_t visited = testing::QueryCorpus(files, 0, counts, failures);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(failures.empty()) << failures.size() << " files failed, first: " << failures.front();
    std::cout << visited << " files: " << counts.Types << " types, " << counts.Functions << " functions, "
              << counts.Methods << " methods, " << counts.Fields << " properties, " << counts.Constants
              << " constants, " << counts.Queries << " queries, " << failures.size() << " failures\n";
}

} // namespace
} // namespace quorvale::php::nodes
