// The declaration checks of one set of files on several threads at once:
// each thread has its own analysis; the type nodes, their lazily built
// members and the pool of member maps are shared. Every thread must report
// what one thread alone reports.
#include "ValidationTestSupport.h"

#include "flow/validation/TypeAnalysis.h"

#include <gtest/gtest.h>

#include <thread>

namespace quorvale::php::nodes::validation::testing {
namespace {

std::vector<std::string> CheckAll(const std::shared_ptr<SnippetTables>& tables) {
    controlflow::analysis::helpers::CommonErrorSink sink;
    TypeAnalysis analysis(tables, true, &sink);
    std::vector<std::string> texts;
    for (const TypeNode* type : tables->Types()) {
        sink.Clear();
        analysis.Analyse(*type);
        for (const auto& error : sink.Errors())
            texts.push_back(std::to_string(error.Info()->Code()) + "@" + std::to_string(error.Span().Start()));
    }
    return texts;
}

std::shared_ptr<SnippetTables> Files() {
    auto tables = std::make_shared<SnippetTables>();
    tables->Add(u"<?php\ninterface I { function f(int $a): int; function g(); }\n"
                u"trait T { function g() {} abstract function h(); }\n"
                u"abstract class P implements I, Countable { use T; function f(int $a): int { return $a; } }\n"
                u"class C extends P { function count(): int { return 0; } }\n"
                u"class D extends P { protected function f(int $a, $b): int { return 0; } function h() {} }\n"
                u"class E implements ArrayAccess { function offsetGet($o) {} }\n");
    return tables;
}

TEST(ValidationConcurrencyTest, ThreadsReportWhatOneThreadReports) {
    const std::vector<std::string> expected = CheckAll(Files());
    ASSERT_FALSE(expected.empty());
    for (int round = 0; round < 4; ++round) {
        // Fresh files each round, so the threads race on building the members.
        auto tables = Files();
        constexpr int Threads = 8;
        std::vector<std::vector<std::string>> results(Threads);
        {
            std::vector<std::jthread> threads;
            for (int t = 0; t < Threads; ++t)
                threads.emplace_back([&, t] {
                    for (int i = 0; i < 20; ++i)
                        results[t] = CheckAll(tables);
                });
        }
        for (const auto& result : results)
            EXPECT_EQ(result, expected);
    }
}

} // namespace
} // namespace quorvale::php::nodes::validation::testing
