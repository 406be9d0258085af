// Files read from disk and not open keep no syntax tree: their declarations
// are made again from the text they were indexed with, answer as before,
// keep their identity while held, and the trees made again stay within the
// cache's budget. Open documents keep their trees.

#include "ServerFixture.h"
#include "WorkspaceTempTree.h"

#include "flow/ProjectAnalysis.h"
#include "nodes/LazyFileNode.h"
#include "nodes/MethodNode.h"
#include "nodes/TreeCache.h"
#include "nodes/TypeNode.h"
#include "server/documents/ClosedPhpFile.h"
#include "server/workspace/FileChangesWorker.h"
#include "syntax/FatalErrors.h"
#include "syntax/IDocBlock.h"
#include "text/Utf.h"
#include "types/ClassRefGraph.h"
#include "types/errors/LegacyErrorInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace quorvale::php::languageserver {
namespace {

using testing::ServerFixture;
using testing::WorkspaceTempTree;

using nodes::TreeCache;

syntax::QualifiedName Name(std::u16string_view text) {
    return syntax::QualifiedName::Parse(text, true);
}

std::string Utf8(std::u16string_view text) {
    return text::Utf16ToUtf8(text);
}

/// What the editor features read of a class: name, file, span, summary and
/// members with their spans.
std::string Describe(const std::shared_ptr<const nodes::tables::ITableType>& type) {
    if (!type)
        return "(none)";
    std::ostringstream out;
    const auto* node = dynamic_cast<const nodes::TypeNode*>(type.get());
    if (!node)
        return "(no type node)";
    text::SharedString summary;
    node->TryGetSummary(summary);
    out << Utf8(type->QualifiedName().ToString()) << " in " << Utf8(node->FileName().View()) << " at "
        << node->Span().Start() << "+" << node->Span().Length() << " doc '" << Utf8(summary.View()) << "'";
    for (const auto& method : node->Methods())
        out << " method " << Utf8(method->Name().View());
    for (const auto& field : node->Fields())
        out << " field " << Utf8(field->Name().View());
    for (const auto& constant : node->Constants())
        out << " const " << Utf8(constant->Name().View());
    out << " base "
        << (type->BaseClassName().HasValue() ? Utf8(type->BaseClassName().QualifiedName().ToString()) : "-");
    return out.str();
}

const ClosedPhpFile* Closed(const std::shared_ptr<const nodes::project::IFileInfo>& node) {
    return ClosedPhpFile::Of(node.get());
}

/// Restores the process's cache after a test that shrinks it.
struct CacheBudget {
    std::size_t Saved = TreeCache::Instance().Budget();
    ~CacheBudget() {
        TreeCache::Instance().SetBudget(Saved);
        TreeCache::Instance().Clear();
    }
};

using Files = std::vector<std::pair<std::string, std::string>>;

ServerOptions WithParallelism(int32_t parallelism) {
    ServerOptions options = ServerFixture::MakeOptions();
    if (parallelism > 0)
        options.Parallelism = parallelism;
    return options;
}

/// A workspace loaded from files on disk, none of them open; `parallelism`
/// 1 runs its queues' items one after another.
struct LoadedWorkspace {
    explicit LoadedWorkspace(const Files& files, int32_t parallelism = 0) : s(WithParallelism(parallelism)) {
        for (const auto& [name, content] : files)
            tree.File(name, content);
        s.Initialize(tree.InitializeParams());
        s.DrainQueues();
    }
    WorkspaceProject& Project() { return s.server.RootProject(); }
    std::shared_ptr<const nodes::project::IFileInfo> Node(const std::string& name) {
        return Project().GetNode(tree.Uri16(name));
    }

