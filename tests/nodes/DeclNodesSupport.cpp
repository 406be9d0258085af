/*
 * Parses PHP source into units for the tests and answers lookups over them as a small set of
 * symbol tables. ParseUnit does the parsing; Add keeps the resulting units in order, and the
 * getters walk their declarations through FindFirst. AttachProject ties the units to a fake
 * project whose tables are this same object, so names resolved through the project come back to
 * these getters. A separate walk feeds installed PHP library files through the same parser.
 */
#include "DeclNodesSupport.h"

#include "../CorpusFiles.h"
#include "FakeProjects.h"

#include "nodes/AstHelpers.h"
#include "nodes/ConstantNode.h"
#include "nodes/FunctionNode.h"
#include "nodes/PhpNodesFactory.h"
#include "nodes/TypeNode.h"
#include "text/Utf.h"
#include "types/errors/ErrorSink.h"
#include "types/nodes/ProjectInterfaces.h"

#include <fstream>
#include <iterator>

namespace quorvale::php::nodes::testing {

namespace {

// Setting the mark on both sides takes it out of the comparison, so App\Foo and \App\Foo match.
bool SameName(const syntax::QualifiedName& a, const syntax::QualifiedName& b) {
    // Qualified names compare ignoring case, the fully-qualified mark aside.
    return a.WithFullyQualified(true) == b.WithFullyQualified(true);
}

} // namespace

// The object must already be owned by a shared_ptr, or shared_from_this throws. It may be called
// before or after Add: units already present get the project here, later ones get it in Add.
void ParsedFiles::AttachProject() {
    // The project holds the tables weakly: the tables hold the units, which hold the project.
    project_ = std::make_shared<FakeProject>(std::nullopt,
                                             std::static_pointer_cast<const tables::ITables>(shared_from_this()));
    for (const auto& unit : units_)
        unit->SetProject(project_);
}

std::shared_ptr<AstSourceUnit> ParseUnit(std::u16string code, std::u16string path, syntax::LanguageFeatures features) {
    // The sink lives only for this call, so syntax errors are not reported to the caller.
    controlflow::analysis::errors::ErrorSink sink;
    // CreateUnit fills both pointers. The factory has to stay alive through Parse and the
    // finalizing step, which both use it; only the unit is handed on.
    std::unique_ptr<AstSourceUnit> unit;
    std::unique_ptr<PhpNodesFactory> factory;
    AstHelpers::CreateUnit(std::move(code), std::move(path), &sink, unit, factory, features);
    unit->Parse(*factory, sink);
    AstHelpers::FinalizeSourceUnitProperties(*unit, nullptr, factory.get());
    return unit;
}

std::size_t ForEachLibraryCorpusFile(const std::function<void(const std::string& path, const std::string& bytes,
                                                              const std::shared_ptr<AstSourceUnit>& unit)>& visit) {
    std::size_t count = 0;
    for (const std::string& file : quorvale::testing::CorpusFiles()) {
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        if (file.rfind("/usr/share/php/", 0) != 0)
            continue;
        std::ifstream in(file, std::ios::binary);
        // The extra parentheses stop the line from being read as a function declaration.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!quorvale::text::IsValidUtf8(bytes))
            continue;
        std::shared_ptr<AstSourceUnit> unit =
            ParseUnit(quorvale::text::Utf8ToUtf16(bytes), quorvale::text::Utf8ToUtf16(file));
        if (!unit->Ast())
            continue;
        // Counted only after the skips, so the result equals the number of visits and a caller can
        // notice that nothing was tested.
        ++count;
        visit(file, bytes, unit);
    }
    return count;
}

const GlobalCodeNode& ParsedFiles::Add(std::u16string code, std::u16string path, syntax::LanguageFeatures features) {
    // The index of the new unit makes the default path distinct: the third unit added without a
    // path becomes /test/file2.php.
    if (path.empty()) {
        std::string number = std::to_string(units_.size());
        // Copying char by char is enough to widen the number, as decimal digits have the same
        // codes in UTF-16.
        path = u"/test/file" + std::u16string(number.begin(), number.end()) + u".php";
    }
    std::shared_ptr<AstSourceUnit> shared = ParseUnit(std::move(code), std::move(path), features);
    if (project_)
        shared->SetProject(project_);
    units_.push_back(shared);
    return *GlobalCodeNode::GetNode(std::shared_ptr<const syntax::CodeSourceUnit>(shared));
}

// An index out of range throws from at() instead of reading past the vector.
std::shared_ptr<const GlobalCodeNode> ParsedFiles::Node(std::size_t index) const {
    return GlobalCodeNode::GetNode(std::shared_ptr<const syntax::CodeSourceUnit>(units_.at(index)));
}

// Units are searched in the order they were added and the first match wins, so a later duplicate
// is not reached. The result is shared through the root node that holds the declaration. Null
// means no match.
template <class Result, class Members, class Match>
std::shared_ptr<const Result> ParsedFiles::FindFirst(Members members, Match match) const {
    for (std::size_t i = 0; i < units_.size(); ++i) {
        std::shared_ptr<const GlobalCodeNode> root = Node(i);
        if (!root)
            continue;
        for (const auto& declaration : members(*root))
            if (match(*declaration))
                return root->Share<Result>(declaration.get());
    }
    return nullptr;
}

std::shared_ptr<const tables::ITableType> ParsedFiles::GetClass(const syntax::QualifiedName& name) const {
    return FindFirst<tables::ITableType>([](const GlobalCodeNode& root) { return root.Types(); },
                                         [&](const TypeNode& type) { return SameName(type.QualifiedName(), name); });
}

std::shared_ptr<const tables::ITableFunction> ParsedFiles::GetFunction(const syntax::QualifiedName& name) const {
    return FindFirst<tables::ITableFunction>(
        [](const GlobalCodeNode& root) { return root.Functions(); },
        [&](const FunctionNode& function) { return SameName(function.QualifiedName(), name); });
}

std::shared_ptr<const tables::ITableConstant> ParsedFiles::GetConstant(const syntax::QualifiedName& name) const {
    // Constant names compare exactly, their namespaces ignoring case.
    return FindFirst<tables::ITableConstant>([](const GlobalCodeNode& root) { return root.Constants(); },
                                             [&](const ConstantNode& constant) {
                                                 // Both tests are needed: for a constant App\LIMIT,
                                                 // the name app\LIMIT passes both, while App\limit
                                                 // passes the first and fails the second.
                                                 return SameName(constant.QualifiedName(), name) &&
                                                        constant.QualifiedName().Name().View() == name.Name().View();
                                             });
}

// Global variables are not tracked here, so each lookup gives null.
std::shared_ptr<const tables::ITableVar> ParsedFiles::GetGlobalVar(const syntax::VariableName&) const {
    return nullptr;
}

std::shared_ptr<const project::IFileInfo> ParsedFiles::GetFile(std::u16string_view path) const {
    // Paths must match exactly, letter case included. A matching unit without a node does not end
    // the search.
    for (std::size_t i = 0; i < units_.size(); ++i)
        if (units_[i]->FilePath() == path)
            if (std::shared_ptr<const GlobalCodeNode> root = Node(i))
                return root;
    return nullptr;
}

} // namespace quorvale::php::nodes::testing
