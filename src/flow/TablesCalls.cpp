// Calls over the declarations: functions, methods, `new`, closures and the
// binding of arguments to parameters.
#include "flow/TablesAnalysisVisitor.h"

#include "flow/AnalysisChain.h"
#include "flow/LocalsTable.h"
#include "library/nodes/WellKnownLibraryTables.h"
#include "nodes/RoutineFactory.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/FunctionCallContext.h"
#include "types/ITypeRef.h"
#include "types/LambdaTypeRef.h"
#include "types/MergedFunctionHelper.h"
#include "types/MergedTableNode.h"
#include "types/PhpEnvironmentProjectExtensions.h"
#include "types/RoutineHelpers.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefContextExtensions.h"
#include "types/TypeRefHelpers.h"
#include "types/errors/CommonErrorSink.h"
#include "types/errors/Err.h"
#include "types/nodes/AnalysisExtensionInterfaces.h"
#include "types/nodes/EnvironmentInterfaces.h"

namespace quorvale::php::controlflow::analysis {

using namespace syntax::ast;
using helpers::ICommonErrorSink;
using helpers::PhpMemberResolution;
using nodes::tables::ITableFunction;
using typeref::CallArgument;
using typeref::FunctionCallContext;
using typeref::TypeRefContextExtensions;

namespace {

// An empty result means the expression is not a plain variable, so callers have no slot in the
// flow state to read or update for it.
std::optional<std::u16string_view> LocalName(const Expression* expression) {
    return ExpressionAnalysisVisitor::PlainLocalName(expression);
}

/// `assert(...)` as PHP resolves it: the global function, also from a namespace.
bool IsAssert(const DirectFcnCall& call) {
    // `$x->assert(...)` is a method that merely shares the name, so a call with a receiver is
    // turned down first.
    if (call.IsMemberOf())
        return false;
    // A name written in a namespace has two readings. `assert(...)` inside `App` is `App\assert`
    // with the fallback `assert`, and the fallback satisfies the test as well as a global name
    // does.
    const syntax::TranslatedQualifiedName name = call.FullName();
    const auto isAssert = [](const syntax::QualifiedName& candidate) {
        return candidate.Namespaces().empty() && candidate.Name() == std::u16string_view(u"assert");
    };
    return isAssert(name.Name().QualifiedName()) || (name.FallbackName() && isAssert(*name.FallbackName()));
}

/// A global function of the name, any letter case.
bool IsGlobalFunction(const ITableFunction& routine, std::u16string_view name) {
    // A method has a simple name too, so it is excluded before the names are compared: a method
    // `extract` must not be bound like the function.
    if (routine.AsTypeMember())
        return false;
    const syntax::QualifiedName& qualified = routine.QualifiedName();
    return qualified.Namespaces().empty() && qualified.Name() == name;
}

// The type of a closure known by its class alone, with no signature. HandleIndirectFunctionCall
// recognises this class name and then binds the arguments as those of an unknown callee.
nodes::typeref::TypeRefMask DefaultClosureType(typeref::TypeRefContext& context) {
    return context.GetTypeMask(context.CreateClassTypeRef(typeref::LambdaTypeRef::ClosureName()));
}

} // namespace

// Helpers of the visitor.

const std::shared_ptr<const nodes::environments::IPhpEnvironment>& TablesAnalysisVisitor::CallEnvironment() {
    // Built on first use and then shared by the call contexts of this visitor, so binding a call
    // does not create a new environment object.
    if (!callEnvironment_)
        callEnvironment_ = std::make_shared<nodes::environments::PhpEnvironmentOfId>(EnvironmentId());
    return callEnvironment_;
}

// Falls back to the shared library tables, so the function lookup gets a table pointer even when
// the visitor was given none.
const nodes::tables::ITables* TablesAnalysisVisitor::WellKnownOrDefault() const noexcept {
    if (const nodes::tables::ITables* given = WellKnownTables())
        return given;
    return &library::WellKnownLibraryTables::Instance();
}

// The visitor's own chain wins over the one the base class holds. The result may still be null,
// and callers then pass an empty AnalysisContext.
const AnalysisChain* TablesAnalysisVisitor::CallChain() const noexcept {
    if (const AnalysisChain* own = Chain())
        return own;
    return AnalysisVisitor::Chain();
}

// Function calls.

nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleFunctionCall(FunctionCall& x, int32_t branch, Access access) {
    // Splits plain functions from the rest. A call with a receiver, or of another node kind, goes
    // to HandleMethodCallEntry. The empty name passed for the other kinds is not used there, since
    // a static call reads its own method name.
    auto* direct = NodeCast<DirectFcnCall>(&x);
    if (!direct || direct->IsMemberOf())
        return HandleMethodCallEntry(x, direct ? direct->SimpleName() : syntax::Name(), branch, access);

    const CallSignature& signature = x.CallSignature();
    // `f(...)` makes a closure of the function instead of calling it. It has no arguments to bind
    // and no effects to apply, so assert and intrinsic handling are both skipped for it.
    const bool convert = signature.IsCallableConvert();
    if (!convert && IsAssert(*direct))
        return HandleAssert(x);

    // `found` and `routine` answer different questions: the diagnostic depends on the first and
    // binding on the second. Either way the arguments get visited, here or through
    // HandleUnresolvedCall.
    const syntax::TranslatedQualifiedName name = direct->FullName();
    bool found = false;
    std::shared_ptr<const ITableFunction> routine =
        PhpMemberResolution::GetFunction(*DeclarationTables(), WellKnownOrDefault(), name, found);
    // Holds the name of the routine that was found, not the one written. `strlen` called inside
    // `App` and resolved to the global function has no namespace here and so passes the intrinsic
    // test below. The unknown-function report uses the written name instead.
    CallInfo info{direct->NameSpan(), routine ? routine->QualifiedName() : name.Name().QualifiedName()};
    if (!found && IsCheckVisitor())
        CheckUnknownFunctionCall(CallInfo{direct->NameSpan(), name.Name().QualifiedName()});
    if (routine) {
        // An intrinsic that handles the call leaves its type on the node, and that mask is
        // returned without going through the general binding.
        if (info.Name.Namespaces().empty() && !convert && HandleIntrinsicCall(x, info, routine, branch))
            return TypeRefMask(x.TypeRefMask());
        routine = SelectAppliableOverload(routine, signature);
        // The two null class nodes stand for a call with no class behind it: neither one it was
        // reached through nor one that declares the routine.
        return HandleFunctionCall(ErrorSink(), routine, nullptr, nullptr, info, x, signature, false, branch, access);
    }
    return HandleUnresolvedCall(x, branch, access);
}

// Used when no callee could be chosen. The arguments must still be visited, or the variables they
// read and create would be missing from the flow state.
nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleUnresolvedCall(FunctionCall& x, int32_t branch,
                                                                        Access access) {
    const CallSignature& signature = x.CallSignature();
    if (signature.IsCallableConvert())
        return ExpressionAnalysisVisitor::HandleFunctionCall(x, branch, access);
    for (const ActualParam& argument : signature.Parameters())
        VisitUnresolvedArgument(argument);
    return TypeRefMask::Mixed();
}

void TablesAnalysisVisitor::VisitUnresolvedArgument(const ActualParam& argument) {
    Expression* expression = argument.Expression();
    // A spread has no single variable to treat as an output, so it takes the plain path below.
    const auto name = argument.IsSpread() ? std::nullopt : LocalName(expression);
    // PHP does not let `$this` be reassigned, so it cannot be an output and is read normally.
    if (!name || *name == std::u16string_view(u"this")) {
        VisitActualParam(argument);
        return;
    }
    // Without the callee's signature any plain variable may be an output
    // parameter, which PHP creates when it is missing: read it as taken by
    // reference, and a local that had no value has an unknown one after.
    const int32_t before = State().Common().IndexOf(*name);
    // Taken before the visit, because reading by reference can itself give the variable a type.
    // With `foo($x)`, an `$x` already known as int keeps what the visit leaves, while an `$x` with
    // a slot but no type becomes mixed.
    const bool typed = before >= 0 && State().GetVarTypeAt(before).HasTypeBits();
    VisitWithAccess(expression, Access{Access::ReadByRef, {}});
    if (!typed && before >= 0)
        State().SetVar(*name, TypeRefMask::Mixed());
}

// Picks the overload that fits the arguments. When none can be selected the given routine comes
// back unchanged, so the call is still bound and its mismatches can be reported. A null routine
// yields null.
std::shared_ptr<const ITableFunction>
TablesAnalysisVisitor::SelectAppliableOverload(const std::shared_ptr<const ITableFunction>& routine,
                                               const CallSignature& signature) {
    std::shared_ptr<const ITableFunction> choice;
    if (routine &&
        MergedFunctionHelper::TrySelectBestOverload(routine, *CallEnvironment(), signature, nullptr, choice) && choice)
        return choice;
    return routine;
}

// The common path of functions, methods and constructors once the callee is known. The order
// matters: binding the arguments fills the template bindings, the return type reads them, and the
// callee's assertions come last so that they act on the variables as the arguments left them.
nodes::typeref::TypeRefMask
TablesAnalysisVisitor::HandleFunctionCall(ICommonErrorSink* sink, const std::shared_ptr<const ITableFunction>& routine,
                                          ClassRefNode* reached, ClassRefNode* declaring, const CallInfo& info,
                                          Expression& call, const CallSignature& signature, bool isNew, int32_t branch,
                                          Access access) {
    auto& context = Table().Context();
    const auto parameters = signature.Parameters();
    const AnalysisChain* chain = CallChain();
    // The context takes over a pooled argument list whose types are still empty. Both class nodes
    // may be null, as they are for plain functions.
    FunctionCallContext callContext(routine, DeclarationTables(), reached, declaring, ArgumentsOf(signature), &context,
                                    chain ? chain->Context() : nodes::typeref::AnalysisContext{});
    callContext.SetEnvironment(CallEnvironment());
    // Hands the argument list back to the pool on every way out of the method. It refers to
    // callContext and is declared after it, so it is destroyed first, while the context is still
    // alive.
    const ArgumentsBack giveBack{callContext};

    HandleCallSignature(sink, callContext, info, signature);
    if (IsCheckVisitor())
        CheckCallSignature(sink, callContext, info, call);

    // The type of `new` is that of the class reached, not what the constructor returns. Return
    // type, flow ending and assertions are therefore skipped; the bound call is passed along
    // because the class type may depend on it.
    if (isNew) {
        const TypeRefMask made = reached ? reached->GetTypeRefMask(context, callContext) : TypeRefMask::Mixed();
        return made;
    }

    // A call that never returns ends its block when it is a statement of its
    // own. By name only the global helper counts: a method called "abort"
    // (a parser's, an FTP client's) returns normally unless its flags say not.
    const auto* function = NodeCast<DirectFcnCall>(&call);
    // Separates a function `abort()` from a method of that name. Both are DirectFcnCall nodes, and
    // only the receiver tells them apart.
    const bool isFunction = function && !function->IsMemberOf();
    if ((routine->NoReturnFlags() & nodes::NoReturnFlags::NeverReturnsHard) != nodes::NoReturnFlags::None ||
        (isFunction && info.Name.Name() == std::u16string_view(u"abort")))
        EndFlowAfter(call);

    // Read for `f(...)` as well: nothing is called there, but the closure type made at the end
    // needs the return type.
    TypeRefMask type = GetReturnType(callContext);
    const bool convert = signature.IsCallableConvert();
    // An extension may know a better return type from the argument expressions themselves, and its
    // answer replaces the declared one.
    if (!convert && AnalysisExtension()) {
        // The buffer is moved out of its field while in use, so a nested call that gets here finds
        // an empty list and cannot overwrite this one. It still holds the previous call's entries,
        // hence the clear, and goes back afterwards to keep its capacity.
        std::vector<const Expression*> expressions = std::move(argumentExpressions_);
        expressions.clear();
        for (const ActualParam& argument : parameters)
            expressions.push_back(argument.Expression());
        TypeRefMask answered;
        if (AnalysisExtension()->TryGetFunctionReturnType(*routine, expressions, context, answered))
            type = answered;
        argumentExpressions_ = std::move(expressions);
    }
    // A by-reference use, such as passing the result to an output parameter, needs a callee that
    // returns by reference. The type is the same either way; this only concerns the check.
    if ((access.Value & Access::ReadByRef) != 0 && !routine->ReturnsByRef() && IsCheckVisitor())
        CheckCannotPassByRef(sink, call, access);
    // A routine takes part only if it implements the flow interface. It lists what it asserts
    // about its arguments, and the list is applied for the outcome given by `branch`.
    if (!convert)
        if (const auto* behavior = dynamic_cast<const nodes::IFlowThroughBehavior*>(routine.get())) {
            // The list is the visitor's own; a call inside PostFlow cannot
            // reach here again, yet it is taken out to stay safe if one did.
            std::vector<nodes::PostFlowAssertion> list = std::move(assertions_);
            list.clear();
            if (behavior->PostFlow(*Table().Routine(), context, &callContext, list) && !list.empty())
                ApplyPostFlowAssertions(callContext, list, branch, call, signature);
            list.clear();
            assertions_ = std::move(list);
        }
    // Done last because the closure wraps the return type computed above.
    if (convert)
        return HandleCallableConvert(callContext, type);
    return type;
}

// Applies when the call is the whole statement. `abort();` ends the block, while in `$x = $ok ?:
// abort();` the call is part of a larger expression and the flow continues.
void TablesAnalysisVisitor::EndFlowAfter(Expression& call) {
    if (auto* statement = NodeCast<ExpressionStmt>(call.ContainingElement()))
        TryChangeEdgeFromCurrentStatement(*statement);
}

// Binding.

bool TablesAnalysisVisitor::IsParamByRef(const ITableFunction& routine, int32_t index,
                                         const CallSignature& signature) const {
    // A negative index comes from a named argument that matches no parameter, so there is nothing
    // to ask the routine about.
    if (index < 0)
        return false;
    // `extract` writes references into the array only with EXTR_REFS.
    if (index == 0 && IsGlobalFunction(routine, u"extract")) {
        // The call decides, not the declaration: `extract($a)` takes the array by value, and
        // `extract($a, EXTR_REFS)` takes it by reference.
        const auto parameters = signature.Parameters();
        if (parameters.size() < 2)
            return false;
        const auto* flag = NodeCast<GlobalConstUse>(parameters[1].Expression());
        return flag && flag->FullName().Name().QualifiedName().Name() == std::u16string_view(u"EXTR_REFS");
    }
    // Its arrays are sorted in place, yet keep their types.
    if (IsGlobalFunction(routine, u"array_multisort"))
        return false;
    return routine.IsParamByRef(index);
}

// Visits an argument as a plain read. No parameter is matched and no variable is taken to be an
// output, unlike in VisitUnresolvedArgument.
void TablesAnalysisVisitor::VisitActualParam(const ActualParam& argument) {
    Expression* expression = argument.Expression();
    if (!expression)
        return;
    VisitRead(expression);
    if (argument.IsSpread() && IsCheckVisitor())
        CheckArgumentUnpack(*expression);
}

// Matches the arguments to parameters and visits them on the way, in written order except that
// closures passed by value wait until the end. Each path records the parameter as bound, so the
// check of missing ones can work by subtracting sets.
void TablesAnalysisVisitor::HandleCallSignature(ICommonErrorSink* sink, FunctionCallContext& call, const CallInfo& info,
                                                const CallSignature& signature) {
    if (signature.IsCallableConvert())
        return;
    const ITableFunction& routine = call.Function();
    const auto parameters = signature.Parameters();
    const int32_t count = routine.ParamsCount();
    const bool lastVariadic = count > 0 && routine.IsParamVariadic(count - 1);
    const bool checks = IsCheckVisitor();
    // The index a named argument binds: its parameter's, the variadic one's,
    // or -1.
    const auto namedIndex = [&](const ActualParam& argument, bool& known) {
        int32_t index = -1;
        known = routine.TryGetParamByName(argument.Name()->Name(), index);
        // A name no parameter has is collected by a variadic last one. For `f($a, ...$rest)`,
        // `f(x: 1)` binds index 1; without `...$rest` the result is -1 and the name is unknown.
        if (!known)
            index = lastVariadic ? count - 1 : -1;
        return index;
    };

    // The two sets count different things: `bound` holds parameter indices and `postponed` holds
    // argument positions. In `f(b: function () {})`, where `$b` is the second parameter, `bound`
    // gets 1 and `postponed` gets 0.
    ParamBitSet bound;
    ParamBitSet postponed;
    bool namedSeen = false;
    bool failed = false;
    for (std::size_t position = 0; position < parameters.size(); ++position) {
        const ActualParam& argument = parameters[position];
        Expression* expression = argument.Expression();
        if (!expression)
            continue;
        // A positional argument binds the parameter at its own position. The index can lie past
        // the last parameter when too many arguments are given.
        int32_t index = static_cast<int32_t>(position);
        if (argument.Named()) {
            bool known = false;
            index = namedIndex(argument, known);
            if (index < 0) {
                // Remembered to skip the count checks at the end: a misspelt name leaves its real
                // parameter unbound, which would be reported a second time as missing.
                failed = true;
                if (checks)
                    CheckUnknownNamedParam(sink, argument);
            } else if (known && bound.Test(index) && checks) {
                // The parameter already has an argument, as in `f(1, a: 2)` where `$a` is the
                // first. Names collected by a variadic parameter are exempt, because several of
                // them share its index.
                CheckNamedParamOverride(sink, argument);
            }
            namedSeen = true;
        } else if (namedSeen && !argument.IsSpread() && checks && sink) {
            sink->Add(errors::CommonError(errors::Err::PositionalParamAfterNamed(), argument.Span()));
        }

        // What a spread fills is not a variable at the call, so the by-reference path is not used
        // for it.
        const bool byRef = !argument.IsSpread() && IsParamByRef(routine, index, signature);
        bound.Set(index);
        if (byRef) {
            // A by-reference argument is visited there, with write access, and must not be read
            // again as a value below.
            HandleParamByRef(call, index, expression);
            continue;
        }
        if (NodeCast<LambdaFunctionExpr>(expression) && !argument.IsSpread()) {
            // The closure's parameter already counts as bound; only the visit is put off.
            postponed.Set(static_cast<int32_t>(position));
            continue;
        }
        const TypeRefMask type = VisitRead(expression);
        if (argument.IsSpread()) {
            // What the spread fills is not known: every parameter counts as given.
            if (checks)
                CheckArgumentUnpack(*expression);
            // For `f($a, $b)` called as `f(...$xs)` this marks indices 0 and 1, so neither is
            // reported missing. The larger of the two counts is used, so every required parameter
            // is covered.
            bound.SetRange(0, std::max(count, routine.RequiredParamsCount()));
            continue;
        }
        if (index >= 0) {
            // Binding goes before the check, so template types inferred from this argument are in
            // place when its use is checked.
            HandleParamByValue(call, index, expression, type);
            if (checks)
                CheckParameterUseInternal(sink, call, info, argument, index, expression, type, argument.Span());
        }
    }

    // Closures last: their expected types may depend on what the other
    // arguments bound.
    postponed.ForEach([&](int32_t position) {
        const ActualParam& argument = parameters[static_cast<std::size_t>(position)];
        bool known = false;
        // The index is worked out again because only the position was stored. For a positional
        // argument the two are equal.
        const int32_t index = argument.Named() ? namedIndex(argument, known) : position;
        // The expected type travels through a field: HandleLambdaReturnType picks it up during the
        // visit on the next line. With no parameter to ask, the closure is expected to be
        // anything.
        expectedLambda_ = index >= 0 ? ExpectedLambdaType(call, index) : TypeRefMask::Mixed();
        const TypeRefMask type = VisitRead(argument.Expression());
        // Cleared again in case the visit did not take it; otherwise a closure met later would be
        // typed against this parameter.
        expectedLambda_ = TypeRefMask();
        if (index >= 0) {
            HandleParamByValue(call, index, argument.Expression(), type);
            if (checks)
                CheckParameterUseInternal(sink, call, info, argument, index, argument.Expression(), type,
                                          argument.Span());
        }
    });

    if (failed || !checks)
        return;
    // For `f($a, $b, $c = 1)` two parameters are required. The call `f(b: 1)` leaves {0, 1}
    // without {1}, that is {0}, so `$a` is reported. Surplus arguments are looked for when nothing
    // is missing.
    ParamBitSet missing = ParamBitSet::FirstN(routine.RequiredParamsCount());
    missing.Remove(bound);
    if (!missing.Empty())
        CheckMissingMandatoryParam(sink, routine, info, missing);
    else
        CheckTooManyArgs(sink, call, info);
}

// Works out what a variable holds after the callee may have written to it: mixed when the
// parameter says nothing, the parameter's type when the variable had none, its own array type when
// that is more precise, and otherwise both types together.
void TablesAnalysisVisitor::HandleParamByRef(FunctionCallContext& call, int32_t index, Expression* argument) {
    // Reading the variable by reference creates it.
    const auto name = LocalName(argument);
    VisitWithAccess(argument, Access{Access::ReadByRef, {}});
    // A property or an array element has no slot of its own, so the visit above is all that is
    // done for it.
    if (!name)
        return;
    auto& context = Table().Context();
    const TypeRefMask expected = call.Function().GetExpectedParamType(context, index, &call);
    // The callee may write anything there: the known value is gone.
    State().SetVarValue(*name, nullptr);
    // Looked up after the visit, since the by-reference read may be what created the variable.
    const int32_t slot = State().Common().IndexOf(*name);
    const TypeRefMask current = slot >= 0 ? State().GetVarTypeAt(slot) : TypeRefMask::Mixed();
    if (!expected.IsReal()) {
        // The callee's output (`preg_match`'s `$matches`) may be anything:
        // neither the null an unassigned read gives nor what the variable
        // held before (`$m = null;`) survives the call.
        State().SetVar(*name, TypeRefMask::Mixed());
        return;
    }
    if (!current.IsReal()) {
        State().SetVar(*name, expected);
        return;
    }
    // An array already holding known elements keeps them: the callee writes
    // an array of the parameter's type, which the old one refines.
    const TypeRefMask arrays = context.GetArraysFromMask(current);
    // With `$a = [1, 2]` and a callee such as `sort(array &$array)`, `$a` stays an array of int
    // instead of losing its element type to a plain array.
    if (context.IsArray(expected) && arrays.HasTypeBits() && context.GetElementType(arrays).IsReal()) {
        State().SetVar(*name, arrays);
        return;
    }
    // The callee may write or leave the variable alone, so both types remain possible: an int
    // passed to a by-reference string parameter is int|string afterwards.
    State().SetVar(*name, current | expected);
}

// Called for its side effect on the call's template bindings. Whether the argument really fits is
// checked apart from this, so the answer of the assignability test is dropped here.
void TablesAnalysisVisitor::HandleParamByValue(FunctionCallContext& call, int32_t index, Expression* argument,
                                               TypeRefMask type) {
    auto& context = Table().Context();
    const TypeRefMask expected = call.Function().GetExpectedParamType(context, index, &call);
    // An untyped parameter has no template to infer, so there is nothing to bind.
    if (!expected.IsReal())
        return;
    typeref::TypeRefHelpers::IsAssignableFrom(context, expected, type, argument, &ClassGraph(), &call.BindingsSlot());
}

// Return types.

nodes::typeref::TypeRefMask TablesAnalysisVisitor::GetReturnType(FunctionCallContext& call) {
    // Asks the callee for its type and then adds what the call's arguments bound its template
    // types to. It must run after HandleCallSignature, which fills those bindings.
    auto& context = Table().Context();
    const AnalysisChain* chain = CallChain();
    TypeRefMask type;
    if (chain) {
        // The callee may be analysed now, on this chain: what it could not
        // finish asks this routine for a second pass.
        const bool second = chain->HasFlag(AnalysisChain::InSecondPass);
        if (IsSecondPass())
            chain->SetFlag(AnalysisChain::InSecondPass);
        type = call.Function().GetReturnType(context, &call, chain->Context());
        // The flag is lowered only if it was down on entry and this visitor is not in its second
        // pass. That also covers a flag raised while the callee was being analysed.
        if (!second && !IsSecondPass())
            chain->ClearFlag(AnalysisChain::InSecondPass);
        // The type just read may rest on an unfinished callee, so this routine asks to be analysed
        // again.
        if (chain->HasFlag(AnalysisChain::NestedIncomplete))
            SetRequires2ndPass();
    } else {
        type = call.Function().GetReturnType(context, &call, {});
    }
    // A result naming template types is widened by what they were bound to. For a callee returning
    // `T` called with an int, the mask ends up holding both `T` and int.
    TypeRefMask templates;
    if (context.IsTypeArgument(type, templates))
        for (const nodes::typeref::ITypeRef& entry : context.GetTypes(templates)) {
            const syntax::QualifiedName& name = entry.QualifiedName();
            // Template names are looked up as simple names; an entry with a namespace is a class
            // and is passed over.
            if (!name.Namespaces().empty())
                continue;
            TypeRefMask bound;
            // An empty or mixed binding is ignored, as adding mixed would erase what the declared
            // type already says.
            if (call.TryBindTemplateType(name.Name(), context, bound) && bound.Value != 0 && !bound.IsMixed())
                type |= bound;
        }
    return type;
}

nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleCallableConvert(FunctionCallContext& call,
                                                                         TypeRefMask returnType) {
    auto& context = Table().Context();
    // With neither parameters nor a known return type a signature would say nothing, so the plain
    // Closure class is used.
    if (returnType.IsMixed() && call.Function().ParamsCount() == 0)
        return DefaultClosureType(context);
    const auto lambda = typeref::LambdaTypeRef::CreateCallableConvert(context, returnType, call.Function(), &call);
    return lambda ? context.GetTypeMask(lambda) : TypeRefMask::Mixed();
}

// Gives the type of calling a value of this mask, from its closure entries alone. A mask of a
// closure returning int and some class yields int. With no closure in it nothing is known, which
// is why `any` is tracked apart from a result that may be empty.
nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleCallableResultTypeRefMask(TypeRefMask mask) {
    auto& context = Table().Context();
    TypeRefMask result;
    bool any = false;
    for (const nodes::typeref::ITypeRef& entry : context.GetTypes(mask))
        if (entry.IsLambda()) {
            result |= entry.LambdaReturnType();
            any = true;
        }
    return any ? result : TypeRefMask::Mixed();
}

// Flow effects.

void TablesAnalysisVisitor::SetAssertedType(Expression* place, TypeRefMask mask) {
    // A local takes the type; a property keeps it as a fact of its place.
    if (const auto name = LocalName(place)) {
        State().SetVar(*name, mask);
        return;
    }
    // An empty key marks a place that cannot be tracked, and the assertion is dropped.
    // HandleMethodCallEntry reads from the same store.
    if (const std::u16string key = ExpressionKey(place); !key.empty())
        State().SetExpressionType(key, mask);
}

// Turns what the callee promises into types of the caller's variables. `branch` is positive where
// the call is known to be true, negative where it is false and 0 where its outcome is not tested.
void TablesAnalysisVisitor::ApplyPostFlowAssertions(const FunctionCallContext& call,
                                                    std::span<const nodes::PostFlowAssertion> assertions,
                                                    int32_t branch, Expression& callExpression,
                                                    const CallSignature& signature) {
    auto& context = Table().Context();
    const ITableFunction& routine = call.Function();
    for (const nodes::PostFlowAssertion& entry : assertions) {
        bool negated = entry.Negated;
        bool opposite = false;
        if (entry.Kind != nodes::PostFlowAssertion::Always) {
            // The outcome is not being tested, so a conditional assertion tells nothing yet.
            if (branch == 0)
                continue;
            // An assertion of the other outcome holds in its opposite sense.
            if ((entry.Kind == nodes::PostFlowAssertion::WhenTrue) != (branch > 0)) {
                // A WhenTrue assertion is met on the false branch, or a WhenFalse one on the true
                // branch. "Not string when false" thus becomes "string" on the true branch and
                // takes the narrowing path below.
                negated = !negated;
                opposite = true;
            }
        }
        if (entry.Variable.empty())
            continue;
        int32_t parameter = -1;
        // The name is tried as a parameter first; just the names that match none are taken as
        // `$this` or as a variable of the caller.
        if (!routine.TryGetParamByName(syntax::VariableName(entry.Variable), parameter) || parameter < 0) {
            if (entry.Variable == u"this") {
                // `@phpstan-self-out`: the object the method was called on.
                const auto* method = NodeCast<DirectFcnCall>(&callExpression);
                Expression* object = method ? method->IsMemberOf() : nullptr;
                if (!negated && NodeCast<DirectVarUse>(object))
                    SetAssertedType(object, entry.Mask);
                continue;
            }
            // A variable of the caller (a global the callee sets).
            if (!negated)
                State().SetVar(entry.Variable, entry.Mask);
            continue;
        }
        // Finds the argument by position or by name, so an assertion about `$value` also reaches
        // the variable in `check(value: $x)`.
        Expression* argument = syntax::SyntaxFacts::GetParamExpr(signature.Parameters(), parameter, entry.Variable);
        const auto name = LocalName(argument);
        // Narrowing needs a type to start from. An argument that is not a local gets slot -1 and
        // mixed, and the two narrowing paths below then leave it alone.
        const int32_t slot = name ? State().Common().IndexOf(*name) : -1;
        const TypeRefMask current = slot >= 0 ? State().GetVarTypeAt(slot) : TypeRefMask::Mixed();
        // The pair of flags picks the action: negated alone removes types, opposite alone
        // intersects, neither replaces the type. With both set no path applies and the variable
        // keeps its type.
        if (negated && !opposite) {
            if (slot >= 0 && current.IsReal()) {
                // Clears the asserted bits and leaves the mask's flags in place. For int|null
                // asserted not null, 0b011 & ~0b010 leaves 0b001, which is int. If no type would
                // remain, the old one is kept.
                const TypeRefMask kept(current.Value & ~entry.Mask.TypeBits());
                if (kept.HasTypeBits())
                    State().SetVar(*name, kept);
            }
        } else if (!negated && opposite) {
            if (slot >= 0 && current.IsReal()) {
                // Here the assertion is derived, not declared, so it narrows the current type
                // instead of replacing it. For int|string and an asserted int, int remains.
                TypeRefMask narrowed(current.Value & entry.Mask.TypeBits());
                // Bits stand for entries of the type context, and arrays of different element
                // types are different entries. The intersection could therefore miss a matching
                // array or string, so the asserted one is added by itself.
                for (const nodes::typeref::ITypeRef& asserted : context.GetTypes(entry.Mask))
                    if (asserted.TypeCode() == nodes::typeref::PhpTypeCode::String ||
                        asserted.TypeCode() == nodes::typeref::PhpTypeCode::Array)
                        narrowed |= context.GetTypeMask(asserted.shared_from_this());
                if (narrowed.HasTypeBits())
                    State().SetVar(*name, narrowed);
            }
        } else if (!negated && NodeCast<DirectVarUse>(argument)) {
            // A direct promise is trusted over the known type, even when the two have nothing in
            // common.
            SetAssertedType(argument, entry.Mask);
        }
    }
}

// The first argument is visited as a condition taken to be true, so after `assert($x instanceof
// A)` the code below sees `$x` as an A. Further arguments, such as the message, are ordinary
// reads.
nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleAssert(FunctionCall& x) {
    const auto parameters = x.CallSignature().Parameters();
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (i == 0 && parameters[i].Expression() && !parameters[i].IsSpread())
            VisitCondition(*parameters[i].Expression(), 1);
        else
            VisitActualParam(parameters[i]);
    }
    return Table().Context().GetBooleanTypeMask();
}

