// Parsed snippets for the flow tests: a unit, its routines found by name, and
// masks written as text.
#pragma once

#include "flow/AnalysisVisitor.h"
#include "flow/LocalsTable.h"
#include "nodes/AstSourceUnit.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/RoutineFactory.h"
#include "project/container/ProjectContainer.h"
#include "syntax/LanguageFeatures.h"
#include "syntax/ast/LangElement.h"
#include "types/nodes/TableInterfaces.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvale::php::controlflow::analysis::testing {

struct ParsedCode {
    std::shared_ptr<nodes::AstSourceUnit> Unit;

    /// The routine of the function, method or hook named `name`, of the
    /// `index`-th closure when `name` is "{closure}", of global code for "{main}".
    std::shared_ptr<const IRoutine> Routine(std::u16string_view name, int index = 0) const;
    /// Every element of the tree of type T, in source order.
    template <class T>
    std::vector<T*> All() const;
    syntax::ast::GlobalCode& Root() const;
};

ParsedCode Parse(std::u16string code, std::u16string path = u"/test/flow.php");

/// Types `$x = <literal>` and nothing else; remembers each assignment with
/// whether the late phase made it. A call `g()` of a function of the same
/// file analyses it on the visitor's chain, and a failure asks for a second pass.
class LiteralsVisitor : public AnalysisVisitor {
public:
    LiteralsVisitor(LocalsTable& table, std::stop_token stop = {}) : AnalysisVisitor(table, std::move(stop)) {}
    std::vector<std::pair<std::u16string, bool>> Assignments;
    int32_t Passes = 0;

    void VisitValueAssignEx(syntax::ast::ValueAssignEx& x) override;
    void VisitDirectVarUse(syntax::ast::DirectVarUse& x) override;
    void VisitDirectFcnCall(syntax::ast::DirectFcnCall& x) override;
    void VisitCFG(ControlFlowGraph& graph) override;
};

/// Tables that answer nothing, of a version the test sets.
class VersionedTables final : public nodes::tables::EmptyTables {
public:
    explicit VersionedTables(int32_t version) : version_(version) {}
    int32_t Version() const override { return version_; }

private:
    int32_t version_;
};

/// A project of files parsed from text; each file's unit knows the project,
/// so analyses of its routines run over the project's tables.
class FlowProject final : public nodes::project::containers::ProjectContainer {
    struct Token {};

public:
    explicit FlowProject(Token, bool withLibrary = false) : withLibrary_(withLibrary) {}
    ~FlowProject() override;
    static std::shared_ptr<FlowProject> Create() { return std::make_shared<FlowProject>(Token{}); }
    /// A project that also references the built-in library, as a workspace does.
    static std::shared_ptr<FlowProject> CreateWithLibrary() { return std::make_shared<FlowProject>(Token{}, true); }

    text::SharedString ProjectName() const override { return text::SharedString::Make(u"flow"); }
    text::SharedString ProjectDir() const override { return {}; }
    bool EnableComposerNodes() const override { return false; }
    bool EnableFileWatcher() const override { return false; }

    /// Parses and stores the file.
    std::shared_ptr<const nodes::GlobalCodeNode>
    Add(std::u16string path, std::u16string code,
        syntax::LanguageFeatures level = syntax::LanguageFeatures::PhpLevel84);

protected:
    std::vector<std::shared_ptr<nodes::project::IProjectReferences>> ResolveReferences() const override;

private:
    bool withLibrary_ = false;
};

/// `code` parsed as the file `path` of the project, whose unit knows the project.
std::shared_ptr<nodes::AstSourceUnit>
ParseInProject(const nodes::project::containers::ProjectContainer& project, std::u16string path,
               const std::u16string& code, syntax::LanguageFeatures level = syntax::LanguageFeatures::PhpLevel84);

/// The function or method of the file named `name`; null when none is.
std::shared_ptr<const IRoutine> RoutineNamed(const nodes::GlobalCodeNode& file, std::u16string_view name);

/// What analysing every routine of some files found.
struct CorpusFigures {
    std::size_t Files = 0;
    std::size_t Routines = 0;
    std::size_t Locals = 0;
    std::size_t Blocks = 0;
    int64_t BlockVisits = 0;
    std::size_t GuardHits = 0;
    std::size_t IncompletePasses = 0;
    std::vector<std::string> Failures;
};

/// Every routine of the unit (global code, functions, methods, hooks with a
/// body, closures): its locals table and one pass of the base engine.
void AnalyseEveryRoutine(const std::shared_ptr<nodes::AstSourceUnit>& unit, CorpusFigures& figures);

/// What typing every routine of some files found: the expressions of the
/// routines' own bodies (nested closures, functions and classes are their
/// own routines), by what their masks say after the routine's analysis.
struct ExpressionFigures {
    std::size_t Routines = 0;
    std::size_t IncompletePasses = 0;
    std::size_t SecondPasses = 0;
    std::size_t GuardHits = 0;
    std::size_t Expressions = 0;
    std::size_t Mixed = 0;
    /// Expressions the analysis never reached (no mask at all).
    std::size_t Unvisited = 0;
    void Add(const ExpressionFigures& other);
};

/// The routines of the unit (global code, functions, methods, hooks with a
/// body, closures), in source order.
std::vector<std::shared_ptr<const IRoutine>> EveryRoutine(const nodes::AstSourceUnit& unit);

/// Calls `visit` for each expression of the routine's own body (nested
/// closures, functions and classes are their own routines), in walk order.
void ForEachOwnExpression(const IRoutine& routine, const std::function<void(syntax::ast::Expression&)>& visit);

/// Counts the expressions of the routine's own body by their masks, which
/// belong to `context` (the routine's table's).
void CountExpressions(const IRoutine& routine, const typeref::TypeRefContext& context, ExpressionFigures& figures);

/// One first pass of the visitor every analysis gets over each routine of
/// the unit, then its expressions counted.
void TypeEveryRoutine(const std::shared_ptr<nodes::AstSourceUnit>& unit, ExpressionFigures& figures);

/// Parses a corpus file the way the server does; null when it is no UTF-8 text.
std::shared_ptr<nodes::AstSourceUnit> ParseCorpusFile(const std::string& path);

/// A mask as the PHPDoc text that reads it back ("int|string").
std::string MaskText(const LocalsTable& table, nodes::typeref::TypeRefMask mask);

/// The elements of the tree in source order, each once.
std::vector<syntax::ast::LangElement*> Elements(syntax::ast::LangElement& root);

/// The innermost element whose span holds `position`; null when none does.
const syntax::ast::LangElement* InnermostElementAt(const ParsedCode& parsed, int32_t position);

template <class T>
std::vector<T*> ParsedCode::All() const {
    std::vector<T*> found;
    for (syntax::ast::LangElement* element : Elements(Root()))
        if (auto* typed = dynamic_cast<T*>(element))
            found.push_back(typed);
    return found;
}

} // namespace quorvale::php::controlflow::analysis::testing
