// The file analysis of a project and its background re-analysis, driven
// through a stand-in driver and a clock the tests move by hand.
#include "AnalysisDriverSupport.h"

#include "flow/AnalysisClock.h"
#include "flow/NodeFootPrint.h"
#include "flow/ProjectAnalysis.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::php::controlflow::analysis::testing {
namespace {

using namespace std::chrono_literals;
using nodes::project::ContainerUpdateFlags;

/// A driver project whose timer runs by a manual clock, with its files added
/// and the re-analysis their arrival started run to its end.
struct Fixture {
    std::shared_ptr<DriverProject> Project;
    std::shared_ptr<ManualAnalysisClock> Clock = std::make_shared<ManualAnalysisClock>();

    explicit Fixture(std::u16string dir = u"/project") : Project(DriverProject::Create(std::move(dir))) {
        Project->Analysis().SetClock(Clock);
    }
    ~Fixture() { Project->Dispose(); }

    void Add(const std::vector<std::pair<std::u16string, std::u16string>>& files) {
        for (const auto& [path, code] : files)
            EXPECT_TRUE(Project->Add(path, code)) << text::Utf16ToUtf8(path);
        Settle();
    }
    /// Lets a pending re-analysis fire and forgets what was recorded.
    void Settle() {
        if (Project->Analysis().HasTimer()) {
            Project->idle = true;
            EXPECT_TRUE(Clock->AwaitSleepers(1));
            Clock->Advance(ProjectAnalysis::FirstDue);
            EXPECT_TRUE(Project->AwaitRecord([](const auto& r) { return !r.Batches.empty(); }));
        }
        Project->ClearRecord();
    }
    std::vector<errors::CommonError> Analyse(std::u16string_view path) {
        Project->Analysis().AnalyseNode(Project->GetNode(path));
        return Project->Recorded().Published[std::u16string(path)];
    }
};

/// As the queue would, analyses what the analyses queued until nothing is;
/// then the codes `path` publishes, sorted.
std::vector<std::string> PublishedOnceSettled(Fixture& f, std::u16string_view path) {
    std::size_t consumed = 0;
    for (int round = 0; round < 10; ++round) {
        const auto queued = f.Project->Recorded().Queued;
        if (queued.size() == consumed)
            break;
        for (std::size_t i = consumed; i < queued.size(); ++i)
            f.Analyse(queued[i]);
        consumed = queued.size();
    }
    auto codes = Codes(f.Project->Recorded().Published[std::u16string(path)]);
    std::sort(codes.begin(), codes.end());
    return codes;
}

TEST(ProjectAnalysisTest, RoutinesAreAnalysedInTheFixedOrderAndHandedToTheDriver) {
    Fixture f;
    // Every routine ends with an unreachable statement; the report order is
    // functions, then the constructor, the other methods, and global code.
    const std::u16string code = u"<?php\n"
                                u"class C {\n"
                                u"  function m() { return 1; echo 'm'; }\n"
                                u"  function __construct() { return; echo 'c'; }\n"
                                u"}\n"
                                u"function g() { return 1; echo 'g'; }\n"
                                u"return; echo 'top';\n";
    f.Add({{u"/project/a.php", code}, {u"/project/.phpstorm.meta.php", code}});

    std::vector<int32_t> lines;
    for (const auto& error : f.Analyse(u"/project/a.php"))
        if (error.Info()->Code() == 419)
            lines.push_back(1 + static_cast<int32_t>(std::count(code.begin(), code.begin() + error.Span().Start(), u'\n')));
    EXPECT_EQ(lines, (std::vector<int32_t>{6, 4, 3, 7}));

    // The IDE meta file is typed only: no flow diagnostics, yet a list.
    const auto meta = f.Analyse(u"/project/.phpstorm.meta.php");
    EXPECT_EQ(f.Project->Recorded().Published.count(u"/project/.phpstorm.meta.php"), 1u);
    EXPECT_TRUE(std::none_of(meta.begin(), meta.end(), [](const auto& e) { return e.Info()->Code() == 419; }));
}

TEST(ProjectAnalysisTest, ResultsCountOnlyForTheFlagsTheyWereMadeUnder) {
    Fixture f;
    f.Project->flags = 10; // while loading: no unknown names
    f.Add({{u"/project/a.php", u"<?php\nfunction f() { nope(); }\n"}});
    EXPECT_EQ(Codes(f.Analyse(u"/project/a.php")), std::vector<std::string>{});
    // The load ends; no file changes, yet the same node analysed again
    // reports what the new flags ask for.
    f.Project->flags = 43;
    EXPECT_EQ(Codes(f.Analyse(u"/project/a.php")), std::vector<std::string>{"PHP0417"});
    // And under unchanged flags the stored result is reused as it is.
    EXPECT_EQ(Codes(f.Analyse(u"/project/a.php")), std::vector<std::string>{"PHP0417"});
}

// `R::c()` returns a property only another file writes. What `r.php`
// publishes, once the files the analyses queued again are analysed too, is
// the same whichever file came first and whether or not `r.php`'s stored
// result survived (a fresh tree of the same text stands for one let go).
TEST(ProjectAnalysisTest, AFilesResultIsTheSameWhetherItsStoredResultWasKeptOrMadeAgain) {
    const std::u16string reader = u"<?php\nclass R {\n    /** @return int */\n"
                                  u"    public function c() { return $this->c; }\n}\n";
    const std::u16string writer = u"<?php\nclass P {\n    /** @var string */\n    protected $s;\n"
                                  u"    public function pop(R $r) { $r->c = $this->s; }\n}\n";
    struct Row {
        const char* Name;
        // "r" and "p" analyse a file, "!r" gives `r.php` a fresh tree of its text.
        std::vector<std::string> Steps;
    };
    const std::vector<Row> rows = {
        {"writer, then reader", {"p", "r"}},
        {"reader, then writer", {"r", "p"}},
        {"reader, writer, reader kept", {"r", "p", "r"}},
        {"reader, writer, reader made again", {"r", "p", "!r", "r"}},
        {"writer, reader made again", {"p", "r", "!r", "r"}},
    };
    std::vector<std::string> expected;
    for (const Row& row : rows) {
        Fixture f;
        f.Add({{u"/project/r.php", reader}, {u"/project/p.php", writer}});
        for (const std::string& step : row.Steps) {
            if (step == "!r")
                f.Project->Add(u"/project/r.php", reader);
            else
                f.Analyse(step == "r" ? u"/project/r.php" : u"/project/p.php");
        }
        const auto codes = PublishedOnceSettled(f, u"/project/r.php");
        if (expected.empty()) {
            expected = codes;
            EXPECT_NE(std::find(codes.begin(), codes.end(), "PHP0408"), codes.end())
                << "the written string does not match the documented int";
        }
        EXPECT_EQ(codes, expected) << row.Name;
    }
}

// Array properties filled by several files: one assigns the whole array,
// another writes an item, a third reads an item. What the reader publishes
// is the same in every order the files are analysed in, with their results
// kept or made again, and the writes seen decide no more than they tell.
TEST(ProjectAnalysisTest, WhatAFileReadsOfAnArrayPropertyOthersFillIsTheSameInEveryOrder) {
    using Files = std::vector<std::pair<std::u16string, std::u16string>>;
    struct Case {
        const char* Name;
        Files Sources;      // the reader, `r.php`, among them
        const char* Absent; // published in no order
    };
    const std::vector<Case> cases = {
        // Only `register` writes 'args', an array; the object `share` writes
        // sits under another key.
        {"an entry's arguments",
         {{u"/project/a.php", u"<?php\nclass Registry {\n    public $items;\n}\n"
                              u"function resolve(array $arguments) {\n    return count($arguments);\n}\n"},
          {u"/project/s.php", u"<?php\nfunction share(Registry $r, string $name) {\n"
                              u"    $r->items[$name]['instance'] = new ArrayObject();\n}\n"},
          {u"/project/w.php", u"<?php\nfunction register(Registry $r, string $name) {\n"
                              u"    $r->items[$name] = ['args' => []];\n}\n"},
          {u"/project/r.php", u"<?php\nfunction arguments(Registry $r, string $name) {\n"
                              u"    return resolve($r->items[$name]['args']);\n}\n"}},
         "PHP0406"},
        // The status comes from `proc_get_status`, whose 'termsig' is an
        // int; `kill` writes another key only.
        {"a status item beside another key written",
         {{u"/project/a.php", u"<?php\nclass Proc {\n    public $status;\n}\n"},
          {u"/project/s.php", u"<?php\nfunction update(Proc $p, $handle) {\n"
                              u"    $p->status = proc_get_status($handle);\n}\n"},
          {u"/project/k.php", u"<?php\nfunction kill(Proc $p) {\n    $p->status['signaled'] = true;\n}\n"},
          {u"/project/r.php", u"<?php\nfunction termSignal(Proc $p) {\n"
                              u"    if (-1 === $p->status['termsig']) {\n"
                              u"        throw new RuntimeException('sigchild');\n    }\n"
                              u"    return $p->status['termsig'];\n}\n"}},
         "PHP0419"},
        // A documented `SplObjectStorage` takes the item through offsetSet:
        // iterating it gives the objects stored as keys, as PHP does.
        {"an object storage written like an array",
         {{u"/project/a.php", u"<?php\nclass Request {\n    public function getUri() { return '/'; }\n}\n"
                              u"class Listener {}\nclass Firewall {\n    /** @var \\SplObjectStorage */\n"
                              u"    public $listeners;\n}\n"},
          {u"/project/w.php", u"<?php\nfunction listen(Firewall $f, Request $request, Listener $listener) {\n"
                              u"    $f->listeners[$request] = $listener;\n}\n"},
          {u"/project/r.php", u"<?php\nfunction uris(Firewall $f) {\n    $uris = [];\n"
                              u"    foreach ($f->listeners as $request) {\n"
                              u"        $uris[] = $request->getUri();\n    }\n    return $uris;\n}\n"}},
         "PHP0418"},
    };
    for (const Case& c : cases) {
        std::vector<std::size_t> order(c.Sources.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::optional<std::vector<std::string>> expected;
        do {
            for (const bool madeAgain : {false, true}) {
                std::string label = std::string(c.Name) + ", order";
                for (const std::size_t i : order)
                    label += " " + text::Utf16ToUtf8(c.Sources[i].first.substr(9));
                label += madeAgain ? ", made again" : ", kept";
                Fixture f;
                f.Add(c.Sources);
                for (const std::size_t i : order)
                    f.Analyse(c.Sources[i].first);
                if (madeAgain) {
                    for (const auto& [path, code] : c.Sources)
                        f.Project->Add(path, code);
                    for (const std::size_t i : order)
                        f.Analyse(c.Sources[i].first);
                }
                const auto codes = PublishedOnceSettled(f, u"/project/r.php");
                EXPECT_EQ(std::count(codes.begin(), codes.end(), c.Absent), 0) << label;
                if (!expected)
                    expected = codes;
                EXPECT_EQ(codes, *expected) << label;
            }
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST(ProjectAnalysisTest, AReplacedNodeOrAClosedProjectPublishesNothing) {
    Fixture f;
    f.Add({{u"/project/a.php", u"<?php\nfunction f() { return; echo 1; }\n"}});
    const auto old = f.Project->GetNode(u"/project/a.php");
    f.Project->Add(u"/project/a.php", u"<?php\nfunction f() { return; echo 2; }\n");
    f.Project->ClearRecord();
    f.Project->Analysis().AnalyseNode(old);
    EXPECT_EQ(f.Project->Recorded().PublishCount, 0u);
    f.Project->Analysis().AnalyseNode(f.Project->GetNode(u"/project/a.php"));
    EXPECT_EQ(f.Project->Recorded().PublishCount, 1u);
}

struct FootprintRow {
    const char* Name;
    std::u16string Before;
    std::u16string After;
    bool Changes;
};

TEST(ProjectAnalysisTest, TheFootprintFollowsWhatOtherFilesSeeAndNotTheBodies) {
    const std::vector<FootprintRow> rows = {
        {"function body", u"function f() { return 1; }", u"function f() { return 2; }", false},
        {"method body", u"class C { function m() { return 1; } }", u"class C { function m() { $x = 1; } }", false},
        {"case of a name", u"function f() {}", u"function F() {}", false},
        {"function renamed", u"function f() {}", u"function g() {}", true},
        {"method renamed", u"class C { function m() {} }", u"class C { function n() {} }", true},
        {"class renamed", u"class C {}", u"class D {}", true},
        {"base class", u"class C extends A {}", u"class C extends B {}", true},
        {"interface renamed", u"class C implements I {}", u"class C implements J {}", true},
        {"class constant renamed", u"class C { const A = 1; }", u"class C { const B = 1; }", true},
        {"property renamed", u"class C { public $a; }", u"class C { public $b; }", true},
        {"enum case renamed", u"enum E { case A; }", u"enum E { case B; }", true},
        {"global constant renamed", u"const A = 1;", u"const B = 1;", true},
        {"parameter added", u"function f($a) {}", u"function f($a, $b) {}", true},
        {"parameter made optional", u"function f($a) {}", u"function f($a = 1) {}", true},
        {"parameter by reference", u"function f($a) {}", u"function f(&$a) {}", true},
        {"parameter variadic", u"function f($a) {}", u"function f(...$a) {}", true},
        {"declared parameter type", u"function f(int $a) {}", u"function f(string $a) {}", true},
        {"documented parameter type", u"/** @param int $a */ function f($a) {}",
         u"/** @param string $a */ function f($a) {}", true},
        {"declared return type", u"function f(): int {}", u"function f(): string {}", true},
        {"documented return type", u"/** @return int */ function f() {}", u"/** @return Foo */ function f() {}", true},
        {"method signature", u"class C { function m($a) {} }", u"class C { function m() {} }", true},
    };
    auto project = DriverProject::Create();
    for (const auto& row : rows) {
        const auto before = project->Add(u"/project/before.php", u"<?php\n" + row.Before);
        const auto after = project->Add(u"/project/after.php", u"<?php\n" + row.After);
        ASSERT_TRUE(before && after) << row.Name;
        EXPECT_NE(NodeFootPrint::GetFootPrint(*before), 0u) << row.Name;
        EXPECT_EQ(NodeFootPrint::GetFootPrint(*before) != NodeFootPrint::GetFootPrint(*after), row.Changes) << row.Name;
    }
    project->Dispose();
}

TEST(ProjectAnalysisTest, ABodyEditQueuesThatFileAlone) {
    Fixture f;
    f.Add({{u"/project/a.php", u"<?php\nfunction f() { return 1; }\n"}, {u"/project/b.php", u"<?php\nf();\n"}});
    f.Project->Add(u"/project/a.php", u"<?php\nfunction f() { return 2; }\n");
    const auto record = f.Project->Recorded();
    EXPECT_EQ(record.Queued, std::vector<std::u16string>{u"/project/a.php"});
    EXPECT_FALSE(f.Project->Analysis().HasTimer());
    EXPECT_TRUE(record.Batches.empty());
}

TEST(ProjectAnalysisTest, ARenameReanalysesTheProjectThreeSecondsLaterThenEveryFiveUntilIdle) {
    Fixture f;
    f.Add({{u"/project/a.php", u"<?php\nclass A { function m() {} }\n"},
           {u"/project/b.php", u"<?php\n(new A)->m();\n"}});
    f.Project->idle = false;
    f.Project->Add(u"/project/a.php", u"<?php\nclass A { function n() {} }\n");
    // A closed file's rename queues nothing now; the project follows later.
    EXPECT_TRUE(f.Project->Recorded().Queued.empty());
    ASSERT_TRUE(f.Project->Analysis().HasTimer());
    ASSERT_TRUE(f.Clock->AwaitSleepers(1));

    const auto batches = [&] { return f.Project->Recorded().Batches.size(); };
    f.Clock->Advance(ProjectAnalysis::FirstDue - 1ms);
    ASSERT_TRUE(f.Clock->AwaitSleepers(1));
    EXPECT_EQ(batches(), 0u);
    // Due, but the user is busy: the timer waits for its next period.
    f.Clock->Advance(1ms);
    ASSERT_TRUE(f.Clock->AwaitSleepers(1));
    EXPECT_EQ(batches(), 0u);
    f.Project->idle = true;
    f.Clock->Advance(ProjectAnalysis::Period - 1ms);
    ASSERT_TRUE(f.Clock->AwaitSleepers(1));
    EXPECT_EQ(batches(), 0u);
    f.Clock->Advance(1ms);
    ASSERT_TRUE(f.Project->AwaitRecord([](const auto& r) { return !r.Batches.empty(); }));
    EXPECT_EQ(f.Project->Recorded().Batches,
              (std::vector<std::vector<std::u16string>>{{u"/project/a.php", u"/project/b.php"}}));
    // The firing that found work took the timer away.
    ASSERT_TRUE(f.Clock->AwaitSleepers(0));
    EXPECT_FALSE(f.Project->Analysis().HasTimer());
}

TEST(ProjectAnalysisTest, ARenameInTheEditorQueuesTheFileAtOnceToo) {
    Fixture f;
    f.Add({{u"/project/a.php", u"<?php\nfunction f() {}\n"}});
    f.Project->Add(u"/project/a.php", u"<?php\nfunction g() {}\n", ContainerUpdateFlags::ChangedInEditor);
    EXPECT_EQ(f.Project->Recorded().Queued, std::vector<std::u16string>{u"/project/a.php"});
    EXPECT_TRUE(f.Project->Analysis().HasTimer());
}

TEST(ProjectAnalysisTest, VendorFoldersAreLeftOutOfABulkReanalysisCausedElsewhere) {
    struct Row {
        std::u16string Path;
        bool Vendor;
    };
    const std::vector<Row> rows = {
        {u"/project/vendor/a/b.php", true},
        {u"/project/Vendor/b.php", true},
        {u"/project/NODE_MODULES/x/y.php", true},
        {u"/project/wp-includes/load.php", true},
        {u"/project/wp-admin/admin.php", true},
        {u"file:///project/vendor/a.php", true},
        {u"/project\\vendor\\a.php", true},
        {u"/project/src/vendor/a.php", false},
        {u"/project/vendor.php", false},
        {u"/project/vendors/a.php", false},
        {u"/other/vendor/a.php", false},
        {u"/projectx/vendor/a.php", false},
    };
    Fixture f;
    for (const auto& row : rows)
        EXPECT_EQ(f.Project->Analysis().IsVendorFile(row.Path), row.Vendor) << text::Utf16ToUtf8(row.Path);

    f.Add({{u"/project/Vendor/lib.php", u"<?php\nfunction lib() {}\n"},
           {u"/project/src/a.php", u"<?php\nfunction a() {}\n"}});
    f.Project->Add(u"/project/src/a.php", u"<?php\nfunction c() {}\n");
    ASSERT_TRUE(f.Clock->AwaitSleepers(1));
    f.Clock->Advance(ProjectAnalysis::FirstDue);
    ASSERT_TRUE(f.Project->AwaitRecord([](const auto& r) { return !r.Batches.empty(); }));
    EXPECT_EQ(f.Project->Recorded().Batches.front(), std::vector<std::u16string>{u"/project/src/a.php"});

    // A change inside a vendor folder re-analyses the vendor files as well.
    f.Project->ClearRecord();
    f.Project->Add(u"/project/Vendor/lib.php", u"<?php\nfunction lib2() {}\n");
    ASSERT_TRUE(f.Clock->AwaitSleepers(1));
    f.Clock->Advance(ProjectAnalysis::FirstDue);
    ASSERT_TRUE(f.Project->AwaitRecord([](const auto& r) { return !r.Batches.empty(); }));
    EXPECT_EQ(f.Project->Recorded().Batches.front(),
              (std::vector<std::u16string>{u"/project/Vendor/lib.php", u"/project/src/a.php"}));

    // ... and keeps them when a change elsewhere follows before the bulk runs,
    // as in a load, where the files come in any order.
    f.Project->ClearRecord();
    f.Project->Add(u"/project/Vendor/lib.php", u"<?php\nfunction lib3() {}\n");
    f.Project->Add(u"/project/src/a.php", u"<?php\nfunction d() {}\n");
    ASSERT_TRUE(f.Clock->AwaitSleepers(1));
    f.Clock->Advance(ProjectAnalysis::FirstDue);
    ASSERT_TRUE(f.Project->AwaitRecord([](const auto& r) { return !r.Batches.empty(); }));
    EXPECT_EQ(f.Project->Recorded().Batches.front(),
              (std::vector<std::u16string>{u"/project/Vendor/lib.php", u"/project/src/a.php"}));
}

TEST(ProjectAnalysisTest, ADisposedAnalysisNoLongerFollowsTheProject) {
    Fixture f;
    f.Add({{u"/project/a.php", u"<?php\nfunction f() { return 1; }\n"}});
    f.Project->Add(u"/project/a.php", u"<?php\nfunction g() {}\n");
    ASSERT_TRUE(f.Project->Analysis().HasTimer());
    f.Project->Analysis().Dispose();
    EXPECT_FALSE(f.Project->Analysis().HasTimer());
    f.Project->ClearRecord();
    // The project lives on: its events must not reach the disposed analysis.
    f.Project->Add(u"/project/a.php", u"<?php\nfunction g() { return 2; }\n");
    f.Project->RemoveNode(u"/project/a.php");
    f.Project->Analysis().ReanalyseAll(true);
    f.Project->Analysis().AnalyseNode(f.Project->GetNode(u"/project/a.php"));
    const auto record = f.Project->Recorded();
    EXPECT_TRUE(record.Queued.empty());
    EXPECT_EQ(record.PublishCount, 0u);
    EXPECT_FALSE(f.Project->Analysis().HasTimer());
}

TEST(ProjectAnalysisTest, ARemovedFileWithDeclarationsReanalysesTheProject) {
    Fixture f;
    f.Add({{u"/project/a.php", u"<?php\nfunction f() {}\n"}, {u"/project/b.php", u"<?php\necho 1;\n"}});
    f.Project->RemoveNode(u"/project/b.php");
    EXPECT_FALSE(f.Project->Analysis().HasTimer()); // nothing declared there
    f.Project->RemoveNode(u"/project/a.php");
    EXPECT_TRUE(f.Project->Analysis().HasTimer());
}

} // namespace
} // namespace quorvale::php::controlflow::analysis::testing
