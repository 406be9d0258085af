// A parsed package folder as stub content: which declarations are kept, how
// their entries are trimmed, and that the content does not depend on the
// order the files were parsed in.
#include "ContainerSupport.h"
#include "ProjectTablesSupport.h"

#include "library/stubs/LibraryNodeContentContext.h"
#include "project/packages/PackageSourceFiles.h"
#include "project/serialization/ProjectContainerSerializer.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace quorvale::php;
using nodes::project::packages::PackageSourceFiles;
using nodes::project::serialization::ProjectContainerSerializer;
using nodes::project::testing::TestProject;
namespace mm = quorvale::php::manual::model;

namespace {

// A missing text prints as a visible marker, so it cannot be confused with an empty one in a
// comparison.
std::string Utf8(const std::optional<std::u16string>& text) {
    return text ? quorvale::text::Utf16ToUtf8(*text) : "<none>";
}

template <class Entry>
std::vector<std::string> Names(const std::optional<std::vector<Entry>>& entries) {
    // Keeps the order of the entries, so comparing the result also checks the sorting. A list that
    // is absent, not just empty, makes value() throw.
    std::vector<std::string> names;
    for (const Entry& entry : entries.value())
        names.push_back(Utf8(entry.Name));
    return names;
}

template <class Entry>
const Entry& Named(const std::optional<std::vector<Entry>>& entries, std::string_view name) {
    // Returns the first match, which matters when a name occurs twice. The result refers into the
    // caller's list, so the content must outlive it.
    for (const Entry& entry : entries.value())
        if (Utf8(entry.Name) == name)
            return entry;
    throw std::runtime_error("missing entry " + std::string(name));
}

void Add(const std::shared_ptr<TestProject>& project, std::u16string relative, std::u16string code) {
    // ASSERT_TRUE needs a function returning void, and on failure it leaves just this helper; the
    // calling test goes on.
    ASSERT_TRUE(PackageSourceFiles::UpdateNode(project, u"/pkg/" + relative, code, nullptr))
        << quorvale::text::Utf16ToUtf8(relative);
}

// Chosen so that each rule has a case: documented types equal to, finer than or missing a hint, an
// anonymous class, a class constant beside global ones, and names outside a namespace.
const std::pair<std::u16string, std::u16string> PackageFiles[] = {
    {u"src/Functions.php", uR"(<?php
namespace Acme;
/** @return int the count */
function count_items(array $items): int { return 0; }
/** @param mixed $value */
function describe($value, int $level = 1) {}
/** @return string[] */
function names(): array { return []; }
const VERSION = '1.0';
define('ACME_DEBUG', false);
$handler = new class { public function handle(): void {} };
)"},
    {u"src/Box.php", uR"(<?php
namespace Acme;
final class Box {
    const SIZE = 3;
    /** @return Box */
    public function copy(): Box { return $this; }
    /** @param mixed $what */
    public function put($what): void {}
}
interface Shape {}
)"},
    {u"lib/Zeta.php", uR"(<?php
function zeta() {}
class Alpha {}
)"},
};

// Parses the same files in either direction, so two packages differ in nothing but the order of
// their updates.
std::shared_ptr<TestProject> Package(bool reversed) {
    auto project = TestProject::Create(u"/pkg");
    std::vector<std::pair<std::u16string, std::u16string>> files(std::begin(PackageFiles), std::end(PackageFiles));
    if (reversed)
        std::reverse(files.begin(), files.end());
    for (const auto& [path, code] : files)
        Add(project, path, code);
    return project;
}

/// A project whose function list also holds a function no source declares,
/// as a framework adds them.
class ProjectWithMadeFunction final : public nodes::project::containers::ProjectContainer {
public:
    quorvale::text::SharedString ProjectName() const override { return quorvale::text::SharedString::Make(u"made"); }
    quorvale::text::SharedString ProjectDir() const override { return quorvale::text::SharedString::Make(u"/pkg"); }
    bool EnableComposerNodes() const override { return false; }
    // Appends strlen from the default books to the functions of the base class. Its node belongs
    // to the library and not to a file of this folder, so the serializer has to leave it out.
    nodes::NodeList<nodes::IFunctionNode> Functions() const override {
        auto functions = ProjectContainer::Functions();
        auto made = library_->GetFunction(nodes::project::testing::Name(u"strlen"));
        // The lookup may find nothing, or something that is not a function; the list then stays as
        // the base class gave it.
        if (made && made->AsFunctionNode())
            functions.emplace_back(made, made->AsFunctionNode());
        return functions;
    }

private:
    // Held as a member so that the library lives at least as long as the project that hands out
    // its node.
    std::shared_ptr<const nodes::project::IReference> library_ = nodes::project::testing::DefaultBooksReference();
};

} // namespace

