// The frame of the analysis over the declarations and its statement rules:
// one pass and how the routine ends, `include` results, narrowing by a bare
// variable and by `instanceof`, `yield`, `catch`, `match` arms and inline
// `@var` comments.
#include "flow/TablesAnalysisVisitor.h"

#include "flow/LocalsTable.h"
#include "flow/PseudoConstEvaluator.h"
#include "library/nodes/WellKnownLibraryTables.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/Routines.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/SimpleTags.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/ExpectedRoutineDocType.h"
#include "types/ExpressionValue.h"
#include "types/ITypeRef.h"
#include "types/NoReturnsFlagsProperty.h"
#include "types/PathUtils.h"
#include "types/PhpEnvironmentProjectExtensions.h"
#include "types/RoutineHelpers.h"
#include "types/TypeHelpers.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefContextExtensions.h"
#include "types/TypeRefMaskParser.h"
#include "types/errors/CommonError.h"
#include "types/errors/Err.h"
#include "types/nodes/AnalysisExtensionInterfaces.h"
#include "types/nodes/DynamicTablesInterfaces.h"

#include <algorithm>
#include <bit>

namespace quorvale::php::controlflow::analysis {

using namespace syntax::ast;
using nodes::NoReturnFlags;
using nodes::typeref::TypeRefMask;
using typeref::TypeRefContextExtensions;

namespace {

// Any text other than "Throwable" is answered with the name of Exception, so callers pass only
// these two.
const syntax::QualifiedName& NameOf(std::u16string_view text) {
    // Built once per name: the catch rule asks for these on every catch block.
    static const syntax::QualifiedName throwable{syntax::Name(std::u16string_view(u"Throwable"))};
    static const syntax::QualifiedName exception{syntax::Name(std::u16string_view(u"Exception"))};
    return text == u"Throwable" ? throwable : exception;
}

/// The class a reference names: a plain or translated class reference.
const syntax::QualifiedName* ClassNameOf(const TypeRef& type) {
    // The answer points into the node and is valid only as long as the node is. Other kinds of
    // reference, such as a union, give null.
    if (const auto* named = NodeCast<ClassTypeRef>(&type))
        return &named->ClassName();
    if (const auto* translated = NodeCast<TranslatedTypeRef>(&type))
        return &translated->ClassName();
    return nullptr;
}

/// Whether PHP resolves `path` without the include path: absolute, with a
/// drive, a scheme, or explicitly relative to the current folder.
bool IsRooted(std::u16string_view path) noexcept {
    if (path.empty())
        return false;
    if (path[0] == u'/' || path[0] == u'\\')
        return true;
    if (path.size() >= 2 && path[1] == u':')
        return true;
    // A path such as `./lib.php` passes none of these tests, so IncludedFileResult tries it under
    // the script's folder first.
    return path.find(u"://") != std::u16string_view::npos;
}

/// `a/./b/../c` as `a/c`, separators kept as "/".
std::u16string Normalize(std::u16string_view path) {
    // The parts are views into the argument, so nothing is copied until the result is put
    // together.
    std::vector<std::u16string_view> parts;
    const bool absolute = !path.empty() && (path[0] == u'/' || path[0] == u'\\');
    std::size_t start = 0;
    // The bound is inclusive so that the tail behind the last separator is handled too; an empty
    // tail adds no part.
    while (start <= path.size()) {
        std::size_t end = path.find_first_of(u"/\\", start);
        if (end == std::u16string_view::npos)
            end = path.size();
        const std::u16string_view part = path.substr(start, end - start);
        if (part == u"..") {
            // A parent step removes the part before it. Where there is none, an absolute path
            // drops the step and a relative one keeps it: `/../a` becomes `/a`, and `a/../../b`
            // becomes `../b`.
            if (!parts.empty() && parts.back() != u"..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::u16string result = absolute ? u"/" : u"";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result += u'/';
        result += parts[i];
    }
    return result;
}

/// The URI form of a local path: "file:///C:/x" for a drive path,
/// "file:///x" for a POSIX one.
std::u16string FileUri(std::u16string_view path) {
    std::u16string uri(path);
    std::replace(uri.begin(), uri.end(), u'\\', u'/');
    return (uri.starts_with(u"/") ? u"file://" : u"file:///") + uri;
}

/// The doc comment before the statement that holds `element` (the
/// statement, its expression or an assignment's target may carry it).
const doccomments::DocBlock* StatementDocBlock(const LangElement* element) {
    // Climbs from the inside out, so the nearest comment wins. The statement itself is still asked
    // before the loop stops, but nothing around it is, which keeps the doc comment of an enclosing
    // function from being taken for an inline one.
    for (const LangElement* holder = element; holder; holder = holder->ContainingElement()) {
        if (const auto* block =
                dynamic_cast<const doccomments::DocBlock*>(doccomments::DocCommentExtensions::GetPHPDoc(holder)))
            return block;
        if (NodeCast<Statement>(holder))
            break;
    }
    return nullptr;
}

} // namespace

// Needs tables and a table that has a routine, and throws otherwise. The checks run before
// anything is read through the tables, and they test the member because the parameter has already
// been moved from. The frame is taken by value, so its parts can be moved out; what it leaves
// unset gets a default here.
TablesAnalysisVisitor::TablesAnalysisVisitor(LocalsTable& table, std::shared_ptr<const nodes::tables::ITables> tables,
                                             bool checks, std::stop_token stop, Frame frame)
    : ExpressionAnalysisVisitor(table, std::move(stop)), tables_(std::move(tables)), checks_(checks) {
    if (!tables_)
        throw ArgumentException("tables");
    if (!table.Routine())
        throw ArgumentException("routine");
    // Both are views obtained from the tables, which this visitor keeps alive through its shared
    // pointer.
    dynamicTables_ = tables_->AsDynamicTables();
    extension_ = tables_->AsCfgAnalysisExtension();
    chain_ = frame.Chain;
    SetContext(tables_, chain_);
    if (frame.Closures)
        SetLambdaHandler(std::move(frame.Closures));
    environmentId_ = frame.Environment ? std::move(*frame.Environment)
                                       : tables::PhpEnvironmentProjectExtensions::EnvironmentIdOrDefault(*tables_);
    // The library's instance lives for the process: held without owning it.
    wellKnown_ = frame.WellKnown
                     ? std::move(frame.WellKnown)
                     : std::shared_ptr<const nodes::tables::ITables>(std::shared_ptr<const nodes::tables::ITables>(),
                                                                     &library::WellKnownLibraryTables::Instance());
}

TablesAnalysisVisitor::TablesAnalysisVisitor(LocalsTable& table, std::shared_ptr<const nodes::tables::ITables> tables,
                                             bool checks, std::stop_token stop)
    : TablesAnalysisVisitor(table, std::move(tables), checks, std::move(stop), Frame()) {}

TablesAnalysisVisitor::~TablesAnalysisVisitor() = default;

// The graph is fetched on first use and kept, so a routine that raises no question about classes
// never asks for it.
ClassRefGraph& TablesAnalysisVisitor::ClassGraph() {
    if (!graph_)
        graph_ = ClassRefGraph::Get(tables_);
    return *graph_;
}

// One pass.

void TablesAnalysisVisitor::VisitCFG(ControlFlowGraph& graph) {
    // The steps have a fixed order: dynamic properties are begun, a constructor's initial
    // assignments are looked at, the graph is walked, and the properties are published. Only a
    // finished, final pass goes on to judge the exits.
    BeginDynamicProperties();
    const auto routine = Table().Routine();
    if (const auto* method = routine ? NodeCast<MethodDecl>(routine->Element()) : nullptr;
        method && method->Name() == syntax::Name::SpecialMethodNames::Construct())
        AnalyzeCtorInit(*method);
    AnalysisVisitor::VisitCFG(graph);
    // Also after a provisional pass: what it wrote is what other routines
    // read until the second pass writes again.
    PublishDynamicProperties();
    // A stopped walk has seen only part of the graph, so nothing may be concluded from it about
    // how the routine ends.
    if (IsStopped())
        return;
    // A provisional first pass is analysed again: what it found of the exits
    // is not final.
    if (SecondPassDue())
        return;
    // One search serves both the stored flags and the exit check, so the two agree on which blocks
    // can be reached.
    const UnreachableBlockVisitor::Result result =
        UnreachableBlockVisitor::CollectUnreachableBlocks(graph, &Redirects());
    HandleUnreachableBlocks(result);
    if (IsCheckVisitor())
        CheckExitPaths(graph, result);
}

// The second pass always answers false, so this test cannot ask for a third. In the first pass
// either this routine's own need or an incomplete nested analysis noted on the chain is enough.
bool TablesAnalysisVisitor::SecondPassDue() const noexcept {
    if (IsSecondPass())
        return false;
    const AnalysisChain* chain = Chain();
    return Requires2ndPass() || (chain && chain->HasFlag(AnalysisChain::NestedIncomplete));
}

// Records on the routine's syntax element how its calls end. For a function whose body is a single
// throw, the exception exit is reached and the normal exit is not, so it gets Throws and
// NeverReturnsHard. A method gets the soft form instead, since a call may land in an override that
// does return.
void TablesAnalysisVisitor::HandleUnreachableBlocks(const UnreachableBlockVisitor::Result& result) {
    const auto routine = Table().Routine();
    if (!routine || !routine->Element())
        return;
    NoReturnFlags flags = NoReturnFlags::None;
    if (result.ExceptionExitReached)
        flags = flags | NoReturnFlags::Throws;
    // A search cut short may have missed the path that returns; a generator's
    // call returns its generator however its body ends.
    if (result.ExitUnreachable && !result.Overflow && routine->Kind() != RoutineKind::GlobalCode && !Table().HasYield())
        flags = flags | (routine->Kind() == RoutineKind::Method ? NoReturnFlags::NeverReturnsSoft
                                                                : NoReturnFlags::NeverReturnsHard);
    // The table hands out its element as const, but the flags live on that element. With no flag
    // to add, the property is not created at all.
    if (flags != NoReturnFlags::None)
        helpers::NoReturnsFlagsProperty::GetOrAdd(const_cast<LangElement*>(routine->Element())).AddFlags(flags);
}

// include.

TypeRefMask TablesAnalysisVisitor::IncludedFileResult(std::u16string_view path) {
    // Gives the type of what an included file returns, or an empty mask when the file, its locals
    // table or a result type cannot be found. A rooted path has one candidate, any other up to
    // two. From a script in `/app/src`, the path `../lib/a.php` is tried as `/app/lib/a.php` and
    // then as written.
    const auto routine = Table().Routine();
    std::u16string candidates[2];
    std::size_t count = 0;
    // PHP tries the including script's folder after the include path; the
    // server's own current folder means nothing to the program.
    if (!IsRooted(path)) {
        ExpressionValue::Value folder;
        const syntax::SourceUnit* unit =
            routine && routine->Element() ? routine->Element()->ContainingSourceUnit() : nullptr;
        if (PseudoConstEvaluator::TryGetDirConst(unit, folder))
            if (const auto* text = std::get_if<std::u16string>(&folder))
                candidates[count++] = Normalize(*text + u"/" + std::u16string(path));
    }
    candidates[count++] = std::u16string(path);
    std::shared_ptr<const nodes::project::IFileInfo> file;
    for (std::size_t i = 0; i < count && !file; ++i) {
        // Each candidate is looked up as a path and then as a URI before the next one gets its
        // turn, so an earlier candidate wins in either form.
        file = tables_->GetFile(candidates[i]);
        if (!file)
            file = tables_->GetFile(FileUri(candidates[i]));
    }
    // A file that was not found and one that is no global code both end up null here. The node is
    // borrowed from `file`, which has to stay in scope while it is used.
    const auto* node = dynamic_cast<const nodes::GlobalCodeNode*>(file.get());
    if (!node)
        return {};
    const auto included = RoutineHelpers::GetLocalsTable(node->Routine());
    if (!included)
        return {};
    const TypeRefMask result = included->ResultType();
    if (!result.HasTypeBits())
        return {};
    // The bits of a mask are indexes into the types of one context, so the included file's mask
    // has to be carried over before it means anything in this routine.
    return Table().Context().AddToContext(included->Context(), result);
}

void TablesAnalysisVisitor::VisitIncludingEx(IncludingEx& x) {
    ExpressionAnalysisVisitor::VisitIncludingEx(x);
    // The included file runs in this scope and may assign any variable: one
    // not assigned yet may hold anything afterwards.
    const auto vars = Table().Vars();
    // Only plain locals without a value are touched; a variable that is already assigned keeps its
    // known type.
    for (int32_t i = 0; i < State().VarCount() && i < static_cast<int32_t>(vars.size()); ++i)
        if (vars[static_cast<std::size_t>(i)].Kind() == LocalKind::Local && !State().IsVarInitialized(i)) {
            State().SetVarInitialized(i, true);
            State().SetVarInternal(i, TypeRefMask::Mixed());
        }
    // As a statement of its own the include has no reader for its value, so the file lookup is
    // saved.
    if (NodeCast<ExpressionStmt>(x.ContainingElement()))
        return;
    ExpressionValue::Value value;
    if (!x.Target() || !ExpressionValue::TryGetValue(x.Target(), value))
        return;
    const auto* path = std::get_if<std::u16string>(&value);
    if (!path || path->empty())
        return;
    // Where this finds no type, the one the base visit gave the expression stays in place.
    TypeRefMask mask = IncludedFileResult(*path);
    if (!mask.HasTypeBits())
        return;
    // A file included before gives `true` to the `_once` forms.
    const auto kind = x.InclusionKind();
    // For a file that returns an array, `include` gives an array, while `include_once` gives an
    // array or a boolean.
    if (kind == IncludingEx::InclusionTypes::IncludeOnce || kind == IncludingEx::InclusionTypes::RequireOnce)
        mask =
            TypeRefContextExtensions::MergeMixedAware(Table().Context(), mask, Table().Context().GetBooleanTypeMask());
    SetMask(x, mask);
}

// Assignments, throws, foreach.

void TablesAnalysisVisitor::VisitValueAssignEx(ValueAssignEx& x) {
    // Access and branch are read before the base visit, because visiting the operands may change
    // both, while the check needs those that applied to the assignment itself.
    const Access access = CurrentAccess();
    const int32_t branch = CurrentBranch();
    ExpressionAnalysisVisitor::VisitValueAssignEx(x);
    if (IsCheckVisitor()) {
        CheckAssignment(x, access, branch);
        // For `.=` only the right operand is checked as a part of a concatenation; the target has
        // gone through CheckAssignment.
        if (x.Operation() == Operations::AssignAppend && x.RValue())
            CheckConcatExpression(x, *x.RValue());
    }
}

// Follows the same order as the assignment by value: access and branch are saved first, the check
// comes last.
void TablesAnalysisVisitor::VisitRefAssignEx(RefAssignEx& x) {
    const Access access = CurrentAccess();
    const int32_t branch = CurrentBranch();
    ExpressionAnalysisVisitor::VisitRefAssignEx(x);
    if (IsCheckVisitor())
        CheckAssignment(x, access, branch);
}

void TablesAnalysisVisitor::VisitThrowEx(ThrowEx& x) {
    ExpressionAnalysisVisitor::VisitThrowEx(x);
    if (IsCheckVisitor())
        CheckThrowExpression(x.Expression());
}

void TablesAnalysisVisitor::VisitCFGForeachMoveNextEdge(ForeachMoveNextEdge& edge) {
    // Here the check comes before the base visit, so it judges the loop in the state in which the
    // edge is met. The enumeree passed on may be null when the edge has no partner.
    if (IsCheckVisitor())
        CheckForeach(edge.EnumereeEdge() ? edge.EnumereeEdge()->Enumeree() : nullptr, edge.KeyVariable(),
                     edge.ValueVariable());
    ExpressionAnalysisVisitor::VisitCFGForeachMoveNextEdge(edge);
}

// Closures, echo, concatenation, pipes and parentheses, for the checks.

void TablesAnalysisVisitor::VisitLambdaFunctionExpr(LambdaFunctionExpr& x) {
    // The imports are judged where the closure is made, before they are taken.
    if (IsCheckVisitor())
        for (const FormalParam* variable : x.UseVariables())
            if (variable)
                CheckUseVar(*variable);
    ExpressionAnalysisVisitor::VisitLambdaFunctionExpr(x);
}

// The base visit comes first so that the operands have their types when the check reads them; the
// rules for concatenation and for strings with embedded variables keep to the same order.
void TablesAnalysisVisitor::VisitEchoStmt(EchoStmt& x) {
    ExpressionAnalysisVisitor::VisitEchoStmt(x);
    if (IsCheckVisitor())
        CheckEchoStmt(x);
}

void TablesAnalysisVisitor::VisitConcatEx(ConcatEx& x) {
    ExpressionAnalysisVisitor::VisitConcatEx(x);
    if (IsCheckVisitor())
        for (Expression* part : x.Expressions())
            if (part)
                CheckConcatExpression(x, *part);
}

void TablesAnalysisVisitor::VisitEncapsedExpression(EncapsedExpression& x) {
    ExpressionAnalysisVisitor::VisitEncapsedExpression(x);
    if (IsCheckVisitor())
        HandleEncapsedExpression(x);
}

// Adds checks only and sets no type. Of a pipe only the right side is examined, since that is the
// callable the left value is passed to.
void TablesAnalysisVisitor::HandleBinaryResolved(BinaryEx& x) {
    if (!IsCheckVisitor() || !x.Left() || !x.Right())
        return;
    if (x.Operation() == Operations::Concat) {
        CheckConcatExpression(x, *x.Left());
        CheckConcatExpression(x, *x.Right());
    } else if (x.Operation() == Operations::Pipe) {
        CheckPipeOperation(*x.Right());
    }
}

// A bare variable as a condition.

void TablesAnalysisVisitor::VisitDirectVarUse(DirectVarUse& x) {
    const Access access = CurrentAccess();
    const int32_t branch = CurrentBranch();
    ExpressionAnalysisVisitor::VisitDirectVarUse(x);
    // A name used as a member, as in `$a->b`, is not the local variable of that name, so neither
    // the check nor the narrowing may touch the local.
    if (x.IsMemberOf())
        return;
    if (IsCheckVisitor())
        CheckLocalVarAccess(x, access);
    // Narrowing applies only where the variable is known to be truthy. A write is left out,
    // because there the name is a target and not the value being tested.
    if (branch != 1 || (access.Value & Access::Write))
        return;
    const std::u16string_view name = x.Variable().View();
    const int32_t index = State().Common().IndexOf(name);
    if (index < 0 || name == u"this")
        return;
    auto& context = Table().Context();
    // In `if ($user)` a variable of type User or null becomes plain User.
    TypeRefMask mask = context.WithoutNull(State().GetVarTypeAt(index));
    if (!mask.HasTypeBits())
        // Known only as null yet truthy here: most likely text the body
        // fills elsewhere, when its name says so.
        mask = name.ends_with(u"Text") || name.starts_with(u"str") ? context.GetStringTypeMask() : TypeRefMask::Mixed();
    State().SetVarInternal(index, mask);
    State().SetVarGuarded(index);
}

// instanceof.

void TablesAnalysisVisitor::VisitInstanceOfEx(InstanceOfEx& x) {
    ExpressionAnalysisVisitor::VisitInstanceOfEx(x);
    if (IsCheckVisitor())
        CheckInstanceOfEx(x);
}

// Gives the type of a variable after a successful `instanceof`. The result starts as the tested
// type and gains those object types of the current mask that could pass the test as well. With
// Dog, Car and null tested against the class Animal, which Dog extends, the result is Animal or
// Dog; Car and null fall away.
TypeRefMask TablesAnalysisVisitor::MergeInstanceOfToTrue(TypeRefMask current, TypeRefMask tested) {
    if (current.IsMixed())
        return tested;
    auto& context = Table().Context();
    const TypeRefMask testedObjects = context.GetObjectsFromMask(tested);
    // With no object type, or several of them, there is no single class to compare with, so the
    // tested mask is taken as it is.
    if (!testedObjects.IsSingleType())
        return tested;
    const syntax::QualifiedName* named = nullptr;
    for (const auto& type : context.GetTypes(testedObjects))
        if (type.IsObject())
            named = &type.QualifiedName();
    if (!named)
        return tested;
    ClassRefGraph& graph = ClassGraph();
    const syntax::QualifiedName testedName = *named;
    const auto& testedDeclaration = graph[testedName].Declaration();
    const bool testedIsInterface = testedDeclaration && testedDeclaration->IsInterface();
    TypeRefMask result = tested;
    const uint64_t objects = context.GetObjectsFromMask(current).TypeBits();
    // Each turn takes the lowest set bit and then clears it: from binary 1010 it handles index 1,
    // then index 3.
    for (uint64_t bits = objects; bits != 0; bits &= bits - 1) {
        const TypeRefMask one = TypeRefMask::FromIndex(std::countr_zero(bits));
        // Against an interface every object type is kept, since a subclass of any open class may
        // implement it.
        bool keep = testedIsInterface;
        if (!keep)
            for (const auto& type : context.GetTypes(one)) {
                if (!type.IsObject())
                    continue;
                ClassRefNode& node = graph[type.QualifiedName()];
                // Kept as well when the current type is an interface, which an object of the
                // tested class may implement, or when it descends from the tested class.
                keep = (node.Declaration() && node.Declaration()->IsInterface()) ||
                       graph.IsAssignableFrom(testedName, node);
            }
        // The mark for included subclasses comes from the current mask and is carried over only
        // along with a type that is kept.
        if (keep)
            result = TypeRefMask(result.Value | one.Value | (current.Value & TypeRefMask::IncludesSubclassesBit));
    }
    return result;
}

// Answers whether the value may be of the class, not whether it must be: one fitting type in the
// mask is enough, and mixed always fits. A mask without object types gives false.
bool TablesAnalysisVisitor::IsAssignableFrom(const syntax::QualifiedName& className, TypeRefMask mask) {
    if (mask.IsMixed())
        return true;
    auto& context = Table().Context();
    ClassRefGraph& graph = ClassGraph();
    for (const auto& type : context.GetTypes(mask, context.ObjectsMask()))
        if (type.IsObject() && graph.IsAssignableFrom(className, graph[type.QualifiedName()]))
            return true;
    return false;
}

// yield.

void TablesAnalysisVisitor::VisitYieldEx(YieldEx& x) {
    ExpressionAnalysisVisitor::VisitYieldEx(x);
    // A bare `yield;` has no value and counts as an empty mask, which skips the lookup by the
    // yielded object.
    const TypeRefMask yielded(x.YieldValue() ? x.YieldValue()->TypeRefMask() : 0);
    // Without a real result the type set by the base visit remains.
    if (const TypeRefMask result = YieldResult(yielded); result.IsReal())
        SetMask(x, result);
}

// Finds the type a `yield` expression evaluates to, from two sources in order: a yield tag on the
// class of the yielded object or on one of its base types, then the sent type of the routine's
// documented generator. Under `@return Generator<int, string, Foo, void>` the expression gives
// Foo.
TypeRefMask TablesAnalysisVisitor::YieldResult(TypeRefMask yielded) {
    auto& context = Table().Context();
    const auto routine = Table().Routine();
    const auto* base = dynamic_cast<const RoutineBase*>(routine.get());
    // A yielded object may say what the generator gets back for it.
    if (yielded.IsReal() && context.IsObject(yielded)) {
        ClassRefGraph& graph = ClassGraph();
        for (const auto& type : context.GetTypes(yielded, context.ObjectsMask())) {
            if (!type.IsObject())
                continue;
            ClassRefNode* start = &graph[type.QualifiedName()];
            // Type arguments are bound before the walk, so that a tag which names a type parameter
            // can resolve to the actual argument.
            if (const auto arguments = type.TypeArguments(); !arguments.empty())
                start = &graph.CreateBoundNode(*start, &context, arguments);
            ClassRefGraph::BaseTypesEnumerator walk(graph, *start);
            for (ClassRefNode* current = walk.Current(); current;
                 current = walk.MoveNext() ? walk.Current() : nullptr) {
                const auto& declaration = current->Declaration();
                const auto* node = declaration ? declaration->AsTypeNode() : nullptr;
                const auto* documented = node ? node->AsNodeWithDocBlock() : nullptr;
                const auto* block = documented ? documented->DocBlock() : nullptr;
                const doccomments::YieldTag* tag = nullptr;
                for (const auto* entry = block ? block->GetEntries() : nullptr; entry && !tag; entry = entry->Next())
                    tag = dynamic_cast<const doccomments::YieldTag*>(entry);
                if (!tag)
                    continue;
                const TypeRefMask mask = typeref::TypeRefMaskParser::GetTypeMask(
                    context, tag->TypeName().View(), base ? base->NamingCtx() : nullptr, routine.get(), current);
                // The first type on the walk that carries the tag decides. If its text resolves to
                // nothing, the walk ends there and the next type of the yielded mask is tried.
                if (mask.HasTypeBits())
                    return mask;
                break;
            }
        }
    }
    // Otherwise what the documented generator is sent.
    if (!routine || !routine->Element())
        return {};
    // Methods and functions have their own ways to resolve the documented return type; closures
    // and other routines are resolved from their doc comment alone.
    helpers::ExpectedRoutineDocType expected;
    if (const auto* method = NodeCast<MethodDecl>(routine->Element()))
        expected = helpers::ExpectedRoutineDocType::Resolve(nullptr, tables_, method,
                                                            helpers::ExpectedRoutineDocType::ReturnKind);
    else if (const auto* function = NodeCast<FunctionDecl>(routine->Element()))
        expected = helpers::ExpectedRoutineDocType::Resolve(nullptr, function);
    else
        expected = helpers::ExpectedRoutineDocType::Resolve(
            nullptr, doccomments::DocCommentExtensions::GetPHPDoc(routine->Element()));
    TypeRefMask documented;
    // Only an object type can be a generator, so a missing, mixed or scalar return type ends the
    // search here.
    if (!expected.TryResolveReturnType(context, documented) || !documented.IsReal() || !context.IsObject(documented))
        return {};
    TypeRefMask key, value, sent, result;
    if (!typeref::helpers::TypeHelpers::ResolveGeneratorSignature(context, documented, key, value, sent, result))
        return {};
    return sent.IsReal() ? sent : TypeRefMask();
}

// Operators and magic constants.

TypeRefMask TablesAnalysisVisitor::HandlePlusOperator(TypeRefMask left, TypeRefMask right, const Expression* x) {
    // Serves both `+` and `+=`, taking the left span from the operand or from the target. Without
    // an expression there is no place to report at, so only the type is computed.
    if (IsCheckVisitor() && x) {
        if (const auto* binary = NodeCast<BinaryEx>(x); binary && binary->Left() && binary->Right())
            CheckPlusOperation(left, binary->Left()->Span(), right, binary->Right()->Span().Start());
        else if (const auto* assignment = NodeCast<AssignEx>(x);
                 assignment && assignment->Target() && assignment->RValue())
            CheckPlusOperation(left, assignment->Target()->Span(), right, assignment->RValue()->Span().Start());
    }
    return ExpressionAnalysisVisitor::HandlePlusOperator(left, right, x);
}

TypeRefMask TablesAnalysisVisitor::HandlePseudoConstUse(PseudoConstUse& x) {
    const auto routine = Table().Routine();
    TypeRefMask mask;
    // Reached without an answer when there is no routine or when the evaluator cannot give the
    // constant a type there; the expression is then mixed, and a checking pass looks into its
    // context.
    if (routine && PseudoConstEvaluator::HandlePseudoConstUse(x, Table().Context(), *routine, mask))
        return mask;
    if (IsCheckVisitor())
        CheckPseudoConstWrongContext(x);
    return TypeRefMask::Mixed();
}

// catch.

TypeRefMask TablesAnalysisVisitor::CatchTypeOf(const TypeRef& type) {
    auto& context = Table().Context();
    // Subclasses are included, because a catch block also receives every descendant of the class
    // it names.
    const TypeRefMask throwable =
        context.GetTypeMask(context.CreateClassTypeRef(NameOf(u"Throwable"))).WithSubclasses(true);
    if (const syntax::QualifiedName* name = ClassNameOf(type)) {
        const auto reference = context.CreateClassTypeRef(*name);
        const TypeRefMask mask = context.GetTypeMask(reference).WithSubclasses(true);
        ClassRefGraph& graph = ClassGraph();
        // The lookup may answer with another node or with none, so the tests below use its answer
        // and not the node that was passed in.
        ClassRefNode* node = HandleTypeRef(&graph[*name], reference.get(), type.Span(), &type);
        // Descending from either name is enough for the written type to stand alone.
        if (node && (graph.IsAssignableFrom(NameOf(u"Throwable"), *node) ||
                     graph.IsAssignableFrom(NameOf(u"Exception"), *node)))
            return mask;
        if (IsCheckVisitor())
            CheckMissusedCatchVariableTypeRef(type, node);
        // A class not known to be throwable keeps its own type and is widened: `catch (Foo $e)`
        // then gives Foo or Throwable.
        return TypeRefContextExtensions::MergeMixedAware(context, mask, throwable);
    }
    if (IsCheckVisitor())
        CheckMissusedCatchVariableTypeRef(type, nullptr);
    const auto routine = Table().Routine();
    return TypeRefContextExtensions::MergeMixedAware(context, context.GetTypeMask(&type, routine.get(), nullptr),
                                                     throwable);
}

TypeRefMask TablesAnalysisVisitor::HandleCatchVariableTypeRef(CatchBlock& block) {
    const TypeRef* type = block.TypeRef();
    // A catch block without a type says nothing about its variable.
    if (!type)
        return TypeRefMask::Mixed();
    const auto* multiple = NodeCast<MultipleTypeRef>(type);
    if (!multiple)
        return CatchTypeOf(*type);
    TypeRefMask result;
    // `catch (A | B $e)` gives the merged types of A and B. The first part is taken as it is and
    // not merged into the empty start value; if every part is null, the result is mixed.
    for (const TypeRef* part : multiple->MultipleTypes())
        if (part)
            result = result.Value == 0
                         ? CatchTypeOf(*part)
                         : TypeRefContextExtensions::MergeMixedAware(Table().Context(), result, CatchTypeOf(*part));
    return result.Value == 0 ? TypeRefMask::Mixed() : result;
}

// match.

bool TablesAnalysisVisitor::CanMatch(MatchEx& match, Expression& condition, bool reportUnreachable) {
    // Answers false only when the condition is shown unable to match: by types that cannot meet,
    // or by a class name that the tables do not declare. Where a type is unknown the arm counts as
    // possible.
    auto& context = Table().Context();
    const TypeRefMask subject(match.Subject() ? match.Subject()->TypeRefMask() : 0);
    const TypeRefMask tested(condition.TypeRefMask());
    // Only when both sides are known: `===` with a value of no type the
    // subject can have never holds.
    if (subject.IsReal() && tested.IsReal()) {
        bool possible = false;
        // One possible type is enough: for an int subject, a condition of int or string passes on
        // its int part. Each type is tested alone but with the flags of the whole mask.
        for (uint64_t bits = tested.TypeBits(); bits != 0 && !possible; bits &= bits - 1) {
            const TypeRefMask one(TypeRefMask::FromIndex(std::countr_zero(bits)).Value |
                                  (tested.Value & TypeRefMask::FlagsMask));
            possible = typeref::helpers::TypeHelpers::IsAssignableFrom(subject, one, context, &ClassGraph(), true);
        }
        if (!possible) {
            // The caller asks for this report only when the arm has several conditions; a lone one
            // is covered by the report on the whole arm.
            if (reportUnreachable && IsCheckVisitor())
                AddError(errors::CommonError(errors::Err::UnreachableCode(), condition.Span()));
            return false;
        }
    }
    // `match (Foo::class)` against the name of a class nobody declares.
    TypeRef* classConst = nullptr;
    if (syntax::SyntaxFacts::IsClassConstUse(match.Subject(), classConst)) {
        ExpressionValue::Value value;
        if (NodeCast<StringLiteral>(&condition) && ExpressionValue::TryGetValue(&condition, value))
            if (const auto* text = std::get_if<std::u16string>(&value); text && !text->empty()) {
                const syntax::QualifiedName name = syntax::QualifiedName::Parse(*text, true);
                // For `match ($x::class)` an arm `'App\Gone'` cannot hold if no such class is
                // declared. The literal is then reported as an unknown type and not as unreachable
                // code.
                if (!DeclaresClass(*tables_, name)) {
                    if (IsCheckVisitor()) {
                        // The reference stands for the literal only while the hook runs.
                        ClassTypeRef written(condition.Span(), name);
                        TranslatedTypeRef translated(name, &written);
                        CheckUnknownTypeUse(name, condition.Span(), &translated);
                    }
                    return false;
                }
            }
    }
    return true;
}

bool TablesAnalysisVisitor::HandleMatchArm(MatchArm& arm) {
    auto* match = NodeCast<MatchEx>(arm.ContainingElement());
    // A default arm has no condition to rule out, so it always stays possible.
    if (!match || arm.IsDefault())
        return true;
    const auto conditions = arm.Conditions();
    bool any = false;
    // The loop does not stop at the first possible condition, since each dead one has to be
    // visited to be reported.
    for (Expression* condition : conditions)
        if (condition && CanMatch(*match, *condition, conditions.size() >= 2))
            any = true;
    if (!any && IsCheckVisitor())
        AddError(errors::CommonError(errors::Err::UnreachableCode(), syntax::SyntaxFacts::EntireSpan(&arm)));
    return any;
}

// Inline variable types.

bool TablesAnalysisVisitor::TryGetTypeFromDocBlock(Expression& target, TypeRefMask& mask) {
    const auto* variable = NodeCast<DirectVarUse>(&target);
    if (!variable || variable->IsMemberOf())
        return false;
    // The comment stands right at the variable's own statement, so an `@var Foo` without a name is
    // accepted for it.
    return TryGetTypeFromDocBlock(StatementDocBlock(&target), variable->Variable().View(), false, mask);
}

bool TablesAnalysisVisitor::TryGetTypeFromDocBlock(const doccomments::DocBlock* block, std::u16string_view name,
                                                   bool requireNamed, TypeRefMask& mask) {
    // The mask is mixed even when the answer is false, so callers have to go by the return value
    // to know whether a type was found.
    mask = TypeRefMask::Mixed();
    if (!block)
        return false;
    const auto routine = Table().Routine();
    const auto* base = dynamic_cast<const RoutineBase*>(routine.get());
    // Owned: a name tag gives its name by value.
    std::u16string pending;
    for (const doccomments::CommonTag* tag = block->Entries(); tag; tag = tag->NextTag()) {
        if (const auto* named = dynamic_cast<const doccomments::NameTag*>(tag)) {
            // The name is remembered for the `@var` tags that follow and holds until another tag
            // replaces it; a tag without a name leaves the earlier one in force.
            if (syntax::VariableNameRef variable; named->HasVariableName(variable))
                pending.assign(variable.Name().View());
            continue;
        }
        if (const auto* global = dynamic_cast<const doccomments::GlobalTag*>(tag)) {
            if (!global->VariableName().IsEmpty())
                pending.assign(global->VariableName().View());
            continue;
        }
        const auto* var = dynamic_cast<const doccomments::VarTag*>(tag);
        if (!var || var->TypeName().IsEmpty())
            continue;
        const std::u16string_view own = var->VariableName().View();
        // The tag's own name decides first, then the remembered one, and only a tag with neither
        // falls back to `requireNamed`. For variable `b`, `@var Foo $a` is passed over and the
        // search goes on.
        const bool applies = !own.empty() ? own == name : !pending.empty() ? pending == name : !requireNamed;
        if (!applies)
            continue;
        mask = typeref::TypeRefMaskParser::GetTypeMask(Table().Context(), var->TypeName().View(),
                                                       base ? base->NamingCtx() : nullptr, base);
        // The first tag that applies wins, even if a later one names the same variable.
        return true;
    }
    return false;
}

} // namespace quorvale::php::controlflow::analysis
