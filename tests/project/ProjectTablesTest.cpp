// A project's own symbol tables over parsed files: merged and single
// declarations, sub-types, trait users, globals and the dynamic properties
// that follow file changes.
#include "ProjectTablesSupport.h"

#include "nodes/TreeCache.h"
#include "nodes/TypeNode.h"
#include "project/tables/GlobalVarNode.h"
#include "project/tables/ProjectTables.h"
#include "text/Exceptions.h"
#include "text/ReadEpochs.h"
#include "types/MergedClass.h"
#include "types/MergedFunction.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace quorvale::php::nodes::project::testing {
namespace {

using containers::ProjectTables;
using controlflow::analysis::tables::MergedClass;
using controlflow::analysis::tables::MergedFunction;
using controlflow::typeref::TypeRefContext;

// A cast failure is reported with EXPECT, as ASSERT needs a function returning void. The result is
// borrowed from the container, so the project must outlive it.
const ProjectTables& Own(const TestContainer& project) {
    const auto* tables = dynamic_cast<const ProjectTables*>(project.OwnTables());
    EXPECT_NE(tables, nullptr);
    return *tables;
}

// Keeps the order of the list, so comparisons with these names also check the order in which the
// tables answer.
std::vector<std::u16string> Names(const tables::TableTypeList& types) {
    std::vector<std::u16string> names;
    for (const auto& type : types)
        names.push_back(type->QualifiedName().ToString());
    return names;
}

// Answers "none" for a global the tables don't have, which tells it apart from one that is known
// but has the type "mixed". The type mask has meaning only together with its context, so the same
// context computes it and prints it.
std::u16string GlobalType(const ProjectTables& tables, std::u16string_view name) {
    auto global = tables.GetGlobalVar(syntax::VariableName(name));
    if (!global)
        return u"none";
    TypeRefContext table;
    return table.ToString(global->GetExpectedType(table, nullptr, 0));
}

TEST(ProjectTablesTest, AClassInTwoFilesIsMergedThenSingleAfterARemoval) {
    auto project = TestContainer::Create();
    project->Add(u"/w/a.php", u"<?php namespace App; class Shared { function a() {} }");
    project->Add(u"/w/b.php", u"<?php namespace App; class Shared { function b() {} } function f() {}");
    const ProjectTables& tables = Own(*project);

    // The spelling differs from the declaration in case on purpose: class names are looked up
    // ignoring case.
    auto both = tables.GetClass(Name(u"app\\SHARED"));
    std::span<const std::shared_ptr<const tables::ITableType>> parts;
    ASSERT_TRUE(MergedClass::IsMerged(both.get(), parts));
    EXPECT_EQ(parts.size(), 2u);
    EXPECT_NE(both->GetMethod(syntax::Name(u"a")), nullptr);
    EXPECT_NE(both->GetMethod(syntax::Name(u"b")), nullptr);

    ASSERT_TRUE(project->RemoveNode(u"/w/a.php"));
    // The same tables object is asked again after the removal, which shows that it follows the
    // container and needs no new fetch.
    auto single = tables.GetClass(Name(u"App\\Shared"));
    ASSERT_NE(single, nullptr);
    // With one declaration left the answer is that class itself, not a merge with a single part.
    EXPECT_FALSE(MergedClass::IsMerged(single.get(), parts));
    EXPECT_EQ(single->GetMethod(syntax::Name(u"a")), nullptr);
    EXPECT_NE(tables.GetFunction(Name(u"App\\f")), nullptr);
    EXPECT_EQ(tables.GetClass(Name(u"App\\Missing")), nullptr);
    EXPECT_EQ(tables.Version(), project->Version());
    EXPECT_EQ(tables.GetFile(u"/w/b.php"), project->GetNode(u"/w/b.php"));
    // One class and one function remain, both from b.php, so nothing of a.php is still listed.
    EXPECT_EQ(tables.Types().size(), 1u);
    EXPECT_EQ(tables.Functions().size(), 1u);
}

TEST(ProjectTablesTest, SubTypesAndTraitUsersByName) {
    auto project = TestContainer::Create();
    project->Add(u"/w/a.php", u"<?php interface C {} interface D {} class B {} trait T1 {} trait T2 {}\n"
                              u"class A extends B implements C, D { use T1, T2; }\n"
                              u"interface E extends C {}");
    const ProjectTables& tables = Own(*project);
    EXPECT_EQ(Names(tables.GetSubTypes(Name(u"B"))), std::vector<std::u16string>{u"A"});
    // A class that implements C and an interface that extends it both count as sub-types: A comes
    // from the implements list and E from the extends list.
    EXPECT_EQ(Names(tables.GetSubTypes(Name(u"C"))), (std::vector<std::u16string>{u"A", u"E"}));
    EXPECT_EQ(Names(tables.GetSubTypes(Name(u"d"))), std::vector<std::u16string>{u"A"});
    EXPECT_TRUE(tables.GetSubTypes(Name(u"A")).empty());
    EXPECT_EQ(Names(tables.GetTraitUsers(Name(u"T1"))), std::vector<std::u16string>{u"A"});
    EXPECT_EQ(Names(tables.GetTraitUsers(Name(u"T2"))), std::vector<std::u16string>{u"A"});
    // B is extended by A but used by nobody as a trait, so the two indexes must not mix.
    EXPECT_TRUE(tables.GetTraitUsers(Name(u"B")).empty());

    // Sub-types of two files merge into one list, and follow the files.
    project->Add(u"/w/b.php", u"<?php class A2 extends B {}");
    EXPECT_EQ(Names(tables.GetSubTypes(Name(u"B"))), (std::vector<std::u16string>{u"A", u"A2"}));
    project->RemoveNode(u"/w/a.php");
    // B itself was declared in the removed file, yet A2 is still listed under it: the index goes
    // by the name written after extends and does not need the base class to be declared.
    EXPECT_EQ(Names(tables.GetSubTypes(Name(u"B"))), std::vector<std::u16string>{u"A2"});
    EXPECT_TRUE(tables.GetTraitUsers(Name(u"T1")).empty());
}

TEST(ProjectTablesTest, FilesWithoutTreesAnswerEveryKindAndParseOutsideTheTablesRead) {
    // A parse inside the tables' read would hold back what every writer of
    // the process frees: a parse retires something and sees whether it can
    // be freed at once, which it can only outside any read of this thread.
    int parses = 0, heldBack = 0;
    // Runs at each new parse. If this thread is inside a read, Collect can't run the retired
    // callback and the flag stays false, which adds one to heldBack. The flag is shared because a
    // callback that was held back may run after this lambda has returned.
    auto probe = [&] {
        ++parses;
        auto freed = std::make_shared<bool>(false);
        text::ReadEpochs::Instance().Retire([freed] { *freed = true; });
        text::ReadEpochs::Instance().Collect();
        heldBack += !*freed;
    };
    auto project = TestContainer::Create();
    std::vector<std::shared_ptr<const TextFile>> files;
    for (const auto& [path, code] : std::vector<std::pair<std::u16string, std::u16string>>{
             {u"/w/a.php", u"<?php class A extends Base { function a() {} } function fa() {} const KA = 1; $ga = 1;"},
             {u"/w/b.php", u"<?php class A { function b() {} } class B extends Base { use T; }"}}) {
        // The first tree comes from Make without a call to the probe, so parses is still 0 once
        // both files are stored. The pair keeps that tree alive during UpdateNode, which indexes
        // the file from it.
        auto [file, tree] = TextFile::Make(path, code, probe);
        project->UpdateNode(file, std::u16string_view(file->Code()), ContainerUpdateFlags::None);
        files.push_back(file);
    }
    // Drops the cached trees of the indexing, so that the lookups below must parse the texts
    // again.
    TreeCache::Instance().Clear();
    const ProjectTables& tables = Own(*project);

    auto both = tables.GetClass(Name(u"A"));
    std::span<const std::shared_ptr<const tables::ITableType>> parts;
    // parts views the list inside the merged class, so it may be read only while both is held.
    ASSERT_TRUE(MergedClass::IsMerged(both.get(), parts));
    EXPECT_EQ(parts.size(), 2u);
    EXPECT_NE(both->GetMethod(syntax::Name(u"a")), nullptr);
    EXPECT_NE(both->GetMethod(syntax::Name(u"b")), nullptr);
    TreeCache::Instance().Clear();
    // A merged class in hand keeps its trees alive even when the cache is empty; letting it go as
    // well is what forces the next lookup to parse.
    both = nullptr;
    // Base and T are declared in neither file; the names written in the class headers are enough
    // to find the users.
    EXPECT_EQ(Names(tables.GetSubTypes(Name(u"Base"))), (std::vector<std::u16string>{u"A", u"B"}));
    EXPECT_EQ(Names(tables.GetTraitUsers(Name(u"T"))), std::vector<std::u16string>{u"B"});
    TreeCache::Instance().Clear();
    EXPECT_NE(tables.GetFunction(Name(u"fa")), nullptr);
    EXPECT_NE(tables.GetConstant(Name(u"KA")), nullptr);
    EXPECT_EQ(GlobalType(tables, u"ga"), u"int");
    // The least count is 2 + 2 + 1: class A needs both files, after the first clearing the
    // sub-types of Base need both again, and after the second the function, constant and global
    // need a.php alone. The trait lookup may reuse the tree of b.php.
    EXPECT_GE(parses, 5) << "each clearing of the cache makes the next lookups parse again";
    EXPECT_EQ(heldBack, 0) << "no file was parsed inside the tables' read";
    // The cache belongs to the process, so trees left here would be seen by the tests that follow.
    TreeCache::Instance().Clear();
}

TEST(ProjectTablesTest, GlobalsOfGlobalCodeAndFunctions) {
    auto project = TestContainer::Create();
    project->Add(u"/w/g.php", u"<?php\n"
                              u"$x = 1;\n"
                              u"$GLOBALS['y'] = 'text';\n"
                              u"global $w;\n"
                              u"$obj->member = 1;\n"
                              u"function f() { $z = 1; $GLOBALS['inside'] = 1.5; }\n"
                              u"function g() { global $declared; $declared = true; $local = 2; }\n"
                              u"class K { function m() { $GLOBALS['method'] = 1; } }\n"
                              u"$c = function () { $GLOBALS['closure'] = 1; };\n"
                              u"$f = fn() => $GLOBALS['arrow'] = 1;\n"
                              u"new class { function m() { $GLOBALS['anonymous'] = 1; } };\n"
                              u"if ($cond = 2) { $inIf = 'a'; }\n"
                              u"$list = [$item = 3];\n"
                              u"/** @global string $doc */\n");
    const ProjectTables& tables = Own(*project);
    // Plain variables count only in global code, conditions and nested assignments included: cond,
    // inIf and item are found, z and local are not. A named function adds globals through $GLOBALS
    // or a global statement, so inside is float and declared is bool. The same writes in methods,
    // closures, arrow functions and anonymous classes add nothing. A global statement without a
    // value, as for w, gives mixed, and a write to a member of $obj makes no global called member.
    const std::pair<std::u16string_view, std::u16string_view> expected[] = {
        {u"x", u"int"},       {u"y", u"string"},       {u"w", u"mixed"},       {u"doc", u"string"},
        {u"z", u"none"},      {u"inside", u"float"},   {u"declared", u"bool"}, {u"local", u"none"},
        {u"method", u"none"}, {u"closure", u"none"},   {u"member", u"none"},   {u"c", u"mixed"},
        {u"arrow", u"none"},  {u"anonymous", u"none"}, {u"cond", u"int"},      {u"inIf", u"string"},
        {u"item", u"int"},
    };
    // The message narrows the name unit by unit, which keeps it readable because the names are
    // plain ASCII.
    for (const auto& [name, type] : expected)
        EXPECT_EQ(GlobalType(tables, name), type) << std::string(name.begin(), name.end());

    auto w = tables.GetGlobalVar(syntax::VariableName(u"w"));
    ASSERT_TRUE(w && w->AsVariableNode());
    // The variable came from a global statement in global code, and its node still tells which
    // keyword declared it.
    EXPECT_EQ(w->AsVariableNode()->VariableKeyword().View(), u"global");
}

TEST(ProjectTablesTest, UnsetRemovesAGlobalInAnyScopeAndGlobalsMergeAcrossFiles) {
    auto project = TestContainer::Create();
    project->Add(u"/w/a.php", u"<?php $x = 1; $kept = 1; function f() { unset($x); } $x = 'late';");
    const ProjectTables& tables = Own(*project);
    // The function's unset runs after global code was scanned and removes
    // every x found so far, the later assignment included.
    EXPECT_EQ(GlobalType(tables, u"x"), u"none");
    // Only the name given to unset is dropped; its neighbour in the same file stays.
    EXPECT_EQ(GlobalType(tables, u"kept"), u"int");

    project->Add(u"/w/b.php", u"<?php $kept = 'text'; global $kept;");
    // The assignment in a.php gives int and the one in b.php gives string. The global statement in
    // b.php has no value and adds no type, so the union is not widened to mixed.
    EXPECT_EQ(GlobalType(tables, u"kept"), u"int|string");
    // The list holds declarations, not names: kept stands once in a.php and twice in b.php, which
    // makes 3, while x has left no entry.
    EXPECT_EQ(tables.GlobalVars().size(), 3u);
}

// A root node of another kind than a parsed file.
class OtherFile final : public IFileInfo {
public:
    // The path is all this node offers; it is also the key under which the container finds it
    // again.
    text::SharedString FilePath() const override { return text::SharedString::Make(u"/w/other.php"); }
};

TEST(ProjectTablesTest, OtherNodesContributeNothing) {
    auto project = TestContainer::Create();
    // The text passed along does declare class X, but the tables take declarations from the node,
    // and this one has no tree to give.
    project->UpdateNode(std::make_shared<OtherFile>(), std::u16string_view(u"<?php class X {}"),
                        ContainerUpdateFlags::None);
    const ProjectTables& tables = Own(*project);
    // The container still stores the node, so the empty lists below are not the result of a
    // refused update.
    EXPECT_NE(project->GetNode(u"/w/other.php"), nullptr);
    EXPECT_TRUE(tables.Types().empty());
    EXPECT_TRUE(tables.Functions().empty());
    EXPECT_TRUE(tables.Constants().empty());
    EXPECT_TRUE(tables.GlobalVars().empty());
    EXPECT_TRUE(tables.GetSubTypes(Name(u"X")).empty());
}

TEST(ProjectTablesTest, ConstantsAndDynamicPropertiesFollowTheFiles) {
    auto project = TestContainer::Create();
    project->Add(u"/w/a.php", u"<?php const LIMIT = 10; class Model {}");
    const ProjectTables& tables = Own(*project);
    EXPECT_NE(tables.GetConstant(Name(u"LIMIT")), nullptr);

    TypeRefContext analysis;
    const tables::DynamicPropertyKey key{Name(u"Model"), syntax::VariableName(u"extra")};
    // The property is recorded with the file and the function that wrote it. The file path is what
    // ties it to a.php, so a change of that file can remove it although the key names only class
    // and property.
    tables.SetDynamicProperty(key, u"/w/a.php", u"Model::boot", analysis, analysis.GetIntTypeMask());
    ASSERT_NE(tables.GetDynamicProperty(key), nullptr);
    // The class is asked for in lower case while it was recorded as Model, so enumeration ignores
    // case like the other class lookups.
    EXPECT_EQ(tables.EnumerateDynamicProperties(Name(u"model")).size(), 1u);
    // A new version of the file takes its recorded properties with it.
    project->Add(u"/w/a.php", u"<?php const LIMIT = 11; class Model {}");
    EXPECT_EQ(tables.GetDynamicProperty(key), nullptr);
}

// The node events reach the tables after the store, and others hear of them
// first: the new node may be analysed by then, or a newer one stored. What
// the current node wrote stays; a removal takes everything.
TEST(ProjectTablesTest, DynamicPropertiesOfTheCurrentNodeOutliveALateEvent) {
    // The project is declared first and so destroyed last, after the tables and handlers that
    // refer to it.
    auto project = TestContainer::Create();
    project->Add(u"/w/a.php", u"<?php class Model {}");
    // Subscribed before the tables below, so it runs first on each event.
    std::function<void()> beforeTables;
    // The action is taken out before it is called, so it runs once. This matters when the action
    // itself adds a file: the nested event comes back here, finds nothing to run, and goes on to
    // the tables instead of starting the action again.
    auto run = [&] {
        if (beforeTables)
            std::exchange(beforeTables, nullptr)();
    };
    const auto updated = project->NodeUpdated().Add([&](const NodeUpdatedEventArgs&) { run(); });
    const auto removed = project->NodeRemoved().Add([&](const NodeRemovedEventArgs&) { run(); });
    // These are separate tables, not the project's own ones. They subscribe in their constructor,
    // after the two handlers above, which fixes the order in which an event reaches them.
    ProjectTables tables(*project);
    TypeRefContext analysis;
    auto key = [](std::u16string_view property) {
        return tables::DynamicPropertyKey{Name(u"Model"), syntax::VariableName(property)};
    };
    auto write = [&](std::u16string_view property) {
        tables.SetDynamicProperty(key(property), u"/w/a.php", u"Model::boot", analysis, analysis.GetIntTypeMask());
    };
    auto has = [&](std::u16string_view property) { return tables.GetDynamicProperty(key(property)) != nullptr; };

    write(u"first");
    // By the time this runs the new node is stored but the tables have not heard of it, so the
    // property belongs to the new node.
    beforeTables = [&] { write(u"second"); };
    project->Add(u"/w/a.php", u"<?php class Model { function boot() {} }");
    // This one was written for the node just replaced, so the late event removes it and leaves the
    // other.
    EXPECT_FALSE(has(u"first"));
    EXPECT_TRUE(has(u"second"));

    // While the third node's event goes round, a fourth is stored and
    // analysed: the tables hear of the third last.
    beforeTables = [&] {
        // The nested store sends its own event first, which drops "second"; then "fourth" is
        // written for the current node. When the outer event about the third node arrives at last,
        // it must not take "fourth" away.
        project->Add(u"/w/a.php", u"<?php class Model { function boot() { return 4; } }");
        write(u"fourth");
    };
    project->Add(u"/w/a.php", u"<?php class Model { function boot() { return 3; } }");
    EXPECT_FALSE(has(u"second"));
    EXPECT_TRUE(has(u"fourth"));

    // The node is already gone from the store when this is written, so there is no current node
    // for it to belong to, and the removal takes it along with the older property.
    beforeTables = [&] { write(u"late"); };
    project->RemoveNode(u"/w/a.php");
    EXPECT_FALSE(has(u"fourth"));
    EXPECT_FALSE(has(u"late"));
    // The handlers refer to locals that die before the project does, so they are taken off while
    // those locals still exist.
    project->NodeUpdated().Remove(updated);
    project->NodeRemoved().Remove(removed);
}

TEST(ProjectTablesTest, ADisposedProjectLetsGoOfItsFiles) {
    // A parsed file can hold its project; if the disposed tables kept the
    // file's declarations, project and file would keep each other alive.
    auto project = TestContainer::Create();
    // The shared pointer returned by Add is dropped at once, which leaves the project's side as
    // the owner of the node.
    std::weak_ptr<const GlobalCodeNode> file =
        project->Add(u"/w/a.php", u"<?php class A {} function f() {} const C = 1;");
    // The lookup makes sure the tables have really taken in the declarations; without it the final
    // check could pass with tables that never held any.
    ASSERT_NE(Own(*project).GetClass(Name(u"A")), nullptr);
    ASSERT_FALSE(file.expired());
    // The local project pointer is still held here, so the file must be let go by the disposal
    // itself and not by the destruction of the container.
    project->Dispose();
    EXPECT_TRUE(file.expired());
}

/// 0 for none, the number of parts of a merge, else 1.
template <class Merged, class T>
std::size_t PartsOf(const T* node) {
    std::span<const std::shared_ptr<const T>> parts;
    // Null is answered first, so IsMerged is asked about real nodes only.
    return !node ? 0 : Merged::IsMerged(node, parts) ? parts.size() : 1;
}

/// Tables that make each class anew, so that only the read keeps it: the
/// lending form tables without one of their own get.
class FreshTables final : public tables::EmptyTables {
public:
    // Ignores the name and parses a new tree on each call. The returned pointer shares ownership
    // of the tree, so the class stays valid exactly as long as somebody holds the tree.
    std::shared_ptr<const tables::ITableType> GetClass(const syntax::QualifiedName&) const override {
        auto tree = ParseFile(u"<?php class Fresh {}", u"/fresh.php");
        last_ = tree;
        return std::shared_ptr<const tables::ITableType>(
            tree, static_cast<const tables::ITableType*>(tree->Types()[0].get()));
    }
    // Weak, so that a test can see when the tree dies without keeping it alive; mutable, because
    // the const lookup writes it.
    mutable std::weak_ptr<const GlobalCodeNode> last_;
};

TEST(ProjectTablesTest, LentDeclarationsAreTheSharedOnesAndLastTheReadScope) {
    auto package = TestContainer::Create(u"package");
    package->Add(u"/vendor/p.php", u"<?php class Both { function p() {} } class OnlyPackage {} function pf() {}\n"
                                   u"const PK = 2; const BK = 3;");
    auto project = TestContainer::Create();
    project->SetReferences({package});
    project->Add(u"/w/a.php", u"<?php class One {} class Twice { function a() {} } class Both { function w() {} }\n"
                              u"function f() {} function twice() {} const K = 1; const BK = 4;");
    project->Add(u"/w/b.php", u"<?php class Twice { function b() {} } function twice() {}");
    {
        // Both the file and its tree leave scope with this block. Once the cache is cleared, a
        // lookup of Lazy has to parse while lending.
        auto [file, tree] = TextFile::Make(u"/w/lazy.php", u"<?php class Lazy { function l() {} }");
        project->UpdateNode(file, std::u16string_view(file->Code()), ContainerUpdateFlags::None);
    }
    TreeCache::Instance().Clear();
    const ProjectTables& own = Own(*project);
    // The view also answers from the references, whereas the own tables know the project's files
    // alone. Each case below picks one of the two.
    const auto view = project->Tables();

    enum class Kind { Class, Function, Constant };
    struct Case {
        bool ThroughView;
        Kind Of;
        std::u16string_view Name;
        // 0: missing, 1: the shared answer itself, 2: a merge of two.
        std::size_t Parts;
    };
    // OnlyPackage shows the difference between the sides: 0 parts in the own tables, 1 through the
    // view. Both has one declaration in the package and one in the project, so the view merges 2.
    // BK is also declared on both sides but stays at 1, because constants are not merged with
    // those of the references.
    const Case cases[] = {
        {false, Kind::Class, u"One", 1},         {false, Kind::Class, u"Twice", 2},
        {false, Kind::Class, u"Lazy", 1},        {false, Kind::Class, u"Missing", 0},
        {false, Kind::Class, u"OnlyPackage", 0}, {false, Kind::Function, u"twice", 2},
        {false, Kind::Constant, u"K", 1},        {true, Kind::Class, u"One", 1},
        {true, Kind::Class, u"OnlyPackage", 1},  {true, Kind::Class, u"Both", 2},
        {true, Kind::Class, u"Twice", 2},        {true, Kind::Class, u"Missing", 0},
        {true, Kind::Function, u"pf", 1},        {true, Kind::Function, u"f", 1},
        {true, Kind::Constant, u"BK", 1},        {true, Kind::Constant, u"K", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Name.begin(), c.Name.end()) + (c.ThroughView ? " through the view" : ""));
        // The cast gives both branches the common interface type, so the reference binds to the
        // tables themselves.
        const tables::ITables& tables = c.ThroughView ? *view : static_cast<const tables::ITables&>(own);
        // Opened for each case, so every pointer lent in this round is still valid at the
        // comparisons that end it.
        text::ReadEpochs::ReadScope reading;
        const void* lent = nullptr;
        std::shared_ptr<const void> shared;
        std::size_t lentParts = 0, sharedParts = 0;
        switch (c.Of) {
        case Kind::Class:
            lent = tables.LendClass(Name(c.Name));
            shared = tables.GetClass(Name(c.Name));
            // The declaration is lent a second time and its parts are counted within the same
            // scope, so a repeated loan must give an equal answer.
            lentParts = PartsOf<MergedClass>(tables.LendClass(Name(c.Name)));
            sharedParts = PartsOf<MergedClass>(tables.GetClass(Name(c.Name)).get());
            break;
        case Kind::Function:
            lent = tables.LendFunction(Name(c.Name));
            shared = tables.GetFunction(Name(c.Name));
            lentParts = PartsOf<MergedFunction>(tables.LendFunction(Name(c.Name)));
            sharedParts = PartsOf<MergedFunction>(tables.GetFunction(Name(c.Name)).get());
            break;
        case Kind::Constant:
            lent = tables.LendConstant(Name(c.Name));
            shared = tables.GetConstant(Name(c.Name));
            // Constants are checked for presence only, as no case here expects a merged one.
            lentParts = lent != nullptr;
            sharedParts = shared != nullptr;
            break;
        }
        EXPECT_EQ(lentParts, c.Parts);
        EXPECT_EQ(sharedParts, c.Parts);
        // A merge of two is judged by its number of parts; the same address is demanded only of a
        // single declaration.
        if (c.Parts == 1) {
            EXPECT_EQ(lent, shared.get()) << "one declaration is lent as the tables hold it";
        }
    }
    // The inner scope has ended by the time the addresses are compared. That is allowed because
    // the lent pointer is not dereferenced, and the package still holds the constant.
    EXPECT_EQ(package->GetConstant(Name(u"BK")).get(), [&] {
        text::ReadEpochs::ReadScope reading;
        return static_cast<const void*>(view->LendConstant(Name(u"BK")));
    }()) << "a constant comes from the references first";