    CacheBudget budget;
    WorkspaceTempTree tree;
    ServerFixture s;
};

constexpr const char* kShapes = "<?php\nnamespace Geo;\n\n/** A shape with corners. */\n"
                                "abstract class Shape extends Base {\n    const SIDES = 0;\n    public $name;\n"
                                "    /** The area. */\n    abstract public function area(): float;\n}\n"
                                "function helper() {}\n";

TEST(ClosedFileTreesTest, AClosedFilesClassAnswersTheSameAfterItsTreeWasLetGo) {
    LoadedWorkspace w(Files{{"shapes.php", kShapes}});
    auto file = w.Node("shapes.php");
    ASSERT_TRUE(Closed(file));
    auto* tables = w.Project().OwnTables();

    std::string before = Describe(tables->GetClass(Name(u"Geo\\Shape")));
    EXPECT_NE(before.find("doc 'A shape with corners.'"), std::string::npos) << before;
    EXPECT_NE(before.find("method area"), std::string::npos) << before;
    EXPECT_NE(before.find("const SIDES"), std::string::npos) << before;

    TreeCache::Instance().Clear();
    EXPECT_EQ(Closed(file)->TryGetTree(), nullptr) << "nothing holds the tree once the cache lets go of it";
    const int32_t made = Closed(file)->TreesMade();
    EXPECT_EQ(Describe(tables->GetClass(Name(u"Geo\\Shape"))), before);
    EXPECT_EQ(Closed(file)->TreesMade(), made + 1);
    // The other kinds of declaration come back the same way.
    TreeCache::Instance().Clear();
    auto function = tables->GetFunction(Name(u"Geo\\helper"));
    ASSERT_TRUE(function);
    EXPECT_EQ(Utf8(function->QualifiedName().ToString()), "Geo\\helper");
    TreeCache::Instance().Clear();
    auto subTypes = tables->AsTypeInheritanceGraph()->GetSubTypes(Name(u"Geo\\Base"));
    ASSERT_EQ(subTypes.size(), 1u);
    EXPECT_EQ(Describe(subTypes[0]), before);
}

TEST(ClosedFileTreesTest, ANodeHeldAcrossAnEvictionKeepsItsTreeAndIsFoundAgain) {
    LoadedWorkspace w(Files{{"shapes.php", kShapes}});
    auto file = w.Node("shapes.php");
    ASSERT_TRUE(Closed(file));
    auto* tables = w.Project().OwnTables();

    auto held = tables->GetClass(Name(u"Geo\\Shape"));
    ASSERT_TRUE(held);
    const int32_t made = Closed(file)->TreesMade();
    TreeCache::Instance().Clear();
    EXPECT_NE(Closed(file)->TryGetTree(), nullptr);
    EXPECT_EQ(tables->GetClass(Name(u"Geo\\Shape")), held);
    // Another declaration of the held tree comes from that tree, not a new parse.
    EXPECT_TRUE(tables->GetFunction(Name(u"Geo\\helper")));
    EXPECT_EQ(Closed(file)->TreesMade(), made);
    held.reset();
    EXPECT_EQ(Closed(file)->TryGetTree(), nullptr);
}

/// Files c0.php ... of classes C0 ..., each with `methods` small methods.
Files ClassesWithMethods(int count, int methods) {
    Files files;
    for (int i = 0; i < count; ++i) {
        std::string body = "<?php\nclass C" + std::to_string(i) + " {\n";
        for (int m = 0; m < methods; ++m)
            body += "    public function m" + std::to_string(m) + "($a, $b) { return $a + $b * " + std::to_string(m) +
                    "; }\n";
        files.emplace_back("c" + std::to_string(i) + ".php", body + "}\n");
    }
    return files;
}

TEST(ClosedFileTreesTest, TreesMadeAgainStayWithinTheBudget) {
    constexpr int kFiles = 40;
    LoadedWorkspace w(ClassesWithMethods(kFiles, 20));
    auto* tables = w.Project().OwnTables();
    auto first = w.Node("c0.php");
    ASSERT_TRUE(Closed(first));
    auto one = Closed(first)->Tree();
    ASSERT_TRUE(one);
    const std::size_t treeBytes = nodes::LazyFileNode::TreeBytes(*one);
    one.reset();
    ASSERT_GT(treeBytes, 0u);
    // Room for about five trees.
    TreeCache::Instance().SetBudget(treeBytes * 5 + treeBytes / 2);
    EXPECT_LE(TreeCache::Instance().Bytes(), TreeCache::Instance().Budget());
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < kFiles; ++i) {
            const std::u16string name = text::Utf8ToUtf16("C" + std::to_string(i));
            ASSERT_TRUE(tables->GetClass(Name(name))) << i;
            EXPECT_LE(TreeCache::Instance().Bytes(), TreeCache::Instance().Budget()) << i;
            EXPECT_LE(TreeCache::Instance().Count(), 6u) << i;
        }
    EXPECT_GE(TreeCache::Instance().Count(), 4u) << "the budget is used, not left empty";
}

