/*
 * Computes the hints drawn inside PHP code: inferred return and parameter types, argument names,
 * by-reference marks, and the types of assigned values and traced doc comment expressions.
 * `Resolve` feeds one `Walk` with functions, type members, global code and lambdas, in that order.
 * `Walk::HandleRoutine` has a routine analysed first, because the later steps read its locals
 * table and the type masks on the tree nodes. Calls, `new` and attributes find their target in
 * different ways and meet again in `HandleParameters`. The walk's result list, tables and class
 * graph are shared between routines without a lock, so a walk belongs to one thread.
 */
#include "codesense/inlayhints/InlayHintsResolver.h"

#include "flow/AnalysisChain.h"
#include "flow/FlowAnalysis.h"
#include "flow/LambdaHelper.h"
#include "flow/PhpMemberResolution.h"
#include "flow/RoutineAnalysis.h"
#include "library/nodes/WellKnownLibraryTables.h"
#include "nodes/AstHelpers.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/RoutineFactory.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/TypeAliasTag.h"
#include "support/OperationCanceledException.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/query/QueryExtensions.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "text/doccomments/ListPool.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/ILocalsTable.h"
#include "types/IRoutine.h"
#include "types/LambdaTypeRef.h"
#include "types/MergedFunction.h"
#include "types/MergedFunctionHelper.h"
#include "types/NoReturnsFlagsProperty.h"
#include "types/PhpEnvironmentProjectExtensions.h"
#include "types/ReturnsStaticTag.h"
#include "types/RoutineHelpers.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefContextExtensions.h"
#include "types/nodes/EnvironmentInterfaces.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/ProjectInterfaces.h"
#include "types/nodes/TableInterfaces.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <thread>
#include <utility>

namespace quorvale::php::codesense::inlayhints {

namespace {

using namespace syntax::ast;
using controlflow::ClassRefGraph;
using controlflow::ClassRefNode;
using controlflow::analysis::GetInferredType;
using controlflow::analysis::ILocalsTable;
using controlflow::analysis::IRoutine;
using controlflow::analysis::RoutineFactory;
using controlflow::analysis::helpers::NoReturnsFlagsProperty;
using controlflow::analysis::helpers::PhpMemberResolution;
using controlflow::analysis::helpers::ResolvedMember;
using controlflow::analysis::helpers::ReturnsStaticTag;
using controlflow::typeref::TypeRefContext;
using nodes::tables::ITableFunction;
using nodes::tables::ITables;
using nodes::typeref::TypeRefMask;
using syntax::Span;

// Handed to `TypeRefContext::ToString` as the depth for every type printed here, so that the hint
// kinds agree on it.
constexpr int32_t TypeDepth = 3;
constexpr std::size_t MaxAssignedText = 32;
// Four below `MaxAssignedText`, so a cut text stays within the limit once the three dots are
// added.
constexpr std::size_t AssignedTextCut = 28;

/// Both ends count: a span that touches the range intersects it.
bool Intersects(Span span, Span range) {
    // With a range of 10..20, a span of 20..25 passes and one of 21..25 fails. Validity is tested
    // first, so the positions of an invalid span are not compared at all.
    return span.IsValid() && span.End() >= range.Start() && span.Start() <= range.End();
}

// Tries the four declaration kinds that carry a signature in turn. Any other element, such as the
// global code, gives null, which the caller has to test.
const Signature* SignatureOf(const LangElement* element) {
    if (const auto* function = NodeCast<FunctionDecl>(element))
        return &function->Signature();
    if (const auto* method = NodeCast<MethodDecl>(element))
        return &method->Signature();
    if (const auto* lambda = NodeCast<LambdaFunctionExpr>(element))
        return &lambda->Signature();
    if (const auto* hook = NodeCast<PropertyHookDecl>(element))
        return &hook->Signature();
    return nullptr;
}

/// How a hint prints its type: the simple class name (1) or the name the
/// file's namespace and aliases allow (0); arrays as plain "array", or
/// with their element types, shapes and the empty string; "?" before the
/// one other type of a nullable mask (2) or "|null" after the types (0).
/// Anonymous classes read as "object".
enum class Printed { Simple = 1, Relative = 0 };

// `structured` moves three settings together: when it is true, plain arrays are off while
// structure and the empty string are on. The naming context comes from the routine, so relative
// names follow the namespace and aliases that apply to it.
TypeRefContext::ToStringProperties Properties(const IRoutine& routine, Printed names, bool structured,
                                              uint8_t nullStyle = 0) {
    TypeRefContext::ToStringProperties properties;
    properties.AnonymousAsObject = true;
    properties.PlainArrays = !structured;
    properties.ShowStructure = structured;
    properties.ShowEmptyString = structured;
    properties.NullStyle = nullStyle;
    // The enumerator's number is itself the style, so renumbering `Printed` would change what the
    // hints show.
    properties.NameStyle = static_cast<uint8_t>(names);
    properties.NamingContext = routine.NamingCtx();
    return properties;
}

// Leaves by exception, so hints collected so far are lost. This differs from the test at the start
// of `Resolve`, where a stop already requested gives an empty list.
void ThrowIfCancelled(const std::stop_token& stop) {
    if (stop.stop_requested())
        throw languageserver::jsonrpc::OperationCanceledException();
}

} // namespace

const std::vector<FunctionDecl*>& InlayHelpers::GetDeclaredFunctions(const GlobalCode* root) {
    return nodes::AstHelpers::GetDeclaredFunctions(root);
}

const std::vector<TypeDecl*>& InlayHelpers::GetDeclaredTypes(const GlobalCode* root) {
    return nodes::AstHelpers::GetDeclaredTypes(root);
}

const std::vector<LambdaFunctionExpr*>& InlayHelpers::GetLambdaExpressions(const GlobalCode* root) {
    return nodes::AstHelpers::GetLambdaExpressions(root);
}

// Finds where a hint before an expression belongs. For `$a[1][2]` it steps from the outer item use
// to `$a[1]` and then to `$a`, whose start it returns. An item use without an array operand ends
// the descent and gives its own start; a null expression gives -1.
int32_t InlayHelpers::ExpressionStart(const Expression* expression) {
    // A loop, not recursion: `$a[1][2]...` may nest deeply.
    while (const auto* item = NodeCast<ItemUse>(expression)) {
        if (!item->Array())
            break;
        expression = item->Array();
    }
    return expression ? expression->Span().Start() : -1;
}

/// The state of one `Resolve` call: its range, flags and result list.
class InlayHintsResolver::Walk {
public:
    // The resolver and the hint list are held by reference and must outlive the walk; `Resolve`
    // keeps both alive around it.
    Walk(const InlayHintsResolver& owner, const IProject* project, Span range, int32_t flags, std::stop_token stop,
         std::vector<InlayHintValue>& hints)
        : owner_(owner), project_(project), range_(range), flags_(flags), stop_(std::move(stop)), hints_(hints) {}

