// The checks of calls, member accesses, constants, `new` and type references.
// Each stays silent on what it cannot decide: a missing callee, class node,
// name or declaration says nothing.
#include "flow/CheckAnalysisVisitor.h"

#include "flow/LocalsState.h"
#include "flow/LocalsTable.h"
#include "flow/PhpMemberResolution.h"
#include "library/nodes/LibraryTypeNode.h"
#include "nodes/TypeNode.h"
#include "nodes/TypeNodeExtension.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/CallSignature.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/comparison/SemanticEqualityExtensions.h"
#include "text/Unicode.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefGraphExtensions.h"
#include "types/ClassRefNode.h"
#include "types/ExpressionValue.h"
#include "types/FunctionCallContext.h"
#include "types/IRoutine.h"
#include "types/ITypeRef.h"
#include "types/MergedTableNode.h"
#include "types/NameUtils.h"
#include "types/RoutineHelpers.h"
#include "types/SemanticUtils.h"
#include "types/TypeHelpers.h"
#include "types/TypeRefContext.h"
#include "types/errors/CommonErrorKinds.h"
#include "types/errors/Err.h"
#include "types/nodes/NodeInterfaces.h"

#include <array>

namespace quorvale::php::controlflow::analysis {

using namespace syntax::ast;
using helpers::ICommonErrorSink;
using helpers::PhpMemberResolution;
using helpers::SemanticUtils;
using helpers::StaticCall;
using nodes::tables::ITableField;
using nodes::tables::ITableFunction;
using nodes::tables::ITableType;
using typeref::FunctionCallContext;
using typeref::helpers::TypeHelpers;

namespace helpers {

/// The versions and function names the checks compare with, made once.
struct WellKnown {
    // Only major and minor matter to the checks that use these, because `Below` compares nothing
    // else. A bound such as 7.3 therefore covers the whole 7.3 series.
    static inline const text::Version Php72{7, 2};
    static inline const text::Version Php73{7, 3};
    static inline const text::Version Php80{8, 0};
    static inline const text::Version Php81{8, 1};
    static inline const text::Version Php82{8, 2};

