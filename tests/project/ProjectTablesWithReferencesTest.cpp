// The project seen together with its references: merging, the order of the
// lookups, superglobals, the version of the combined view and the per-thread
// class graphs.
#include "ProjectTablesSupport.h"

#include "project/tables/ProjectAnalysis.h"
#include "project/tables/ProjectTablesWithReferences.h"
#include "types/MergedClass.h"
#include "types/MergedFunction.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace quorvale::php::nodes::project::testing {
namespace {

using containers::ProjectAnalysis;
using containers::ProjectTablesWithReferences;
using controlflow::analysis::tables::MergedClass;
using controlflow::analysis::tables::MergedFunction;

// The reference points at the view that the project's own analysis holds, so the tests keep the
// container alive for as long as they use it. It isn't const although the container is, because
// some tests dispose the view.
ProjectTablesWithReferences& View(const TestContainer& project) {
    auto* analysis = dynamic_cast<ProjectAnalysis*>(project.Analysis());
    EXPECT_NE(analysis, nullptr);
    return *analysis->View();
}

/// A reference whose version the test sets and that declares nothing.
class VersionedReference final : public IReference, public tables::EmptyTables {
public:
    // Every enumeration of this reference is empty, so whatever it changes in the combined view
    // can come only from its version.
    explicit VersionedReference(int32_t version) : version_(version) {}
    void SetVersion(int32_t version) { version_ = version; }
    int32_t Version() const override { return version_; }
    NodeList<IFunctionNode> Functions() const override { return {}; }
    NodeList<ITypeNode> Types() const override { return {}; }
    NodeList<IConstantNode> Constants() const override { return {}; }
    NodeList<IVariableNode> GlobalVars() const override { return {}; }
    ReferenceList References() const override { return {}; }

private:
    int32_t version_;
};

// Both containers declare SHARED, $g, Both and both(), so each kind of lookup has a conflict to
// settle. The other names exist on one side only. OnlyPackage extends Base, which only the project
// declares, so the class hierarchy crosses from one container into the other.
class ProjectTablesWithReferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        project = TestContainer::Create(u"workspace");
        package = TestContainer::Create(u"vendor/package");
        project->Add(u"/w/app.php", u"<?php const SHARED = 1; const OWN = 2; $_SERVER = []; $g = 1;\n"
                                    u"class Both { function inProject() {} } class Base {} function both() {}\n"
                                    u"class Local extends Base {}");
        package->Add(u"/v/lib.php", u"<?php const SHARED = 'package'; $g = 'package'; $pg = 1;\n"
                                    u"class Both { function inPackage() {} } class OnlyPackage extends Base {}\n"
                                    u"function both() {} function onlyPackage() {}");
        project->SetReferences({package});
    }

    std::shared_ptr<TestContainer> project;
    std::shared_ptr<TestContainer> package;
};

TEST_F(ProjectTablesWithReferencesTest, ClassesAndFunctionsMergeOverProjectAndReferences) {
    const auto& view = View(*project);
    auto both = view.GetClass(Name(u"both"));
    std::span<const std::shared_ptr<const tables::ITableType>> parts;
    // IsMerged also fills parts, which is read right below. The assertion stops the test before
    // parts[0] is taken from an empty span. The lookup used the lower-case name, as PHP class
    // names ignore case.
    ASSERT_TRUE(MergedClass::IsMerged(both.get(), parts));
    EXPECT_EQ(parts.size(), 2u);
    EXPECT_NE(both->GetMethod(syntax::Name(u"inPackage")), nullptr);
    // The project's declaration comes first among the merged parts, whatever order the containers
    // were filled in.
    EXPECT_EQ(parts[0], project->GetClass(Name(u"Both")));

    auto only = view.GetClass(Name(u"OnlyPackage"));
    // A class declared on one side only is answered by that very declaration, with no merged
    // wrapper around it, so the pointers are equal.
    EXPECT_EQ(only, package->GetClass(Name(u"OnlyPackage")));
    std::span<const std::shared_ptr<const tables::ITableFunction>> functionParts;
    auto function = view.GetFunction(Name(u"both"));
    EXPECT_TRUE(MergedFunction::IsMerged(function.get(), functionParts));
    EXPECT_NE(view.GetFunction(Name(u"onlyPackage")), nullptr);
    EXPECT_EQ(view.GetClass(Name(u"Nowhere")), nullptr);

    // Enumerations list the project's declarations, then the references'.
    EXPECT_EQ(view.Types().size(), 5u);
    // Enumerations don't merge. The project's both() plus the package's both() and onlyPackage()
    // make three, just as Both counts twice among the five types.
    EXPECT_EQ(view.Functions().size(), 3u);
    // Local comes from the project and OnlyPackage from the package, although only the project
    // declares Base.
    EXPECT_EQ(view.GetSubTypes(Name(u"Base")).size(), 2u);
    EXPECT_EQ(view.GetSubTypes(Name(u"Base"))[0]->QualifiedName().ToString(), u"Local");
    EXPECT_EQ(view.GetFile(u"/v/lib.php"), package->GetNode(u"/v/lib.php"));
}

