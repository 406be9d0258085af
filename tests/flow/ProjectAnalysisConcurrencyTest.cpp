// Disposing a project while one of its files is analysed: the analysis stops
// between routines and nothing is published once disposal returned.
#include "AnalysisDriverSupport.h"

#include "flow/ProjectAnalysis.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace quorvale::php::controlflow::analysis::testing {
namespace {

std::u16string Number(int i) {
    const std::string digits = std::to_string(i);
    return std::u16string(digits.begin(), digits.end());
}

/// Many routines, each calling the next: analysing the file takes a while.
std::u16string LongFile(int functions) {
    std::u16string code = u"<?php\n";
    for (int i = 0; i < functions; ++i)
        code += u"function f" + Number(i) +
                u"($a) { $x = [$a, 1, 'b']; foreach ($x as $k => $v) { if ($v) { $x[$k] = $v . 'c'; } } return f" +
                Number(i + 1) + u"($x); }\n";
    return code;
}

TEST(ProjectAnalysisConcurrencyTest, NothingIsPublishedAfterDisposeAtAnyMomentOfAnAnalysis) {
    for (const int delayMs : {0, 5, 50}) {
        auto project = DriverProject::Create();
        const auto node = project->Add(u"/project/long.php", LongFile(1500));
        ASSERT_TRUE(node);
        project->ClearRecord();
        std::atomic<bool> started{false};
        std::thread analysis([&] {
            started = true;
            project->Analysis().AnalyseNode(project->GetNode(u"/project/long.php"));
        });
        while (!started)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        project->Dispose();
        const std::size_t atDispose = project->Recorded().PublishCount;
        analysis.join();
        EXPECT_EQ(project->Recorded().PublishCount, atDispose) << delayMs << " ms";
        // Disposed that early, the analysis of so many routines stopped on
        // its way (or never began) and published nothing at all.
        if (delayMs <= 5)
            EXPECT_EQ(atDispose, 0u) << delayMs << " ms";
        EXPECT_FALSE(project->Analysis().HasTimer()) << delayMs << " ms";
        // And a later request does nothing.
        project->Analysis().AnalyseNode(node);
        EXPECT_EQ(project->Recorded().PublishCount, atDispose) << delayMs << " ms";
    }
}

} // namespace
} // namespace quorvale::php::controlflow::analysis::testing