    /// Compared ignoring case.
    enum Function : std::size_t { Define, Explode, FileGetContents, Fopen, Assert, IsCallable };
    // The enumerator is the index into the array, so enum and array must keep the same order and
    // length. A new name needs an entry in both and a larger array size; otherwise a check would
    // silently compare with the wrong function. The array is built on the first call and lives
    // until the program ends, so the returned reference stays valid.
    static const syntax::Name& Name(Function function) {
        static const std::array<syntax::Name, 6> names{syntax::Name(std::u16string_view(u"define")),
                                                       syntax::Name(std::u16string_view(u"explode")),
                                                       syntax::Name(std::u16string_view(u"file_get_contents")),
                                                       syntax::Name(std::u16string_view(u"fopen")),
                                                       syntax::Name(std::u16string_view(u"assert")),
                                                       syntax::Name(std::u16string_view(u"is_callable"))};
        return names[function];
    }
};

} // namespace helpers

namespace {

using helpers::WellKnown;

/// The same name ignoring case, the hashes compared first.
bool SameName(const syntax::Name& name, const syntax::Name& known) {
    // The hash test is a cheap filter before the character comparison. It finds `DEFINE` for
    // `define` only as long as names that differ just in case have the same hash, so the hash of
    // `syntax::Name` must go on ignoring case.
    return name.GetHashCode() == known.GetHashCode() && text::EqualsIgnoreAsciiCase(name.View(), known.View());
}

// `std::to_string` yields only ASCII digits and perhaps a minus sign, so widening each char to a
// UTF-16 unit is exact.
std::u16string Decimal(int64_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

/// `version` is older than `than`, by major and minor number.
bool Below(const text::Version& version, const text::Version& than) {
    // The minor number counts only when the major numbers are equal. 7.4 is below 8.0 because 7 <
    // 8, although 4 > 0; 7.3 is not below 7.3, so a test with `!Below(version, Php73)` includes
    // 7.3 itself.
    return version.Major != than.Major ? version.Major < than.Major : version.Minor < than.Minor;
}

// Both numbers are written even when the minor is zero, so 8.0 gives "8.0" and not "8". Anything
// finer than the minor number is left out.
std::u16string VersionText(const text::Version& version) {
    return Decimal(version.Major) + u"." + Decimal(version.Minor);
}

/// A class reference as written: a class name or a translated one.
bool IsClassReference(const TypeRef* type) {
    // A null reference answers false, so callers may use this as their null test and dereference
    // the type afterwards. Nullable and multiple types have to be taken apart first, as
    // `CheckUnknownType` and `CheckMultipleType` do.
    return type && (NodeCast<ClassTypeRef>(type) || NodeCast<TranslatedTypeRef>(type));
}

/// `self`, `parent` or `static` translated to the class they stand for.
bool IsTranslatedReserved(const TypeRef* type) {
    // A translated reference keeps its source form in `AsWritten`. Only a reserved word there
    // counts: a name translated from an ordinary written name, or one without a written form,
    // answers false and is judged like any other class name.
    const auto* translated = type ? NodeCast<TranslatedTypeRef>(type) : nullptr;
    return translated && translated->AsWritten() && NodeCast<ReservedTypeRef>(translated->AsWritten());
}

bool IsReserved(const TypeRef* type, int32_t kind) {
    bool nullable = false;
    // The call demands an output for nullability; it is of no interest here and dropped.
    return type && SemanticUtils::IsReservedType(type, kind, true, nullable);
}

// The kind number `CheckNewEx` hands to `IsReserved` to recognise `new static`. It has to agree
// with the numbering `SemanticUtils::IsReservedType` uses.
constexpr int32_t ReservedStatic = 2;

using Magic = syntax::Name::SpecialMethodNames;

bool IsRestricted(syntax::PhpMemberAttributes attributes) {
    // The attributes are read as bit flags, and either of the two low bits makes a member
    // restricted. A value of 8 is static but unrestricted (8 & 3 is 0), while 9 is static and
    // restricted (9 & 3 is 1). Unrestricted members skip the visibility lookup altogether.
    return (static_cast<int32_t>(attributes) & 3) != 0;
}

bool IsStaticMember(syntax::PhpMemberAttributes attributes) {
    return (static_cast<int32_t>(attributes) & 8) != 0;
}

bool IsReadOnlyMember(syntax::PhpMemberAttributes attributes) {
    return (static_cast<int32_t>(attributes) & 4) != 0;
}

/// The name of the type declaring `member`, else the node's.
syntax::QualifiedName DeclaringName(const nodes::tables::ITableTypeMember* member, const ClassRefNode* declaring) {
    // The member's own type wins over the node, since it names where the member was really
    // declared. With neither at hand the result is an empty name, which keeps the message
    // arguments complete and never null.
    if (member && member->MemberOf())
        return member->MemberOf()->QualifiedName();
    return declaring ? declaring->QualifiedName() : syntax::QualifiedName();
}

/// The argument list of the call a context was made for: that of the call
/// or `new` its first written argument belongs to.
const CallSignature* SignatureOf(const FunctionCallContext& call) {
    // Arguments without an expression are skipped, and the first one with an expression decides:
    // its parent is either the call or `new`, or the search ends with null. A call written without
    // arguments also gives null, which costs `CheckTooManyArgs` nothing because such a call has no
    // surplus.
    for (const typeref::CallArgument& argument : call.Arguments()) {
        if (!argument.Expression)
            continue;
        const LangElement* owner = argument.Expression->ContainingElement();
        if (const auto* function = owner ? NodeCast<FunctionCall>(owner) : nullptr)
            return &function->CallSignature();
        if (const auto* made = owner ? NodeCast<NewEx>(owner) : nullptr)
            return &made->CallSignature();
        return nullptr;
    }
    return nullptr;
}

} // namespace

// Calls.

void CheckAnalysisVisitor::CheckCallSignature(ICommonErrorSink* sink, const FunctionCallContext& call,
                                              const CallInfo& info, Expression& callExpression) {
    // The environment check does not take the sink, so it runs even when the caller passes none.
    // Only callees that carry platform information are checked; for others the cast gives null and
    // the step is skipped.
    if (const auto* platform = dynamic_cast<const nodes::INodePlatform*>(&call.Function()))
        CheckTargetEnvironment(platform, nodes::NodeKind::Function, info.NameSpan, info.Name, &callExpression);
    CheckCallSignature_WellKnown(sink, call, info, callExpression);
}

void CheckAnalysisVisitor::CheckCallSignature_WellKnown(ICommonErrorSink* sink, const FunctionCallContext& call,
                                                        const CallInfo& info, Expression& callExpression) {
    // A name with namespace parts is not the built-in function, so only a plain `define`, in
    // whatever case, goes further. Other calls leave here after one hash comparison, which matters
    // because this runs for each checked call.
    if (!sink || !info.Name.Namespaces().empty() || !SameName(info.Name.Name(), WellKnown::Name(WellKnown::Define)))
        return;
    const nodes::environments::PhpEnvironmentId& environment = EnvironmentId();
    // The rules below depend on the language version, so without a known PHP version nothing can
    // be decided.
    if (!environment.IsPhp() || !environment.PhpVersion)
        return;
    // A class context on the call, or a callee that is a type member, means a method that happens
    // to be named `define`.
    if (call.CallingTypeNode() || call.SelfNode() || call.Function().AsTypeMember())
        return;
    const auto* function = NodeCast<FunctionCall>(&callExpression);
    // `define(...)` with the literal dots makes a closure and passes no arguments, so there is
    // nothing to judge.
    if (!function || function->CallSignature().IsCallableConvert())
        return;
    const text::Version& version = *environment.PhpVersion;
    const auto arguments = function->CallSignature().Parameters();
    // A third argument is reported from 7.3 on unless its value is known to be `false`.
    // `define('A', 1, false)` stays silent, `define('A', 1, true)` is reported, and so is
    // `define('A', 1, $x)` when the value of `$x` cannot be determined. On 7.2 `Below` is true and
    // the argument is ignored.
    if (arguments.size() >= 3 && arguments[2].Expression() && !Below(version, WellKnown::Php73)) {
        ExpressionValue::Value value;
        const bool knownFalse = ExpressionValue::TryGetValue(arguments[2].Expression(), value) &&
                                std::holds_alternative<bool>(value) && !std::get<bool>(value);
        if (!knownFalse)
            sink->Add(errors::CommonError(
                errors::Err::DeprecatedConstruct(), arguments[2].Span(),
                {u"Defining", u"case-insensitive constants", u"PHP", VersionText(WellKnown::Php73)}));
    }
    if (arguments.size() >= 2 && arguments[1].Expression()) {
        const TypeRefMask type(arguments[1].Expression()->TypeRefMask());
        // This return also ends the method, so a check that does not depend on the value's type
        // belongs above it.
        if (type.IsMixed())
            return;
        auto& context = Table().Context();
        const syntax::Span span = arguments[1].Span();
        // The three tests do not exclude each other, so one argument can yield several
        // diagnostics. Objects and closures are judged only below 8.0, arrays only below major
        // version 7, and resources on every version.
        if ((context.IsObject(type) || context.IsLambda(type)) && Below(version, WellKnown::Php80))
            sink->Add(errors::CommonError(errors::Err::ParameterTypeMismatch(), span,
                                          {u"2", u"define", u"scalar|array|NULL|resource", TypeText(type)}));
        if (context.IsArray(type) && version.Major < 7)
            sink->Add(errors::CommonError(errors::Err::ArrayConstant(), span));
        if (context.IsResource(type))
            sink->Add(errors::CommonError(errors::Err::ResourceConstant(), span));
    }
}

void CheckAnalysisVisitor::CheckMissingMandatoryParam(ICommonErrorSink* sink, const ITableFunction& callee,
                                                      const CallInfo& info, const ParamBitSet& unbound) {
    // An empty set means each mandatory parameter was bound. The return also guarantees that the
    // walk below opens at least one run, so the message never has an empty list.
    if (!sink || unbound.Empty())
        return;
    // Parameter names are known only for callees that are function nodes. Without a node, or with
    // an unnamed parameter, the one-based position is written instead.
    const auto* node = dynamic_cast<const nodes::IFunctionNode*>(&callee);
    // Neighbouring missing parameters are folded into ranges. With indices 0, 2, 3 and 4 unbound
    // and the first parameter named `a`, index 0 opens a run; index 2 does not follow it, so "$a"
    // is written; 3 and 4 extend the new run, and the last flush appends ",3..5". The result is
    // "$a,3..5".
    std::u16string list;
    int32_t first = -1;
    int32_t last = -1;
    const auto flush = [&] {
        // No run is open before the first index, so the first flush must write nothing.
        if (first < 0)
            return;
        if (!list.empty())
            list += u",";
        if (first == last) {
            const text::SharedString name = node ? node->GetParameterName(first) : text::SharedString();
            list += name.IsEmpty() ? Decimal(first + 1) : u"$" + name.ToU16String();
        } else {
            list += Decimal(first + 1) + u".." + Decimal(last + 1);
        }
    };
    unbound.ForEach([&](int32_t index) {
        // Extending a run works only because the indices arrive in ascending order; an unordered
        // walk would split neighbours into separate entries.
        if (first >= 0 && index == last + 1) {
            last = index;
            return;
        }
        flush();
        first = last = index;
    });
    // The last run is still open when the walk ends, since a run is written only when the next one
    // starts. Without this call the final gap would be missing from the message.
    flush();
    sink->Add(errors::CommonError(errors::Err::MandatoryParametersMissing(), info.NameSpan,
                                  {std::move(list), info.Name.ToString()}));
}

void CheckAnalysisVisitor::CheckTooManyArgs(ICommonErrorSink* sink, const FunctionCallContext& call,
                                            const CallInfo& info) {
    if (!sink)
        return;
    // The written argument list is needed here, not just the types in the context, because the
    // check looks for spreads and marks spans in the source.
    const CallSignature* signature = SignatureOf(call);
    if (!signature)
        return;
    const ITableFunction& callee = call.Function();
    // The built-in `Closure::__invoke` stands for every closure's own list.
    if (const auto* member = dynamic_cast<const nodes::tables::ITableTypeMember*>(&callee);
        member && member->MemberOf() && member->MemberOf()->QualifiedName() == NameUtils::SpecialNames::Closure())
        return;
    const auto arguments = signature->Parameters();
    // For a function with one parameter called as `f($a, $b, $c)`, accepted is 1 and given is 3.
    // The surplus runs from the start of argument index 1 to the end of index 2, so it covers `$b,
    // $c`.
    const int32_t accepted = callee.ParamsCount();
    const int32_t given = SemanticUtils::GetParamsCount(arguments);
    if (given <= accepted)
        return;
    // A variadic last parameter takes any number of arguments. The test for more than zero
    // parameters keeps the index from becoming -1.
    if (accepted > 0 && callee.IsParamVariadic(accepted - 1))
        return;
    // An unpacked list (`...func_get_args()`) may be empty: only the
    // arguments before it are sure to be passed.
    for (int32_t i = 0; i < given; ++i)
        if (arguments[static_cast<std::size_t>(i)].IsSpread()) {
            // The first spread decides, and its index is the number of arguments sure to be
            // passed. With two parameters, `f($a, $b, ...$r)` has i = 2 and stays silent, while
            // `f($a, $b, $c, ...$r)` has i = 3 and is still reported because `$c` alone is too
            // many.
            if (i <= accepted)
                return;
            break;
        }
    // A doc-comment method that takes an array last reads the rest from it.
    if (accepted > 0 && dynamic_cast<const nodes::INodeFromDocComment*>(&callee) &&
        Table().Context().IsArray(callee.GetExpectedParamType(Table().Context(), accepted - 1, &call)))
        return;
    // Both indices are in range because given is greater than accepted at this point.
    const syntax::Span from = arguments[static_cast<std::size_t>(accepted)].Span();
    const syntax::Span to = arguments[static_cast<std::size_t>(given - 1)].Span();
    // A span built from invalid or reversed bounds would mark the wrong text, so the check gives
    // up instead.
    if (!from.IsValid() || !to.IsValid() || to.End() < from.Start())
        return;
    const syntax::Span surplus = syntax::Span::FromBounds(from.Start(), to.End());
    // The removal span is what may be cut to repair the call. It starts at the end of the last
    // accepted argument, so the comma goes too: `f($a, $b, $c)` becomes `f($a)`. With no accepted
    // argument it equals the surplus, and only the text between the parentheses goes.
    syntax::Span removal = surplus;
    if (accepted > 0)
        if (const syntax::Span before = arguments[static_cast<std::size_t>(accepted - 1)].Span();
            before.IsValid() && before.End() <= surplus.End())
            removal = syntax::Span::FromBounds(before.End(), surplus.End());
    sink->Add(errors::TooManyArgsError(surplus, info.Name.ToString(), given, accepted, removal));
}

void CheckAnalysisVisitor::CheckParameterUseInternal(ICommonErrorSink* sink, const FunctionCallContext& call,
                                                     const CallInfo& info, const ActualParam&, int32_t index,
                                                     Expression* expression, TypeRefMask type, syntax::Span span) {
    // An empty mask means that nothing is known about the argument and a mixed one that anything
    // may come, so neither can contradict the parameter.
    if (!sink || !type.HasTypeBits() || type.IsMixed())
        return;
    auto& context = Table().Context();
    // The call is passed along so that the callee can make the expected type depend on it. A
    // parameter without type bits has no expectation to break.
    const TypeRefMask expected = call.Function().GetExpectedParamType(context, index, &call);
    if (!expected.HasTypeBits())
        return;
    const auto stringValue = [&]() -> std::optional<std::u16string> {
        // Gives the text only if the expression has a value known without running the code and
        // that value is a string. It is called lazily, since most arguments are settled by their
        // types alone. The text is moved out of the local value, which is not used again.
        ExpressionValue::Value value;
        if (expression && ExpressionValue::TryGetValue(expression, value))
            if (auto* text = std::get_if<std::u16string>(&value))
                return std::move(*text);
        return std::nullopt;
    };
    std::optional<std::u16string> text;
    if (TypeHelpers::IsAssignableFrom(expected, type, context, &ClassGraph(), IsStrict())) {
        // A numeric string is typed as the number it reads as too; under
        // strict types what counts is the string PHP passes.
        if (!IsStrict() || !context.IsString(type) || type == context.GetStringTypeMask())
            return;
        text = stringValue();
        // Without a known string value the mixed mask may equally well stand for a real number, so
        // nothing is reported.
        if (!text)
            return;
        // The argument is now judged as a plain string. Passing "12" to an `int` parameter under
        // strict types first matches through its number part, fails this second test, and is
        // reported as a string.
        type = context.GetStringTypeMask();
        if (TypeHelpers::IsAssignableFrom(expected, type, context, &ClassGraph(), true))
            return;
    } else if (!IsStrict() && context.IsString(type) && context.IsNumber(expected)) {
        // A string in place of a number fails only when it reads as none.
        text = stringValue();
        double number = 0;
        int64_t integer = 0;
        // The two numbers are mere outputs of the test. Without strict types "12" passed for an
        // `int` is accepted and "abc" is reported; a string whose value is unknown stays silent,
        // as it might be numeric.
        if (!text || TypeHelpers::IsNumber(*text, number, integer))
            return;
        type = context.GetStringTypeMask();
    }
    // A mismatch that fits neither branch above arrives here with its type unchanged. The position
    // in the message is one-based, so index 0 is shown as 1.
    sink->Add(errors::CommonError(errors::Err::ParameterTypeMismatch(), span,
                                  {Decimal(index + 1), info.Name.ToString(), TypeText(expected), TypeText(type)}));
}

void CheckAnalysisVisitor::CheckUnknownNamedParam(ICommonErrorSink* sink, const ActualParam& argument) {
    const auto name = argument.Name();
    if (!sink || !name)
        return;
    // Only the name is marked, because it alone is wrong; `CheckNamedParamOverride` marks the
    // whole argument, whose value collides with one already passed.
    sink->Add(errors::CommonError(errors::Err::UnknownNamedParam(), name->Span(), name->Name().Value().ToU16String()));
}

void CheckAnalysisVisitor::CheckNamedParamOverride(ICommonErrorSink* sink, const ActualParam& argument) {
    const auto name = argument.Name();
    if (!sink || !name)
        return;
    sink->Add(
        errors::CommonError(errors::Err::NamedParamOverwrites(), argument.Span(), name->Name().Value().ToU16String()));
}

void CheckAnalysisVisitor::CheckCannotPassByRef(ICommonErrorSink* sink, Expression& expression, Access access) {
    // Any other kind of access needs no variable behind the expression, so only reads by reference
    // are judged.
    if (!sink || (access.Value & Access::ReadByRef) == 0)
        return;
    // The context picks the diagnostic. On the right side of a plain or reference assignment it is
    // the one about assigning by reference, elsewhere the one about passing. The comparison with
    // `RValue` keeps an expression on the left side out of the first case, and compound
    // assignments are excluded by the two casts.
    const LangElement* parent = expression.ContainingElement();
    const auto* assignment = parent ? dynamic_cast<const AssignEx*>(parent) : nullptr;
    if (assignment && (NodeCast<ValueAssignEx>(parent) || NodeCast<RefAssignEx>(parent)) &&
        assignment->RValue() == &expression) {
        // The function called through a value is not known here, so whether it returns a reference
        // cannot be decided.
        if (NodeCast<IndirectFcnCall>(&expression))
            return;
        sink->Add(errors::CommonError(errors::Err::ShouldntBeAssignedByRef(), expression.Span()));
        return;
    }
    sink->Add(errors::CommonError(errors::Err::CannotPassByRef(), expression.Span()));
}

void CheckAnalysisVisitor::CheckUnknownFunctionCall(const CallInfo& info, std::optional<TypeRefMask> receiver) {
    if (!HasCheckFlag(AnalysisFlags::ReportUnknown))
        return;
    auto& context = Table().Context();
    // A receiver with any bit set makes this a method call. With no receiver, or a mask of zero,
    // the name is judged as a plain function further down.
    if (receiver && receiver->Value != 0) {
        if (!IsUnknownMemberWorthReporting(*receiver))
            return;
        // `method_exists` records "Class::method" for each class it tested.
        const TypeRefMask objects = context.GetObjectsFromMask(*receiver);
        // One recorded test silences the whole union: for a receiver `A|B` and a method `m`, a
        // record of "A::m" is enough. The key must be spelled exactly as the recording side spells
        // it, with the class name, two colons and the method name.
        for (const nodes::typeref::ITypeRef& type : context.GetTypes(objects))
            if (!type.IsPrimitive() && State().FunctionExists(type.QualifiedName().ToString() + u"::" +
                                                              info.Name.Name().Value().ToU16String()) > 0)
                return;
        // The message names only the object part of the receiver, so a `null` in the union does
        // not appear there.
        AddError(errors::CommonError(errors::Err::UnknownMethod(), info.NameSpan,
                                     {TypeText(objects), info.Name.Name().Value().ToU16String()}));
        return;
    }
    const std::u16string name = info.Name.ToString();
    // A name that the code has tested on the path to this point is not reported, since the call is
    // then guarded.
    if (State().FunctionExists(name) > 0)
        return;
    // The diagnostic is stored first and given its text afterwards. The pointer refers to an entry
    // of the current list, so use it before anything else is added.
    errors::CommonError* kept =
        AddError(errors::UnknownFunctionError(errors::Err::UnknownFunction(), info.NameSpan, {name}));
    const auto routine = Table().Routine();
    // Only a bare name can be a method call that lacks its `$this->` or `self::`; a qualified or
    // fully qualified one cannot.
    if (!kept || !routine || !info.Name.Namespaces().empty() || info.Name.IsFullyQualifiedName())
        return;
    const ITableType* type = EnclosingType();
    if (!type)
        return;
    ClassRefGraph& graph = ClassGraph();
    ClassRefNode& node = graph[type->QualifiedName()];
    // The method is looked up through the class graph. If the class has a static method `run`, the
    // text for an unknown `run()` becomes "self::run"; for an instance method it is "$this->run".
    // Without such a method the diagnostic keeps its default text.
    const auto method = node.GetMethod(info.Name.Name(), false, graph).ToMemberValue<ITableFunction>();
    if (!method)
        return;
    const auto* member = method.Member->AsTypeMember();
    const bool isStatic = member && IsStaticMember(member->MemberAttributes());
    kept->SetText((isStatic ? u"self::" : u"$this->") + info.Name.Name().Value().ToU16String());
}

const ITableType* CheckAnalysisVisitor::EnclosingType() {
    const auto routine = Table().Routine();
    return routine ? PhpMemberResolution::EnclosingType(*routine, ClassGraph()) : nullptr;
}

bool CheckAnalysisVisitor::IsThisReceiver(TypeRefMask receiver) {
    const auto routine = Table().Routine();
    // A mixed or empty receiver proves nothing about the class, and a routine without `$this`
    // cannot have its own object as the receiver.
    if (receiver.IsMixed() || !receiver.HasTypeBits() || !routine || !RoutineHelpers::HasThisVariable(*routine))
        return false;
    const ITableType* type = EnclosingType();
    auto& context = Table().Context();
    return type && context.GetTypes(receiver, context.ObjectsMask()).Any(type->QualifiedName());
}

bool CheckAnalysisVisitor::InRebindableScope() {
    // `Closure::bind`, `bindTo` and `call` give a closure the scope of
    // another class, which is what closures that reach into private or
    // read-only members are written for.
    const auto routine = Table().Routine();
    // Callers use this to skip the visibility and read-only checks. It does not excuse an instance
    // method called statically, which `CheckMethodCall` judges before asking.
    return routine && routine->Kind() == RoutineKind::Lambda;
}

bool CheckAnalysisVisitor::ForwardsThis(const TypeRef* type, const nodes::tables::ITableTypeMember* method) {
    // `$this::m()` and `$o::m()` name the class by a value: from an instance
    // method whose object is one of the method's class, PHP passes `$this`.
    const auto routine = Table().Routine();
    // `type` must not be null here; `CheckMethodCall` tests it earlier in the same condition, and
    // that order has to stay.
    if (!NodeCast<IndirectTypeRef>(type) || !routine || !RoutineHelpers::HasThisVariable(*routine))
        return false;
    const ITableType* enclosing = EnclosingType();
    // If `B` extends `A` and a method of `B` calls `$a::m()` with `m` declared in `A`, then `A` is
    // assignable from `B` and the call keeps `$this`. If `m` belongs to a class `B` does not
    // derive from, the answer is false and the call can be reported as static.
    return enclosing && ClassGraph().IsAssignableFrom(DeclaringName(method, nullptr), enclosing->QualifiedName());
}

bool CheckAnalysisVisitor::IsUnknownMemberWorthReporting(TypeRefMask receiver) {
    auto& context = Table().Context();
    const TypeRefMask objects = context.GetObjectsFromMask(receiver);
    // Without a definite object type there is no class of which to say that it lacks the member.
    if (!objects.HasTypeBits() || receiver.IsMixed() || context.IsMixed(objects))
        return false;
    // A member may come from a base type the project does not know.
    ClassRefGraph& graph = ClassGraph();
    for (const nodes::typeref::ITypeRef& type : context.GetTypes(objects)) {
        if (type.IsPrimitive() || !type.IsClassKind())
            continue;
        ClassRefNode& node = graph[type.QualifiedName()];
        ClassRefNode* missing = nullptr;
        // One receiver class with an unknown base is enough to answer no for the whole union,
        // because the member could be declared in that base. The output naming the missing type is
        // required by the call but not used.
        if (node.Declaration() && !ClassRefGraphExtensions::AllExists(graph, node, missing))
            return false;
    }
    if (!IsThisReceiver(objects))
        return true;
    const ITableType* type = EnclosingType();
    // In a trait `$this` is an object of the class using the trait, which may well have the
    // member, so the code of a trait gets no report on its own receiver.
    return !type || !type->IsTrait();
}

void CheckAnalysisVisitor::CheckMethodCalledViaMagic(const CallInfo& info, TypeRefMask receiver,
                                                     const helpers::ResolvedMember<ITableFunction>& magic) {
    auto& context = Table().Context();
    const TypeRefMask objects = context.GetObjectsFromMask(receiver);
    // Reports that a call is served by a magic method instead of a declared one. It needs both the
    // magic method and at least one object type to name in the message.
    if (!magic.Member || !objects.HasTypeBits())
        return;
    const auto* member = magic.Member->AsTypeMember();
    const syntax::QualifiedName declaring = DeclaringName(member, magic.DeclaringClass);
    AddError(errors::CommonError(errors::Err::MethodCalledViaMagic(), info.NameSpan,
                                 {TypeText(objects), info.Name.Name().Value().ToU16String(), declaring.ToString(),
                                  member ? member->MemberName().Value().ToU16String() : std::u16string()}));
}

void CheckAnalysisVisitor::CheckMethodUse(const syntax::Name& name, syntax::Span nameSpan, TypeRefMask receiver,
                                          syntax::Span) {
    auto& context = Table().Context();
    TypeRefMask templates;
    // A receiver that may be an object, that is mixed, or that depends on a type argument could
    // have the method, so only receivers sure not to be objects go on.
    if (!receiver.HasTypeBits() || receiver.IsMixed() || context.IsMixed(receiver) || context.IsObject(receiver) ||
        context.IsTypeArgument(receiver, templates))
        return;
    for (const nodes::typeref::ITypeRef& type : context.GetTypes(receiver)) {
        const syntax::QualifiedName& className = type.QualifiedName();
        // Some type may name a declared class although the mask did not count as an object. One
        // such type is enough to stay silent.
        if (!className.Name().Value().IsEmpty() && DeclaresClass(*DeclarationTables(), className))
            return;
    }
    AddError(errors::CommonError(errors::Err::MethodOnNonObject(), nameSpan,
                                 {name.Value().ToU16String(), TypeText(receiver)}));
}

void CheckAnalysisVisitor::CheckMethodCall(ICommonErrorSink& sink, const ITableFunction& method,
                                           ClassRefNode* declaring, ClassRefNode* reached, const TypeRef* type,
                                           syntax::Span nameSpan) {
    const auto* member = method.AsTypeMember();
    const auto routine = Table().Routine();
    if (!member || !routine)
        return;
    ClassRefGraph& graph = ClassGraph();
    const syntax::PhpMemberAttributes attributes = member->MemberAttributes();
    // All of these must hold: an instance method, a call that is certainly static, no `$this`
    // forwarded, and no `__callStatic` to take the call over. The span tests come with them
    // because the marked range joins class and method name, and it is valid only when the class is
    // written before the name. This does not return, so the visibility check below may add a
    // second diagnostic.
    if (!IsStaticMember(attributes) && reached && type && type->Span().IsValid() &&
        PhpMemberResolution::IsStaticCall(*routine, graph, type) == StaticCall::Yes && !ForwardsThis(type, member) &&
        !reached->HasMethod(Magic::CallStatic(), false, graph) && type->Span().Start() <= nameSpan.End())
        sink.Add(errors::CommonError(
            errors::Err::NonStaticMethodCalledStatically(),
            syntax::Span::FromBounds(type->Span().Start(), nameSpan.End()),
            {DeclaringName(member, declaring).ToString(), member->MemberName().Value().ToU16String()}));
    if (!IsRestricted(attributes) || InRebindableScope())
        return;
    const syntax::QualifiedName declaringName = DeclaringName(member, declaring);
    // Visibility is judged from the class around the routine, which is null outside any class.
    if (TypeHelpers::IsVisible(*member, declaringName, EnclosingType(), nullptr, graph))
        return;
    // PHP hands a call to an inaccessible method to the class's magic method when there is one, so
    // that is no error. A written type reference selects `__callStatic`, its absence `__call`.
    if (reached && reached->HasMethod(type ? Magic::CallStatic() : Magic::Call(), false, graph))
        return;
    sink.Add(errors::CommonError(errors::Err::MemberAccess(), nameSpan,
                                 std::u16string(syntax::SyntaxFacts::VisibilityString(attributes))));
}

void CheckAnalysisVisitor::CheckIndirectFunctionCallName(Expression* name) {
    if (!name)
        return;
    auto& context = Table().Context();
    const TypeRefMask type(name->TypeRefMask());
    TypeRefMask templates;
    // A mask of zero means that the expression has no type yet. Beyond that, anything that could
    // be callable passes, which includes strings and arrays; `$f()` with `$f` typed as `int` is
    // reported.
    if (type.Value == 0 || type.IsMixed() || context.IsMixed(type) || context.IsTypeArgument(type, templates) ||
        TypeHelpers::IsCallable(type, context, &ClassGraph()))
        return;
    AddError(errors::CommonError(errors::Err::FncNameTypeMismatch(), name->Span(),
                                 {TypeText(type), u"string, array or callable"}));
}

void CheckAnalysisVisitor::CheckIndirectMethodCallName(Expression* name) {
    if (!name)
        return;
    auto& context = Table().Context();
    const TypeRefMask type(name->TypeRefMask());
    // Stricter than the check for function names: here the value has to be a string, and being
    // callable is not enough.
    if (type.Value == 0 || type.IsMixed() || context.IsMixed(type) || context.IsString(type))
        return;
    AddError(errors::CommonError(errors::Err::FncNameTypeMismatch(), name->Span(), {TypeText(type), u"string"}));
}

// Constants.

void CheckAnalysisVisitor::CheckUnknownConstantUse(const syntax::QualifiedName& name, syntax::Span span,
                                                   const TypeRef* classRef) {
    if (!HasCheckFlag(AnalysisFlags::ReportUnknown))
        return;
    // With a class reference the constant belongs to a class, and references that are neither
    // plain nor translated names are skipped, as their class is not known here. The return below
    // keeps such a constant from being judged as a global one.
    if (classRef) {
        if (!IsClassReference(classRef))
            return;
        const auto className = classRef->QualifiedName();
        AddError(errors::CommonError(errors::Err::UnknownClassConst(), span,
                                     {className ? className->ToString() : std::u16string(), name.ToString()}));
        return;
    }
    const std::u16string text = name.ToString();
    // A constant recorded as tested on the path to this point is not reported.
    if (State().ConstantExists(text) > 0)
        return;
    errors::CommonError* kept = AddError(errors::CommonError(errors::Err::UnknownConst(), span, text));
    // A variable written without its "$" reads as a constant.
    if (kept && name.Namespaces().empty() && Table().GetVarIndex(name.Name().View()) >= 0)
        kept->SetText(u"$" + name.Name().Value().ToU16String());
}

void CheckAnalysisVisitor::CheckClassConstantUse(const TypeRef* classRef, const nodes::tables::ITableConstant&,
                                                 ClassRefNode& declaringClass) {
    // Access through `self`, `parent` or `static` does not spell out a child class, so it is never
    // reported.
    if (!IsClassReference(classRef) || IsTranslatedReserved(classRef))
        return;
    const auto className = classRef->QualifiedName();
    const syntax::QualifiedName& declaring = declaringClass.QualifiedName();
    // If `X` is declared in `A` and `B` extends `A`, then `B::X` is reported and `A::X` is not.
    if (!className || *className == declaring)
        return;
    errors::CommonError* kept =
        AddError(errors::CommonError(errors::Err::ClassConstViaChild(), classRef->Span(), declaring.ToString()));
    if (kept) {
        const auto routine = Table().Routine();
        // The text becomes the declaring class as the routine's file would write it, shortened by
        // its namespace and imports. Outside a routine there is no naming context to shorten with.
        kept->SetText(
            NameUtils::ToShortString(declaring, syntax::AliasKind::Type, routine ? routine->NamingCtx() : nullptr));
    }
}

void CheckAnalysisVisitor::CheckPseudoConstWrongContext(PseudoConstUse& x) {
    syntax::Tokens token{};
    // A kind without a token has no spelling to show in the message, so nothing is reported.
    if (!syntax::SyntaxFacts::TryGetPseudoConstUseToken(x.Type(), token))
        return;
    AddError(errors::CommonError(errors::Err::PseudoConstOutOfContext(), x.Span(),
                                 std::u16string(syntax::SyntaxFacts::GetTokenText(token))));
}

// Properties.

void CheckAnalysisVisitor::CheckPropertyUse(const syntax::VariableName&, syntax::Span nameSpan, TypeRefMask receiver,
                                            syntax::Span) {
    auto& context = Table().Context();
    TypeRefMask templates;
    // The same reasoning as in `CheckMethodUse`, but without the lookup of declared classes: what
    // is left is a receiver with no object in it, such as `int`.
    if (receiver.Value == 0 || receiver.IsMixed() || context.IsMixed(receiver) || context.IsObject(receiver) ||
        context.IsTypeArgument(receiver, templates))
        return;
    AddError(errors::CommonError(errors::Err::PropertyOnNonObject(), nameSpan, TypeText(receiver)));
}

void CheckAnalysisVisitor::CheckPropertyUse(const ITableField& property,
                                            const syntax::QualifiedName& declaringClassName, syntax::Span nameSpan,
                                            const Access& access, bool, ClassRefNode& declaringClass) {
    const auto routine = Table().Routine();
    ClassRefGraph& graph = ClassGraph();
    const syntax::PhpMemberAttributes attributes = property.MemberAttributes();
    const bool write = (access.Value & Access::Write) != 0;
    // An access that writes at all asks for `__set`, any other for `__get`. If the class has that
    // method, PHP calls it in place of the inaccessible property, so nothing is reported.
    if (IsRestricted(attributes) && routine && !InRebindableScope() &&
        !TypeHelpers::IsVisible(property, declaringClassName, EnclosingType(), nullptr, graph) &&
        !declaringClass.HasMethod(write ? Magic::Set() : Magic::Get(), false, graph))
        AddError(errors::CommonError(errors::Err::MemberAccess(), nameSpan,
                                     std::u16string(syntax::SyntaxFacts::VisibilityString(attributes))));
    // Judged apart from visibility, so a write from outside to a property both restricted and
    // read-only can give two diagnostics.
    if (!write || !IsReadOnlyMember(attributes) || InRebindableScope())
        return;
    // Its own class, or a subclass, initialises a read-only property.
    if (routine && NodeCast<MethodDecl>(routine->Element()) && EnclosingType() &&
        graph.IsAssignableFrom(declaringClassName, EnclosingType()->QualifiedName()))
        return;
    // Writes that get here come from outside a method, from a method of an unrelated class, or
    // from code with no enclosing class.
    AddError(errors::CommonError(
        errors::Err::ReadOnlyPropertyWritten(), nameSpan,
        {DeclaringName(&property, &declaringClass).ToString(), property.MemberName().Value().ToU16String()}));
}

bool CheckAnalysisVisitor::HasDocCommentProperty(const nodes::tables::ITableType& type) {
    if (const auto* source = dynamic_cast<const nodes::TypeNode*>(&type)) {
        const auto* doc =
            nodes::TypeNodeExtension::TryGetExtension<nodes::TypeNode::PhpDocExtension>(source->Extensions());
        // For a type read from source the doc comment extension alone decides. A class without
        // one, or with one that lists no property, answers false without trying the library form.
        return doc && !doc->FieldNodes().empty();
    }
    if (const auto* library = dynamic_cast<const library::LibraryTypeNode*>(&type)) {
        for (const auto* field : library->OwnFields())
            if (dynamic_cast<const nodes::INodeFromDocComment*>(field))
                return true;
    }
    return false;
}

void CheckAnalysisVisitor::CheckGetterSetterPropertyUse(TypeRefMask receiver, const syntax::VariableName& name,
                                                        int32_t nameStart, bool namesClass, const Access&,
                                                        const helpers::ResolvedMember<ITableFunction>& magic,
                                                        TypeRefMask type) {
    // A magic getter or setter found on the class goes straight to the report. Without one, a
    // property is reported only if some class in the receiver's hierarchy lists properties in its
    // doc comment; classes that document none are left alone.
    if (magic.Member) {
        ReportUnknownPropertyUse(name, nameStart, receiver, namesClass, magic, type);
        return;
    }
    auto& context = Table().Context();
    ClassRefGraph& graph = ClassGraph();
    const uint64_t colour = graph.NextColour();
    const auto asks = [&](const ITableType& declaration) {
        // A merged node stands for several declarations of one name, and `HasDocCommentProperty`
        // recognises only source and library types. Each part is therefore asked by itself;
        // passing the merged node on would answer false.
        if (const auto* merged = dynamic_cast<const tables::IMergedTableNode<ITableType>*>(&declaration)) {
            for (const auto& part : merged->Parts())
                if (part && HasDocCommentProperty(*part))
                    return true;
            return false;
        }
        return HasDocCommentProperty(declaration);
    };
    for (const nodes::typeref::ITypeRef& entry : context.GetTypes(context.GetObjectsFromMask(receiver))) {
        if (entry.IsPrimitive())
            continue;
        ClassRefGraph::BaseTypesEnumerator walk(graph, graph[entry.QualifiedName()], colour);
        while (walk.MoveNext())
            if (const auto& declaration = walk.Current()->Declaration(); declaration && asks(*declaration)) {
                // One documenting class settles it. The report covers the whole receiver, so going
                // on would only build the same diagnostic again.
                ReportUnknownPropertyUse(name, nameStart, receiver, namesClass, magic, type);
                return;
            }
    }
}

void CheckAnalysisVisitor::ReportUnknownPropertyUse(const syntax::VariableName& name, int32_t nameStart,
                                                    TypeRefMask receiver, bool namesClass,
                                                    const helpers::ResolvedMember<ITableFunction>& magic,
                                                    TypeRefMask type) {
    // Unknown properties have a flag of their own, apart from the one for unknown functions,
    // classes and constants.
    if (!HasCheckFlag(AnalysisFlags::ReportUnknownProperties) || !IsUnknownMemberWorthReporting(receiver))
        return;
    auto& context = Table().Context();
    const auto routine = Table().Routine();
    const std::u16string property = name.Value().ToU16String();
    // A recorded existence test counts only for the routine's own class, because it is looked up
    // by property name alone, without a class.
    if (routine && IsThisReceiver(receiver) && State().PropertyExists(property) > 0)
        return;
    std::vector<std::u16string> candidates;
    // Each object type of the receiver is named, so for `A|B` the diagnostic lists both as places
    // where the property was looked for.
    for (const nodes::typeref::ITypeRef& entry : context.GetTypes(context.GetObjectsFromMask(receiver)))
        if (!entry.IsPrimitive())
            candidates.push_back(entry.QualifiedName().ToString());
    const int32_t length = static_cast<int32_t>(name.Value().Length());
    // `A::$p` marks the variable with its "$"; `$o->p` the bare name.
    const syntax::Span span(nameStart, namesClass ? length + 1 : length);
    // When a magic method serves the access, the diagnostic names that method, its class and the
    // resulting type; otherwise the property is plainly unknown.
    if (magic.Member) {
        const auto* member = magic.Member->AsTypeMember();
        AddError(errors::MagicMethodPropertyError(
            nullptr, std::move(candidates), property, span, DeclaringName(member, magic.DeclaringClass).ToString(),
            member ? member->MemberName().Value().ToU16String() : std::u16string(), TypeText(type)));
        return;
    }
    AddError(errors::UnknownPropertyError(span, std::move(candidates), property));
}

void CheckAnalysisVisitor::CheckPropertyAssignment(const syntax::VariableName&, syntax::Span, TypeRefMask, syntax::Span,
                                                   TypeRefMask declared, TypeRefMask written,
                                                   syntax::Span writtenSpan) {
    // Strict types narrow what is assignable, so the same assignment can pass in one file and be
    // reported in another. Without a valid span there is no text to mark.
    if (!writtenSpan.IsValid() ||
        TypeHelpers::IsAssignableFrom(declared, written, Table().Context(), &ClassGraph(), IsStrict()))
        return;
    AddError(errors::CommonError(errors::Err::TypeMismatch(), writtenSpan, {TypeText(written), TypeText(declared)}));
}

// Object creation.

void CheckAnalysisVisitor::CheckNewEx(ClassRefNode& node, const TypeRef* type, const CallInfo&) {
    // `new` on an expression has no class name, and a null type is treated the same way. The name
    // also proves that `type` is not null for the report at the end.
    const auto name = type ? type->QualifiedName() : std::nullopt;
    if (!name)
        return;
    // The first kind that fits is chosen, so one `new` yields at most one of these diagnostics. An
    // ordinary class leaves the pointer null and nothing is added.
    std::shared_ptr<const errors::ErrorInfo> chosen;
    if (node.IsInterface())
        chosen = errors::Err::InterfaceCreated();
    else if (node.IsAbstract()) {
        // `new static` creates the class the method was called on, which may be a concrete
        // subclass, so an abstract class here proves nothing.
        if (IsReserved(type, ReservedStatic))
            return;
        chosen = errors::Err::AbstractClassCreated();
    } else if (node.IsTrait()) {
        // Inside a trait `self` means the class using it, so `new self` there does not create the
        // trait.
        if (IsTranslatedReserved(type))
            return;
        chosen = errors::Err::TraitCreated();
    } else if (node.IsEnum())
        chosen = errors::Err::EnumCreated();
    if (chosen)
        AddError(errors::CommonError(std::move(chosen), type->Span(), name->ToString()));
}

void CheckAnalysisVisitor::CheckNewExWithoutCtor(ClassRefNode& node, const TypeRef* type,
                                                 const CallSignature& signature) {
    // Without a constructor the arguments have no receiver, but an empty list is harmless.
    if (!type || SemanticUtils::GetParamsCount(signature.Parameters()) == 0)
        return;
    AddError(
        errors::CommonError(errors::Err::NewArgsWithNoConstructor(), type->Span(), node.QualifiedName().ToString()));
}

// Type references.

void CheckAnalysisVisitor::CheckTypeUse(const ITableType& declaration, syntax::Span span, const TypeRef* type) {
    // Only declarations with platform information have versions to check; others pass silently.
    if (const auto* platform = dynamic_cast<const nodes::INodePlatform*>(&declaration))
        CheckTargetEnvironment(platform, nodes::NodeKind::Type, span, declaration.QualifiedName(), type);
}

void CheckAnalysisVisitor::CheckUnknownType(const TypeRef* type) {
    if (!type)
        return;
    if (const auto* nullable = NodeCast<NullableTypeRef>(type)) {
        // The mark of a nullable type is taken off first, because `?Foo` itself is not a class
        // reference and would end the check below without a word.
        CheckUnknownType(nullable->TargetType());
        return;
    }
    if (!IsClassReference(type))
        return;
    const auto name = type->QualifiedName();
    if (!name)
        return;
    // A node exists in the graph for names without a declaration too, so it is the declaration
    // that tells whether the type is known.
    if (ClassGraph()[*name].Declaration())
        return;
    CheckUnknownTypeUse(*name, type->Span(), type);
}

void CheckAnalysisVisitor::CheckUnknownTypeUse(const syntax::QualifiedName& name, syntax::Span span,
                                               const TypeRef* type) {
    if (!HasCheckFlag(AnalysisFlags::ReportUnknown) || !IsClassReference(type) || IsTranslatedReserved(type))
        return;
    // The diagnostic is added before the guards are looked at, so a guarded use stays in the list
    // with a changed severity instead of vanishing.
    errors::CommonError* kept = AddError(errors::UnknownTypeError(span, type, name.ToString()));
    if (!kept)
        return;
    bool guarded = State().ClassExists(name.ToString()) > 0;
    if (!guarded) {
        // `class_exists(X::class)` asks whether X exists: no surprise when it does not.
        static const syntax::QualifiedName classExists(syntax::Name(std::u16string_view(u"class_exists")));
        // Looks two levels up: from the name to the `X::class` around it, and from there to the
        // call. Each step may be missing, so each is tested before the next. The argument span is
        // an output of the test and not needed afterwards.
        const LangElement* use = type->ContainingElement();
        std::span<const ActualParam> arguments;
        guarded = use && NodeCast<PseudoClassConstUse>(use) && use->ContainingElement() &&
                  syntax::comparison::SemanticEqualityExtensions::IsFunctionCall(
                      dynamic_cast<const Expression*>(use->ContainingElement()), classExists, arguments);
    }
    if (guarded)
        kept->SetSeverity(-1);
}

void CheckAnalysisVisitor::CheckMultipleType(const MultipleTypeRef& type) {
    // Unions and intersections share the check for unknown members; only an intersection goes on
    // to refuse traits.
    const bool intersection = NodeCast<IntersectionTypeRef>(&type) != nullptr;
    for (const TypeRef* member : type.MultipleTypes()) {
        // `null`, `false` and `true` name no class, so looking them up would report them as
        // unknown.
        if (!member || TypeHelpers::IsNullPseudoType(member) || TypeHelpers::IsFalsePseudoType(member) ||
            TypeHelpers::IsTruePseudoType(member))
            continue;
        if (!IsClassReference(member))
            continue;
        CheckUnknownType(member);
        if (!intersection)
            continue;
        const auto name = member->QualifiedName();
        // `A&T` with a trait `T` is reported at `T` alone, so each offending member gets its own
        // diagnostic. In a union `A|T` the loop has already moved on.
        if (name && ClassGraph()[*name].IsTrait())
            AddError(
                errors::CommonError(errors::Err::CannotBeUsedAsIntersectionType(), member->Span(), member->ToString()));
    }
}

void CheckAnalysisVisitor::CheckInstanceOfEx(InstanceOfEx& x) {
    const TypeRef* type = x.ClassNameRef();
    // With `$x instanceof $class` there is no class name to look up, so only written names are
    // judged.
    if (!IsClassReference(type))
        return;
    const auto name = type->QualifiedName();
    // No object is ever an instance of a trait, so such a test always yields false, even for
    // objects whose class uses the trait.
    if (name && ClassGraph()[*name].IsTrait())
        AddError(errors::CommonError(errors::Err::InstanceOfTrait(), type->Span(), name->ToString()));
}

} // namespace quorvale::php::controlflow::analysis