TEST_F(ProjectTablesWithReferencesTest, ConstantsAskTheReferencesFirstGlobalsTheProject) {
    const auto& view = View(*project);
    // For constants a reference wins over the project, the reverse of the rule for $g below.
    EXPECT_EQ(view.GetConstant(Name(u"SHARED")), package->GetConstant(Name(u"SHARED")));
    EXPECT_EQ(view.GetConstant(Name(u"OWN")), project->GetConstant(Name(u"OWN")));
    EXPECT_EQ(view.GetGlobalVar(syntax::VariableName(u"g")), project->GetGlobalVar(syntax::VariableName(u"g")));
    EXPECT_EQ(view.GetGlobalVar(syntax::VariableName(u"pg")), package->GetGlobalVar(syntax::VariableName(u"pg")));

    // A superglobal is the built-in one, whatever the project assigns.
    ASSERT_NE(project->GetGlobalVar(syntax::VariableName(u"_SERVER")), nullptr);
    auto server = view.GetGlobalVar(syntax::VariableName(u"_SERVER"));
    ASSERT_TRUE(server && server->AsVariableNode());
    EXPECT_NE(server, project->GetGlobalVar(syntax::VariableName(u"_SERVER")));
    EXPECT_EQ(server->AsVariableNode()->Name().View(), u"_SERVER");
    // Variable names are case-sensitive, so this is neither the superglobal nor a variable that
    // either container declares.
    EXPECT_EQ(view.GetGlobalVar(syntax::VariableName(u"_server")), nullptr);
}

TEST_F(ProjectTablesWithReferencesTest, VersionIsTheProjectsAloneAndAMixThatNeverCancelsWithReferences) {
    auto alone = TestContainer::Create();
    alone->Add(u"/a.php", u"<?php");
    // Without references nothing is mixed in, and the view's version equals the container's.
    EXPECT_EQ(View(*alone).Version(), alone->Version());

    // The sum of shifted versions would give the same value for the project
    // going from 0 to 4 while the second reference goes from 100 to 101.
    auto fresh = TestContainer::Create();
    auto first = std::make_shared<VersionedReference>(7);
    auto second = std::make_shared<VersionedReference>(100);
    fresh->SetReferences({first, second});
    const int32_t before = View(*fresh).Version();
    const int32_t projectBefore = fresh->Version();
    for (int i = 0; i < 4; ++i)
        fresh->Add(u"/f" + std::u16string(1, char16_t(u'0' + i)) + u".php", u"<?php");
    // Each of the four adds, under distinct paths, raises the version by exactly one. The case
    // below depends on this step of 4; with another step it would no longer test the cancelling
    // pair.
    ASSERT_EQ(fresh->Version(), projectBefore + 4);
    second->SetVersion(101);
    EXPECT_NE(View(*fresh).Version(), before);
    // Swapping two references' versions changes it too.
    first->SetVersion(101);
    second->SetVersion(7);
    // Here the references stand at 101 and 7, below at 7 and 101, with the project unchanged. A
    // plain sum gives 108 for both, so the mix has to depend on the position of each reference.
    const int32_t swapped = View(*fresh).Version();
    first->SetVersion(7);
    second->SetVersion(101);
    EXPECT_NE(View(*fresh).Version(), swapped);
}