// Methods.

namespace {

/// The candidate lists of method calls, lent per thread; a call inside an
/// argument takes another.
class CandidateLease {
public:
    using List = std::vector<helpers::ResolvedMember<ITableFunction>>;
    // Takes a used list so that its capacity serves again. While this lease lives its list is out
    // of the pool, so a nested method call cannot get the same one.
    CandidateLease() {
        auto& pool = Pool();
        if (!pool.empty()) {
            list_ = std::move(pool.back());
            pool.pop_back();
        }
    }
    // Not copyable, since a copy would put a second list into the pool for one that was taken.
    CandidateLease(const CandidateLease&) = delete;
    CandidateLease& operator=(const CandidateLease&) = delete;
    ~CandidateLease() {
        // Emptied before it is pooled, so that an idle list does not hold on to resolved members.
        list_.clear();
        auto& pool = Pool();
        // Deep nesting can create more lists than are worth keeping; beyond 16 the list is simply
        // freed.
        if (pool.size() < 16)
            pool.push_back(std::move(list_));
    }
    List& operator*() noexcept { return list_; }

private:
    static std::vector<List>& Pool() {
        // One pool for each thread, so taking and returning a list needs no lock.
        thread_local std::vector<List> pool;
        return pool;
    }
    List list_;
};

} // namespace

