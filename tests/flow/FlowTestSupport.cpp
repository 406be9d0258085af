/*
 * Turns PHP text into parsed units and routines for the flow tests, and analyses or counts what is
 * in them. Parse makes a lone unit, while FlowProject::Add makes one that knows its project and
 * stores it there. Elements flattens a tree into a list with parents before children, and the
 * lookups by name, position or kind search that list and depend on its order. Routines found this
 * way go to LiteralsVisitor, a small analysis for testing the engine, or to the functions that add
 * up figures over whole files. Elements are handed out as plain pointers into the tree, so the
 * unit has to outlive them.
 */
#include "FlowTestSupport.h"

#include "DeclarationOracleSupport.h"

#include "flow/FlowAnalysis.h"
#include "flow/RoutineAnalysis.h"
#include "library/SemanticModelHooks.h"
#include "library/nodes/LibraryNode.h"
#include "library/provider/LibraryNodesProvider.h"
#include "nodes/AstHelpers.h"
#include "nodes/PhpNodesFactory.h"
#include "nodes/Routines.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Utf.h"
#include "types/ExpressionValue.h"
#include "types/cfg/ControlFlowGraph.h"
#include "types/errors/ErrorSink.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quorvale::php::controlflow::analysis::testing {

using namespace syntax::ast;

namespace {

class Collector final : public syntax::TreeVisitor {
public:
    std::vector<LangElement*> Found;
    // Records the element before going into its children, which puts a parent ahead of everything
    // inside it. Absent children arrive as null and are dropped, so the list holds no null
    // pointers.
    void VisitElement(LangElement* element) override {
        if (!element)
            return;
        Found.push_back(element);
        TreeVisitor::VisitElement(element);
    }
};

} // namespace

std::vector<LangElement*> Elements(LangElement& root) {
    Collector collector;
    collector.VisitElement(&root);
    return collector.Found;
}

// Keeps the last match. Since parents come before their children in the list, that is the deepest
// element holding the position. Both ends of a span count, so where spans 0 to 3 and 3 to 6 touch,
// position 3 gives the later element.
const LangElement* InnermostElementAt(const ParsedCode& parsed, int32_t position) {
    const LangElement* element = nullptr;
    for (LangElement* candidate : Elements(parsed.Root())) {
        const syntax::Span span = candidate->Span();
        if (span.IsValid() && span.Start() <= position && position <= span.End())
            element = candidate;
    }
    return element;
}

// Parses without a project. The error sink is local and dropped, so a snippet with syntax errors
// is still returned as long as a tree came out of it; only a missing tree throws.
ParsedCode Parse(std::u16string code, std::u16string path) {
    errors::ErrorSink sink;
    std::unique_ptr<nodes::AstSourceUnit> unit;
    std::unique_ptr<nodes::PhpNodesFactory> factory;
    nodes::AstHelpers::CreateUnit(std::move(code), std::move(path), &sink, unit, factory,
                                  syntax::LanguageFeatures::PhpLevel84);
    unit->Parse(*factory, sink);
    nodes::AstHelpers::FinalizeSourceUnitProperties(*unit, nullptr, factory.get());
    if (!unit->Ast())
        throw std::runtime_error("the snippet does not parse");
    return ParsedCode{std::shared_ptr<nodes::AstSourceUnit>(std::move(unit))};
}

// The reference is into the unit's tree, so it is good for as long as Unit is held. Parse throws
// when there is no tree, so its results can always be dereferenced here.
GlobalCode& ParsedCode::Root() const {
    return *Unit->Ast();
}

// Returns the first match in source order, so when two classes have a method of the same name the
// one written first wins. Throwing instead of returning null makes a misspelt name in a test fail
// at once.
std::shared_ptr<const IRoutine> ParsedCode::Routine(std::u16string_view name, int index) const {
    if (name == u"{main}")
        return RoutineFactory::CreateRoutine(Root());
    int closures = 0;
    for (LangElement* element : Elements(Root())) {
        if (auto* function = dynamic_cast<FunctionDecl*>(element); function && function->Name().Name() == name)
            return RoutineFactory::CreateRoutine(*function);
        if (auto* method = dynamic_cast<MethodDecl*>(element); method && method->Name().Value().View() == name)
            return RoutineFactory::CreateRoutine(*method);
        if (auto* hook = dynamic_cast<PropertyHookDecl*>(element); hook && hook->Name().Name() == name)
            return RoutineFactory::CreateRoutine(*hook);
        // Counts the closures passed so far, from zero: index 1 skips the first and returns the
        // second. A closure nested in another is counted right after the outer one starts, before
        // any closure that follows it.
        if (auto* lambda = dynamic_cast<LambdaFunctionExpr*>(element); lambda && name == u"{closure}")
            if (closures++ == index)
                return RoutineFactory::CreateRoutine(*lambda);
    }
    throw std::runtime_error("no such routine");
}

