// The per-type reference counters of an open document and the unused
// private members they reveal.
#include "TypeMembersSupport.h"
#include "WorkspaceTempTree.h"
#include "nodes/DeclNodesSupport.h"

#include "refactoring/visitors/FindMemberVisitors.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/workspace/UnusedFunctionsTask.h"
#include "support/OperationCanceledException.h"
#include "text/Exceptions.h"
#include "types/errors/CommonErrorKinds.h"
#include "types/errors/Err.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace quorvale::php::languageserver {
namespace {

using ::quorvale::languageserver::jsonrpc::OperationCanceledException;
using ::quorvale::languageserver::protocol::NodeKind;
using testing::InlineWorkerFactory;
using testing::OpenFiles;

// Drives the reference counters of a type from key lookup to the report built on them. A document
// hands out a table, the table keeps one counter per kind and type name, and a worker factory
// steps each counter until its search ends; the report then asks those counters about private
// members. Setting the factory's `Run` to false leaves a search pending, so those tests may make
// only calls that return without a finished count. Member searches are registered before any
// counter is made.
const char* const A = "file:///w/a.php";
const char* const B = "file:///w/b.php";

TEST(TypeMembersReferencesTest, KindsAreTestedMethodFirstThenFieldThenConstant) {
    struct Case {
        int32_t Kind;
        std::optional<NodeKind> Expected;
    };
    // A kind matches when all its bits are set, whatever else is: 520 is 512 + 8, and neither 512
    // nor 2 alone is enough. Extra bits such as 0x8000 do no harm. Where two kinds fit, the order
    // decides: 520 | 514 is 522, which contains both, and the method wins.
    static const Case cases[] = {
        {520, NodeKind::Method},
        {514, NodeKind::Field},
        {544, NodeKind::ClassConstant},
        {520 | 544, NodeKind::Method},
        {514 | 544, NodeKind::Field},
        {520 | 514, NodeKind::Method},
        {520 | 0x8000, NodeKind::Method},
        {512, std::nullopt},
        {2, std::nullopt},
        {0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypeMembersReferences::IsValidNodeKind(static_cast<NodeKind>(c.Kind)), c.Expected) << c.Kind;
}

TEST(TypeMembersReferencesTest, KeysOfDifferentKindsOrTypesNeverMeet) {
    const auto name = [](const char16_t* text) { return syntax::QualifiedName::Parse(text, true); };
    const PendingReferencesKey key{NodeKind::Method, name(u"App\\C")};
    EXPECT_EQ(key, (PendingReferencesKey{NodeKind::Method, name(u"App\\C")}));
    // Equal keys must hash alike or a lookup would miss a stored counter. Unequal keys may
    // collide, so nothing is asserted about their hashes.
    EXPECT_EQ(key.Hash(), (PendingReferencesKey{NodeKind::Method, name(u"App\\C")}).Hash());
    EXPECT_FALSE(key == (PendingReferencesKey{NodeKind::Field, name(u"App\\C")}));
    EXPECT_FALSE(key == (PendingReferencesKey{NodeKind::Method, name(u"Other\\C")}));
}

// The first number of `Expected` is the definite references, the second the possible ones.
struct CountRow {
    NodeKind Kind;
    const char16_t* Member;
    ITypeMembersReferences::Counts Expected;
};

TEST(TypeMembersReferencesTest, ACounterKeepsDefiniteAndPossibleReferencesApart) {
    refactoring::visitors::RegisterMemberSearches();
    OpenFiles files({{A, "<?php class C { const K = 1; const L = 2; public $p; public $P; private $q;\n"
                         "  function a() { $this->b(); $this->B(); f([$this, 'c']); return $this->p . self::K; }\n"
                         "  function b() {} private function c() {} function unused() {} }"},
                     {B, "<?php function g(C $c, $u) { $c->a(); $u->a(); $c->p; $c->P; echo C::K; }"}});
    InlineWorkerFactory factory;
    auto document = files.Document(A);
    const syntax::ast::TypeDecl* type = files.Type(A, u"C");
    ASSERT_NE(type, nullptr);
    // The counts add up over both files: `K` gets one from `self::K` and one from `C::K`, `p` one
    // from `$this->p` and one from `$c->p`. Constants are exact like properties, so `k` finds
    // nothing. A name the class does not declare, such as `nothing`, gives zeros and not an error.
    static const CountRow rows[] = {
        {NodeKind::Method, u"b", {2, 0}},                                          // b() and B(): methods ignore case
        {NodeKind::Method, u"B", {2, 0}},        {NodeKind::Method, u"a", {1, 1}}, // $u->a() is possible
        {NodeKind::Method, u"c", {0, 1}},                                          // the callable array is possible
        {NodeKind::Method, u"unused", {0, 0}},   {NodeKind::Method, u"nothing", {0, 0}},
        {NodeKind::Field, u"p", {2, 0}},         {NodeKind::Field, u"P", {1, 0}}, // properties are exact
        {NodeKind::Field, u"q", {0, 0}},         {NodeKind::ClassConstant, u"K", {2, 0}},
        {NodeKind::ClassConstant, u"L", {0, 0}}, {NodeKind::ClassConstant, u"k", {0, 0}},
    };
    for (const CountRow& row : rows) {
        auto counter = document->GetTypeMembers(type, row.Kind, factory);
        ASSERT_NE(counter, nullptr);
        // The inline factory runs the whole search while the counter is being requested, so the
        // calls below have nothing to wait for.
        EXPECT_TRUE(counter->IsCompleted());
        EXPECT_EQ(counter->GetCountsAsync(row.Member, {}), row.Expected) << text::Utf16ToUtf8(row.Member);
        // The short form drops the possible references: for `c` it answers 0 although the pair is
        // {0, 1}.
        EXPECT_EQ(counter->GetReferencesCountAsync(row.Member, {}), row.Expected.Definite);
    }
    // One counter per kind and type, asked by declaration or by name.
    EXPECT_EQ(factory.StartedCount(), 3u);
    // Method is tested before constant, so the combined kind leads to the same key as the plain
    // one.
    EXPECT_EQ(document->GetTypeMembers(syntax::QualifiedName::Parse(u"C", true), NodeKind::Method, factory),
              document->GetTypeMembers(type, NodeKind::Method | NodeKind::ClassConstant, factory));
    // The total leaves out possible references, here `$u->a()` and the callable array.
    EXPECT_EQ(document->GetTypeMembers(type, NodeKind::Method, factory)->Total(), 3); // b, B and $c->a()
    // An unsupported kind throws when a counter is requested, while `TryGetTypeMembers` answers it
    // with null.
    EXPECT_THROW(document->GetTypeMembers(type, static_cast<NodeKind>(2), factory), ArgumentException);
}

TEST(TypeMembersReferencesTest, ANameNotLookedForOrATypeWithoutMembersAnswersAtOnce) {
    refactoring::visitors::RegisterMemberSearches();
    OpenFiles files({{A, "<?php class C { function m() {} } class E {}\n"}});
    InlineWorkerFactory factory;
    factory.Run = false; // the search never runs: only answers that need no wait return
    auto document = files.Document(A);
    auto counter = document->GetTypeMembers(files.Type(A, u"C"), NodeKind::Method, factory);
    ASSERT_NE(counter, nullptr);
    EXPECT_FALSE(counter->IsCompleted());
    // The class declares no `other`, so 0 is already certain. If this call waited, the test would
    // hang, since nothing steps the counter.
    EXPECT_EQ(counter->GetReferencesCountAsync(u"other", {}), 0);
    std::stop_source stop;
    stop.request_stop();
    // `M` is a name being looked for, so the stopped token is the only way out of the wait.
    EXPECT_THROW(counter->GetReferencesCountAsync(u"M", stop.get_token()), OperationCanceledException);
    // With no methods there is no name to search for: the counter is complete from the start, and
    // its first step reports that no work is left.
    auto empty = document->GetTypeMembers(files.Type(A, u"E"), NodeKind::Method, factory);
    EXPECT_TRUE(empty->IsCompleted());
    EXPECT_EQ(empty->GetReferencesCountAsync(u"anything", {}), 0);
    EXPECT_FALSE(empty->NextAsync());
}

TEST(TypeMembersReferencesTest, DisposedAndCancelledTables) {
    refactoring::visitors::RegisterMemberSearches();
    OpenFiles files({{A, "<?php class C { function m() {} }\n"}});
    InlineWorkerFactory factory;
    factory.Run = false;
    auto document = files.Document(A);
    const syntax::ast::TypeDecl* type = files.Type(A, u"C");
    auto counter = document->GetTypeMembers(type, NodeKind::Method, factory);
    std::shared_ptr<TypeMembersReferences> table = document->ReferencesCounter();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->TryGetTypeMembers(type->QualifiedName(), NodeKind::Method), counter);
    // Looking up is not requesting: a kind nobody has asked for yet gives null, and no counter is
    // made for it.
    EXPECT_EQ(table->TryGetTypeMembers(type->QualifiedName(), NodeKind::Field), nullptr);
    EXPECT_EQ(table->TryGetTypeMembers(type->QualifiedName(), static_cast<NodeKind>(4)), nullptr);

    // Disposing detaches the table from the document and cancels its counters. The pointer taken
    // above keeps the table object alive, so its behaviour after disposal can still be checked.
    document->DisposeReferencesCounter();
    EXPECT_EQ(document->ReferencesCounter(), nullptr);
    EXPECT_TRUE(counter->IsCancelled());
    // A cancelled counter must throw and not wait, because no search will ever finish it.
    EXPECT_THROW(counter->GetReferencesCountAsync(u"m", {}), OperationCanceledException);
    EXPECT_FALSE(counter->NextAsync());
    // A disposed table refuses both calls. Were it to accept a new counter, nothing would cancel
    // that counter later.
    EXPECT_THROW(table->GetTypeMembers(type, NodeKind::Method, factory), ObjectDisposedException);
    EXPECT_THROW(table->TryGetTypeMembers(type->QualifiedName(), NodeKind::Method), ObjectDisposedException);

    // The next request makes a new table; the end of a workspace update
    // drops it, and so does closing the document.
    auto updated = document->GetTypeMembers(type, NodeKind::Method, factory);
    ASSERT_NE(updated, nullptr);
    EXPECT_NE(updated, counter);
    // Raising the event by hand is enough; no files have to change for the table to be dropped.
    files.Project().UpdateCompleted().Raise(files.Project());
    EXPECT_TRUE(updated->IsCancelled());
    EXPECT_EQ(document->ReferencesCounter(), nullptr);
    auto again = document->GetTypeMembers(type, NodeKind::Method, factory);
    ASSERT_NE(again, nullptr);
    // The local `document` pointer keeps the object alive past the close, so its table can still
    // be queried below.
    files.Server.Close(A);
    EXPECT_TRUE(again->IsCancelled());
    EXPECT_EQ(document->ReferencesCounter(), nullptr);
}

TEST(TypeMembersReferencesTest, AKeyAddedMeanwhileIsReturnedAndTheNewCounterNeverStarts) {
    refactoring::visitors::RegisterMemberSearches();
    OpenFiles files({{A, "<?php class C { function m() {} }\n"}});
    InlineWorkerFactory factory;
    factory.Run = false;
    auto document = files.Document(A);
    const syntax::ast::TypeDecl* type = files.Type(A, u"C");
    // Asking for the field counter creates the table while leaving the method key free for the two
    // calls that compete below.
    ASSERT_NE(document->GetTypeMembers(type, NodeKind::Field, factory), nullptr); // makes the table
    std::shared_ptr<TypeMembersReferences> table = document->ReferencesCounter();
    std::shared_ptr<TypeMembersCounter> first;
    bool inner = false;
    // The hook runs after a counter is built and before it is stored. The outer call enters it and
    // requests the same key; that nested call enters the hook again, returns at once because of
    // `inner`, and stores `first`. The outer call then finds the key taken and returns `first` in
    // place of its own counter. Setting `inner` before the nested call is what stops the
    // recursion.
    table->BeforeStore = [&] {
        if (inner)
            return;
        inner = true; // another caller stores its counter of the key first
        first = table->GetTypeMembers(type, NodeKind::Method, factory);
    };
    auto second = table->GetTypeMembers(type, NodeKind::Method, factory);
    EXPECT_EQ(second, first);
    // Stops the test here on a mismatch, because the next line indexes the second entry. Three
    // entries would mean that the losing counter was started too.
    ASSERT_EQ(factory.StartedCount(), 2u); // the field counter and the stored method counter
    EXPECT_EQ(factory.Started[1], first);
}

TEST(TypeMembersReferencesTest, AStepEndsAfterItsTimeOrItsFileBudget) {
    refactoring::visitors::RegisterMemberSearches();
    OpenFiles files({{A, "<?php class C { function m() {} }\n"}, {B, "<?php\n"}});
    const syntax::ast::TypeDecl* type = files.Type(A, u"C");
    struct Row {
        const char* Name;
        std::chrono::milliseconds PerRead; // how far the fake clock moves at each read
        std::size_t Files;
        std::vector<int64_t> SearchedAfterEachStep;
    };
    const std::size_t budget = TypeMembersCounter::MaxFilesPerStep;
    // The clock is read when a step begins and again at every 64th file, before that file is
    // searched. At 101 ms a read, the first check is already 101 ms in, so a step covers 63 files:
    // 63, 126, then the last 4. At 50 ms a read, the checks see 50, 100 and 150 ms; only the third
    // is past the limit, so the step ends at 191 and the next takes the remaining 9.
    const Row rows[] = {
        {"past 100 ms at the first read after 64 files", std::chrono::milliseconds(101), 130, {63, 126, 130}},
        {"exactly 100 ms is not past it", std::chrono::milliseconds(50), 200, {191, 200}},
        {"a still clock: 99,999 files a step",
         std::chrono::milliseconds(0),
         budget + 10,
         {static_cast<int64_t>(budget), static_cast<int64_t>(budget) + 10}},
    };
    for (const Row& row : rows) {
        auto now = std::make_shared<std::chrono::steady_clock::time_point>();
        // Each read moves the time first and returns the moved value. The time lives behind a
        // shared pointer so that copies of the clock advance together, and each row starts afresh.
        TypeMembersCounter::Clock clock = [now, step = row.PerRead] { return *now += step; };
        // Repeated entries count as separate files, and the node has almost nothing to search, so
        // even the longest row stays quick.
        TypeMembersCounter::FileList list(row.Files, files.Node(B));
        TypeMembersCounter counter(NodeKind::Method, files.Project().Tables(), list, files.Node(A), type, {}, clock);
        std::vector<int64_t> searched;
        bool more = true;
        while (more) {
            // The value is recorded after the last step as well. The step that exhausts the list
            // already returns false, which is why no row ends with the same number twice.
            more = counter.NextAsync();
            searched.push_back(counter.FilesSearched());
        }
        EXPECT_EQ(searched, row.SearchedAfterEachStep) << row.Name;
        EXPECT_TRUE(counter.IsCompleted()) << row.Name;
    }
}

TEST(TypeMembersReferencesTest, TheDocumentsOwnTextIsSearchedInsteadOfTheStoredOne) {
    refactoring::visitors::RegisterMemberSearches();
    OpenFiles files({{A, "<?php class C { function m() {} function g() { $this->m(); } }\n"}});
    // The same path in another server holds an older text without the call.
    OpenFiles older({{A, "<?php class C { function m() {} function g() {} }\n"}});
    const syntax::ast::TypeDecl* type = files.Type(A, u"C");
    for (const bool newer : {true, false}) {
        // The list holds the older tree in both rounds; only the document's own node changes. When
        // that node has the path of a listed file it is searched in its place, so the newer text
        // yields 1 for `$this->m()` and the older one 0.
        TypeMembersCounter counter(NodeKind::Method, files.Project().Tables(), {older.Node(A)},
                                   newer ? files.Node(A) : older.Node(A), type, {});
        while (counter.NextAsync()) {
        }
        EXPECT_EQ(counter.GetReferencesCountAsync(u"m", {}), newer ? 1 : 0) << newer;
    }
}

TEST(TypeMembersReferencesTest, AFinishedCounterLetsGoOfTheFilesItSearched) {
    // A finished count is kept with its document; the list of files it walked
    // would keep every file's tree of the version it began at.
    refactoring::visitors::RegisterMemberSearches();
    OpenFiles files({{A, "<?php class C { function m() {} function g() { $this->m(); } }\n"}});
    const syntax::ast::TypeDecl* type = files.Type(A, u"C");
    // A weak pointer observes the file's node without keeping it alive.
    std::weak_ptr<const nodes::GlobalCodeNode> searched;
    TypeMembersCounter::FileList list;
    {
        // The inner block ends the lives of `unit` and `node`, leaving the list as the holder of
        // the tree.
        auto unit = nodes::testing::ParseUnit(u"<?php function h(C $c) { $c->m(); }\n", u"/w/b.php");
        auto node = nodes::GlobalCodeNode::GetNode(std::static_pointer_cast<const syntax::CodeSourceUnit>(unit));
        searched = node;
        list.push_back(std::move(node));
    }
    // The list has to be moved: a copy left in this scope would keep the node alive, and the last
    // check could never pass.
    TypeMembersCounter counter(NodeKind::Method, files.Project().Tables(), std::move(list), files.Node(A), type, {});
    // Shows that the counter does hold the file before it runs; otherwise the expiry below would
    // prove nothing.
    ASSERT_FALSE(searched.expired());
    while (counter.NextAsync()) {
    }
    EXPECT_TRUE(counter.IsCompleted());
    EXPECT_TRUE(searched.expired());
}

TEST(TypeMembersReferencesTest, CountersMergeCountsOfTheSameNameType) {
    refactoring::visitors::RegisterMemberSearches();
    OpenFiles files({{A, "<?php class C { public $p; function m() { $this->p; $this->M(); } }\n"}});
    const syntax::ast::TypeDecl* type = files.Type(A, u"C");
    // Steps a counter to its end on this thread, so the counts asked for later are ready.
    auto run = [&](NodeKind kind) {
        auto counter = std::make_unique<TypeMembersCounter>(kind, files.Project().Tables(),
                                                            TypeMembersCounter::FileList{files.Node(A)}, files.Node(A),
                                                            type, std::stop_token{});
        while (counter->NextAsync()) {
        }
        return counter;
    };
    auto methods = run(NodeKind::Method), more = run(NodeKind::Method), fields = run(NodeKind::Field);
    // Each method counter found `$this->M()` once, so both the total and the count of `m` become 1
    // + 1 = 2.
    methods->AddRange(*more);
    EXPECT_EQ(methods->Total(), 2);
    EXPECT_EQ(methods->GetReferencesCountAsync(u"m", {}), 2);
    // The field counter adds its single `$this->p` to the total, 2 + 1 = 3, but its names stay
    // out. Mixing them could credit a method with uses of a property of the same name.
    methods->AddRange(*fields); // another name type: the total only
    EXPECT_EQ(methods->Total(), 3);
    EXPECT_EQ(methods->GetReferencesCountAsync(u"p", {}), 0);
}

// --- Unused private members ------------------------------------------------------

std::vector<std::string> Unused(const std::vector<OpenFiles::File>& code) {
    refactoring::visitors::RegisterMemberSearches();
    OpenFiles files(code);
    InlineWorkerFactory factory;
    UnusedFunctionsTask task(&factory, files.Document(A), files.Node(A));
    // The task does all its work in one step and returns false. That relies on the inline factory,
    // which finishes each counter before the task asks for its counts.
    EXPECT_FALSE(task.NextAsync());
    std::vector<std::string> messages;
    // The messages are read from the project's error table, so publishing is tested along with
    // finding.
    const FileErrors errors = files.Project().Errors().Get(u"file:///w/a.php");
    for (const auto& error : *errors.Snapshots[FileErrors::UnusedFunctions].Errors)
        messages.push_back(text::Utf16ToUtf8(error.ToString()));
    return messages;
}

TEST(TypeMembersReferencesTest, UnusedPrivateMembers) {
    struct Row {
        const char* Name;
        std::vector<OpenFiles::File> Files;
        std::vector<std::string> Expected;
    };
    // One possible reference is enough to spare a member: `[$this, 'handler']` and `$x->m()` are
    // not definite uses, yet neither method is reported. Special method names ignore case, as
    // `__TOSTRING` shows. The skip for Eloquent models goes by class and not by file: `Plain`
    // stands beside `User` and is still reported. In the first row messages follow the source
    // order, although each kind has a counter of its own.
    const Row rows[] = {
        {"a private method used nowhere, in declaration order with a constant and a property",
         {{A, "<?php class C { private function unused() {} private const K = 1; private $p;\n"
              "  private function used() {} function f() { $this->used(); } }"}},
         {"The function 'unused' is declared but not used.", "The constant 'K' is declared but not used.",
          "The property 'p' is declared but not used."}},
        {"a method used only as a callable array is used",
         {{A, "<?php class C { private function handler() {} function f() { set_error_handler([$this, 'handler']); }\n"
              "  private function viaSelf() {} private function viaStatic() {}\n"
              "  function g() { return [[self::class, 'viaSelf'], [static::class, 'viaStatic']]; } }"}},
         {}},
        {"a method called on a receiver of unknown type is used",
         {{A, "<?php class C { private function m() {} }"}, {B, "<?php function f($x) { $x->m(); }"}},
         {}},
        {"a two-constant list, special methods and public members are never reported",
         {{A, "<?php class C { private const A = 1, B = 2; private function __construct() {}\n"
              "  private function __TOSTRING() { return ''; } private function __callStatic($n, $a) {}\n"
              "  public function open() {} protected function guarded() {} }"}},
         {}},
        {"anonymous classes are skipped", {{A, "<?php $o = new class { private function hidden() {} };"}}, {}},
        {"an Eloquent model's private members are left alone",
         {{A, "<?php namespace App; class User extends \\Illuminate\\Database\\Eloquent\\Model {\n"
              "  private function scopeActive() {} }\nclass Plain { private function dead() {} }"},
          {B, "<?php namespace Illuminate\\Database\\Eloquent; abstract class Model {}"}},
         {"The function 'dead' is declared but not used."}},
        {"a private member of a trait used through $this",
         {{A, "<?php trait T { private function helper() {} private function lost() {} function f() { $this->helper(); "
              "} }"}},
         {"The function 'lost' is declared but not used."}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Unused(row.Files), row.Expected) << row.Name;
}

TEST(TypeMembersReferencesTest, AnUnusedTaskNeedsItsArgumentsAndStoresNothingWhenTheTextChanged) {
    refactoring::visitors::RegisterMemberSearches();
    OpenFiles files({{A, "<?php class C { private function unused() {} }"}});
    InlineWorkerFactory factory;
    auto document = files.Document(A);
    auto node = files.Node(A);
    // Each call passes null for one argument and valid values for the other two, so every check is
    // reached separately.
    EXPECT_THROW(UnusedFunctionsTask(nullptr, document, node), ArgumentNullException);
    EXPECT_THROW(UnusedFunctionsTask(&factory, nullptr, node), ArgumentNullException);
    EXPECT_THROW(UnusedFunctionsTask(&factory, document, nullptr), ArgumentNullException);

    // An edit cancels the run that began on the former text.
    UnusedFunctionsTask task(&factory, document, node);
    // The task must exist before the edit, since it is bound to the tree it was given. The new
    // text still has the unused method, so the missing error below means that the stale run stored
    // nothing, not that there was nothing to find.
    files.Server.ReplaceText(A, 2, "<?php class C { private function unused() {} function f() {} }");
    EXPECT_THROW(task.NextAsync(), OperationCanceledException);
    EXPECT_FALSE(files.Project().Errors().Get(u"file:///w/a.php").Snapshots[FileErrors::UnusedFunctions].HasErrors());
}

TEST(TypeMembersReferencesTest, SwitchedOffInTheConventionsTheReportIsClearedWithAnEmptyList) {
    refactoring::visitors::RegisterMemberSearches();
    // The second round is the control: with the setting absent, the same code must be reported.
    for (const bool off : {true, false}) {
        // The setting is read from an `.editorconfig` on disk, so this test needs a real folder,
        // which also serves as the workspace root.
        testing::WorkspaceTempTree tree("unused");
        tree.File(".editorconfig", off ? "root = true\n[*.php]\nphp_diagnostic_php7104 = none\n" : "root = true\n");
        const std::string uri = tree.Uri("a.php");
        OpenFiles files({{uri, "<?php class C { private function unused() {} }"}}, tree.Uri());
        InlineWorkerFactory factory;
        auto node = files.Node(uri);
        // What an earlier run published.
        auto earlier = std::make_shared<UnusedFunctionsTask::ErrorList>();
        earlier->push_back(php::controlflow::analysis::errors::UnnecessarySymbolError(
            php::controlflow::analysis::errors::Err::UnnecessarySymbol(), syntax::Span(6, 5), {u"function", u"old"}));
        // The error table needs a pointer to the source unit. This one points at the unit but
        // shares ownership with the node, so the tree stays alive for as long as the table refers
        // to it.
        files.Project().Errors().UpdateErrors(
            earlier, FileErrors::UnusedFunctions,
            std::shared_ptr<const syntax::SourceUnit>(node, PhpSourceUnit::OfNode(node.get())), true);
        UnusedFunctionsTask task(&factory, files.Document(uri), node);
        EXPECT_EQ(task.IsEnabled(), !off);
        // Being switched off is not a reason to do nothing: the step must still publish, or the
        // `old` error would stay on display.
        EXPECT_FALSE(task.NextAsync());
        const auto& list =
            *files.Project().Errors().Get(tree.Uri16("a.php")).Snapshots[FileErrors::UnusedFunctions].Errors;
        // A wrong size ends the test before the first entry is read. When switched on, size 1 also
        // shows that the new report replaced the earlier one and was not appended to it.
        ASSERT_EQ(list.size(), off ? 0u : 1u) << off;
        if (!off) {
            EXPECT_EQ(text::Utf16ToUtf8(list[0].ToString()), "The function 'unused' is declared but not used.");
        }
        // When switched on, one counter is enough, as the only private member is a method.
        EXPECT_EQ(factory.StartedCount(), off ? 0u : 1u); // switched off, no counter is made
    }
}

} // namespace
} // namespace quorvale::php::languageserver