// A closed file's problem list is published through the line map of the
// text it was found in; the tree made again for its analysis is not kept
// for it (a unit per closed file costs several times the workspace's text).
TEST(ClosedFileTreesTest, AProblemListKeepsTheLineMapNotTheTree) {
    using controlflow::analysis::errors::CommonError;
    using controlflow::analysis::errors::LegacyErrorInfo;
    LoadedWorkspace w(Files{{"closed.php", "<?php\nfunction c() {}\n"}});
    w.Project().SetProblemsAnalysisScope(2);
    w.s.DrainQueues();
    auto node = w.Node("closed.php");
    ASSERT_TRUE(Closed(node));
    w.Project().UpdateAnalysisErrors(
        node, std::make_shared<const ErrorList>(
                  ErrorList{CommonError(LegacyErrorInfo::Get(syntax::FatalErrors::syntax_error), {6, 1}, {u"x"})}));
    {
        const ErrorsSnapshot stored =
            w.Project().Errors().Get(w.tree.Uri16("closed.php")).Snapshots[FileErrors::AnalysisErrors];
        EXPECT_TRUE(stored.HasErrors());
        EXPECT_EQ(stored.Unit, nullptr);
        EXPECT_EQ(stored.Lines, Closed(node)->LineMap());
    }
    std::weak_ptr<const nodes::GlobalCodeNode> tree = Closed(node)->Tree();
    ASSERT_FALSE(tree.expired());
    TreeCache::Instance().Clear();
    EXPECT_TRUE(tree.expired()) << "the problem list holds the tree";
}

constexpr const char* kBase = "<?php\nclass Base { public function m(): int { return 1; } }\n";

/// `kBase` and `users` files of a class extending it and a function that
/// calls one of its methods and a missing one: each user's analysis finds
/// Base through its worker's class graph.
Files BaseAndUsers(int users) {
    Files files{{"base.php", kBase}};
    for (int i = 0; i < users; ++i) {
        const std::string n = std::to_string(i);
        files.emplace_back("user" + n + ".php", "<?php\nclass User" + n + " extends Base {}\nfunction f" + n +
                                                    "(User" + n + " $u) { return $u->m() + $u->missing(); }\n");
    }
    return files;
}

const nodes::project::containers::ProjectTablesWithReferences& View(WorkspaceProject& project) {
    auto* analysis = controlflow::analysis::ProjectAnalysis::Of(project);
    EXPECT_TRUE(analysis);
    return *analysis->View();
}

bool HasAnalysisErrors(LoadedWorkspace& w, const std::string& uri) {
    return w.Project().Errors().Get(text::Utf8ToUtf16(uri)).Snapshots[FileErrors::AnalysisErrors].HasErrors();
}

/// Every file analysed with the problems of the whole workspace: the bulk
/// re-analysis, without its timer.
void AnalyseAll(LoadedWorkspace& w) {
    w.Project().SetProblemsAnalysisScope(2);
    auto* analysis = controlflow::analysis::ProjectAnalysis::Of(w.Project());
    ASSERT_TRUE(analysis);
    analysis->EnqueueDirty();
    w.s.DrainQueues();
}

// The analysis walks the class graph of what it checks; the graph holds the
// declarations it met, and each declaration its closed file's tree. Once a
// bulk analysis ends, the graphs go, and those trees with them.
TEST(ClosedFileTreesTest, ABulkAnalysisLetsGoOfItsClassGraphsAtItsEnd) {
    LoadedWorkspace w(BaseAndUsers(WorkspaceProject::SettledStretch));
    AnalyseAll(w);
    ASSERT_TRUE(HasAnalysisErrors(w, w.tree.Uri("user0.php"))) << "the unknown method is found through Base";
    EXPECT_EQ(View(w.Project()).GraphCount(), 0u);
    TreeCache::Instance().Clear();
    for (const char* name : {"base.php", "user0.php"})
        EXPECT_EQ(Closed(w.Node(name))->TryGetTree(), nullptr) << name << ": a class graph of the analysis holds it";
}