TEST_F(ProjectTablesWithReferencesTest, OneGraphPerThreadDroppedOnEveryChange) {
    auto& view = View(*project);
    auto mine = view.SharedGraph();
    EXPECT_EQ(view.SharedGraph(), mine);
    // Code that holds only the project's tables gets the same graph as code that asks the view, so
    // the two share their work within a thread.
    EXPECT_EQ(controlflow::ClassRefGraph::Get(project->Tables()), mine);
    // The graph resolves names through the view, not the project's own tables, which is how it
    // sees the classes of references. The cast picks the ITables base so that the addresses can be
    // compared.
    EXPECT_EQ(&mine->Tables(), static_cast<const tables::ITables*>(&view));

    std::shared_ptr<controlflow::ClassRefGraph> other;
    // The join comes before other is read, so the variable needs no lock.
    std::thread([&] { other = view.SharedGraph(); }).join();
    EXPECT_NE(other, mine);
    // The second thread has already ended, yet its graph still counts: the view keeps it until a
    // change drops it.
    EXPECT_EQ(view.GraphCount(), 2u);

    // A file update drops every thread's graph; one still held keeps working.
    EXPECT_TRUE((*mine)[Name(u"Local")].Declaration() != nullptr);
    project->Add(u"/w/more.php", u"<?php class Later extends Local {}");
    // The count is zero before anybody asks again, so the drop happens during the update itself
    // and not at the next lookup.
    EXPECT_EQ(view.GraphCount(), 0u);
    auto renewed = view.SharedGraph();
    // The test still holds mine, so its address can't be reused and different pointers do mean
    // different graphs.
    EXPECT_NE(renewed, mine);
    // The relation is indirect: Later extends Local from the first file, which extends Base.
    EXPECT_TRUE(renewed->IsSubclassOf(Name(u"Later"), Name(u"Base")));

    project->RemoveNode(u"/w/more.php");
    EXPECT_NE(view.SharedGraph(), renewed);
    // A package's change reaches the view through its version alone.
    auto beforePackage = view.SharedGraph();
    // Asking twice with no change in between gives the same graph, so the difference below is due
    // to the package's new file alone.
    EXPECT_EQ(view.SharedGraph(), beforePackage);
    package->Add(u"/v/more.php", u"<?php class PackageLater extends Base {}");
    auto afterPackage = view.SharedGraph();
    EXPECT_NE(afterPackage, beforePackage);
    EXPECT_TRUE(afterPackage->IsSubclassOf(Name(u"PackageLater"), Name(u"Base")));
    auto beforeReferences = view.SharedGraph();
    project->SetReferences({});
    EXPECT_NE(view.SharedGraph(), beforeReferences);
    EXPECT_EQ(view.GetClass(Name(u"OnlyPackage")), nullptr);
}

TEST_F(ProjectTablesWithReferencesTest, AGraphAndItsBoundNodesGoWithTheirVersion) {
    auto& view = View(*project);
    // IntBox binds T of Box to int, which makes the graph create a bound node. If such a node kept
    // its graph alive in a cycle, the expiry checks below would fail.
    project->Add(u"/w/box.php", u"<?php /** @template T */ class Box {}\n"
                                u"/** @extends Box<int> */ class IntBox extends Box {}");
    std::weak_ptr<controlflow::ClassRefGraph> mine;
    {
        // The inner scope releases graph and bases before the checks, leaving only a weak pointer
        // in the test.
        auto graph = view.SharedGraph();
        auto bases = (*graph)[Name(u"IntBox")].BaseTypes();
        ASSERT_FALSE(bases.empty());
        EXPECT_TRUE(bases.front()->IsBound());
        mine = graph;
    }
    // Neither the thread that asked nor one that asked and waits keeps a
    // graph of an older version alive.
    std::mutex lock;
    std::condition_variable changed;
    bool asked = false;
    bool done = false;
    std::weak_ptr<controlflow::ClassRefGraph> other;
    // This thread stays blocked instead of ending, because a thread's exit would destroy its
    // thread-local storage and could hide a graph held there.
    std::thread waiting([&] {
        std::unique_lock hold(lock);
        other = view.SharedGraph();
        asked = true;
        changed.notify_all();
        changed.wait(hold, [&] { return done; });
    });
    {
        std::unique_lock hold(lock);
        // The predicate covers the case where the other thread has asked and notified before this
        // wait begins.
        changed.wait(hold, [&] { return asked; });
    }
    // No strong pointer is left in the test, so what keeps the graph alive until the update is the
    // view's side.
    EXPECT_FALSE(mine.expired());
    project->Add(u"/w/more.php", u"<?php class Later {}");
    EXPECT_TRUE(mine.expired());
    EXPECT_TRUE(other.expired());

    // A new version (a package changed) frees the graph of a thread that
    // does not ask again once any thread asks.
    std::weak_ptr<controlflow::ClassRefGraph> beforePackage;
    std::thread([&] { beforePackage = view.SharedGraph(); }).join();
    EXPECT_FALSE(beforePackage.expired());
    package->Add(u"/v/more.php", u"<?php class PackageLater {}");
    auto renewed = view.SharedGraph();
    EXPECT_TRUE(beforePackage.expired());
    // Only the renewed graph is left; the one of the ended thread was dropped when this thread
    // asked at the new version.
    EXPECT_EQ(view.GraphCount(), 1u);
    {
        std::lock_guard hold(lock);
        // The flag is set under the mutex, so the waiting thread can't miss the notification
        // between testing its predicate and going to sleep.
        done = true;
    }
    changed.notify_all();
    waiting.join();
}

