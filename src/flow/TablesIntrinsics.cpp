// The intrinsic functions in the flow: their pure results applied to the
// call, and their effects on the flow state.
#include "flow/TablesAnalysisVisitor.h"

#include "flow/AnalysisChain.h"
#include "flow/IntrinsicFunctions.h"
#include "flow/LocalsTable.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Unicode.h"
#include "types/ExpressionValue.h"
#include "types/FunctionCallContext.h"
#include "types/ITypeRef.h"
#include "types/LambdaTypeRef.h"
#include "types/NoReturnsFlagsProperty.h"
#include "types/SemanticUtils.h"
#include "types/StringTypeRef.h"
#include "types/TypeHelpers.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefContextExtensions.h"
#include "types/nodes/EnvironmentInterfaces.h"
#include "types/nodes/NodeInterfaces.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvale::php::controlflow::analysis {

using namespace syntax::ast;
using nodes::tables::ITableFunction;
using typeref::TypeRefContextExtensions;

namespace {

// ApplyEffects, FormOf and StateEffects::LocalAt all ask this one helper, so they agree on which
// expressions count as plain locals.
std::optional<std::u16string_view> LocalName(const Expression* expression) {
    return ExpressionAnalysisVisitor::PlainLocalName(expression);
}

/// The text of a string literal; none for any other expression.
std::optional<std::u16string> LiteralText(const Expression* expression) {
    if (const auto* literal = NodeCast<StringLiteral>(expression))
        return literal->ToString();
    return std::nullopt;
}

// Describes how the argument is written, not what it evaluates to: a constant expression that
// yields a string is still Other here, and its result travels separately in
// IntrinsicArgument::Value. Rules that need a literal in the source test the form; the rest read
// the value.
IntrinsicArgumentForm FormOf(const Expression* expression) {
    if (NodeCast<StringLiteral>(expression))
        return IntrinsicArgumentForm::StringLiteral;
    if (NodeCast<LongIntLiteral>(expression))
        return IntrinsicArgumentForm::IntegerLiteral;
    if (LocalName(expression))
        return IntrinsicArgumentForm::PlainLocal;
    return IntrinsicArgumentForm::Other;
}

// Accepts a null argument, so the result of IntrinsicCall::At can be passed straight in. Unlike
// LiteralText it takes any argument whose string value is known, literal or not; a known value of
// another type gives none.
std::optional<std::u16string> StringValue(const IntrinsicArgument* argument) {
    if (!argument || !argument->Value)
        return std::nullopt;
    if (const auto* text = std::get_if<std::u16string>(&*argument->Value))
        return *text;
    return std::nullopt;
}

// Compares with the whole flag instead of testing for nonzero, which stays correct even if the
// flag covers more than one bit.
bool IsTrait(const TypeDecl& type) {
    return (type.MemberAttributes() & syntax::PhpMemberAttributes::Trait) == syntax::PhpMemberAttributes::Trait;
}

/// The name the class-like declaration extends, or none.
std::optional<syntax::QualifiedName> BaseClassName(const TypeDecl& type) {
    // The cast of a null base gives null, so a class without a base and a base that is not a
    // TypeRef both end in none.
    if (const auto* base = dynamic_cast<const TypeRef*>(type.BaseClass()))
        return base->QualifiedName();
    return std::nullopt;
}

/// `fopen` and `file_get_contents` over HTTP fill `$http_response_header`.
bool FillsResponseHeader(const syntax::Name& name) {
    // The hashes are computed once and act as a quick filter; the text comparison after them
    // settles collisions. Both must ignore case in the same way as the name's own hash code,
    // otherwise a call written `FOpen` would be missed.
    static const int32_t fopen = syntax::Name::HashIgnoringCase(u"fopen");
    static const int32_t fileGetContents = syntax::Name::HashIgnoringCase(u"file_get_contents");
    const int32_t hash = name.GetHashCode();
    return (hash == fopen && text::EqualsIgnoreAsciiCase(name.View(), u"fopen")) ||
           (hash == fileGetContents && text::EqualsIgnoreAsciiCase(name.View(), u"file_get_contents"));
}

/// The flow side of the intrinsic rules, over the current state of one call.
class StateEffects final : public IIntrinsicFlowEffects {
public:
    // Keeps references and a span, no copies, so an instance must not outlive the call being
    // handled or the state it was built over.
    StateEffects(LocalsState& state, std::span<const ActualParam> arguments, const IRoutine& routine)
        : state_(state), arguments_(arguments), routine_(routine) {}