// Brings `$o->m()` and `A::m()` to the same form: a name, a receiver type and a span for reports.
// Other call nodes go to the base visitor.
nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleMethodCallEntry(FunctionCall& x, const syntax::Name& name,
                                                                         int32_t branch, Access access) {
    auto& context = Table().Context();
    if (auto* method = NodeCast<DirectFcnCall>(&x)) {
        // The object was typed by the call chain's walk.
        Expression* object = method->IsMemberOf();
        // A type recorded for this whole call expression answers at once, before the method is
        // resolved.
        TypeRefMask tracked;
        if (const std::u16string key = ExpressionKey(&x); !key.empty() && State().TryGetExpressionType(key, tracked))
            return tracked;
        const TypeRefMask receiver(object ? object->TypeRefMask() : TypeRefMask::MixedValue);
        // A zero mask means the receiver was given no type, which is not the same as mixed, so it
        // is turned into mixed for the lookup.
        return HandleMethodCall(name, x.NameSpan(), receiver.Value == 0 ? TypeRefMask::Mixed() : receiver,
                                object ? object->Span() : syntax::Span::Invalid(), nullptr, x, branch, access);
    }
    if (auto* method = NodeCast<DirectStMtdCall>(&x)) {
        CheckTypeRef(method->TargetType());
        const auto routine = Table().Routine();
        // `A::m()` names A itself, not its subclasses.
        const TypeRefMask receiver = TypeRefContextExtensions::AsObjectTypeMask(context, method->TargetType(),
                                                                                routine.get(), &ClassGraph(), true)
                                         .WithSubclasses(false);
        const syntax::Span span = method->TargetType() ? method->TargetType()->Span() : syntax::Span::Invalid();
        return HandleMethodCall(method->MethodName().Name(), x.NameSpan(), receiver, span, method->TargetType(), x,
                                branch, access);
    }
    return ExpressionAnalysisVisitor::HandleFunctionCall(x, branch, access);
}