TEST(ProjectSerializerTest, AnEmptyPackageGivesTheVersionAndThreeEmptyLists) {
    // The inner catch checks the parameter name and rethrows, so that EXPECT_THROW still sees the
    // exception.
    EXPECT_THROW(
        {
            try {
                ProjectContainerSerializer::Serialize(nullptr);
            } catch (const quorvale::ArgumentNullException& e) {
                EXPECT_EQ(e.ParamName(), "project");
                throw;
            }
        },
        quorvale::ArgumentNullException);

    auto project = TestProject::Create(u"/pkg");
    const library::LibraryNodeContent content = ProjectContainerSerializer::Serialize(project.get());
    EXPECT_EQ(content.nodes_v, 16);
    // Present but empty differs from absent: these three lists are written even without entries,
    // while the absent ones below do not appear in the JSON at all.
    ASSERT_TRUE(content.Functions && content.Types && content.Constants);
    EXPECT_TRUE(content.Functions->empty() && content.Types->empty() && content.Constants->empty());
    EXPECT_FALSE(content.Services);
    EXPECT_FALSE(content.configs);
    EXPECT_FALSE(content.ClassAliases || content.LangIds || content.Components || content.Routes);
    EXPECT_EQ(library::LibraryNodeContentContext::Write(content), R"({"nodes_v":16,"f":[],"c":[],"t":[]})");
    project->Dispose();
}

TEST(ProjectSerializerTest, KeepsNamedDeclarationsWithTrimmedTypes) {
    auto project = Package(false);
    const library::LibraryNodeContent content = ProjectContainerSerializer::Serialize(project.get());

    // Sorted by full name across files and not in source order.
    EXPECT_EQ(Names(content.Functions),
              (std::vector<std::string>{"Acme\\count_items", "Acme\\describe", "Acme\\names", "zeta"}));
    // The anonymous class is not stored; named classes and interfaces are.
    EXPECT_EQ(Names(content.Types), (std::vector<std::string>{"Acme\\Box", "Acme\\Shape", "Alpha"}));
    // Global constants only: a class constant stays with its class.
    EXPECT_EQ(Names(content.Constants), (std::vector<std::string>{"ACME_DEBUG", "Acme\\VERSION"}));

    const mm::Function& count = Named(content.Functions, "Acme\\count_items");
    EXPECT_EQ(Utf8(count.ReturnTypeHint), "int");
    EXPECT_FALSE(count.ReturnType) << "a documented type equal to the hint is stored as the hint alone";
    const mm::Function& names = Named(content.Functions, "Acme\\names");
    // string[] says more than the hint array, so the documented type is kept here, unlike int
    // above.
    EXPECT_EQ(Utf8(names.ReturnType), "string[]");
    const mm::Function& describe = Named(content.Functions, "Acme\\describe");
    ASSERT_TRUE(describe.Parameters);
    ASSERT_EQ(describe.Parameters->size(), 2u);
    // Documented as mixed and without a hint, $value carries no information, so both fields stay
    // empty. $level has a hint and keeps it.
    EXPECT_FALSE((*describe.Parameters)[0].Type) << "a parameter documented as mixed without hint has no type";
    EXPECT_FALSE((*describe.Parameters)[0].TypeHint);
    EXPECT_EQ(Utf8((*describe.Parameters)[1].TypeHint), "int");
    EXPECT_FALSE(Named(content.Functions, "zeta").Parameters) << "an empty parameter list is dropped";
    // The address is relative to the project folder. The number fits a line counted from zero:
    // zeta stands on the second line and gets 1, while dup in a later test stands on the first and
    // gets 0.
    EXPECT_EQ(Utf8(Named(content.Functions, "zeta").Uri), "lib/Zeta.php#1");

    // Methods go through the same trim step.
    const mm::Type& box = Named(content.Types, "Acme\\Box");
    const mm::Function& copy = Named(box.Methods, "copy");
    EXPECT_FALSE(copy.ReturnType);
    // The source says just Box; the hint is stored with its namespace. The documented Box means
    // the same class, so it is dropped as a repetition.
    EXPECT_EQ(Utf8(copy.ReturnTypeHint), "Acme\\Box");
    const mm::Function& put = Named(box.Methods, "put");
    EXPECT_FALSE(put.Parameters.value().at(0).Type);
    // The class constant is found under its type, which is where it belongs instead of the global
    // list.
    EXPECT_EQ(Utf8(Named(box.ConstantsAndProperties, "SIZE").Value), "3");
    project->Dispose();
}

