// Test helper: asks every member query of a file's declaration nodes, so
// that corpus runs show which queries fail on real code.
#pragma once

#include "nodes/GlobalCodeNode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvale::php::nodes::testing {

struct QueryCounts {
    int64_t Functions = 0;
    int64_t Types = 0;
    int64_t Methods = 0;
    int64_t Fields = 0;
    int64_t Constants = 0;
    int64_t Queries = 0;
};

/// Every query of every declaration of the file; exceptions propagate.
void QueryEveryMember(const GlobalCodeNode& root, QueryCounts& counts);

/// `QueryEveryMember` over every n-th file of the sorted corpus, at most
/// `sample` files (all for 0); an error becomes a line "path: message" of
/// `failures`. The number of files read.
std::size_t QueryCorpus(const std::vector<std::string>& files, std::size_t sample, QueryCounts& counts,
                        std::vector<std::string>& failures);

} // namespace quorvale::php::nodes::testing