// Resolves the method on the receiver's type and binds the call against every candidate. A
// receiver A|B can give two of them, and results of candidates that pass the checks are preferred.
nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleMethodCall(const syntax::Name& name, syntax::Span nameSpan,
                                                                    TypeRefMask receiver, syntax::Span receiverSpan,
                                                                    const TypeRef* type, FunctionCall& call,
                                                                    int32_t branch, Access access) {
    auto& context = Table().Context();
    const CallSignature& signature = call.CallSignature();
    const bool checks = IsCheckVisitor();
    if (checks)
        CheckMethodUse(name, nameSpan, receiver, receiverSpan);
    CandidateLease lease;
    CandidateLease::List& candidates = *lease;
    const auto routine = Table().Routine();
    // The receiver's classes are searched with the call's signature at hand. `found` tells why the
    // list may be empty: a magic method answers instead, or the class is known but has no such
    // method.
    const helpers::ResolveMemberResult<ITableFunction> found = PhpMemberResolution::ResolveMethodCall(
        *routine, ClassGraph(), context, candidates, receiver, type, name, &signature);
    const CallInfo info{nameSpan, syntax::QualifiedName(name)};
    if (candidates.empty()) {
        if (checks) {
            // If not even the class was found, neither report is made here.
            if (found.Magic)
                CheckMethodCalledViaMagic(info, receiver, found.Magic);
            else if (found.ClassFound)
                CheckUnknownFunctionCall(info, receiver);
        }
        return HandleUnresolvedCall(call, branch, access);
    }

    // Each candidate reports into a pooled sink: a candidate whose checks
    // fail counts only when no candidate passes them.
    auto& pool = helpers::CommonErrorSinkPool::Pool();
    std::unique_ptr<helpers::CommonErrorSink> sink = pool.Allocate();
    // The sink comes from a pool and may still hold the errors of an earlier call.
    sink->Clear();
    TypeRefMask clean;
    TypeRefMask fallback;
    bool anyClean = false;
    for (const helpers::ResolvedMember<ITableFunction>& candidate : candidates) {
        // The sink is shared by the candidates, so each is judged by growth. If the first leaves 2
        // errors and the second still finds 2 at its end, the second passed.
        const std::size_t before = sink->Errors().size();
        if (checks)
            CheckMethodCall(*sink, *candidate.Member, candidate.DeclaringClass, candidate.Class, type, nameSpan);
        // The arguments are bound anew for each candidate, since by-reference parameters and
        // expected closure types depend on the signature.
        const TypeRefMask type_ =
            HandleFunctionCall(sink.get(), candidate.Member, candidate.Class, candidate.DeclaringClass, info, call,
                               signature, false, branch, access);
        if (sink->Errors().size() == before) {
            // The flag, not an empty mask, tells whether this is the first result, because a
            // passing candidate may itself yield an empty type.
            clean = anyClean ? TypeRefContextExtensions::MergeMixedAware(context, clean, type_) : type_;
            anyClean = true;
        } else {
            fallback =
                fallback.Value == 0 ? type_ : TypeRefContextExtensions::MergeMixedAware(context, fallback, type_);
        }
    }
    // Errors reach the caller when every candidate failed, so a method that fits one class of a
    // union is not reported for the others. The copy must come before the sink is given back.
    if (!anyClean && ErrorSink())
        sink->CopyTo(*ErrorSink());
    pool.Free(std::move(sink));
    return anyClean ? clean : fallback;
}