// Within a stretch the graphs keep the trees they met (and the routine
// results on them) for the next files; past their bound they go at once.
TEST(ClosedFileTreesTest, ClassGraphsPastTheirBoundGoDuringABulkAnalysis) {
    constexpr int kUsers = 20;
    struct Case {
        const char* Name;
        std::size_t Bound;
        bool MadeForEachUser;
    };
    for (const Case& c : {Case{"within the bound", WorkspaceProject::ClassGraphBound, false},
                          Case{"past the bound", 1, true}}) {
        SCOPED_TRACE(c.Name);
        // One worker, and no cache: only the graph keeps Base's tree from
        // one file to the next.
        LoadedWorkspace w(BaseAndUsers(kUsers), 1);
        TreeCache::Instance().SetBudget(0);
        w.Project().SetClassGraphBound(c.Bound);
        const int32_t before = Closed(w.Node("base.php"))->TreesMade();
        AnalyseAll(w);
        ASSERT_TRUE(HasAnalysisErrors(w, w.tree.Uri("user0.php")));
        const int32_t made = Closed(w.Node("base.php"))->TreesMade() - before;
        if (c.MadeForEachUser)
            EXPECT_GE(made, kUsers);
        else
            EXPECT_LE(made, 2);
    }
}

// What the dropped graphs held is spread over every worker's heap: a drop
// past the bound has the periodic step give the freed pages back, also in
// a stretch too short to do so at its end.
TEST(ClosedFileTreesTest, ClassGraphsDroppedPastTheirBoundOweAHeapTrim) {
    for (const auto& [bound, owed] : {std::pair{WorkspaceProject::ClassGraphBound, false}, std::pair{1ul, true}}) {
        SCOPED_TRACE(bound);
        LoadedWorkspace w(BaseAndUsers(3), 1);
        w.Project().SetClassGraphBound(bound);
        w.Project().ReleaseRetired();
        AnalyseAll(w);
        ASSERT_TRUE(HasAnalysisErrors(w, w.tree.Uri("user0.php")));
        EXPECT_EQ(w.Project().ReleaseRetired(), owed);
    }
}

// An open file's analysis is a stretch of one: its graph stays for the
// requests that follow, with the trees of the closed files it met.
TEST(ClosedFileTreesTest, AnEditorsFileAnalysisKeepsItsClassGraph) {
    LoadedWorkspace w(BaseAndUsers(0));
    const std::string uri = w.tree.Uri("open.php");
    w.s.Open(uri, "<?php\nclass User extends Base {}\nfunction f(User $u) { return $u->m() + $u->missing(); }\n");
    w.s.DrainQueues();
    ASSERT_TRUE(HasAnalysisErrors(w, uri)) << "the unknown method is found through Base";
    EXPECT_GE(View(w.Project()).GraphCount(), 1u);
    TreeCache::Instance().Clear();
    EXPECT_NE(Closed(w.Node("base.php"))->TryGetTree(), nullptr) << "the open file's graph holds Base's tree";
}

// The trees a bulk analysis made again fill the cache with files the editor
// seldom asks for next, each with its routines' results: at the end the
// cache keeps its idle share, and fills up again when asked.
TEST(ClosedFileTreesTest, TheTreeCacheKeepsItsIdleShareAfterABulkAnalysis) {
    const Files files = ClassesWithMethods(WorkspaceProject::SettledStretch + 8, 300);
    LoadedWorkspace w(files);
    AnalyseAll(w);
    EXPECT_LE(TreeCache::Instance().Bytes(), TreeCache::IdleBudget);
    std::vector<std::shared_ptr<const nodes::GlobalCodeNode>> held;
    for (const auto& [name, text] : files)
        held.push_back(Closed(w.Node(name))->Tree());
    EXPECT_GT(TreeCache::Instance().Bytes(), TreeCache::IdleBudget) << "the files' trees fit in the idle share";
}

