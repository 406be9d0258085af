/*
 * Builds projects of parsed PHP files over one shared manual library and types their routines
 * while gathering figures. A file enters through AddFile or Add, which parses it, puts it into the
 * project's tables and keeps its unit. TypeEveryRoutineOver then sends each routine of a unit
 * through TypeRoutineOver and counts its expressions while the routine's table is still alive. The
 * remaining helpers sort corpus paths into packages, read earlier counts back from a report and
 * format percentages.
 */
#include "DeclarationOracleSupport.h"

#include "../CorpusFiles.h"

#include "flow/FlowAnalysis.h"
#include "flow/RoutineAnalysis.h"
#include "library/SemanticModelHooks.h"
#include "library/nodes/LibraryNode.h"
#include "library/nodes/ManualNodes.h"
#include "library/provider/LibraryNodesProvider.h"
#include "nodes/AstHelpers.h"
#include "nodes/PhpNodesFactory.h"
#include "nodes/Routines.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "text/Utf.h"
#include "types/TypeRefContext.h"
#include "types/errors/ErrorSink.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace quorvale::php::controlflow::analysis::testing {

using namespace syntax::ast;

namespace {

std::shared_ptr<const library::LibraryNode> DefaultBooksNode() {
    // Built on the first call and shared by later ones; the language guards a local static's
    // initialisation across threads. The hooks go in before the provider is asked for the node.
    static const std::shared_ptr<const library::LibraryNode> books = [] {
        library::InstallSemanticModelHooks();
        std::vector<std::u16string> names;
        for (std::u16string_view name : library::ManualNodes::DefaultBooks())
            names.emplace_back(name);
        return library::LibraryNodesProvider::Instance().GetNodeForBooks(names, u"en");
    }();
    return books;
}

/// The default manual books as the project's one reference; never changes.
class LibraryReferences final : public nodes::project::IProjectReferences {
public:
    nodes::project::ReferenceList References() const override { return {DefaultBooksNode()->AsReference()}; }
    utils::EventSource<const nodes::project::ReferencesChangedEventArgs&>& ReferencesChanged() const override {
        return changed_;
    }

private:
    mutable utils::EventSource<const nodes::project::ReferencesChangedEventArgs&> changed_;
};

} // namespace

std::shared_ptr<const nodes::tables::ITables> DefaultBooks() {
    return DefaultBooksNode();
}

LibraryFlowProject::LibraryFlowProject(Token) : references_(std::make_shared<LibraryReferences>()) {
    // Runs for each new project, on top of the call in DefaultBooksNode, so installing must stay
    // repeatable.
    library::InstallSemanticModelHooks();
    FlowAnalysis::Install();
}

LibraryFlowProject::~LibraryFlowProject() {
    // The owner may already have disposed of the project, as CheckFixture does; the check keeps it
    // from happening twice.
    if (!IsDisposed())
        Dispose();
}

std::vector<std::shared_ptr<nodes::project::IProjectReferences>> LibraryFlowProject::ResolveReferences() const {
    return {references_};
}

std::shared_ptr<const nodes::GlobalCodeNode> LibraryFlowProject::Add(std::u16string path, std::u16string code) {
    std::shared_ptr<nodes::AstSourceUnit> unit = ParseInProject(*this, std::move(path), code);
    auto node =
        unit->Ast() ? nodes::GlobalCodeNode::GetNode(std::shared_ptr<const syntax::CodeSourceUnit>(unit)) : nullptr;
    if (!node)
        return nullptr;
    UpdateNode(node, std::u16string_view(code), nodes::project::ContainerUpdateFlags::None);
    // Reached only once the tables have the file, so one that failed to parse leaves no unit
    // behind and Units().back() is the newest stored file.
    units_.push_back(std::move(unit));
    return node;
}

std::shared_ptr<const nodes::GlobalCodeNode> LibraryFlowProject::AddFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!text::IsValidUtf8(bytes))
        return nullptr;
    return Add(text::Utf8ToUtf16(path), text::Utf8ToUtf16(bytes));
}