    void RecordExistence(std::u16string_view name, ExistenceKind kind, bool exists) override {
        state_.SetExists(name, static_cast<int32_t>(kind), exists);
    }

    // Returns false and changes nothing when the argument is missing or is not a plain local, so
    // callers need not check first.
    bool NarrowVariable(std::size_t index, TypeRefMask mask) override {
        const int32_t local = LocalAt(index);
        if (local < 0)
            return false;
        // As the other narrowings: the branch's own view of the local, not an
        // assignment the local's declared union would gain.
        state_.SetVarInternal(local, mask);
        // A narrowing to types without null says the local exists.
        if (mask.IsReal() && !state_.Common().Table().Context().IsNull(mask))
            state_.SetVarGuarded(local);
        return true;
    }

    // The mark goes onto the routine's syntax element, not into the flow state. The routine hands
    // out a const element, hence the cast; a routine without an element is left unmarked.
    void MarkRoutineNoReturn() override {
        if (const LangElement* element = routine_.Element())
            helpers::NoReturnsFlagsProperty::GetOrAdd(const_cast<LangElement*>(element))
                .AddFlags(nodes::NoReturnFlags::ExitsProgram);
    }

    // Every slot becomes initialized, but only those of kind Local lose their type to mixed. Slots
    // of other kinds keep the type they had.
    void InitializeAllVariables() override {
        const auto vars = state_.Common().Table().Vars();
        for (int32_t i = 0; i < state_.VarCount(); ++i) {
            state_.SetVarInitialized(i, true);
            if (vars[static_cast<std::size_t>(i)].Kind() == LocalKind::Local)
                state_.SetVarInternal(i, TypeRefMask::Mixed());
        }
    }

    // Marks every slot without looking at which names the call passes, so no local counts as
    // unused merely because it is read by name.
    void UseAllVariables() override {
        for (int32_t i = 0; i < state_.VarCount(); ++i)
            state_.Common().SetUsed(i);
    }

    /// The local index of the plain variable at argument `index`; -1 when it is none.
    int32_t LocalAt(std::size_t index) const {
        // The index is checked against the whole written parameter list. Callers treat any
        // negative result as "no local" and must test for it before using the number as a slot.
        if (index >= arguments_.size())
            return -1;
        const auto name = LocalName(arguments_[index].Expression());
        return name ? state_.Common().IndexOf(*name) : -1;
    }

private:
    LocalsState& state_;
    std::span<const ActualParam> arguments_;
    const IRoutine& routine_;
};

/// Everything one intrinsic call's rule looks at.
struct IntrinsicCall {
    TablesAnalysisVisitor& Visitor;
    FunctionCall& Call;
    // The written parameters, possibly more than Arguments holds. The same index means the same
    // argument in both.
    std::span<const ActualParam> Syntax;
    // A view of the thread-wide buffer filled by HandleIntrinsicCall, valid only until that buffer
    // is cleared for another intrinsic call.
    std::span<const IntrinsicArgument> Arguments;
    IntrinsicBranch Branch;
    StateEffects& Effects;