TEST_F(ProjectTablesWithReferencesTest, TheComposerFallbackAnswersOnlyWhatNothingElseKnows) {
    const auto& view = View(*project);
    int asked = 0;
    ProjectTablesWithReferences::SetComposerFallback(
        [&](const containers::ProjectContainer&, const syntax::QualifiedName& name) {
            ++asked;
            return name == Name(u"Composer\\Autoload\\ClassLoader") ? package->GetClass(Name(u"OnlyPackage")) : nullptr;
        });
    // The fallback is static and its lambda refers to locals of this test. The guard is declared
    // after asked, so it is destroyed first and clears the fallback while the counter still
    // exists, also when an assertion ends the test early.
    struct Reset {
        ~Reset() { ProjectTablesWithReferences::SetComposerFallback(nullptr); }
    } reset;
    EXPECT_NE(view.GetClass(Name(u"Both")), nullptr);
    EXPECT_EQ(asked, 0);
    EXPECT_NE(view.GetClass(Name(u"Composer\\Autoload\\ClassLoader")), nullptr);
    EXPECT_EQ(view.GetClass(Name(u"Nowhere")), nullptr);
    // The two calls are for ClassLoader and Nowhere: a fallback that returns null has still been
    // asked, while Both never reached it.
    EXPECT_EQ(asked, 2);
}

/// A framework that extends the analysis and, while it answers, asks the
/// tables it serves again.
class ReentrantFramework final : public frameworks::BasePhpFramework, public frameworks::ICfgAnalysisExtension {
public:
    bool TryGetFunctionReturnType(const tables::ITableFunction& function,
                                  std::span<const syntax::ast::Expression* const> arguments,
                                  controlflow::typeref::TypeRefContext& table,
                                  typeref::TypeRefMask& result) const override {
        ++calls;
        typeref::TypeRefMask inner;
        // innerKnew starts out true, so a false value afterwards proves that this nested call ran
        // and found no answer.
        innerKnew = View->TryGetFunctionReturnType(function, arguments, table, inner);
        result = table.GetIntTypeMask();
        return true;
    }
    bool TryGetArrayItemType(typeref::TypeRefMask, const syntax::ast::Expression*,
                             controlflow::typeref::TypeRefContext&, typeref::TypeRefMask&) const override {
        return false;
    }

    const ProjectTablesWithReferences* View = nullptr;
    mutable int calls = 0;
    mutable bool innerKnew = true;
};

class OneFramework final : public frameworks::IProjectFrameworks {
public:
    explicit OneFramework(std::shared_ptr<const frameworks::IPhpFramework> framework)
        : list_(std::make_shared<const frameworks::FrameworkList>(frameworks::FrameworkList{std::move(framework)})) {}
    std::shared_ptr<const frameworks::FrameworkList> Frameworks() const override { return list_; }
    // The accessor is const but hands out a mutable event source, hence the mutable member.
    utils::EventSource<const frameworks::FrameworksChangedEventArgs&>& FrameworksChanged() const override {
        return changed_;
    }

private:
    std::shared_ptr<const frameworks::FrameworkList> list_;
    mutable utils::EventSource<const frameworks::FrameworksChangedEventArgs&> changed_;
};