TEST(ProjectSerializerTest, TheStubDoesNotDependOnTheParseOrder) {
    auto forward = Package(false);
    auto backward = Package(true);
    // One name declared in two files: both entries, ordered by their address.
    Add(forward, u"b/dup.php", u"<?php function dup() {}");
    // Here b/dup.php comes before a/dup.php, and for the other package it is the reverse, so the
    // two entries of the same name also arrive in opposite orders.
    Add(forward, u"a/dup.php", u"<?php function dup() {}");
    Add(backward, u"a/dup.php", u"<?php function dup() {}");
    Add(backward, u"b/dup.php", u"<?php function dup() {}");
    const auto first = ProjectContainerSerializer::Serialize(forward.get());
    const auto second = ProjectContainerSerializer::Serialize(backward.get());
    EXPECT_EQ(library::LibraryNodeContentContext::Write(first), library::LibraryNodeContentContext::Write(second));
    // Named gives the first of the two entries. It is the one from a/, though this package parsed
    // b/ first, so the address decides between equal names.
    EXPECT_EQ(Utf8(Named(first.Functions, "dup").Uri), "a/dup.php#0");
    forward->Dispose();
    backward->Dispose();
}

TEST(ProjectSerializerTest, AFunctionNoSourceDeclaresIsNotStored) {
    auto project = std::make_shared<ProjectWithMadeFunction>();
    ASSERT_TRUE(PackageSourceFiles::UpdateNode(project, u"/pkg/f.php", u"<?php function own() {}", nullptr));
    // Makes sure that the added function really is in the list. Without this check the test would
    // also pass if strlen had not been found.
    ASSERT_EQ(project->Functions().size(), 2u);
    const auto content = ProjectContainerSerializer::Serialize(project.get());
    EXPECT_EQ(Names(content.Functions), (std::vector<std::string>{"own"}));
    project->Dispose();
}

TEST(ProjectSerializerTest, ASerializedFolderIsFreedOnceDisposed) {
    // Serializing builds the folder's class graph (for mixins); the graph holds
    // the folder's type nodes, whose units hold the folder.
    std::weak_ptr<TestProject> weak;
    {
        auto project = Package(false);
        weak = project;
        // Runs on a thread of its own that is joined at once, so anything held in thread-local
        // storage is destroyed before the check at the end.
        std::thread([&] { ProjectContainerSerializer::Serialize(project.get()); }).join();
        // Disposal comes before the last local pointer goes: the folder must let go of the graph
        // that leads back to it, or dropping the pointer would not free it.
        project->Dispose();
    }
    // The weak pointer expires only when no owner is left, so a single remaining reference from
    // the graph would show up here.
    EXPECT_TRUE(weak.expired());
}