    TypeRefContext& Context() const { return Visitor.Table().Context(); }
    const IntrinsicArgument* At(std::size_t index) const {
        return index < Arguments.size() ? &Arguments[index] : nullptr;
    }
    // Bounded by Arguments and not by Syntax, so At and ExpressionAt agree on which positions
    // exist. Null means either no such position or an argument without an expression.
    Expression* ExpressionAt(std::size_t index) const {
        return index < Arguments.size() ? Syntax[index].Expression() : nullptr;
    }
    /// The argument named `name` or at `position`, by the call's own rules.
    const IntrinsicArgument* Find(std::u16string_view name, int32_t position) const {
        // The search is limited to the counted arguments, so any index found is also valid for At.
        const int32_t index = syntax::SyntaxFacts::FindArgument(Syntax.first(Arguments.size()), name, position);
        return index >= 0 ? At(static_cast<std::size_t>(index)) : nullptr;
    }
    // True when the call is analysed as a condition with a known outcome. Without one there is
    // nothing to record about existence.
    bool Decided() const { return Branch != IntrinsicBranch::AnyResult; }
    bool ToTrue() const { return Branch == IntrinsicBranch::ToTrue; }
};

// Records `Class::method` under the Function kind, with the branch as the answer: the true branch
// of `method_exists('Foo', 'bar')` notes that `Foo::bar` exists, the false branch that it does
// not. The method name must be a literal; a merely computed name is ignored.
void MethodExistsFacts(const IntrinsicCall& call) {
    const IntrinsicArgument* method = call.Find(u"method", 1);
    if (!method || method->Form != IntrinsicArgumentForm::StringLiteral || !call.Decided())
        return;
    const auto name = StringValue(method);
    if (!name)
        return;
    const IntrinsicArgument* first = call.At(0);
    // A known value ends the rule here whatever its type; the argument's type mask is consulted
    // only when no value is known.
    if (first && first->Value) {
        // null and booleans give false in the pure rule; other values say nothing.
        if (const auto owner = StringValue(first); owner && !owner->empty())
            call.Effects.RecordExistence(*owner + u"::" + *name, ExistenceKind::Function, call.ToTrue());
        return;
    }
    const IntrinsicArgument* object = call.Find(u"object_or_class", 0);
    if (!object)
        return;
    TypeRefContext& context = call.Context();
    // Every class type in the mask gets the same fact, so an object typed Foo|Bar yields entries
    // for both. Primitive types are skipped because they have no class name to put before `::`.
    for (const nodes::typeref::ITypeRef& type : context.GetTypes(context.GetObjectsFromMask(object->Mask)))
        if (!type.IsPrimitive())
            call.Effects.RecordExistence(type.QualifiedName().ToString() + u"::" + *name, ExistenceKind::Function,
                                         call.ToTrue());
}

void ExistenceFacts(const IntrinsicFunction& entry, const IntrinsicCall& call) {
    switch (entry.Kind) {
    // Requires exactly one argument, written as a literal, and records the outcome on both
    // branches.
    case IntrinsicKind::FunctionExists:
        if (call.Decided() && call.Arguments.size() == 1)
            if (const auto name = LiteralText(call.ExpressionAt(0)))
                call.Effects.RecordExistence(*name, ExistenceKind::Function, call.ToTrue());
        break;
    // Holds only for `$this` itself, not for a member such as `$o->this`. The property name is
    // stored alone, with no class in front, because the fact concerns the current object.
    case IntrinsicKind::PropertyExists: {
        const auto* self = NodeCast<DirectVarUse>(call.ExpressionAt(0));
        if (call.Decided() && call.Arguments.size() >= 2 && self && !self->IsMemberOf() &&
            self->Variable().View() == u"this")
            if (const auto name = LiteralText(call.ExpressionAt(1)))
                call.Effects.RecordExistence(*name, ExistenceKind::Property, call.ToTrue());
        break;
    }
    // Only the true branch leaves a fact; a false outcome records nothing. Any known string value
    // will do here, so the name need not be a literal.
    case IntrinsicKind::ClassExists:
    case IntrinsicKind::Defined:
        if (call.ToTrue())
            if (const auto name = StringValue(call.At(0)))
                call.Effects.RecordExistence(
                    *name, entry.Kind == IntrinsicKind::ClassExists ? ExistenceKind::Class : ExistenceKind::Constant,
                    true);
        break;
    case IntrinsicKind::MethodExists:
        MethodExistsFacts(call);
        break;
    default:
        break;
    }
}

/// `is_a`/`is_subclass_of` on the true branch: the local becomes the named
/// class (its class-string when it holds only strings).
void NarrowIsA(const IntrinsicCall& call) {
    if (call.Arguments.size() < 2 || !call.Arguments[1].HasExpression)
        return;
    // The class can be named in two ways. `Foo::class` is read from the syntax first; only if that
    // gives no name is the argument's known string value parsed. An empty string names no class.
    std::optional<syntax::QualifiedName> name;
    if (const auto* use = NodeCast<PseudoClassConstUse>(call.ExpressionAt(1));
        use && use->Type() == PseudoClassConstUse::Types::Class) {
        if (const auto* named = NodeCast<ClassTypeRef>(use->TargetType()))
            name = named->ClassName();
        else if (const auto* translated = NodeCast<TranslatedTypeRef>(use->TargetType()))
            name = translated->ClassName();
    }
    if (!name)
        if (const auto text = StringValue(call.At(1)); text && !text->empty())
            name = syntax::QualifiedName::Parse(*text, true);
    if (!name)
        return;
    TypeRefContext& context = call.Context();
    TypeRefMask named;
    // `parent`, `self` and `static` depend on the routine being analysed, so they are resolved
    // against it. The simple-name test comes first so that a qualified name ending in one of these
    // words is treated as an ordinary class.
    if (name->IsSimpleName() && (name->IsParentClassName() || name->IsSelfClassName() || name->IsStaticClassName()))
        named = context.GetTypeMaskOfReservedClassName(name->Name(), call.Visitor.Table().Routine().get(), nullptr);
    else
        named = context.GetTypeMask(context.CreateClassTypeRef(*name));
    // A mixed mask would tell nothing new about the local, and a false outcome or an argument that
    // is no plain local leaves nothing to narrow.
    if (named.IsMixed() || !call.ToTrue() || call.Effects.LocalAt(0) < 0)
        return;
    // With Foo as the class: a local holding only strings becomes a class-string of Foo, a mixed
    // local becomes Foo, and anything else is merged with Foo, so its present types still take
    // part.
    const TypeRefMask current = call.Arguments[0].Mask;
    TypeRefMask narrowed;
    if (typeref::helpers::TypeHelpers::IsStringOnly(current, context))
        narrowed = context.GetTypeMask(std::make_shared<const typeref::ClassStringTypeRef>(named));
    else if (current.IsMixed())
        narrowed = named;
    else
        narrowed = TypeRefContextExtensions::MergeMixedAware(context, current, named);
    call.Effects.NarrowVariable(0, narrowed);
}

/// `array_unshift($list, ...)` writes the added items' array types into the local.
void UnshiftInPlace(const IntrinsicCall& call) {
    const int32_t local = call.Effects.LocalAt(0);
    if (local < 0)
        return;
    TypeRefContext& context = call.Context();
    const TypeRefMask list = call.Arguments[0].Mask;
    // Only the array types of the list survive. If there are none, or the list is mixed, the
    // result starts from the plain array type, so it is never empty.
    TypeRefMask result = context.GetArraysFromMask(list);
    if (!result.HasTypeBits() || list.IsMixed())
        result = context.GetPrimitiveTypeMask(PhpTypeCode::Array);
    if (call.Arguments.size() == 2 && call.Arguments[1].HasExpression && context.IsArray(call.Arguments[1].Mask)) {
        if (!typeref::helpers::TypeHelpers::IsEmptyArray(call.Arguments[1].Mask, context))
            result |= context.GetArraysFromMask(call.Arguments[1].Mask);
    } else {
        for (std::size_t i = 1; i < call.Arguments.size(); ++i) {
            const IntrinsicArgument& added = call.Arguments[i];
            if (!added.HasExpression)
                continue;
            // An ordinary item contributes an array of its type, a spread item its own array
            // types. With string[] in the list, `array_unshift($list, 1, ...$floats)` gives
            // string[]|int[]|float[] when `$floats` is float[].
            result |= added.IsSpread ? context.GetArraysFromMask(added.Mask) : context.GetArrayTypeMask(added.Mask);
        }
    }
    // The function really changes the variable, so this uses SetVarAt and not the SetVarInternal
    // that narrowing uses.
    call.Visitor.State().SetVarAt(local, result);
}

/// `get_parent_class()` in a class: the base class's name, or false without
/// one; a trait's user is unknown here.
void ParentClassOf(const IntrinsicCall& call, IntrinsicResult& result) {
    // Continues only when the argument is absent or is `__CLASS__`, both of which mean the
    // surrounding class. For any other argument the result of the pure rule stands.
    const IntrinsicArgument* first = call.At(0);
    if (first && first->HasExpression) {
        const auto* pseudo = NodeCast<PseudoConstUse>(call.ExpressionAt(0));
        if (!pseudo || pseudo->Type() != PseudoConstUse::Types::Class)
            return;
    }
    const TypeDecl* type = call.Call.ContainingType();
    if (!type)
        return;
    TypeRefContext& context = call.Context();
    // In `class B extends A` the call gets type string and value 'A'; in a class without a base it
    // gets type boolean and value false. In a trait without a base, result is left untouched.
    if (const auto base = BaseClassName(*type)) {
        result = {true, context.GetStringTypeMask(), nodes::tables::ConstantValue(base->ToString()), std::nullopt};
    } else if (!IsTrait(*type)) {
        result = {true, context.GetBooleanTypeMask(), nodes::tables::ConstantValue(false), std::nullopt};
    }
}

/// `is_callable('parent::m')` holds nowhere in a class without a parent.
void CallableParent(const IntrinsicCall& call, IntrinsicResult& result) {
    if (!call.ToTrue())
        return;
    const auto text = LiteralText(call.ExpressionAt(0));
    if (!text)
        return;
    // Needs text on both sides of the separator. In `parent::m` it sits at 6 and 8 is below the
    // length 9, so it passes; `parent::` fails because 8 equals its length, and `::m` fails
    // because the separator is at 0.
    const std::size_t separator = text->find(u"::");
    if (separator == std::u16string::npos || separator == 0 || separator + 2 >= text->size() ||
        !text::EqualsIgnoreAsciiCase(std::u16string_view(*text).substr(0, separator), u"parent"))
        return;
    const TypeDecl* type = call.Call.ContainingType();
    // Replaces only the value; the type and Handled flag stay as the pure rule set them.
    if (type && !BaseClassName(*type) && !IsTrait(*type))
        result.Value = false;
}

// Takes the result by reference because ParentClassOf and CallableParent may rewrite it. It must
// therefore run before HandleIntrinsicCall stores the value and type on the call.
void ApplyEffects(const IntrinsicFunction& entry, const IntrinsicCall& call, IntrinsicResult& result) {
    if (result.Narrowed) {
        Expression* subject = call.ExpressionAt(0);
        // Only a true `is_array` on something other than a plain local is remembered by expression
        // key. Every other narrowing goes to NarrowVariable, which does nothing when the first
        // argument is no local.
        if (entry.Kind == IntrinsicKind::IsArray && call.ToTrue() && !LocalName(subject)) {
            // Any place a later read finds again (`$a['k']`, `$o->p`).
            if (const std::u16string key = ExpressionAnalysisVisitor::ExpressionKey(subject); !key.empty())
                call.Visitor.State().SetExpressionType(key, *result.Narrowed);
        } else {
            call.Effects.NarrowVariable(0, *result.Narrowed);
        }
    }
    switch (entry.Kind) {
    case IntrinsicKind::FunctionExists:
    case IntrinsicKind::PropertyExists:
    case IntrinsicKind::ClassExists:
    case IntrinsicKind::Defined:
    case IntrinsicKind::MethodExists:
        ExistenceFacts(entry, call);
        break;
    case IntrinsicKind::IsA:
        NarrowIsA(call);
        break;
    case IntrinsicKind::ArrayUnshift:
        UnshiftInPlace(call);
        break;
    // Which names get written depends on the array's keys at run time, so any local may have been
    // set.
    case IntrinsicKind::Extract:
        call.Effects.InitializeAllVariables();
        break;
    case IntrinsicKind::Compact:
        call.Effects.UseAllVariables();
        break;
    case IntrinsicKind::Exit:
        call.Effects.MarkRoutineNoReturn();
        break;
    case IntrinsicKind::GetParentClass:
        ParentClassOf(call, result);
        break;
    case IntrinsicKind::IsCallable:
        CallableParent(call, result);
        break;
    default:
        break;
    }
}

// The sign carries the outcome: 1 gives ToTrue, -1 gives ToFalse and 0 gives AnyResult.
IntrinsicBranch BranchOf(int32_t branch) noexcept {
    return branch > 0 ? IntrinsicBranch::ToTrue : branch < 0 ? IntrinsicBranch::ToFalse : IntrinsicBranch::AnyResult;
}

} // namespace