namespace {

/// The built-in library as the one reference of a project.
class LibraryReferences final : public nodes::project::IProjectReferences {
public:
    nodes::project::ReferenceList References() const override {
        // The hooks are installed before the library is asked for its book. If there is no book
        // the list is empty, and the project simply has no references.
        library::InstallSemanticModelHooks();
        std::shared_ptr<const library::LibraryNode> standard;
        if (!library::LibraryNodesProvider::Instance().TryGetBook(u"", standard))
            return {};
        return {standard->AsReference()};
    }
    utils::EventSource<const nodes::project::ReferencesChangedEventArgs&>& ReferencesChanged() const override {
        return changed_;
    }

private:
    // Mutable because the const accessor hands out a non-const reference to it.
    mutable utils::EventSource<const nodes::project::ReferencesChangedEventArgs&> changed_;
};

} // namespace

std::vector<std::shared_ptr<nodes::project::IProjectReferences>> FlowProject::ResolveReferences() const {
    if (!withLibrary_)
        return {};
    return {std::make_shared<LibraryReferences>()};
}

// Covers functions and methods only and gives null when nothing matches, unlike
// ParsedCode::Routine, which also knows hooks and closures and throws.
std::shared_ptr<const IRoutine> RoutineNamed(const nodes::GlobalCodeNode& file, std::u16string_view name) {
    // Elements takes a non-const root, hence the cast. The walk only collects pointers and changes
    // nothing in the tree.
    for (LangElement* element : Elements(*const_cast<LangElement*>(file.Element()))) {
        if (auto* function = dynamic_cast<FunctionDecl*>(element); function && function->Name().Name() == name)
            return RoutineFactory::CreateRoutine(*function);
        if (auto* method = dynamic_cast<MethodDecl*>(element); method && method->Name().Value().View() == name)
            return RoutineFactory::CreateRoutine(*method);
    }
    return nullptr;
}

// Disposing here happens while the object is still a whole FlowProject; in a base destructor
// virtual calls would no longer reach its overrides. The check lets a test dispose of the project
// itself beforehand.
FlowProject::~FlowProject() {
    if (!IsDisposed())
        Dispose();
}

// The project must already be held by a shared_ptr, or `shared_from_this` throws. That is why
// projects are made through Create or CreateWithLibrary and not on the stack.
std::shared_ptr<nodes::AstSourceUnit> ParseInProject(const nodes::project::containers::ProjectContainer& project,
                                                     std::u16string path, const std::u16string& code,
                                                     syntax::LanguageFeatures level) {
    errors::ErrorSink sink;
    std::unique_ptr<nodes::AstSourceUnit> unit;
    std::unique_ptr<nodes::PhpNodesFactory> factory;
    nodes::AstHelpers::CreateUnit(code, std::move(path), &sink, unit, factory, level);
    unit->Parse(*factory, sink);
    // A unit keeps its project weakly, so it is handed the project's owner.
    nodes::AstHelpers::FinalizeSourceUnitProperties(
        *unit, std::static_pointer_cast<const nodes::project::IProject>(project.shared_from_this()), factory.get());
    return unit;
}

std::shared_ptr<const nodes::GlobalCodeNode> FlowProject::Add(std::u16string path, std::u16string code,
                                                              syntax::LanguageFeatures level) {
    // The path is moved but the code is not, because the same text is passed on to UpdateNode
    // below.
    std::shared_ptr<const syntax::CodeSourceUnit> shared = ParseInProject(*this, std::move(path), code, level);
    auto node = nodes::GlobalCodeNode::GetNode(shared);
    UpdateNode(node, std::u16string_view(code), nodes::project::ContainerUpdateFlags::None);
    return node;
}