    void Cancel() const { ThrowIfCancelled(stop_); }

    void HandleRoutine(const std::shared_ptr<const IRoutine>& routine, Span heading);
    void HandleAttributes(const AstNode& declaration);

private:
    bool Has(int32_t bit) const noexcept { return (flags_ & bit) != 0; }
    void Add(std::u16string text, std::optional<std::u16string> tooltip, int32_t offset, int32_t kind) {
        hints_.push_back(InlayHintValue{std::move(text), std::move(tooltip), offset, kind});
    }
    // The flag, not the pointer, records that the tables were asked for, so a null answer is
    // remembered instead of being requested again. The rest of the walk sees the same tables even
    // if the project moves on to others.
    const std::shared_ptr<const ITables>& Tables() {
        if (!tablesFetched_) {
            tables_ = owner_.tables_(project_);
            tablesFetched_ = true;
        }
        return tables_;
    }
    // Built at the first need, so a walk without calls, `new` or attributes can do without it. The
    // result is null when there are no tables, hence the test at the callers; the walk keeps the
    // ownership.
    ClassRefGraph* Graph() {
        if (!graph_ && Tables())
            graph_ = ClassRefGraph::Get(Tables());
        return graph_.get();
    }
    // An unknown version counts as "not 7" and is cached like a known one. The answer decides how
    // `ReturnTypeText` writes a nullable type.
    bool Php7() {
        if (!php7_)
            php7_ = IsPhp7(Tables().get()).value_or(false);
        return *php7_;
    }

    std::u16string ReturnTypeText(const IRoutine& routine, const ILocalsTable& table);
    void HandleExpression(Expression& expression, const IRoutine& routine, const ILocalsTable* table);
    void HandleMethodCall(const IRoutine& routine, const ILocalsTable& table, TypeRefMask receiver, const TypeRef* type,
                          const syntax::Name& name, const CallSignature& signature);
    void HandleParameters(const std::shared_ptr<const ITableFunction>& function, const CallSignature& signature);
    bool IsAllowedParameterName(std::u16string_view name, const Expression* expression) const;
    void HandleAssignment(const AssignEx& assignment, const IRoutine& routine, const ILocalsTable& table);
    void HandleDocBlock(const PHPDocStmt& statement, const IRoutine& routine, const ILocalsTable& table);