// Looks up a method on one entry of a type mask. False means there is no method to call, but
// `node` may be set even then, so callers must test the result. Closures are refused because their
// signature is in the type itself.
bool TablesAnalysisVisitor::ResolveMethod(const nodes::typeref::ITypeRef* type, const syntax::Name& name,
                                          bool includesSubclasses, int32_t,
                                          std::shared_ptr<const ITableFunction>& method, ClassRefNode*& node) {
    method = nullptr;
    node = nullptr;
    if (!type || !type->IsObject() || type->IsPrimitive() || type->IsLambda())
        return false;
    ClassRefGraph& graph = ClassGraph();
    ClassRefNode& unbound = graph[type->QualifiedName()];
    // The class node is bound to the type arguments before the lookup, so a method of a generic
    // class is found with those arguments in force.
    node = &unbound.Bind(graph, Table().Context(), type->TypeArguments());
    const CacheValue found = node->GetMethod(name, includesSubclasses, graph);
    method = found.ToMemberValue<ITableFunction>().Member;
    return static_cast<bool>(method);
}

void TablesAnalysisVisitor::VisitIndirectFcnCall(IndirectFcnCall& x) {
    // The arguments are visited by the call's binding.
    VisitRead(x.IsMemberOf());
    // The callee expression must be visited before the call is handled, because its type mask is
    // what the callee is found from.
    VisitRead(x.NameExpr());
    SetMask(x, HandleIndirectFunctionCall(x));
}