TEST(ClosedFileTreesTest, AnOpenDocumentKeepsItsTree) {
    LoadedWorkspace w(Files{{"open.php", "<?php\nclass OnDisk {}\n"}});
    w.s.Open(w.tree.Uri("open.php"), "<?php\nclass InEditor { function f() {} }\n");
    w.s.DrainQueues();
    auto node = w.Node("open.php");
    ASSERT_TRUE(node);
    EXPECT_FALSE(Closed(node));
    auto* tables = w.Project().OwnTables();
    const auto* held = tables->GetClass(Name(u"InEditor")).get();
    ASSERT_TRUE(held);
    TreeCache::Instance().Clear();
    EXPECT_EQ(tables->GetClass(Name(u"InEditor")).get(), held);
    EXPECT_FALSE(tables->GetClass(Name(u"OnDisk")));
}

TEST(ClosedFileTreesTest, AFileChangedOnDiskAnswersFromItsIndexedTextUntilItsEvent) {
    LoadedWorkspace w(Files{{"moving.php", "<?php\nclass Before { function old() {} }\n"}});
    auto* tables = w.Project().OwnTables();
    ASSERT_TRUE(Closed(w.Node("moving.php")));

    w.tree.File("moving.php", "<?php\n\n\nclass After {}\nclass Before { function changed() {} }\n");
    TreeCache::Instance().Clear();
    std::string before = Describe(tables->GetClass(Name(u"Before")));
    EXPECT_NE(before.find("method old"), std::string::npos) << before;
    EXPECT_NE(before.find(" at 6+"), std::string::npos) << before;
    EXPECT_FALSE(tables->GetClass(Name(u"After")));

    w.s.Send(R"({"method":"workspace/didChangeWatchedFiles","params":{"changes":[{"uri":")" + w.tree.Uri("moving.php") +
             R"(","type":2}]}})");
    // The change is applied once its burst is over.
    FileChangesWorker& changes = w.s.server.FileChanges();
    ASSERT_EQ(changes.Count(), 1u);
    std::this_thread::sleep_until(changes.DueTime() + std::chrono::milliseconds(20));
    changes.NextAsync();
    w.s.DrainQueues();
    EXPECT_TRUE(tables->GetClass(Name(u"After")));
    std::string after = Describe(tables->GetClass(Name(u"Before")));
    EXPECT_NE(after.find("method changed"), std::string::npos) << after;
}

TEST(ClosedFileTreesTest, AnInheritedDocBlockKeepsItsClosedFilesTree) {
    LoadedWorkspace w(Files{{"base.php", "<?php\nclass P {\n    /** @param int $a */\n    function f($a) {}\n}\n"},
                            {"child.php", "<?php\nclass C extends P {\n    function f($a) {}\n}\n"}});
    auto base = w.Node("base.php");
    ASSERT_TRUE(Closed(base));
    auto* tables = w.Project().OwnTables();
    TreeCache::Instance().Clear();
    auto child = tables->GetClass(Name(u"C"));
    ASSERT_TRUE(child);
    const auto methods = dynamic_cast<const nodes::TypeNode&>(*child).Methods();
    ASSERT_EQ(methods.size(), 1u);
    const auto* method = dynamic_cast<const nodes::MethodNode*>(methods[0].get());
    ASSERT_NE(method, nullptr);
    // The block comes from the base class's file, whose tree was made again
    // for it; resolved on a thread of its own, whose class graph (which holds
    // the base class too) ends with it.
    const void* block = nullptr;
    std::thread([&] { block = method->PHPDocBlock(); }).join();
    ASSERT_NE(block, nullptr);
    // An edit changes the tables, and the next search's class graph, made
    // over the new tables, no longer holds the base class.
    w.s.Open(w.tree.Uri("other.php"), "<?php\nclass Other {}\n");
    controlflow::ClassRefGraph::Get(w.Project().Tables());
    TreeCache::Instance().Clear();
    // A flow analysis reads the block as long as the method lives: the
    // base's tree must not go before it.
    EXPECT_NE(Closed(base)->TryGetTree(), nullptr);
    EXPECT_NE(method->PHPDocBlock()->GetEntries(), nullptr);
}

} // namespace
} // namespace quorvale::php::languageserver