// Returns true only when the rule has also set the call's type. A false return does not mean
// nothing happened: arguments may already be bound, state effects applied and a value stored or
// removed.
bool TablesAnalysisVisitor::HandleIntrinsicCall(FunctionCall& x, const CallInfo& info,
                                                const std::shared_ptr<const ITableFunction>& function, int32_t branch) {
    const syntax::Name& name = info.Name.Name();
    const IntrinsicFunction* entry = FindIntrinsicFunction(name);
    if (!entry) {
        // These two functions have no intrinsic entry. The header variable is typed string[] and
        // the call is still reported as not handled, so its own type is not set here.
        if (FillsResponseHeader(name)) {
            auto& context = Table().Context();
            State().SetVar(u"http_response_header", context.GetArrayTypeMask(context.GetStringTypeMask()));
        }
        return false;
    }
    // Must come before the loop below, which reads the type masks that visiting the arguments
    // leaves on their expressions.
    BindIntrinsicArguments(x, info, function);

    // Built after the visit: a nested intrinsic call in an argument reuses
    // the buffer while the arguments are visited.
    thread_local std::vector<IntrinsicArgument> arguments;
    // The buffer is shared by all calls on this thread, and IntrinsicCall holds a span into it.
    // From here until ApplyEffects returns, nothing may visit another intrinsic call, or the
    // arguments in use would be overwritten.
    arguments.clear();
    const std::span<const ActualParam> syntax = x.CallSignature().Parameters();
    const auto count = static_cast<std::size_t>(helpers::SemanticUtils::GetParamsCount(syntax));
    for (std::size_t i = 0; i < count; ++i) {
        const Expression* expression = syntax[i].Expression();
        IntrinsicArgument& argument = arguments.emplace_back();
        argument.HasExpression = expression != nullptr;
        argument.IsSpread = syntax[i].IsSpread();
        // The entry stays in the list with its defaults, so later arguments keep the same index as
        // in the syntax.
        if (!expression)
            continue;
        argument.Mask = TypeRefMask(expression->TypeRefMask());
        argument.Form = FormOf(expression);
        if (ExpressionValue::Value value; ExpressionValue::TryGetValue(expression, value))
            argument.Value = std::move(value);
    }

    IntrinsicCallSite site{BranchOf(branch), std::nullopt};
    // The version is looked up only for explode; for every other function Php80OrNewer stays
    // unset.
    if (entry->Kind == IntrinsicKind::Explode)
        site.Php80OrNewer = helpers::SemanticUtils::IsPhpVersionOrHigher(CallEnvironment()->EnvironmentId(), 8, 0);
    // The pure result is computed first, from the masks as they were before the call, and only
    // then do the effects change the state.
    IntrinsicResult result = EvaluateIntrinsic(*entry, Table().Context(), arguments, site);
    StateEffects effects(State(), syntax, *Table().Routine());
    ApplyEffects(*entry, IntrinsicCall{*this, x, syntax, arguments, site.Branch, effects}, result);

    // A value from an earlier visit of the same node must not survive when this one yields none,
    // so it is removed explicitly.
    if (result.Value)
        ExpressionValue::SetValue(&x, *result.Value);
    else
        ExpressionValue::RemoveValue(&x);
    if (result.Handled)
        SetMask(x, result.Type);
    return result.Handled;
}