void TypeRoutineOver(const std::shared_ptr<const IRoutine>& routine,
                     const std::shared_ptr<const nodes::tables::ITables>& tables, ExpressionFigures& figures,
                     Passes passes, const AnalysedRoutine& after) {
    // A chain per routine keeps the second-pass flag from reaching the next one; declared first,
    // it outlives the analysis created with it.
    AnalysisChain chain;
    auto analysis = State::CreateAnalysis(routine, tables, chain);
    State::InitVariables(*analysis->Table, *analysis->Initial, tables);
    bool complete = analysis->Visitor->AnalyseGraph(*analysis->Graph, *analysis->Initial, false);
    if (complete && passes == Passes::AsAsked && analysis->Visitor->Requires2ndPass()) {
        // What the first pass left open (reads of the routine's own
        // undeclared properties, say), the second reads, as the routine's
        // own analysis does.
        chain.SetFlag(AnalysisChain::InSecondPass);
        // Overwrites the first result, so a routine adds at most one to IncompletePasses.
        complete = analysis->Visitor->AnalyseGraph(*analysis->Graph, *analysis->Initial, true);
        ++figures.SecondPasses;
    }
    if (!complete)
        ++figures.IncompletePasses;
    ++figures.Routines;
    figures.GuardHits += static_cast<std::size_t>(analysis->Visitor->GuardHits());
    // Also runs after an incomplete pass. The analysis ends with this function, so the callback
    // must not keep a reference to its table.
    if (after)
        after(*routine, *analysis->Table);
}

void TypeEveryRoutineOver(const std::shared_ptr<nodes::AstSourceUnit>& unit,
                          const std::shared_ptr<const nodes::tables::ITables>& tables, ExpressionFigures& figures,
                          Passes passes, const AnalysedRoutine& after) {
    for (const auto& routine : EveryRoutine(*unit))
        TypeRoutineOver(routine, tables, figures, passes, [&](const IRoutine& analysed, const LocalsTable& table) {
            // Counted before the callback runs, so the caller's figures already include this
            // routine when it is called.
            CountExpressions(analysed, table.Context(), figures);
            if (after)
                after(analysed, table);
        });
}

void AppendMaskTexts(const IRoutine& routine, const LocalsTable& table, std::vector<std::string>& texts) {
    ForEachOwnExpression(routine, [&](Expression& expression) {
        texts.push_back(MaskText(table, nodes::typeref::TypeRefMask(expression.TypeRefMask())));
    });
}

std::string PackageOf(const std::string& path) {
    const std::string php = "/usr/share/php/";
    // Tested before the plain share prefix, which such a path also starts with.
    // /usr/share/php/Foo/a.php gives php/Foo; a file directly in the folder gives php/ and its own
    // name.
    if (path.rfind(php, 0) == 0) {
        const std::size_t end = path.find('/', php.size());
        return "php/" + path.substr(php.size(), end == std::string::npos ? std::string::npos : end - php.size());
    }
    const std::string share = "/usr/share/";
    const std::size_t start = path.rfind(share, 0) == 0 ? share.size() : 0;
    // For /usr/share/wordpress/a.php start is 11 and the next slash is at 20, so nine characters
    // remain: wordpress. With no slash left, substr stops at the end.
    return path.substr(start, path.find('/', start) - start);
}

std::map<std::string, std::vector<std::string>> CorpusPackages() {
    std::map<std::string, std::vector<std::string>> packages;
    for (std::string& file : quorvale::testing::CorpusFiles())
        packages[PackageOf(file)].push_back(std::move(file));
    return packages;
}

std::map<std::string, MixedCount> ReadMixedCounts(const std::string& path) {
    std::map<std::string, MixedCount> counts;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream row(line);
        // The bar that opens a row makes cell 0 empty, so the package is cell 1, the expressions
        // cell 4 and the mixed ones cell 5.
        for (std::string cell; std::getline(row, cell, '|');) {
            const std::size_t first = cell.find_first_not_of(' ');
            cells.push_back(first == std::string::npos ? ""
                                                       : cell.substr(first, cell.find_last_not_of(' ') - first + 1));
        }
        MixedCount count;
        // Header and separator rows drop out here, as their count cells hold no number. The size
        // check has to come before the cells are indexed.
        if (cells.size() < 6 || cells[1].empty() || std::sscanf(cells[4].c_str(), "%zu", &count.Expressions) != 1 ||
            std::sscanf(cells[5].c_str(), "%zu", &count.Mixed) != 1)
            continue;
        counts[cells[1]] = count;
    }
    return counts;
}

std::string Percent(std::size_t part, std::size_t whole) {
    char text[32];
    // A whole of zero gives 0.0 % instead of a division by zero; 123 of 1000 gives 12.3 %.
    std::snprintf(text, sizeof text, "%.1f %%", whole ? 100.0 * static_cast<double>(part) / whole : 0.0);
    return text;
}

} // namespace quorvale::php::controlflow::analysis::testing