TEST(ProjectTablesWithFrameworksTest, AnExtensionCallThatAsksAgainFindsNothingInside) {
    auto framework = std::make_shared<ReentrantFramework>();
    containers::ProjectContainer::RegisterFrameworkResolver(
        [framework](const containers::ProjectContainer&) { return std::make_shared<OneFramework>(framework); });
    // Resolvers are registered for all containers, so they are cleared on every way out of the
    // test, or later tests would get this framework too.
    struct Unregister {
        ~Unregister() { containers::ProjectContainer::ClearFrameworkResolvers(); }
    } unregister;
    auto project = TestContainer::Create();
    project->Add(u"/w/f.php", u"<?php function make() {}");
    auto& view = View(*project);
    // The view exists only once the project does, so the framework gets it here, before the first
    // call that makes it ask back.
    framework->View = &view;
    auto function = view.GetFunction(Name(u"make"));
    ASSERT_NE(function, nullptr);

    controlflow::typeref::TypeRefContext table;
    typeref::TypeRefMask result;
    EXPECT_TRUE(view.TryGetFunctionReturnType(*function, {}, table, result));
    EXPECT_EQ(result, table.GetIntTypeMask());
    // One call means that the nested question didn't reach the framework again; otherwise the two
    // would call each other without end.
    EXPECT_EQ(framework->calls, 1);
    EXPECT_FALSE(framework->innerKnew);
    // The guard is left on the way out: the next call asks again.
    EXPECT_TRUE(view.TryGetFunctionReturnType(*function, {}, table, result));
    EXPECT_EQ(framework->calls, 2);
    EXPECT_FALSE(view.TryGetArrayItemType(result, nullptr, table, result));
    view.Dispose();
    EXPECT_FALSE(view.TryGetFunctionReturnType(*function, {}, table, result));
    // The count stays at 2: a disposed view no longer asks the framework at all.
    EXPECT_EQ(framework->calls, 2);
}

TEST(ProjectTablesWithBooksTest, TheDefaultBooksAnswerBesideAndBeforeTheProject) {
    auto project = TestContainer::Create();
    // A polyfill of a built-in class, and a constant a book defines.
    project->Add(u"/w/polyfill.php", u"<?php class ArrayObject {} const PHP_EOL = '\\n'; function app() {}");
    project->SetReferences({DefaultBooksReference()});
    const auto& view = View(*project);
    std::span<const std::shared_ptr<const tables::ITableType>> parts;
    auto arrayObject = view.GetClass(Name(u"arrayobject"));
    ASSERT_TRUE(MergedClass::IsMerged(arrayObject.get(), parts));
    // The parts are the project's polyfill, first, and the built-in class from the books.
    EXPECT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], project->GetClass(Name(u"ArrayObject")));
    ASSERT_NE(view.GetConstant(Name(u"PHP_EOL")), nullptr);
    // The books are a reference, so their PHP_EOL wins over the project's, following the rule for
    // constants.
    EXPECT_NE(view.GetConstant(Name(u"PHP_EOL")), project->GetConstant(Name(u"PHP_EOL")));
    EXPECT_NE(view.GetFunction(Name(u"strlen")), nullptr);
    EXPECT_NE(view.GetFunction(Name(u"app")), nullptr);
    EXPECT_NE(view.GetClass(Name(u"Exception")), nullptr);
    // The project declares a single function, so a count this high shows that the enumeration
    // includes the books' functions.
    EXPECT_GT(view.Functions().size(), 1000u);
}

TEST_F(ProjectTablesWithReferencesTest, DisposedViewStopsFollowingButStillAnswers) {
    auto& view = View(*project);
    auto graph = view.SharedGraph();
    view.Dispose();
    // No event reaches it: the graphs stay (a lookup at a new version makes
    // its own), and lookups still answer from the project.
    project->Add(u"/w/after.php", u"<?php class After {}");
    // The graph made before Dispose is still the one counted, whereas on a live view the same kind
    // of add brings the count to zero.
    EXPECT_EQ(view.GraphCount(), 1u);
    EXPECT_NE(view.GetClass(Name(u"After")), nullptr);
    project->SetReferences({});
    // References are read at the time of the lookup, so removing them takes effect even though the
    // view no longer receives events.
    EXPECT_EQ(view.GetClass(Name(u"OnlyPackage")), nullptr);
}

} // namespace
} // namespace quorvale::php::nodes::project::testing