void TablesAnalysisVisitor::BindIntrinsicArguments(FunctionCall& x, const CallInfo& info,
                                                   const std::shared_ptr<const ITableFunction>& function) {
    // No class nodes: the intrinsics are global functions.
    const AnalysisChain* chain = CallChain();
    // Without a call chain an empty analysis context is used. The environment has to be set before
    // the signature is handled, since that step receives this context.
    typeref::FunctionCallContext call(function, DeclarationTables(), nullptr, nullptr, ArgumentsOf(x.CallSignature()),
                                      &Table().Context(), chain ? chain->Context() : nodes::typeref::AnalysisContext{});
    call.SetEnvironment(CallEnvironment());
    HandleCallSignature(ErrorSink(), call, info, x.CallSignature());
}

nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleClone(TypeRefMask objectMask) {
    return CloneResultMask(Table().Context(), objectMask);
}

// True with testCase still empty is a valid outcome: the function is a Pest one, but neither known
// test case class is declared. Callers must check both. The reset at the top keeps a previous name
// from leaking through.
bool TablesAnalysisVisitor::IsPestTestFunction(const ITableFunction& function,
                                               std::optional<syntax::QualifiedName>& testCase) const {
    testCase.reset();
    const syntax::QualifiedName& name = function.QualifiedName();
    if (!name.IsSimpleName() || !(text::EqualsIgnoreAsciiCase(name.Name().View(), u"test") ||
                                  text::EqualsIgnoreAsciiCase(name.Name().View(), u"it")))
        return false;
    // `test` and `it` are common names for global functions, so the name alone is not enough;
    // Pest's own suite class must be declared too.
    static const syntax::QualifiedName suite = syntax::QualifiedName::Parse(u"Pest\\TestSuite", true);
    if (!DeclaresClass(*tables_, suite))
        return false;
    static const syntax::QualifiedName own = syntax::QualifiedName::Parse(u"Tests\\TestCase", true);
    static const syntax::QualifiedName framework =
        syntax::QualifiedName::Parse(u"Illuminate\\Foundation\\Testing\\TestCase", true);
    // The project's own `Tests\TestCase` wins over the framework's class when both are declared.
    if (DeclaresClass(*tables_, own))
        testCase = own;
    else if (DeclaresClass(*tables_, framework))
        testCase = framework;
    return true;
}

