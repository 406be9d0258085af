/*
 * Puts the workspace's projects in front of the disk-based discovery of the base class. Files and
 * classes are looked up project by project in the order given, and both lookups hand out raw
 * pointers into syntax trees. What keeps those trees alive differs: a parsed file carries its
 * owner with it, while a resolved class is held by the discoverer itself.
 */
#include "services/testdiscovery/WorkspaceTestCaseDiscoverer.h"

#include "nodes/GlobalCodeNode.h"
#include "nodes/LazyFileNode.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Statements.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/ProjectInterfaces.h"
#include "types/nodes/TableInterfaces.h"

namespace quorvale::php::languageserver::tests {

namespace {

namespace ast = syntax::ast;

// Gives null when a lazy file has no tree or the entry is of some other kind; `ParseSourceFile`
// takes both as a file without tests.
std::shared_ptr<const nodes::GlobalCodeNode> TreeOf(const std::shared_ptr<const nodes::project::IFileInfo>& file) {
    if (const auto* lazy = dynamic_cast<const nodes::LazyFileNode*>(file.get()))
        return lazy->Tree();
    return std::dynamic_pointer_cast<const nodes::GlobalCodeNode>(file);
}

} // namespace

TestCaseDiscoverer::TestCaseDiscoverer(std::u16string phpunitXmlPath, Projects projects, bool pest,
                                       const testadapter::phpunit::ITestFiles& files)
    : testadapter::phpunit::TestCaseDiscoverer(std::move(phpunitXmlPath), files), projects_(std::move(projects)),
      pest_(pest) {}

// A project without tables counts as one without Pest.
bool TestCaseDiscoverer::HasPest(const nodes::project::IProject& project) {
    static const syntax::QualifiedName suite = syntax::QualifiedName::Parse(u"Pest\\TestSuite", true);
    const std::shared_ptr<const nodes::tables::ITables> tables = project.Tables();
    return tables && DeclaresClass(*tables, suite);
}

std::optional<TestCaseDiscoverer::ParsedFile> TestCaseDiscoverer::ParseSourceFile(const std::u16string& path) {
    for (const auto& project : projects_) {
        const std::shared_ptr<const nodes::project::IFileInfo> file = project ? project->File(path) : nullptr;
        if (!file)
            continue;
        // The project's entry decides: a file it holds but could not parse
        // has no tests, whatever the disk says.
        const std::shared_ptr<const nodes::GlobalCodeNode> tree = TreeOf(file);
        if (!tree)
            return std::nullopt;
        ParsedFile parsed;
        parsed.Root = &tree->Root();
        // `Root` is a plain pointer into the tree, so the result must share ownership of the tree
        // for as long as the pointer is used.
        parsed.Owner = tree;
        return parsed;
    }
    // Reached only when no project holds the file.
    return testadapter::phpunit::TestCaseDiscoverer::ParseSourceFile(path);
}

// Unlike `ParseSourceFile`, a project whose answer is unusable does not end the search: a type
// with no syntax element, or with one that is not a `TypeDecl`, is passed over and the next
// project is asked. The returned pointer stays valid while this discoverer lives, because `kept_`
// is only ever added to here.
const ast::TypeDecl* TestCaseDiscoverer::ResolveClass(const syntax::QualifiedName& name) {
    for (const auto& project : projects_) {
        const std::shared_ptr<const nodes::tables::ITables> tables = project ? project->Tables() : nullptr;
        const std::shared_ptr<const nodes::tables::ITableType> type = tables ? tables->GetClass(name) : nullptr;
        const auto* node = dynamic_cast<const nodes::INodeWithElement*>(type.get());
        if (const auto* declaration = node ? dynamic_cast<const ast::TypeDecl*>(node->Element()) : nullptr) {
            // The node keeps the tree of a closed file alive.
            kept_.push_back(type);
            return declaration;
        }
    }
    return nullptr;
}

} // namespace quorvale::php::languageserver::tests