    // Outside a read scope nothing is lent, not even a miss.
    EXPECT_THROW(own.LendClass(Name(u"One")), InvalidOperationException);
    // This name exists nowhere, so the exception must come from the missing scope and not from the
    // search.
    EXPECT_THROW(view->LendFunction(Name(u"Missing")), InvalidOperationException);
    // Tables that inherit the lending form are held to the same rule, even though their lookup
    // would find a class.
    EXPECT_THROW(FreshTables().LendClass(Name(u"Fresh")), InvalidOperationException);
}

TEST(ProjectTablesTest, ALentDeclarationOutlivesItsTreeAndItsReferenceUntilTheReadEnds) {
    auto project = TestContainer::Create();
    {
        // The local pointer ends with this block, so from then on the project's reference list is
        // what keeps the package alive.
        auto package = TestContainer::Create(u"package");
        package->Add(u"/vendor/p.php", u"<?php class OnlyPackage { function p() {} }");
        project->SetReferences({package});
    }
    {
        auto [file, tree] = TextFile::Make(u"/w/lazy.php", u"<?php class Lazy { function l() {} }");
        project->UpdateNode(file, std::u16string_view(file->Code()), ContainerUpdateFlags::None);
    }
    TreeCache::Instance().Clear();
    const auto view = project->Tables();
    FreshTables fresh;
    {
        // The scope has to be open before the first loan, as it becomes the owner of whatever has
        // no other one.
        text::ReadEpochs::ReadScope reading;
        const tables::ITableType* lazy = view->LendClass(Name(u"Lazy"));
        const tables::ITableType* packaged = view->LendClass(Name(u"OnlyPackage"));
        // Nothing but the read holds this class: the tables keep a weak pointer to its tree.
        const tables::ITableType* made = fresh.LendClass(Name(u"Fresh"));
        ASSERT_NE(lazy, nullptr);
        ASSERT_NE(packaged, nullptr);
        ASSERT_NE(made, nullptr);
        // The tree is let go and the package dropped, while the read holds
        // what they lent.
        TreeCache::Instance().Clear();
        // The package loses its last owner here, while packaged still points into it.
        project->SetReferences({});
        // Asks for everything retired to be freed now. The open read must hold that back, or the
        // two method lookups below would touch freed memory.
        text::ReadEpochs::Instance().Collect();
        EXPECT_NE(lazy->GetMethod(syntax::Name(u"l")), nullptr);
        EXPECT_NE(packaged->GetMethod(syntax::Name(u"p")), nullptr);
        // A new loan follows the emptied reference list at once, although the pointer lent earlier
        // still works.
        EXPECT_EQ(view->LendClass(Name(u"OnlyPackage")), nullptr);
        // The tree still alive for the read stays the file's tree, so node
        // identities hold: no second parse while the first one lives.
        const tables::ITableType* again = view->LendClass(Name(u"Lazy"));
        EXPECT_EQ(again, lazy);
        EXPECT_EQ(made->QualifiedName(), Name(u"Fresh"));
        EXPECT_FALSE(fresh.last_.expired()) << "a declaration made for the read is kept for it";
    }
    // The end of the read releases what was kept for it, so a loan costs no memory beyond its
    // scope.
    EXPECT_TRUE(fresh.last_.expired());
}

} // namespace
} // namespace quorvale::php::nodes::project::testing
