// Files analysed on many threads at once: each file's diagnostics are those
// of a run on one thread; and disposing a project while one of its files is
// analysed stops the analysis between routines, publishing nothing after.
#include "AnalysisDriverSupport.h"

#include "FlowTestSupport.h"
#include "flow/NodeFootPrint.h"
#include "flow/ProjectAnalysis.h"
#include "flow/RoutineAnalysis.h"
#include "flow/RoutineWaits.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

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

/// A file whose routines lean on the inferred results of the next files': a
/// caller's diagnostics exist only when the callee's result was complete
/// when the caller used it. `mk` is long, so that another thread is often
/// still inside it when a caller asks; recursion stays inside one routine.
std::u16string LeaningFile(int i) {
    const std::u16string n = Number(i), next = Number(i + 1), after = Number(i + 2);
    std::u16string code = u"<?php\nclass C" + n +
                          u" {\n"
                          u"  function self() { return $this; }\n"
                          u"  function depth($k) { if ($k > 0) { return $this->depth($k - 1); } return $this; }\n"
                          u"}\n"
                          u"function mk" +
                          n + u"() {\n  $o = new C" + n + u"();\n";
    for (int line = 0; line < 60; ++line)
        code += u"  $x" + Number(line) + u" = [$o, " + Number(line) + u", 'b']; foreach ($x" + Number(line) +
                u" as $k => $v) { if ($v) { $x" + Number(line) + u"[$k] = $v; } }\n";
    code += u"  return $o;\n}\n"
            u"function use" +
            n + u"() { return mk" + next +
            u"()->self(); }\n"
            u"function check" +
            n + u"() { use" + next + u"()->missing" + n + u"(); mk" + after + u"()->depth(3)->gone(); $u = use" + next +
            u"(); return $u; }\n";
    return code;
}

/// Each file's published diagnostics as text: code, position and message.
std::map<std::u16string, std::vector<std::string>> Published(const DriverProject& project) {
    std::map<std::u16string, std::vector<std::string>> files;
    for (const auto& [path, errors] : project.Recorded().Published) {
        std::vector<std::string>& lines = files[path];
        for (const auto& error : errors)
            lines.push_back(text::Utf16ToUtf8(error.Info()->ErrorCode()) + "@" + std::to_string(error.Span().Start()) +
                            " " + text::Utf16ToUtf8(error.ToString()));
    }
    return files;
}

/// The files analysed on `threads` threads, each taking the next in order.
void AnalyseOnThreads(DriverProject& project, const std::vector<std::u16string>& paths, int threads) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next.fetch_add(1)) < paths.size();)
                project.Analysis().AnalyseNode(project.GetNode(paths[i]));
        });
    for (auto& worker : workers)
        worker.join();
}

/// The same files analysed in the same order on `threads` threads.
std::map<std::u16string, std::vector<std::string>> AnalyseLeaningProject(int files, int threads) {
    auto project = DriverProject::Create();
    // Nothing is queued behind the test's back: the re-analysis timer's
    // batches are only recorded.
    project->idle = false;
    std::vector<std::u16string> paths;
    for (int i = 0; i < files + 2; ++i) {
        paths.push_back(u"/project/f" + Number(i) + u".php");
        EXPECT_TRUE(project->Add(paths.back(), LeaningFile(i)));
    }
    project->ClearRecord();
    AnalyseOnThreads(*project, paths, threads);
    auto published = Published(*project);
    project->Dispose();
    return published;
}

TEST(ProjectAnalysisConcurrencyTest, ResultsDoNotDependOnWhichThreadReachesARoutineFirst) {
    constexpr int Files = 24;
    const auto alone = AnalyseLeaningProject(Files, 1);
    ASSERT_EQ(alone.size(), static_cast<std::size_t>(Files + 2));
    // The single-threaded run found what the files are made to show: each
    // checker's unknown methods on the classes two files on.
    const std::string first = "C2::missing0()";
    const auto& checked = alone.at(u"/project/f0.php");
    EXPECT_TRUE(std::any_of(checked.begin(), checked.end(), [&](const std::string& line) {
        return line.find(first) != std::string::npos;
    })) << ::testing::PrintToString(checked);
    for (int round = 0; round < 6; ++round) {
        const auto together = AnalyseLeaningProject(Files, 8);
        for (const auto& [path, lines] : alone)
            EXPECT_EQ(together.count(path) ? together.at(path) : std::vector<std::string>{}, lines)
                << "round " << round << ", " << text::Utf16ToUtf8(path);
        if (::testing::Test::HasFailure())
            break;
    }
}