void TablesAnalysisVisitor::VisitIndirectStMtdCall(IndirectStMtdCall& x) {
    VisitElement(x.TargetType());
    VisitRead(x.MethodNameExpression());
    SetMask(x, HandleIndirectFunctionCall(x));
}

// Handles calls whose callee is a value: `$f()`, `$o->$m()` and `A::$m()`. For `$f()` each object
// type of the value may add a result, while the arguments are visited once whatever the number of
// types.
nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleIndirectFunctionCall(FunctionCall& x) {
    auto& context = Table().Context();
    const CallSignature& signature = x.CallSignature();
    const bool convert = signature.IsCallableConvert();
    // The way out when nothing is known. It visits the arguments, so it may run only while none
    // has been bound.
    const auto unresolved = [&] {
        for (const ActualParam& argument : signature.Parameters())
            VisitUnresolvedArgument(argument);
        return convert ? DefaultClosureType(context) : TypeRefMask::Mixed();
    };
    auto* indirect = NodeCast<IndirectFcnCall>(&x);
    if (!indirect || indirect->IsMemberOf()) {
        // `$o->$m()`, `A::$m()`: the method is not known.
        if (IsCheckVisitor()) {
            if (auto* method = NodeCast<IndirectStMtdCall>(&x))
                CheckIndirectMethodCallName(method->MethodNameExpression());
            else if (indirect)
                CheckIndirectMethodCallName(indirect->NameExpr());
        }
        return unresolved();
    }
    Expression* callee = indirect->NameExpr();
    if (IsCheckVisitor())
        CheckIndirectFunctionCallName(callee);
    const TypeRefMask called(callee ? callee->TypeRefMask() : TypeRefMask::MixedValue);
    // A string such as `'strlen'` can be called too, but its type does not name the function, so a
    // value without object types stays unresolved.
    if (!called.IsReal() || !context.IsObject(called))
        return unresolved();

    TypeRefMask result;
    // `contributed` and `bound` are kept apart because converting a closure adds a result without
    // binding arguments.
    bool contributed = false;
    bool bound = false;
    const CallInfo info{callee->Span(), syntax::QualifiedName(syntax::Name(std::u16string_view(u"callable")))};
    const uint64_t objects = context.GetObjectsFromMask(called).TypeBits();
    // A `Closure` known by its class alone may take any arguments, by value
    // or by reference: the call binds as one of nothing known.
    for (uint64_t bits = objects; bits; bits &= bits - 1) {
        // The loop takes the lowest set bit and then clears it with `bits & (bits - 1)`: 0b1010
        // gives index 1, then index 3, then stops. It runs ahead of the main loop so that no
        // argument is visited before giving up.
        const nodes::typeref::ITypeRefPtr& type = context.GetType(std::countr_zero(bits));
        if (!type->IsLambda() && type->QualifiedName() == typeref::LambdaTypeRef::ClosureName())
            return unresolved();
    }
    for (uint64_t bits = objects; bits; bits &= bits - 1) {
        const int32_t index = std::countr_zero(bits);
        const nodes::typeref::ITypeRefPtr& type = context.GetType(index);
        if (type->IsLambda()) {
            if (convert) {
                // Converting a closure with `$f(...)` gives a closure of the same signature, so
                // its own type is the result.
                result |= TypeRefMask::FromIndex(index);
                contributed = true;
                continue;
            }
            // A closure type that carries no callable signature cannot be bound and adds nothing.
            const auto signatureOf = std::dynamic_pointer_cast<const ITableFunction>(type);
            if (!signatureOf)
                continue;
            // The arguments are bound (and visited) once, against the first
            // signature; the others only add their results.
            if (!bound) {
                FunctionCallContext callContext(signatureOf, DeclarationTables(), nullptr, nullptr,
                                                ArgumentsOf(signature), &context);
                callContext.SetEnvironment(CallEnvironment());
                const ArgumentsBack giveBack{callContext};
                HandleCallSignature(ErrorSink(), callContext, info, signature);
                bound = true;
            }
            result |= type->LambdaReturnType();
            contributed = true;
            continue;
        }
        std::shared_ptr<const ITableFunction> method;
        ClassRefNode* node = nullptr;
        // Any other object is callable through `__invoke`; a class without it adds nothing to the
        // result.
        if (!ResolveMethod(type.get(), syntax::Name::SpecialMethodNames::Invoke(), called.IncludesSubclasses(), 0,
                           method, node))
            continue;
        FunctionCallContext callContext(method, DeclarationTables(), node, node, ArgumentsOf(signature), &context,
                                        CallChain() ? CallChain()->Context() : nodes::typeref::AnalysisContext{});
        callContext.SetEnvironment(CallEnvironment());
        const ArgumentsBack giveBack{callContext};
        // Whichever type comes first binds the arguments. A later one still gets its own context
        // for its return type, but no second walk over the arguments.
        if (!bound) {
            HandleCallSignature(ErrorSink(), callContext, info, signature);
            bound = true;
        }
        const TypeRefMask returned = GetReturnType(callContext);
        result |= convert ? HandleCallableConvert(callContext, returned) : returned;
        contributed = true;
    }
    if (!contributed) {
        // Nothing was bound yet: the arguments still are visited once.
        return unresolved();
    }
    // Reached when a closure was converted and nothing else did the binding.
    if (!bound)
        for (const ActualParam& argument : signature.Parameters())
            VisitActualParam(argument);
    // If the callee's type is itself a hint, or a subclass may override `__invoke`, the result is
    // no firmer than that.
    if (called.IsHint() || called.IncludesSubclasses())
        result = result.WithHint(true);
    return result;
}