void LiteralsVisitor::VisitValueAssignEx(ValueAssignEx& x) {
    // The right side goes first, so `$x = $y = 1` records `$y` before `$x`. The target itself is
    // not visited, so a variable that is only written to is not marked as used.
    VisitElement(x.RValue());
    auto* target = NodeCast<DirectVarUse>(x.Target());
    // Only a plain local variable is tracked. For a property or another kind of target the visit
    // ends here, with no type set and nothing recorded.
    if (!target || target->IsMemberOf())
        return;
    auto& context = Table().Context();
    nodes::typeref::TypeRefMask mask = nodes::typeref::TypeRefMask::Mixed();
    ExpressionValue::Value value;
    if (ExpressionValue::TryGetValue(x.RValue(), value)) {
        // Ordered by the variant's index: null, int, double, bool, string. For `$x = 1` the index
        // is 1, which picks the int mask. A right side without a known value keeps the mixed mask
        // from above.
        const nodes::typeref::TypeRefMask byKind[] = {context.GetNullTypeMask(), context.GetIntTypeMask(),
                                                      context.GetDoubleTypeMask(), context.GetBooleanTypeMask(),
                                                      context.GetStringTypeMask()};
        mask = byKind[value.index()];
    }
    State().SetVar(target->Variable().View(), mask);
    Assignments.emplace_back(std::u16string(target->Variable().View()), IsLatePhase());
}

// A name used as a member is not a local variable, so it marks nothing.
void LiteralsVisitor::VisitDirectVarUse(DirectVarUse& x) {
    if (!x.IsMemberOf())
        State().SetVarUsed(x.Variable().View());
}

void LiteralsVisitor::VisitDirectFcnCall(DirectFcnCall& x) {
    // The arguments are visited first, so variables used in them are marked even when there is no
    // chain and the call is not followed.
    TreeVisitor::VisitDirectFcnCall(x);
    if (!Chain())
        return;
    const LangElement* element = Table().Routine()->Element();
    // `$this->m()` names a method of the same class, `g()` a function of the file.
    const LangElement* candidate = nullptr;
    if (x.IsMemberOf()) {
        if (const auto* type = LookupContainingElement<TypeDecl>(element))
            for (TypeMemberDecl* member : type->Members())
                if (auto* method = NodeCast<MethodDecl>(member); method && method->Name() == x.SimpleName())
                    candidate = method;
    } else if (const auto* root = LookupContainingElement<GlobalCode>(element)) {
        // Searches the whole file, nested functions included, and keeps the first declaration of
        // that name.
        for (LangElement* each : Elements(const_cast<GlobalCode&>(*root)))
            if (auto* function = dynamic_cast<FunctionDecl*>(each);
                function && function->Name().Name() == x.SimpleName() && !candidate)
                candidate = function;
    }
    // The called routine is analysed with this visitor's tables and on its chain, so a call that
    // leads back to a routine already being analysed can be seen there. When that analysis fails,
    // the caller asks for another pass.
    if (candidate && !FlowAnalysis::AnalyseRoutine(RoutineFactory::CreateRoutine(*candidate), Tables(), *Chain()))
        SetRequires2ndPass();
}

void LiteralsVisitor::VisitCFG(ControlFlowGraph& graph) {
    ++Passes;
    AnalysisVisitor::VisitCFG(graph);
}

// Global code is put in by hand at the front; the loop adds only functions, methods, hooks and
// closures, so it is not listed twice. Methods and hooks without a body, such as abstract ones,
// are left out because they have no statements to analyse.
std::vector<std::shared_ptr<const IRoutine>> EveryRoutine(const nodes::AstSourceUnit& unit) {
    std::vector<std::shared_ptr<const IRoutine>> routines{RoutineFactory::CreateRoutine(*unit.Ast())};
    for (LangElement* element : Elements(*unit.Ast())) {
        if (auto* method = dynamic_cast<MethodDecl*>(element); method && !method->Body())
            continue;
        if (auto* hook = dynamic_cast<PropertyHookDecl*>(element); hook && !hook->Body())
            continue;
        if (dynamic_cast<FunctionDecl*>(element) || dynamic_cast<MethodDecl*>(element) ||
            dynamic_cast<PropertyHookDecl*>(element) || dynamic_cast<LambdaFunctionExpr*>(element))
            routines.push_back(RoutineFactory::CreateRoutine(*element));
    }
    return routines;
}