/// Two files whose functions call each other; each reports an unknown
/// method on the other's result, which is known only when the other was
/// not in progress at the call, and one on a class outside the cycle.
std::vector<std::pair<std::u16string, std::u16string>> CycleFiles() {
    std::u16string body;
    for (int line = 0; line < 40; ++line)
        body += u"  $x" + Number(line) + u" = [1, 'b']; foreach ($x" + Number(line) + u" as $k => $v) { if ($v) { $x" +
                Number(line) + u"[$k] = $v; } }\n";
    return {{u"/project/a.php", u"<?php\nclass A {}\nfunction f($n) {\n" + body +
                                    u"  if ($n) { g(0)->fromF(); }\n  (new C())->missingF();\n  return new A();\n}\n"},
            {u"/project/b.php", u"<?php\nclass B {}\nfunction g($n) {\n" + body +
                                    u"  if ($n) { f(0)->fromG(); }\n  (new C())->missingG();\n  return new B();\n}\n"},
            {u"/project/c.php", u"<?php\nclass C {}\n"}};
}

std::map<std::u16string, std::vector<std::string>> AnalyseCycle(const std::vector<std::u16string>& order, bool together,
                                                                std::size_t* backOffs = nullptr) {
    auto project = DriverProject::Create();
    project->idle = false;
    for (const auto& [path, code] : CycleFiles())
        EXPECT_TRUE(project->Add(path, code));
    project->ClearRecord();
    if (together) {
        std::atomic<int> ready{0};
        std::vector<std::thread> workers;
        for (const auto& path : order)
            workers.emplace_back([&, path] {
                ready.fetch_add(1);
                while (ready.load() < static_cast<int>(order.size()))
                    std::this_thread::yield();
                project->Analysis().AnalyseNode(project->GetNode(path));
            });
        for (auto& worker : workers)
            worker.join();
    } else {
        for (const auto& path : order)
            project->Analysis().AnalyseNode(project->GetNode(path));
    }
    if (backOffs)
        *backOffs += project->Analysis().BackOffs();
    // A file that backed off gave up everything it held: no routine is left
    // in progress for others to wait for.
    for (const auto& [path, name] : {std::pair{u"/project/a.php", u"f"}, std::pair{u"/project/b.php", u"g"}}) {
        const auto tree = NodeFootPrint::TreeOf(project->GetNode(path));
        EXPECT_FALSE(tree && RoutineAnalysis::IsAnalysisPending(*RoutineNamed(*tree, name)))
            << text::Utf16ToUtf8(name) << " stays in progress";
    }
    auto published = Published(*project);
    project->Dispose();
    return published;
}

TEST(ProjectAnalysisConcurrencyTest, ACycleEndsAlikeFromEitherEndAndAcrossThreads) {
    const auto ab = AnalyseCycle({u"/project/a.php", u"/project/b.php"}, false);
    ASSERT_EQ(ab.size(), 2u);
    // Neither function sees the other's result (each is in progress for the
    // other), but both were checked.
    const auto mentions = [&](const char16_t* path, const std::string& what) {
        const auto& lines = ab.at(path);
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(what) != std::string::npos; });
    };
    EXPECT_TRUE(mentions(u"/project/a.php", "C::missingF()")) << ::testing::PrintToString(ab);
    EXPECT_TRUE(mentions(u"/project/b.php", "C::missingG()")) << ::testing::PrintToString(ab);
    EXPECT_FALSE(mentions(u"/project/a.php", "fromF") || mentions(u"/project/b.php", "fromG"))
        << ::testing::PrintToString(ab);
    EXPECT_EQ(AnalyseCycle({u"/project/b.php", u"/project/a.php"}, false), ab) << "entered at the other end";
    const std::size_t waitsBefore = RoutineWaits::Waits();
    const std::size_t endedBefore = RoutineWaits::WatchdogEnds();
    // Twenty rounds at least, and on until the threads have met in the cycle
    // once: on a loaded machine one thread may finish before the other starts.
    int round = 0;
    std::size_t backOffs = 0;
    for (; round < 20 || (RoutineWaits::Waits() == waitsBefore && round < 1000); ++round) {
        // Each thread enters the cycle at its own end: whichever closes the
        // cycle of waits gives up and leaves the cycle to the other.
        const auto both = AnalyseCycle({u"/project/a.php", u"/project/b.php"}, true, &backOffs);
        EXPECT_EQ(both, ab) << "round " << round;
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_EQ(RoutineWaits::WatchdogEnds(), endedBefore) << "no wait had to be given up";
    EXPECT_GT(RoutineWaits::Waits(), waitsBefore) << "the threads met in the cycle in " << round << " rounds";
    std::printf("%d rounds, %zu backed off\n", round, backOffs);
}