// Starts from the declared parameter type and refines it where the object that `$this` will refer
// to inside the closure can be worked out. In all other cases the declared type is returned
// unchanged.
nodes::typeref::TypeRefMask TablesAnalysisVisitor::ExpectedLambdaType(const typeref::FunctionCallContext& call,
                                                                      int32_t index) {
    auto& context = Table().Context();
    const TypeRefMask expected = call.Function().GetExpectedParamType(context, index, &call);
    const ITableFunction* routine = &call.Function();
    // Declared outside the nested tests because routine may point into this node. If it were local
    // to them, the node could be released while routine is still in use.
    std::shared_ptr<const nodes::INode> target;
    if (const auto* node = routine->AsFunctionNode())
        if (const auto* aliased = node->AsAliased())
            if ((target = aliased->TargetNode()))
                if (const auto* function = target->AsFunction())
                    routine = function;
    const auto closureWithThis = [&](TypeRefMask self) {
        return context.GetTypeMask(typeref::LambdaTypeRef::Create(&context, TypeRefMask::Mixed(), self, {}));
    };
    if (const nodes::tables::ITableTypeMember* member = routine->AsTypeMember()) {
        const std::u16string_view memberName = member->MemberName().View();
        const nodes::tables::ITableType* owner = member->MemberOf();
        const auto ownerIs = [&](std::u16string_view className) {
            return owner && text::EqualsIgnoreAsciiCase(owner->QualifiedName().ToString(), className);
        };
        // For `Closure::bind($fn, $newThis)` the closure's `$this` has the type of the second
        // argument, read from the mask that expression carries at this moment. The result replaces
        // the declared type, whereas the macro case below merges with it.
        if (index == 0 && text::EqualsIgnoreAsciiCase(memberName, u"bind") && ownerIs(u"Closure")) {
            const auto arguments = call.Arguments();
            if (arguments.size() > 1 && arguments[1].Expression)
                return closureWithThis(TypeRefMask(arguments[1].Expression->TypeRefMask()));
            return expected;
        }
        // In `Foo::macro('name', function () {...})` the closure runs as if it were a member of
        // Foo, so the calling type becomes its `$this`. An empty or mixed calling type adds
        // nothing, and the declared type is kept.
        if (index == 1 && text::EqualsIgnoreAsciiCase(memberName, u"macro") &&
            ownerIs(u"Illuminate\\Support\\Traits\\Macroable")) {
            const TypeRefMask calling = call.GetCallingTypeRef(context, {});
            if (calling.HasTypeBits() && !calling.IsMixed())
                return TypeRefContextExtensions::MergeMixedAware(context, expected, closureWithThis(calling));
        }
        // Type members stop here, so a method that happens to be called `test` or `it` never
        // reaches the Pest check.
        return expected;
    }
    std::optional<syntax::QualifiedName> testCase;
    // The closure is the second argument, as in `test('adds', function () {...})`. The cheap tests
    // come first, so class declarations are looked up only for a parameter that expects a lambda.
    if (index == 1 && context.IsLambda(expected) && IsPestTestFunction(*routine, testCase) && testCase)
        return closureWithThis(context.GetTypeMask(context.CreateClassTypeRef(*testCase)));
    return expected;
}

} // namespace quorvale::php::controlflow::analysis