void AnalyseEveryRoutine(const std::shared_ptr<nodes::AstSourceUnit>& unit, CorpusFigures& figures) {
    ++figures.Files;
    for (const auto& routine : EveryRoutine(*unit)) {
        std::unique_ptr<LocalsState> initial;
        auto table = LocalsTable::Create(routine, nullptr, initial);
        // The cast to a reference throws if a routine is not a RoutineBase, which is where the
        // statements come from.
        auto graph = ControlFlowGraph::Build(dynamic_cast<const RoutineBase&>(*routine).Statements());
        AnalysisVisitor visitor(*table);
        // An incomplete pass is counted but not skipped: its locals, visits and guard hits still
        // go into the totals below.
        if (!visitor.AnalyseGraph(*graph, *initial, false))
            ++figures.IncompletePasses;
        ++figures.Routines;
        figures.Locals += table->Vars().size();
        figures.BlockVisits += visitor.BlockVisits();
        figures.GuardHits += static_cast<std::size_t>(visitor.GuardHits());
        // One message per routine, however many times the guard was hit; the number of hits is in
        // GuardHits.
        if (visitor.GuardHits() > 0)
            figures.Failures.push_back(text::Utf16ToUtf8(unit->FilePath()) + ": a block hit the guard");
    }
}

// Sums field by field, so a counter added to the struct needs a line here as well, or merged
// totals will leave it out.
void ExpressionFigures::Add(const ExpressionFigures& other) {
    Routines += other.Routines;
    IncompletePasses += other.IncompletePasses;
    SecondPasses += other.SecondPasses;
    GuardHits += other.GuardHits;
    Expressions += other.Expressions;
    Mixed += other.Mixed;
    Unvisited += other.Unvisited;
}

namespace {

/// The expressions of one routine's own body.
class OwnExpressions final : public syntax::TreeVisitor {
public:
    explicit OwnExpressions(const std::function<void(Expression&)>& visit) : visit_(visit) {}
    // An expression is reported before the walk decides whether to go deeper. A closure therefore
    // counts as one expression of the routine it stands in, while everything inside it is left to
    // the closure's own routine.
    void VisitElement(LangElement* element) override {
        if (!element)
            return;
        if (auto* expression = dynamic_cast<Expression*>(element))
            visit_(*expression);
        if (dynamic_cast<LambdaFunctionExpr*>(element) || dynamic_cast<FunctionDecl*>(element) ||
            dynamic_cast<TypeDecl*>(element))
            return;
        TreeVisitor::VisitElement(element);
    }

private:
    // Only a reference to the caller's function, so the walker must not outlive the call that made
    // it.
    const std::function<void(Expression&)>& visit_;
};

} // namespace

// Starts from the statements and not from the routine's own element. That element would be a
// function or closure, and the walk would stop at it straight away.
void ForEachOwnExpression(const IRoutine& routine, const std::function<void(Expression&)>& visit) {
    OwnExpressions walk(visit);
    for (Statement* statement : dynamic_cast<const RoutineBase&>(routine).Statements())
        walk.VisitElement(statement);
}

void TypeEveryRoutine(const std::shared_ptr<nodes::AstSourceUnit>& unit, ExpressionFigures& figures) {
    TypeEveryRoutineOver(unit, nullptr, figures, Passes::First);
}

// Meaningful only after the routine has been analysed, since it reads the masks left on the
// expressions. Zero is tested before mixed, so an expression lands in at most one of the two
// groups. Of 10 expressions with 2 unvisited and 3 mixed, the remaining 5 have a definite type.
void CountExpressions(const IRoutine& routine, const typeref::TypeRefContext& context, ExpressionFigures& figures) {
    ForEachOwnExpression(routine, [&](Expression& expression) {
        const nodes::typeref::TypeRefMask mask(expression.TypeRefMask());
        ++figures.Expressions;
        if (mask.Value == 0)
            ++figures.Unvisited;
        else if (mask.IsMixed() || context.IsMixed(mask))
            ++figures.Mixed;
    });
}

std::shared_ptr<nodes::AstSourceUnit> ParseCorpusFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Checked before the conversion to UTF-16, so files in other encodings are left out instead of
    // being analysed as garbled text.
    if (!text::IsValidUtf8(bytes))
        return nullptr;
    // Parse throws when no tree comes out. Here that becomes null, so a run over many files can
    // pass over one that does not parse.
    try {
        return Parse(text::Utf8ToUtf16(bytes), text::Utf8ToUtf16(path)).Unit;
    } catch (const std::runtime_error&) {
        return nullptr;
    }
}

std::string MaskText(const LocalsTable& table, nodes::typeref::TypeRefMask mask) {
    return text::Utf16ToUtf8(table.Context().ToString(mask, false, false, true));
}

} // namespace quorvale::php::controlflow::analysis::testing