/// A class whose long constructor fills an untyped property that `render`
/// calls through, and a caller in another file that asks for `show`'s
/// result: `show` reads the object, so its analysis first analyses its
/// siblings, the constructor among them.
std::vector<std::pair<std::u16string, std::u16string>> SiblingFiles() {
    std::u16string body;
    for (int line = 0; line < 60; ++line)
        body += u"    $x" + Number(line) + u" = [$t, " + Number(line) + u", 'b']; foreach ($x" + Number(line) +
                u" as $k => $v) { if ($v) { $x" + Number(line) + u"[$k] = $v; } }\n";
    return {{u"/project/t.php", u"<?php\nclass T { function one($a) { return $a; } }\n"},
            {u"/project/w.php", u"<?php\nclass W {\n  private $t;\n  function __construct(T $t) {\n" + body +
                                    u"    $this->t = $t;\n  }\n"
                                    u"  function render() { return $this->t->one(1, 2); }\n"
                                    u"  function show() { if ($this->t) { return $this; } return null; }\n}\n"},
            {u"/project/c.php", u"<?php\nfunction c(W $w) { return $w->show(); }\n"}};
}

/// `w.php` and then `c.php`; `together`, the caller starts on a second
/// thread once the constructor's analysis is under way.
std::map<std::u16string, std::vector<std::string>> AnalyseSiblings(bool together) {
    auto project = DriverProject::Create();
    project->idle = false;
    for (const auto& [path, code] : SiblingFiles())
        EXPECT_TRUE(project->Add(path, code));
    project->ClearRecord();
    const auto w = project->GetNode(u"/project/w.php");
    const auto c = project->GetNode(u"/project/c.php");
    if (together) {
        const auto constructor = RoutineNamed(*NodeFootPrint::TreeOf(w), u"__construct");
        std::atomic<bool> done{false};
        std::thread owner([&] {
            project->Analysis().AnalyseNode(w);
            done = true;
        });
        while (!done && !RoutineAnalysis::IsAnalysisPending(*constructor))
            std::this_thread::yield();
        project->Analysis().AnalyseNode(c);
        owner.join();
    } else {
        project->Analysis().AnalyseNode(w);
        project->Analysis().AnalyseNode(c);
    }
    auto published = Published(*project);
    project->Dispose();
    return published;
}

TEST(ProjectAnalysisConcurrencyTest, ASiblingAnotherThreadAnalysesIsWaitedFor) {
    const auto alone = AnalyseSiblings(false);
    ASSERT_EQ(alone.count(u"/project/w.php"), 1u);
    const auto& lines = alone.at(u"/project/w.php");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("PHP0443", 0) == 0;
    })) << ::testing::PrintToString(alone);
    const std::size_t waitsBefore = RoutineWaits::Waits();
    // Twenty rounds at least, and on until the caller has waited for the
    // constructor once: on a loaded machine the first thread may finish the
    // constructor before the second asks.
    int round = 0;
    for (; round < 20 || (RoutineWaits::Waits() == waitsBefore && round < 1000); ++round) {
        EXPECT_EQ(AnalyseSiblings(true), alone) << "round " << round;
        if (::testing::Test::HasFailure())
            break;
    }
}

/// The shape of getID3: the class keeps an untyped `info` that its handlers
/// in other files fill, and a module in yet another file reads it through
/// the object it was given. What the module reports depends on the types
/// written to `info`, whichever file the queue reached first.
std::vector<std::pair<std::u16string, std::u16string>> FilledPropertyFiles() {
    return {{u"/project/getid3.php", u"<?php\nclass getID3 {\n  public $info;\n"
                                     u"  public function analyze() { $this->info = new Info(); return $this; }\n}\n"
                                     u"class Info { public function known() {} }\n"},
            {u"/project/handler.php", u"<?php\nclass Extra { public function extra() {} }\nclass Handler {\n"
                                      u"  /** @var getID3 */\n  public $getid3;\n"
                                      u"  public function fill() { $this->getid3->info = new Extra(); }\n}\n"},
            {u"/project/module.php",
             u"<?php\nclass Module {\n  /** @var getID3 */\n  public $getid3;\n"
             u"  public function run() { $i = $this->getid3->info; $i->gone(); return $i; }\n}\n"},
            // Uses what `run` returns: its diagnostics follow the property too.
            {u"/project/caller.php", u"<?php\nfunction caller(Module $m) { $m->run()->alsoGone(); }\n"}};
}