namespace {

/// The argument lists of call contexts, lent per thread so that a warm call
/// allocates none.
std::vector<std::vector<CallArgument>>& ArgumentLists() {
    thread_local std::vector<std::vector<CallArgument>> lists;
    return lists;
}

} // namespace

// Fills a pooled list with one entry for each argument. The types start empty, as the arguments
// have not been visited yet. The list belongs to the call context until ArgumentsBack takes it out
// again.
std::vector<CallArgument> TablesAnalysisVisitor::ArgumentsOf(const CallSignature& signature) {
    auto& lists = ArgumentLists();
    std::vector<CallArgument> arguments;
    if (!lists.empty()) {
        arguments = std::move(lists.back());
        lists.pop_back();
    }
    // Clearing keeps the capacity, which is the point of reusing the list.
    arguments.clear();
    arguments.reserve(signature.Parameters().size());
    for (const ActualParam& argument : signature.Parameters())
        arguments.push_back(CallArgument{TypeRefMask(), argument.ArgumentFlags(), argument.Expression()});
    return arguments;
}

TablesAnalysisVisitor::ArgumentsBack::~ArgumentsBack() {
    // Takes the list out of the context, so this must happen once the context's arguments are no
    // longer needed.
    std::vector<CallArgument> arguments = Call.ReleaseArguments();
    auto& lists = ArgumentLists();
    // A list without capacity saves no allocation later, and 16 are kept at most.
    if (lists.size() < 16 && arguments.capacity() > 0)
        lists.push_back(std::move(arguments));
}

nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleLambdaReturnType(LambdaFunctionExpr& x) {
    const TypeRefMask expected = expectedLambda_;
    // Taken and cleared before the closure is handled, so that a closure nested in its body does
    // not inherit the type expected of this one.
    expectedLambda_ = TypeRefMask();
    const TypeRefMask result = HandleLambdaExpr(x, expected);

    // What the closure leaves in the variables it captures by reference. An
    // arrow function captures by value: it never changes the caller's.
    bool byReference = false;
    // Captures by value leave the caller's variables as they are, so without a by-reference one
    // the closure's own locals need not be analysed.
    for (const FormalParam* use : x.UseVariables())
        byReference |= use && use->PassedByRef();
    if (!byReference)
        return result;
    const auto closure = RoutineFactory::CreateRoutine(x, Table().Routine());
    const auto table = closure ? RoutineHelpers::GetLocalsTable(*closure) : nullptr;
    if (!table)
        return result;
    auto& context = Table().Context();
    for (const FormalParam* use : x.UseVariables()) {
        if (!use || !use->PassedByRef())
            continue;
        const std::u16string_view name = use->Name().View();
        const int32_t slot = State().Common().IndexOf(name);
        const TypeRefMask final = table->GetVarType(name);
        // The variable has no slot here, or the closure gives it no type, so there is nothing to
        // carry over.
        if (slot < 0 || final.Value == 0)
            continue;
        // A mask is meaningful only with its own context: the same bit may be string in the
        // closure and a class here. The types must be translated before they are stored.
        TypeRefMask translated = context.AddToContext(table->Context(), final);
        // The variable had no type before, and the closure may not have run yet. If the closure
        // sets `$n` to an int, `$n` is int|null here.
        if (!State().GetVarTypeAt(slot).HasTypeBits())
            translated |= context.GetNullTypeMask();
        State().SetVar(name, translated);
    }
    return result;
}

// Tries the sources in order: the type worked out for the global in this routine, then that of its
// declaration, then mixed. An empty mask counts as no answer and lets the next one try.
nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleGlobalVar(std::u16string_view name) {
    auto& context = Table().Context();
    const auto routine = Table().Routine();
    TypeRefMask mask;
    if (routine && RoutineHelpers::TryGetGlobalVarType(*routine, name, DeclarationTables(), context, mask) &&
        mask.HasTypeBits())
        return mask;
    if (const auto global = DeclarationTables()->GetGlobalVar(syntax::VariableName(name)))
        if (const TypeRefMask expected = global->GetExpectedType(context, nullptr, 0); expected.HasTypeBits())
            return expected;
    return TypeRefMask::Mixed();
}

nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleNewEx(NewEx& x) {
    VisitElement(x.ClassNameRef());
    auto& context = Table().Context();
    const auto routine = Table().Routine();
    const CallSignature& signature = x.CallSignature();
    // `new` makes an object of that very class, never of a subclass.
    const TypeRefMask named =
        TypeRefContextExtensions::AsObjectTypeMask(context, x.ClassNameRef(), routine.get(), &ClassGraph(), true)
            .WithSubclasses(false);
    // A name can stand for several classes, and a constructor is bound only when there is exactly
    // one.
    const bool single = named.IsReal() && named.IsSingleType();
    const syntax::Span span = x.ClassNameRef() ? x.ClassNameRef()->Span() : x.Span();
    const CallInfo info{span, syntax::QualifiedName(syntax::Name::SpecialMethodNames::Construct())};
    // Run for a class node by HandleMemberUseInternal. An empty result means that no constructor
    // was bound, so the arguments have not been visited by this step.
    const auto construct = [&](ClassRefNode& node) -> std::optional<TypeRefMask> {
        if (IsCheckVisitor())
            CheckNewEx(node, x.ClassNameRef(), info);
        // Which constructor a union of classes runs is not known.
        if (!single)
            return std::nullopt;
        const MemberValue<ITableFunction> constructor = node.ResolveConstructor(ClassGraph());
        if (!constructor) {
            // A merged declaration stands for several classes, so the missing constructor of one
            // cannot be judged from it.
            if (IsCheckVisitor() && !dynamic_cast<const tables::IMergedTableNode<void>*>(node.Declaration().get()))
                CheckNewExWithoutCtor(node, x.ClassNameRef(), signature);
            return std::nullopt;
        }
        const auto chosen = SelectAppliableOverload(constructor.Member, signature);
        // The class reached and the class declaring the constructor are passed apart. With `new B`
        // and a constructor inherited from A, the former is B, and it decides the type of the
        // object.
        return HandleFunctionCall(ErrorSink(), chosen, &node, constructor.Node, info, x, signature, true, 0, Access{});
    };
    // Visits the arguments when no constructor takes them, so that assignments and variables
    // inside them still count.
    const auto unbound = [&] {
        for (const ActualParam& argument : signature.Parameters())
            VisitUnresolvedArgument(argument);
    };
    const TypeRefMask constructed = HandleMemberUseInternal(named, span, x.ClassNameRef(), construct, unbound);
    // The type from the constructor call is preferred, as it was made with the arguments bound;
    // the named class is the fallback.
    const TypeRefMask made = constructed.IsReal() ? constructed : named;
    if (made.IsReal())
        return made;
    // The class is not known, as can happen with `new $class`. The result is still an object, of
    // any class.
    return context.GetPrimitiveTypeMask(nodes::typeref::PhpTypeCode::Object).WithSubclasses(true);
}

} // namespace quorvale::php::controlflow::analysis
