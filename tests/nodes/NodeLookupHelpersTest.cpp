// Name order and search of node arrays, the routine around an element, the
// duplicate-tolerant table and the language level of an environment.
#include "DeclNodesSupport.h"
#include "SemanticParseSupport.h"

#include "nodes/ExceptionUtils.h"
#include "nodes/FunctionNode.h"
#include "nodes/NodeComparerByName.h"
#include "nodes/NodeHelpers.h"
#include "nodes/ProjectExtension.h"
#include "nodes/RoutineFactory.h"
#include "syntax/ast/Expressions.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

namespace quorvale::php::nodes {
namespace {

using controlflow::analysis::RoutineKind;
using testing::FindAll;
using testing::ParsedFiles;

/// A plain node with a name, for the comparers.
struct NamedNode {
    text::SharedString Value;
    text::SharedString Name() const { return Value; }
};

// Keeps the names in the order given and does not sort them, so lists meant for BinarySearch must
// be written in the order of the comparer that will search them.
std::vector<NamedNode> Named(std::initializer_list<const char16_t*> names) {
    std::vector<NamedNode> result;
    for (const char16_t* name : names)
        result.push_back({text::SharedString::Make(name)});
    return result;
}

TEST(NodeLookupHelpersTest, BinarySearchFindsTheWholeRun) {
    auto items = Named({u"a", u"b", u"b", u"b", u"c"});
    const auto& ordinal = NodeComparerByName::Ordinal();
    auto run = ordinal.BinarySearch(items, u"b");
    // The result is a view into items and not a copy, so subtracting the start gives the index of
    // the first b, 1, and the run covers indexes 1 to 3.
    EXPECT_EQ(run.data() - items.data(), 1);
    EXPECT_EQ(run.size(), 3u);
    EXPECT_TRUE(ordinal.BinarySearch(items, u"d").empty());
    // These misses fall on different sides: d sorts after the last item, while the empty name and,
    // in ordinal order, the capital B sort before the first.
    EXPECT_TRUE(ordinal.BinarySearch(items, u"").empty());
    EXPECT_TRUE(ordinal.BinarySearch(items, u"B").empty());
    EXPECT_EQ(NodeComparerByName::OrdinalIgnoreCase().BinarySearch(items, u"B").size(), 3u);
    for (const char16_t* name : {u"a", u"c"})
        EXPECT_EQ(ordinal.BinarySearch(items, name).size(), 1u) << "the ends of the array";
    // With a single item both ends of the search meet at once, so a hit and a miss are each tried.
    auto one = Named({u"x"});
    EXPECT_EQ(ordinal.BinarySearch(one, u"x").size(), 1u);
    EXPECT_TRUE(ordinal.BinarySearch(one, u"y").empty());
    EXPECT_TRUE(ordinal.BinarySearch(std::vector<NamedNode>(), u"x").empty());

    // Sorting without regard to case gives a, b, B, C, c. The search must use the same comparer as
    // the sort, and its run for c holds the last two.
    auto unsorted = Named({u"b", u"C", u"a", u"c", u"B"});
    NodeComparerByName::OrdinalIgnoreCase().Sort(unsorted);
    auto run2 = NodeComparerByName::OrdinalIgnoreCase().BinarySearch(unsorted, u"c");
    ASSERT_EQ(run2.size(), 2u);
    EXPECT_EQ(run2[0].Value.View(), u"C") << "a stable sort keeps equal names in order";
}

TEST(NodeLookupHelpersTest, QualifiedNameOrder) {
    auto name = [](std::u16string_view text) { return syntax::QualifiedName::Parse(text, true); };
    const auto& ordinal = NodeComparerByName::Ordinal();
    const auto& ignoreCase = NodeComparerByName::OrdinalIgnoreCase();
    // When one name is the beginning of the other, the shorter sorts first; the pairs are also
    // asked the other way round, so that the sign has to flip.
    EXPECT_LT(ordinal.Compare(name(u"A\\B"), name(u"A\\B\\C")), 0);
    EXPECT_GT(ordinal.Compare(name(u"A\\B\\C"), name(u"A\\B")), 0);
    EXPECT_LT(ordinal.Compare(name(u"A"), name(u"A\\B")), 0);
    EXPECT_GT(ordinal.Compare(name(u"A\\B"), name(u"A")), 0);
    EXPECT_EQ(ordinal.Compare(name(u"A\\B"), name(u"A\\B")), 0);
    // Only the difference matters here, not its direction; the next line shows that the other
    // comparer treats such names as equal, in namespace and class name alike.
    EXPECT_NE(ordinal.Compare(name(u"A\\b"), name(u"A\\B")), 0);
    EXPECT_EQ(ignoreCase.Compare(name(u"A\\b"), name(u"a\\B")), 0);
    EXPECT_LT(ordinal.Compare(name(u"A\\B"), name(u"A\\C")), 0);
}

TEST(NodeLookupHelpersTest, NodeComparerOrdersByKindThenName) {
    ParsedFiles files;
    // PHP function names ignore case, so the first two functions count as one name although both
    // are kept as nodes.
    const GlobalCodeNode& root = files.Add(u"<?php function Foo() {} function foo() {} function bar() {}");
    const FunctionNode& upper = *root.Functions()[0];
    const FunctionNode& lower = *root.Functions()[1];
    const FunctionNode& bar = *root.Functions()[2];
    EXPECT_TRUE(upper.Equals(&lower));
    EXPECT_EQ(upper.CompareTo(&lower), 0);
    EXPECT_GT(upper.CompareTo(&bar), 0);
    // A node sorts after null, and here the exact value 1 is required, not just its sign.
    EXPECT_EQ(upper.CompareTo(nullptr), 1);
    EXPECT_TRUE(upper.Equals(u"FOO"));
    // A shorter text that the name merely begins with is no match.
    EXPECT_FALSE(upper.Equals(u"fo"));
    EXPECT_GT(NodeComparer::CompareImpl(&upper, &root), 0) << "kinds first: a function (8) after the root (0)";
}

TEST(NodeLookupHelpersTest, ContainingRoutines) {
    ParsedFiles files;
    // Each variable name occurs once and marks one place: the file's own code, a closure in a
    // property hook, a closure in a method, and a function.
    const GlobalCodeNode& root = files.Add(uR"(<?php
$top = 1;
class A {
    public int $p { get { return (function () { return $inHook; })(); } }
    function m() { $f = function () { return $inMethod; }; }
}
function g() { return $inFunction; })");
    auto* tree = const_cast<syntax::ast::GlobalCode*>(&root.Root());
    // Finds the use of a variable by name in the whole tree, giving the element from which the
    // search for the routine around it starts.
    auto variable = [&](std::u16string_view name) -> syntax::ast::LangElement* {
        for (auto* use : FindAll<syntax::ast::DirectVarUse>(tree))
            if (use->Variable().View() == name)
                return use;
        return nullptr;
    };
    auto global = RoutineFactory::GetContainingRoutine(variable(u"top"));
    ASSERT_TRUE(global);
    EXPECT_EQ(global->Kind(), RoutineKind::GlobalCode);
    EXPECT_EQ(global.get(), &root.Routine()) << "the file's node stands for its global code";

    // The innermost routine wins, so a variable in the closure belongs to the closure; the method
    // around it is reached one step further, through ParentRoutine.
    auto inMethod = NodeHelpers::GetContainingRoutine(variable(u"inMethod"));
    ASSERT_TRUE(inMethod);
    ASSERT_EQ(inMethod->Kind(), RoutineKind::Lambda);
    // The static cast relies on the kind checked just above; the assertion stops the test before a
    // wrong cast could happen.
    const auto& lambda = static_cast<const controlflow::analysis::LambdaRoutine&>(*inMethod);
    ASSERT_TRUE(lambda.ParentRoutine());
    EXPECT_EQ(lambda.ParentRoutine()->Kind(), RoutineKind::Method);
    EXPECT_EQ(lambda.Name().ToString(), u"Lambda");

    // A property hook counts as a routine of its own, so the closure's parent is the hook named
    // get and not the class or the file.
    auto inHook = NodeHelpers::GetContainingRoutine(variable(u"inHook"));
    ASSERT_TRUE(inHook);
    ASSERT_EQ(inHook->Kind(), RoutineKind::Lambda);
    const auto& hookLambda = static_cast<const controlflow::analysis::LambdaRoutine&>(*inHook);
    ASSERT_TRUE(hookLambda.ParentRoutine());
    EXPECT_EQ(hookLambda.ParentRoutine()->Kind(), RoutineKind::PropertyHook);
    EXPECT_EQ(static_cast<const controlflow::analysis::RoutineBase&>(*hookLambda.ParentRoutine()).Name().ToString(),
              u"get");

    auto inFunction = NodeHelpers::GetContainingRoutine(variable(u"inFunction"));
    ASSERT_TRUE(inFunction);
    EXPECT_EQ(inFunction->Kind(), RoutineKind::Function);
    EXPECT_EQ(static_cast<const controlflow::analysis::RoutineBase&>(*inFunction).Name().ToString(), u"g");
    // Null is passed through as null here, whereas GetRoot in the next test throws for it.
    EXPECT_EQ(NodeHelpers::GetContainingRoutine(nullptr), nullptr);

    // A routine can only be created from an element that declares one, so a variable is refused
    // with an exception.
    EXPECT_THROW(RoutineFactory::CreateRoutine(*variable(u"top")), ArgumentException);
}

TEST(NodeLookupHelpersTest, RootsAndDictionaries) {
    ParsedFiles files;
    const GlobalCodeNode& root = files.Add(u"<?php function f() {} function F() {} function g() {}");
    // From a function the search goes up to the file's root, and the root is its own answer.
    EXPECT_EQ(&NodeHelpers::GetRoot(root.Functions()[0].get()), &root);
    EXPECT_EQ(&NodeHelpers::GetRoot(&root), &root);
    EXPECT_THROW(NodeHelpers::GetRoot(nullptr), ArgumentNullException);
    // A function outside any class has no type around it, which is reported as null.
    EXPECT_EQ(NodeHelpers::GetTypeScope(root.Functions()[0].get()), nullptr);

    // The list only borrows its pointers from the nodes the root holds, and its order decides
    // which duplicate survives below.
    std::vector<const FunctionNode*> list;
    for (const auto& function : root.Functions())
        list.push_back(function.get());
    // Duplicate names neither throw nor add a second entry: f is stored first, then F takes its
    // place, so a lookup of f gives the node at index 1.
    auto dictionary = NodeHelpers::ToDictionarySafe(list);
    EXPECT_EQ(dictionary.size(), 2u) << "f and F are one name";
    EXPECT_EQ(dictionary.at(syntax::QualifiedName::Parse(u"f", true)), list[1]) << "the later item wins";
}

TEST(NodeLookupHelpersTest, ExceptionUtilsNameTheType) {
    int value = 1;
    EXPECT_NO_THROW(ExceptionUtils::ThrowIfNull(&value));
    try {
        // The cast gives the null pointer a type, which is the only place the message can take the
        // name GlobalCodeNode from.
        ExceptionUtils::ThrowIfNull(static_cast<const GlobalCodeNode*>(nullptr));
        // Reached only when nothing was thrown, so a silent return fails the test.
        FAIL();
    } catch (const ArgumentNullException& error) {
        EXPECT_NE(std::string(error.what()).find("GlobalCodeNode"), std::string::npos) << error.what();
    }
}

// Offers a directory and nothing else: with no frameworks and no settings, code that asks for them
// has to cope with null. Dir starts out empty, which the tests use as a folder without a
// directory.
struct Folder : project::IProjectFolder {
    std::u16string Dir;
    text::SharedString ProjectDir() const override { return text::SharedString::Make(Dir); }
    const frameworks::IProjectFrameworks* Frameworks() const override { return nullptr; }
    const project::IProjectSettingsStorage* Settings() const override { return nullptr; }
};

// Is a project folder and a list of folders at once, so the enumerator has to notice the second
// role and walk the children.
struct Workspace final : Folder, project::IWorkspaceFolders {
    std::vector<std::shared_ptr<const project::IProjectFolder>> Children;
    std::vector<std::shared_ptr<const project::IProjectFolder>> WorkspaceFolders() const override { return Children; }
};

std::vector<std::u16string> RootDirs(const project::IProjectFolder* folder, bool skipEmpty) {
    std::vector<std::u16string> dirs;
    ProjectExtension::ProjectRootDirsEnumerator walk(folder, skipEmpty);
    while (walk.MoveNext())
        dirs.push_back(walk.Current().IsNull() ? u"<none>" : walk.Current().ToU16String());
    return dirs;
}

TEST(NodeLookupHelpersTest, ProjectRootFolders) {
    auto a = std::make_shared<Folder>();
    a->Dir = u"/a";
    auto empty = std::make_shared<Folder>();
    auto workspace = std::make_shared<Workspace>();
    // This directory must not appear in the results: when a folder has children, they stand in its
    // place.
    workspace->Dir = u"/not-a-root";
    // The list includes an empty directory, a null folder and the same folder twice.
    workspace->Children = {a, empty, nullptr, a};
    using Dirs = std::vector<std::u16string>;
    // Skipping removes both the empty directory and the null folder, but a repeated folder is
    // still yielded twice; duplicates are left to the caller.
    EXPECT_EQ(RootDirs(workspace.get(), true), (Dirs{u"/a", u"/a"}));
    EXPECT_EQ(RootDirs(workspace.get(), false), (Dirs{u"/a", u"", u"<none>", u"/a"}));
    auto single = std::make_shared<Folder>();
    single->Dir = u"/single";
    EXPECT_EQ(RootDirs(single.get(), true), (Dirs{u"/single"}));
    EXPECT_EQ(RootDirs(empty.get(), true), (Dirs{}));
    EXPECT_EQ(RootDirs(empty.get(), false), (Dirs{u""}));
    // A null start behaves like a null child: one entry without a directory, or none at all when
    // empty ones are skipped.
    EXPECT_EQ(RootDirs(nullptr, false), (Dirs{u"<none>"}));
    EXPECT_EQ(RootDirs(nullptr, true), (Dirs{}));
    EXPECT_THROW(ProjectExtension::GetClassRefGraph(nullptr), ArgumentNullException);
    EXPECT_EQ(ProjectExtension::TryGetProjectLogger(nullptr), nullptr);
    // Logging without a project does nothing and does not throw, matching the null logger of the
    // line before.
    EXPECT_NO_THROW(ProjectExtension::LogError(nullptr, u"nobody listens"));
    EXPECT_EQ(ProjectExtension::TryGetFramework<frameworks::IPhpFramework>(single.get()), nullptr);
}

struct Environment final : environments::IPhpEnvironment {
    environments::PhpEnvironmentId Id;
    const environments::PhpEnvironmentId& EnvironmentId() const override { return Id; }
};

TEST(NodeLookupHelpersTest, LanguageLevels) {
    using F = syntax::LanguageFeatures;
    // Each known version keeps the bits of the one before and adds to them: 5.5 gives 0x30 and 5.6
    // gives 0x70. A negative minor falls back to the start of its major, so 7.-1 equals 7.0, and a
    // minor past the last listed one stays at the highest, so 7.9 equals 7.4. For 9.0 and 4.4 the
    // call returns false but still writes a usable set, the same as for 8.4.
    struct Case {
        int32_t Major, Minor;
        uint32_t Expected;
        bool Known;
    } cases[] = {{5, 3, 0x10, true},     {5, 5, 0x30, true},    {5, 6, 0x70, true},    {7, -1, 0xf0, true},
                 {7, 0, 0xf0, true},     {7, 1, 0x1f0, true},   {7, 2, 0x3f0, true},   {7, 3, 0x7f0, true},
                 {7, 4, 0xff0, true},    {7, 9, 0xff0, true},   {8, -2, 0x1ff0, true}, {8, 1, 0x3ff0, true},
                 {8, 2, 0x7ff0, true},   {8, 3, 0xfff0, true},  {8, 4, 0x1fff0, true}, {8, 5, 0x3fff0, true},
                 {9, 0, 0x1fff0, false}, {4, 4, 0x1fff0, false}};
    for (const Case& c : cases) {
        F features = F::PhpLevel54;
        EXPECT_EQ(ProjectExtension::TryGetLanguageFeaturesForPhpVersion(c.Major, c.Minor, features), c.Known);
        EXPECT_EQ(static_cast<uint32_t>(features), c.Expected) << c.Major << "." << c.Minor;
    }

    // The lowest bit follows the short tag setting: PHP 5.6 gives 0x71 when it is unset and 0x70
    // when it is false. Left unset it is on for 5.6 but off for 7.3 and 8.4. A missing version or
    // an unknown one such as 9.0 falls back to the set of 8.4, and Hack 7.0 gets that set too, not
    // the 0xf0 of PHP 7.0.
    struct EnvironmentCase {
        const char16_t* Language;
        std::optional<text::Version> Version;
        std::optional<bool> ShortTags;
        uint32_t Expected;
    } environments[] = {
        {u"PHP", text::Version{5, 6}, std::nullopt, 0x71},    {u"", text::Version{7, 3}, std::nullopt, 0x7f0},
        {u"php", text::Version{8, 4}, std::nullopt, 0x1fff0}, {u"PHP", text::Version{5, 6}, false, 0x70},
        {u"PHP", std::nullopt, std::nullopt, 0x1fff0},        {u"Hack", text::Version{7, 0}, std::nullopt, 0x1fff1},
        {u"PHP", text::Version{9, 0}, true, 0x1fff1},
    };
    for (const EnvironmentCase& e : environments) {
        Environment environment;
        environment.Id = {u"test", e.Language, e.Version};
        EXPECT_EQ(static_cast<uint32_t>(ProjectExtension::GetLanguageFeaturesForEnvironment(&environment, e.ShortTags)),
                  e.Expected);
    }
    // No environment at all gives the same result as an environment without a version.
    EXPECT_EQ(static_cast<uint32_t>(ProjectExtension::GetLanguageFeaturesForEnvironment(nullptr)), 0x1fff0u);
    // Starts as true so that the last check can show the failed call resets it to false.
    bool value = true;
    EXPECT_FALSE(ProjectExtension::TryGetShortOpenTagsSetting(nullptr, value));
    EXPECT_FALSE(value);
}

} // namespace
} // namespace quorvale::php::nodes