    const InlayHintsResolver& owner_;
    const IProject* project_;
    Span range_;
    int32_t flags_;
    std::stop_token stop_;
    std::vector<InlayHintValue>& hints_;
    std::shared_ptr<const ITables> tables_;
    // Tells "not asked yet" from "asked, and there are none", which a null `tables_` alone cannot.
    bool tablesFetched_ = false;
    std::shared_ptr<ClassRefGraph> graph_;
    // Empty until `Php7` is first called.
    std::optional<bool> php7_;
};

// The arguments have been moved into the members by the time the body runs, so the checks must
// look at the members. An empty function object is refused here rather than failing later in the
// middle of a walk.
InlayHintsResolver::InlayHintsResolver(RoutineAnalysis analysis, ProjectTables tables, LibraryTables library)
    : analysis_(std::move(analysis)), tables_(std::move(tables)), library_(std::move(library)) {
    if (!analysis_)
        throw ArgumentNullException("analysis");
    if (!tables_)
        throw ArgumentNullException("tables");
    if (!library_)
        throw ArgumentNullException("library");
}

// A null project is allowed and yields no tables. The library tables are handed out as the address
// of a shared instance, so the receiver must not delete them.
InlayHintsResolver InlayHintsResolver::CreateDefault() {
    return InlayHintsResolver(
        &AnalyseOnDemand, [](const IProject* project) { return project ? project->Tables() : nullptr; },
        []() -> const ITables* { return &library::WellKnownLibraryTables::Instance(); });
}

// Returns the routine's table, or null when the analysis fails, a stop is requested or the wait
// runs out. A null from the first attempt may also mean that another thread is at work on the
// routine, which the loop below sorts out.
std::shared_ptr<const ILocalsTable> InlayHintsResolver::AnalyseOnDemand(const IProject* project,
                                                                        const std::shared_ptr<const IRoutine>& routine,
                                                                        std::stop_token stop) {
    using controlflow::analysis::AnalysisChain;
    using controlflow::analysis::FlowAnalysis;
    using controlflow::analysis::RoutineAnalysis;
    const std::shared_ptr<const ITables> tables = project ? project->Tables() : nullptr;
    std::shared_ptr<const ILocalsTable> table =
        FlowAnalysis::EnsureRoutineAnalysed(routine, tables, AnalysisChain(), stop);
    // A routine is never analysed by two threads at once: the second one is
    // refused while the first works, and waits here for its table. The wait
    // is bounded; a routine that fails when no one else works on it has none.
    for (int tries = 0; !table && routine && tries < 5000 && !stop.stop_requested(); ++tries) {
        // While the other thread works, a try is spent on a sleep of one millisecond. 5000 tries
        // therefore bound the wait to some five seconds or a little more, as a sleep may last
        // longer than asked.
        if (RoutineAnalysis::IsAnalysisPending(*routine)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // Nobody works on the routine any more, so asking again either fetches the finished table
        // or does the analysis here.
        table = FlowAnalysis::EnsureRoutineAnalysed(routine, tables, AnalysisChain(), stop);
        // Null with no analysis pending is a real failure, and repeating it would burn the
        // remaining tries. If another thread got in between, the analysis is pending again and the
        // loop goes on waiting.
        if (!table && !RoutineAnalysis::IsAnalysisPending(*routine))
            break;
    }
    return table;
}

// Three answers: true for major version 7, false for another known one such as 8, and no value
// when the tables are null, the version is missing or its major number is 0.
std::optional<bool> InlayHintsResolver::IsPhp7(const ITables* tables) {
    if (!tables)
        return std::nullopt;
    const auto id = controlflow::analysis::tables::PhpEnvironmentProjectExtensions::EnvironmentIdOrDefault(*tables);
    if (!id.PhpVersion || id.PhpVersion->Major == 0)
        return std::nullopt;
    return id.PhpVersion->Major == 7;
}

// Lengths count UTF-16 units. A text of 32 units comes back unchanged, while one of 33 is cut to
// 28 and has 31 with the dots, or 30 when the cut would have split a surrogate pair.
std::u16string InlayHintsResolver::CutLongText(std::u16string text) {
    if (text.size() <= MaxAssignedText)
        return text;
    std::size_t cut = AssignedTextCut;
    // A high surrogate as the last unit kept would leave half a character.
    if (text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF)
        --cut;
    text.resize(cut);
    text += u"...";
    return text;
}

// `table` is written in both outcomes, so a caller's older table cannot survive a failure. A null
// routine fails without the analysis being called.
bool InlayHintsResolver::TryAnalyseRoutine(const IProject* project, const std::shared_ptr<const IRoutine>& routine,
                                           std::stop_token stop, std::shared_ptr<const ILocalsTable>& table) const {
    table = routine ? analysis_(project, routine, std::move(stop)) : nullptr;
    return table != nullptr;
}

// Returns the hints in the order of the walk, not sorted by offset: a lambda's hints come after
// those of the global code even when the lambda stands earlier in the text.
std::vector<InlayHintValue> InlayHintsResolver::Resolve(const nodes::GlobalCodeNode* file, Span range, int32_t flags,
                                                        std::stop_token stop) const {
    // Flags that merely modify other hints produce nothing by themselves, so without a producing
    // kind the analysis is spared. An empty range gives no hints either, although the span test
    // would accept a range of length zero.
    if ((flags & HintKinds::Producing) == 0 || !file || range.Length() <= 0 || stop.stop_requested())
        return {};
    std::vector<InlayHintValue>* hints = nullptr;
    // The list is on loan from the pool until `lease` ends, and is cleared first because it may
    // still hold an earlier user's entries.
    auto lease = doccomments::ListPool<InlayHintValue>::Scoped(hints);
    hints->clear();
    auto& root = const_cast<GlobalCode&>(file->Root());
    const IProject* project = nodes::AstHelpers::GetProject(root.ContainingSourceUnit());
    Walk walk(*this, project, range, flags, stop, *hints);
    const std::shared_ptr<const IRoutine> global = RoutineFactory::CreateRoutine(root);

    for (FunctionDecl* function : InlayHelpers::GetDeclaredFunctions(&root)) {
        // The whole function is tested, not just its heading, since a visible body needs its
        // expression hints while the heading lies outside the range. `HandleRoutine` tests the
        // heading on its own.
        if (!Intersects(function->Span(), range) || !function->ContainingElement())
            continue;
        walk.Cancel();
        walk.HandleRoutine(RoutineFactory::CreateRoutine(*function), function->HeadingSpan());
    }
    for (TypeDecl* type : InlayHelpers::GetDeclaredTypes(&root)) {
        walk.Cancel();
        if (!type->ContainingElement())
            continue;
        // No range test is needed here or for the members below: `HandleAttributes` compares the
        // span of the single attribute.
        walk.HandleAttributes(*type);
        for (TypeMemberDecl* member : type->Members()) {
            if (!member)
                continue;
            walk.HandleAttributes(*member);
            if (auto* method = NodeCast<MethodDecl>(member)) {
                // A method without a body, as in an interface, has no code to analyse, so it gets
                // no more than the hints of its attributes.
                if (method->Body() && Intersects(method->Span(), range))
                    walk.HandleRoutine(RoutineFactory::CreateRoutine(*method), method->HeadingSpan());
            } else if (auto* property = NodeCast<PropertyDecl>(member)) {
                // Hooks are passed on without a range test, and the invalid heading steers
                // `HandleRoutine` to its property branch. There the property's name is held
                // against the range, and the expressions are tested one by one.
                for (PropertyHookDecl* hook : property->Hooks())
                    if (hook)
                        walk.HandleRoutine(RoutineFactory::CreateRoutine(*hook), Span::Invalid());
            }
        }
    }
    walk.Cancel();
    // The invalid heading keeps the global code from getting a return type hint; its expressions
    // are still walked.
    walk.HandleRoutine(global, Span::Invalid());
    for (LambdaFunctionExpr* lambda : InlayHelpers::GetLambdaExpressions(&root)) {
        if (!Intersects(lambda->Span(), range) || !lambda->ContainingElement())
            continue;
        walk.Cancel();
        walk.HandleRoutine(RoutineFactory::CreateRoutine(*lambda), lambda->HeadingSpan());
    }
    // Copied, not moved: the list belongs to the pool and goes back to it when `lease` is
    // destroyed after this line.
    return std::vector<InlayHintValue>(hints->begin(), hints->end());
}

// Works in two stages: first the hint at the heading or the hooked property, then those of the
// expressions and doc comments inside. `heading` is invalid for routines that have no place for a
// return type, which skips the heading part.
void InlayHintsResolver::Walk::HandleRoutine(const std::shared_ptr<const IRoutine>& routine, Span heading) {
    std::shared_ptr<const ILocalsTable> table;
    if (!owner_.TryAnalyseRoutine(project_, routine, stop_, table))
        return;
    const LangElement* element = routine->Element();
    if (!element)
        return;
    const bool isLambda = NodeCast<LambdaFunctionExpr>(element) != nullptr;
    if (heading.IsValid() && Intersects(heading, range_)) {
        // A declared return type is already in the text, so an inferred one would merely repeat or
        // contradict it.
        if (!controlflow::analysis::RoutineHelpers::DeclaredReturnType(*routine)) {
            const int32_t kind = isLambda ? HintKinds::ClosureReturn : HintKinds::RoutineReturn;
            const auto* method = NodeCast<MethodDecl>(element);
            // PHP allows no return type on constructors and destructors, so a hint there would
            // suggest code that does not compile.
            const bool special = method && (method->Name().IsConstructName() || method->Name().IsDestructName());
            if (Has(kind) && !special && element->ContainingElement())
                Add(u": " + ReturnTypeText(*routine, *table), std::nullopt, heading.End(), kind);
        }
        if (Has(HintKinds::ClosureParameter) && isLambda)
            if (const Signature* signature = SignatureOf(element)) {
                for (const FormalParam* parameter : signature->Parameters) {
                    // A parameter with a written type needs no hint.
                    if (!parameter || parameter->TypeHint())
                        continue;
                    const auto inferred = GetInferredType(*parameter);
                    // Without type bits there is nothing to print, and "mixed" would tell the
                    // reader nothing new.
                    if (!inferred || !inferred->Context || !inferred->Mask.HasTypeBits() || inferred->Mask.IsMixed())
                        continue;
                    // Printed in the parameter's own context, where its mask belongs.
                    Add(inferred->Context->ToString(inferred->Mask, Properties(*routine, Printed::Simple, true),
                                                    TypeDepth) +
                            u" ",
                        std::nullopt, parameter->Span().Start(), HintKinds::ClosureParameter);
                }
            }
    } else if (Has(HintKinds::HookedProperty)) {
        // Reached when the heading is invalid or outside the range; a hook arrives with an invalid
        // one.
        if (const auto* hook = NodeCast<PropertyHookDecl>(element)) {
            std::optional<syntax::VariableNameRef> name;
            TypeRef* type = nullptr;
            // An untyped property takes its type from its `get` hook alone, so a `set` hook beside
            // it does not add a second hint. `public $x { get => 1; }` reads as if "int " stood
            // before `$x`. The hook's name is compared without regard to case, as PHP does.
            if (syntax::SyntaxFacts::TryGetPropertyDesc(hook, name, type) && name && !type &&
                text::EqualsIgnoreCase(hook->Name().Name().View(), u"get") && Intersects(name->Span(), range_) &&
                hook->ContainingElement())
                Add(ReturnTypeText(*routine, *table) + u" ", std::nullopt, name->Span().Start(),
                    HintKinds::HookedProperty);
        }
    }
    constexpr int32_t ExpressionKinds =
        HintKinds::ParameterName | HintKinds::ByReference | HintKinds::AssignedValue | HintKinds::Trace;
    // Saves the walk over the routine's elements when the request was for return, closure
    // parameter or property types alone.
    if ((flags_ & ExpressionKinds) == 0)
        return;
    for (LangElement* inner :
         syntax::query::QueryExtensions::ElementsInScope<LangElement>(const_cast<LangElement*>(element))) {
        if (auto* expression = NodeCast<Expression>(inner))
            HandleExpression(*expression, *routine, table.get());
        else if (auto* doc = NodeCast<PHPDocStmt>(inner))
            HandleDocBlock(*doc, *routine, *table);
    }
}

// Tries three sources in order: the mark for returning static, the no-return flags, and last the
// result type from the analysis. The first two must come first, since the printed mask would
// otherwise hide what they say.
std::u16string InlayHintsResolver::Walk::ReturnTypeText(const IRoutine& routine, const ILocalsTable& table) {
    const LangElement* element = routine.Element();
    if (ReturnsStaticTag::Has(element))
        return u"static";
    const NoReturnsFlagsProperty* noReturn = nullptr;
    // One of the bits 0x04, 0x08 and 0x10 is enough for "never". Flags of 0x03, for example, give
    // 0 under the mask and fall through to the printed type.
    if (NoReturnsFlagsProperty::TryGet(element, noReturn) && noReturn &&
        (static_cast<uint8_t>(noReturn->Flags()) & 0x1C) != 0)
        return u"never";
    // Arrays are printed plain because a PHP return type cannot spell out element types. A
    // nullable int becomes "?int" on PHP 7, which has no union types, and "int|null" otherwise.
    return table.Context().ToString(table.GetResolvedResultType(),
                                    Properties(routine, Printed::Simple, false, Php7() ? 2 : 0), TypeDepth);
}

// Sorts an expression into call, `new` or assignment. For the first two it finds the target
// function and leaves the rest to `HandleParameters`, which also tests the flags for names and
// references.
void InlayHintsResolver::Walk::HandleExpression(Expression& expression, const IRoutine& routine,
                                                const ILocalsTable* table) {
    // The expression as a whole is tested, not the place of its hints. A long call that touches
    // the range thus gets hints for arguments beyond it too.
    if (!table || !Intersects(expression.Span(), range_))
        return;
    TypeRefContext& context = table->Context();
    if (auto* call = NodeCast<FunctionCall>(&expression)) {
        const CallSignature& signature = call->CallSignature();
        // `foo(...)` makes a closure and passes no arguments, so there is nothing to name.
        if (signature.Parameters().empty() || signature.IsCallableConvert())
            return;
        if (auto* direct = NodeCast<DirectFcnCall>(call)) {
            if (Expression* object = direct->IsMemberOf()) {
                const TypeRefMask receiver(object->TypeRefMask());
                // A mixed receiver could be an object of any class, and a name taken from one of
                // them would be a guess.
                if (!receiver.IsMixed())
                    HandleMethodCall(routine, *table, receiver, nullptr, direct->SimpleName(), signature);
            } else if (Tables()) {
                bool found = false;
                const auto function =
                    PhpMemberResolution::GetFunction(*Tables(), owner_.library_(), direct->FullName(), found);
                if (function)
                    HandleParameters(function, signature);
            }
        } else if (auto* stat = NodeCast<DirectStMtdCall>(call)) {
            const TypeRef* type = stat->TargetType();
            TypeRefMask receiver;
            // A class given by name travels in `type` and the mask stays empty. Any other target
            // is first turned into a mask of the object types it can stand for.
            if (!NodeCast<TranslatedTypeRef>(type) && !NodeCast<ClassTypeRef>(type)) {
                receiver = controlflow::typeref::TypeRefContextExtensions::AsObjectTypeMask(context, type, &routine,
                                                                                            Graph(), true);
                if (!receiver.IsMixed())
                    receiver = receiver.WithSubclasses(false);
            }
            HandleMethodCall(routine, *table, receiver, type, stat->MethodName().Name(), signature);
        } else if (auto* indirect = NodeCast<IndirectFcnCall>(call); indirect && !indirect->IsMemberOf()) {
            const TypeRefMask called(indirect->NameExpr() ? indirect->NameExpr()->TypeRefMask() : 0);
            if (called.IsMixed())
                return;
            // Keeps the object types that are not primitives, as a closure is found among those. A
            // call without a name expression has mask 0, so the loop does not run.
            const uint64_t bits = called.TypeBits() & context.ObjectsMask().Value & ~context.PrimitivesMask().Value;
            // Goes through the set bits from the lowest up, using the bit's number as the type
            // index. For bits 10100 it looks up type 2, `rest &= rest - 1` leaves 10000, then type
            // 4 follows.
            for (uint64_t rest = bits; rest != 0; rest &= rest - 1) {
                const auto& type = context.GetType(std::countr_zero(rest));
                if (auto lambda = std::dynamic_pointer_cast<const controlflow::typeref::LambdaTypeRef>(type)) {
                    HandleParameters(lambda, signature);
                    // Stops at the first closure; a second one would put another set of names on
                    // the same arguments.
                    break;
                }
            }
        }
        return;
    }
    if (auto* creation = NodeCast<NewEx>(&expression)) {
        if (creation->CallSignature().Parameters().empty() || !Graph())
            return;
        const TypeRef* type = creation->ClassNameRef();
        std::shared_ptr<const ITableFunction> constructor;
        // A named class is looked up directly. For `new` on an expression the class comes from the
        // inferred mask, and the search ends with the first type that yields a constructor.
        if (NodeCast<TranslatedTypeRef>(type) || NodeCast<ClassTypeRef>(type)) {
            if (const auto name = type->QualifiedName())
                constructor = (*Graph())[*name].ResolveConstructor(*Graph()).Member;
        } else {
            const TypeRefMask mask(creation->TypeRefMask());
            if (!mask.IsMixed())
                for (uint64_t rest = mask.TypeBits() & context.ObjectsMask().Value; rest != 0 && !constructor;
                     rest &= rest - 1) {
                    const auto& entry = context.GetType(std::countr_zero(rest));
                    // The graph is addressed by class name, so entries that are not classes are
                    // passed over.
                    if (entry && entry->IsClassKind() && !entry->IsPrimitive())
                        constructor = (*Graph())[entry->QualifiedName()].ResolveConstructor(*Graph()).Member;
                }
        }
        if (constructor)
            HandleParameters(constructor, creation->CallSignature());
        return;
    }
    // Restricted to assignments that form a statement. In `$a = $b = f();` the outer one gets a
    // hint and the inner one does not, and neither does the one in `if ($a = f())`.
    if (Has(HintKinds::AssignedValue))
        if (auto* assignment = NodeCast<AssignEx>(&expression))
            if (NodeCast<ExpressionStmt>(assignment->ContainingElement()))
                HandleAssignment(*assignment, routine, *table);
}

void InlayHintsResolver::Walk::HandleMethodCall(const IRoutine& routine, const ILocalsTable& table,
                                                TypeRefMask receiver, const TypeRef* type, const syntax::Name& name,
                                                const CallSignature& signature) {
    ClassRefGraph* graph = Graph();
    if (!graph)
        return;
    std::vector<ResolvedMember<ITableFunction>>* found = nullptr;
    auto lease = doccomments::ListPool<ResolvedMember<ITableFunction>>::Scoped(found);
    found->clear();
    PhpMemberResolution::ResolveMethodCall(routine, *graph, table.Context(), *found, receiver, type, name, &signature);
    // Several classes may offer the method, but the first usable candidate alone supplies the
    // names, so an argument is not labelled twice.
    for (const auto& entry : *found)
        if (entry.Member) {
            HandleParameters(entry.Member, signature);
            break;
        }
    // Releases the shared pointers now, so that the pooled list does not keep functions alive
    // while it lies idle.
    found->clear();
}

void InlayHintsResolver::Walk::HandleParameters(const std::shared_ptr<const ITableFunction>& function,
                                                const CallSignature& signature) {
    const auto arguments = signature.Parameters();
    if (arguments.empty() || !function)
        return;
    // Arguments pair with parameters by position, and surplus ones get no hint: three arguments to
    // a function with two parameters give 2. A negative parameter count is raised to 0, since as
    // an unsigned number it would be huge.
    const std::size_t count = std::min<std::size_t>(arguments.size(), std::max(function->ParamsCount(), 0));
    const nodes::IFunctionNode* info = function->AsFunctionNode();
    // Declared outside the block because `info` may point into this function and is used in the
    // loop further down.
    std::shared_ptr<const ITableFunction> chosen;
    if (!info) {
        std::span<const std::shared_ptr<const ITableFunction>> parts;
        // Several declarations merged under one name have no node of their own, so one of them has
        // to supply names and summaries. The choice follows the PHP version and the arguments of
        // the call.
        if (controlflow::analysis::tables::MergedFunction::IsMerged(function.get(), parts) && !parts.empty()) {
            if (Tables()) {
                const nodes::environments::PhpEnvironmentOfId environment(
                    controlflow::analysis::tables::PhpEnvironmentProjectExtensions::EnvironmentIdOrDefault(*Tables()));
                controlflow::MergedFunctionHelper::TrySelectBestOverload(function, environment, signature, nullptr,
                                                                         chosen);
            }
            // Falls back to the first declaration when no overload was chosen or the chosen one
            // cannot name its parameters.
            if (!chosen || !chosen->AsFunctionNode())
                chosen = parts.front();
            info = chosen ? chosen->AsFunctionNode() : nullptr;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        const ActualParam& argument = arguments[i];
        // One argument that fills several parameters names none of them.
        if (argument.IsSpread() || argument.IsPlaceholder())
            continue;
        const Expression* expression = argument.Expression();
        if (!expression)
            continue;
        const int32_t index = static_cast<int32_t>(i);
        const int32_t start = InlayHelpers::ExpressionStart(expression);
        // A named argument such as `f(limit: 5)` already shows the name. Without `info` no names
        // are given, but the by-reference test below still works, as it asks `function` itself.
        if (Has(HintKinds::ParameterName) && !argument.Named() && info) {
            const text::SharedString name = info->GetParameterName(index);
            if (IsAllowedParameterName(name.View(), expression)) {
                std::optional<std::u16string> tooltip;
                // The summary is looked up on request alone; otherwise the hint has no tooltip, as
                // opposed to an empty one.
                if (Has(HintKinds::ParameterTooltips))
                    tooltip = info->GetParameterSummary(index).ToU16String();
                Add(name.ToU16String() + u": ", std::move(tooltip), start, HintKinds::ParameterName);
            }
        }
        // Shares its offset with the name hint, which is added first so that the two read as
        // "list: &" before the variable.
        if (Has(HintKinds::ByReference) && !argument.Named() && NodeCast<VarLikeConstructUse>(expression) &&
            function->IsParamByRef(index))
            Add(u"&", std::nullopt, start, HintKinds::ByReference);
    }
}

// With suppression on, `f($count)` gets no "count: " for a parameter of that name. The comparison
// respects case, as PHP variable names do, and `$o->count` keeps its hint because it is a member
// and not the variable.
bool InlayHintsResolver::Walk::IsAllowedParameterName(std::u16string_view name, const Expression* expression) const {
    if (name.empty())
        return false;
    if (Has(HintKinds::SuppressNameMatchingValue))
        if (const auto* variable = NodeCast<DirectVarUse>(expression);
            variable && !variable->IsMemberOf() && variable->Variable().View() == name)
            return false;
    return true;
}

void InlayHintsResolver::Walk::HandleAssignment(const AssignEx& assignment, const IRoutine& routine,
                                                const ILocalsTable& table) {
    const Expression* value = assignment.RValue();
    // In `$x = 5` or `$x = new Foo` the type can be read off the value itself.
    if (Has(HintKinds::SuppressFromLiteral) && (NodeCast<Literal>(value) || NodeCast<NewEx>(value)))
        return;
    const VarLikeConstructUse* target = assignment.Target();
    // A destructuring target such as `[$a, $b]` holds several variables, so one type at its end
    // would describe none of them.
    if (!target || NodeCast<ArrayEx>(target))
        return;
    // An operator assignment shows what the target holds afterwards, which
    // the analysis left on the assignment itself; a plain one the value.
    const Operations operation = assignment.Operation();
    // In `$s .= 5` the value is an int but the target becomes a string, so the mask must come from
    // the assignment.
    const bool plain = operation == Operations::AssignValue || operation == Operations::AssignRef;
    const TypeRefMask mask(plain ? (value ? value->TypeRefMask() : 0) : assignment.TypeRefMask());
    std::u16string text =
        CutLongText(table.Context().ToString(mask, Properties(routine, Printed::Relative, false), TypeDepth));
    // Placed right behind the target, so `$x = f()` reads as `$x: int = f()`.
    Add(u": " + text, std::nullopt, target->Span().End(), HintKinds::AssignedValue);
}

void InlayHintsResolver::Walk::HandleDocBlock(const PHPDocStmt& statement, const IRoutine& routine,
                                              const ILocalsTable& table) {
    if (!Has(HintKinds::Trace))
        return;
    // A statement without a doc block fails this cast as well, since casting a null pointer gives
    // null.
    const auto* block = dynamic_cast<const doccomments::DocBlock*>(statement.PHPDoc());
    if (!block)
        return;
    for (const doccomments::CommonTag* tag = block->Entries(); tag; tag = tag->NextTag()) {
        const auto* trace = dynamic_cast<const doccomments::TraceTag*>(tag);
        const Expression* expression = trace ? trace->Expression() : nullptr;
        // The traced expression is tested rather than the comment, so a long doc block gives hints
        // just for its visible tags.
        if (!expression || !Intersects(expression->Span(), range_))
            continue;
        TypeRefMask mask(expression->TypeRefMask());
        // A doc comment is no code the analysis walks: a plain variable
        // there reads as the union of what the routine assigns to it.
        if (const auto* variable = NodeCast<DirectVarUse>(expression);
            mask.Value == 0 && variable && !variable->IsMemberOf())
            mask = table.GetVarType(variable->Variable().View());
        // Neither the expression nor the locals table knows a type, so the tag stays without a
        // hint.
        if (mask.Value == 0)
            continue;
        Add(u": " + table.Context().ToString(mask, Properties(routine, Printed::Relative, true), TypeDepth),
            std::nullopt, expression->Span().End(), HintKinds::Trace);
    }
}

// Treats `#[Route('/x')]` like `new Route('/x')` and names the arguments after the constructor's
// parameters. No routine analysis is needed, because the class is given by name.
void InlayHintsResolver::Walk::HandleAttributes(const AstNode& declaration) {
    if (!Has(HintKinds::ParameterName))
        return;
    for (AttributeGroup* group : AstExtensions::GetAttributes(declaration)) {
        if (!group)
            continue;
        for (AttributeElement* attribute : group->Attributes()) {
            if (!attribute || !Intersects(attribute->Span(), range_) || attribute->CallSignature().Parameters().empty())
                continue;
            const TypeRef* type = attribute->ClassType();
            if (!NodeCast<TranslatedTypeRef>(type) && !NodeCast<ClassTypeRef>(type))
                continue;
            ClassRefGraph* graph = Graph();
            const auto name = type->QualifiedName();
            if (!graph || !name)
                continue;
            ClassRefNode& node = (*graph)[*name];
            // The graph can return a node that has no declaration behind it; such a class has no
            // constructor to take names from.
            if (!node.Declaration())
                continue;
            if (auto constructor = node.ResolveConstructor(*graph).Member)
                HandleParameters(constructor, attribute->CallSignature());
        }
    }
}

} // namespace quorvale::php::codesense::inlayhints