/// The files analysed in `order` on `threads` threads, then what they queued
/// again, round by round, until nothing is queued: as the server's queue
/// runs the files a grown property sends back.
std::map<std::u16string, std::vector<std::string>> AnalyseUntilSettled(const std::vector<std::u16string>& order,
                                                                       int threads, std::size_t& rounds) {
    auto project = DriverProject::Create();
    project->idle = false;
    for (const auto& [path, code] : FilledPropertyFiles())
        EXPECT_TRUE(project->Add(path, code));
    project->ClearRecord();
    std::vector<std::u16string> batch = order;
    std::size_t consumed = 0;
    for (rounds = 0; !batch.empty() && rounds < 20; ++rounds) {
        AnalyseOnThreads(*project, batch, threads);
        const auto queued = project->Recorded().Queued;
        batch.assign(queued.begin() + static_cast<std::ptrdiff_t>(consumed), queued.end());
        consumed = queued.size();
        std::sort(batch.begin(), batch.end());
        batch.erase(std::unique(batch.begin(), batch.end()), batch.end());
    }
    auto published = Published(*project);
    project->Dispose();
    return published;
}

TEST(ProjectAnalysisConcurrencyTest, AReaderOfAPropertyOthersFillEndsAlikeInEveryOrder) {
    std::vector<std::u16string> order;
    for (const auto& [path, code] : FilledPropertyFiles())
        order.push_back(path);
    std::sort(order.begin(), order.end());
    // The fillers first, on one thread: what the module reports with every
    // type of `info` known.
    std::size_t rounds = 0;
    const auto settled = AnalyseUntilSettled(
        {u"/project/getid3.php", u"/project/handler.php", u"/project/module.php", u"/project/caller.php"}, 1, rounds);
    const auto reports = [&](const char16_t* path, const std::string& what) {
        const auto found = settled.find(path);
        return found != settled.end() && std::any_of(found->second.begin(), found->second.end(), [&](const auto& line) {
                   return line.find(what) != std::string::npos;
               });
    };
    EXPECT_TRUE(reports(u"/project/module.php", "Extra|Info::gone()")) << ::testing::PrintToString(settled);
    EXPECT_TRUE(reports(u"/project/caller.php", "Extra|Info::alsoGone()")) << ::testing::PrintToString(settled);
    do {
        for (const int threads : {1, 3}) {
            const auto found = AnalyseUntilSettled(order, threads, rounds);
            EXPECT_EQ(found, settled) << ::testing::PrintToString(order) << " on " << threads << " threads";
            EXPECT_LT(rounds, 20u) << "the analyses settle";
        }
    } while (std::next_permutation(order.begin(), order.end()) && !::testing::Test::HasFailure());
}

TEST(ProjectAnalysisConcurrencyTest, ADeepChainOnOneThreadNeverWaitsForItself) {
    // `p` recurses, so the file's analysis holds it until the second passes;
    // the chain from `d0` is deep enough that its nested analyses move on to
    // large stacks of their own before the last one asks for `p`.
    constexpr int Depth = 20;
    std::u16string code = u"<?php\nclass K {}\nfunction p($n) { if ($n) { return p($n - 1); } return new K(); }\n";
    for (int i = 0; i < Depth; ++i)
        code += u"function d" + Number(i) + u"() { return " +
                (i + 1 < Depth ? u"d" + Number(i + 1) + u"()" : std::u16string(u"p(2)")) + u"; }\n";
    auto project = DriverProject::Create();
    project->idle = false;
    ASSERT_TRUE(project->Add(u"/project/deep.php", code));
    const std::size_t endedBefore = RoutineWaits::WatchdogEnds();
    project->Analysis().AnalyseNode(project->GetNode(u"/project/deep.php"));
    EXPECT_EQ(RoutineWaits::WatchdogEnds(), endedBefore);
    EXPECT_EQ(Published(*project).count(u"/project/deep.php"), 1u);
    project->Dispose();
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
        if (delayMs <= 5) {
            EXPECT_EQ(atDispose, 0u) << delayMs << " ms";
        }
        EXPECT_FALSE(project->Analysis().HasTimer()) << delayMs << " ms";
        // And a later request does nothing.
        project->Analysis().AnalyseNode(node);
        EXPECT_EQ(project->Recorded().PublishCount, atDispose) << delayMs << " ms";
    }
}

} // namespace
} // namespace quorvale::php::controlflow::analysis::testing
