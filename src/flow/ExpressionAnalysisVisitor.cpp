#include "flow/ExpressionAnalysisVisitor.h"

#include "flow/BinaryExEvaluator.h"
#include "nodes/Routines.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "types/ExpressionValue.h"
#include "types/LambdaTypeRef.h"
#include "types/NameUtils.h"
#include "types/ReturnsStaticTag.h"
#include "types/StringTypeRef.h"
#include "types/TypeHelpers.h"
#include "types/TypeRefContextExtensions.h"
#include "types/TypeRefMaskParser.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

namespace quorvale::php::controlflow::analysis {

using namespace syntax::ast;
using nodes::typeref::TypeRefMask;
using typeref::TypeRefContextExtensions;

namespace {

/// The name of a plain local variable (`$x`, not `$o->x`), else none.
std::optional<std::u16string_view> LocalName(const Expression* expression) {
    const auto* variable = NodeCast<DirectVarUse>(expression);
    if (!variable || variable->IsMemberOf())
        return std::nullopt;
    return variable->Variable().View();
}

/// The local at the root of an item or property chain (`$a` of `$a['k']->p`);
/// none for a plain local or any other expression.
std::optional<std::u16string_view> ChainRootLocal(const Expression* expression) {
    bool nested = false;
    for (;;) {
        if (const auto* item = NodeCast<ItemUse>(expression)) {
            expression = item->Array();
        } else if (const auto* variable = NodeCast<DirectVarUse>(expression)) {
            if (!variable->IsMemberOf())
                return nested ? std::optional(variable->Variable().View()) : std::nullopt;
            expression = variable->IsMemberOf();
        } else {
            return std::nullopt;
        }
        nested = true;
    }
}

/// The expression inside any parentheses.
Expression* Unwrap(Expression* expression) {
    while (auto* parenthesis = NodeCast<ParenthesisExpression>(expression))
        expression = parenthesis->Expression();
    return expression;
}

bool IsShortCircuit(const Expression* expression) {
    if (!NodeCast<BinaryEx>(expression))
        return false;
    const Operations operation = expression->Operation();
    return operation == Operations::And || operation == Operations::Or;
}

bool IsPhpWhiteSpace(char16_t c) noexcept {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

/// A string value's text when the expression is a string literal.
std::optional<std::u16string> StringKey(const Expression* expression) {
    ExpressionValue::Value value;
    if (!NodeCast<Literal>(expression) || !ExpressionValue::TryGetValue(expression, value))
        return std::nullopt;
    if (const auto* text = std::get_if<std::u16string>(&value))
        return *text;
    if (const auto* integer = std::get_if<int64_t>(&value)) {
        const std::string digits = std::to_string(*integer);
        return std::u16string(digits.begin(), digits.end());
    }
    return std::nullopt;
}

void KeyOf(const Expression* expression, std::u16string& key, int32_t depth) {
    if (!expression || depth > 8) {
        key.clear();
        return;
    }
    if (const auto* variable = NodeCast<DirectVarUse>(expression)) {
        if (const Expression* object = variable->IsMemberOf()) {
            KeyOf(object, key, depth + 1);
            if (key.empty())
                return;
            key += u"->";
        } else {
            key += u'$';
        }
        key += variable->Variable().View();
        return;
    }
    if (const auto* item = NodeCast<ItemUse>(expression)) {
        KeyOf(item->Array(), key, depth + 1);
        if (key.empty())
            return;
        if (const auto index = StringKey(item->Index())) {
            key += u"['";
            key += *index;
            key += u"']";
        } else if (const auto name = LocalName(item->Index())) {
            key += u"[$";
            key += *name;
            key += u']';
        } else {
            key.clear();
        }
        return;
    }
    if (const auto* call = NodeCast<DirectFcnCall>(expression)) {
        // A getter's result, as `$a->user() instanceof A` narrows it; a call
        // with arguments may answer for other values each time.
        const Expression* object = call->IsMemberOf();
        const auto parameters = call->CallSignature().Parameters();
        // The caret's parse may leave an empty argument in `()`.
        if (!object || std::any_of(parameters.begin(), parameters.end(),
                                   [](const ActualParam& parameter) { return parameter.Expression(); })) {
            key.clear();
            return;
        }
        KeyOf(object, key, depth + 1);
        if (key.empty())
            return;
        key += u"->";
        key += call->SimpleName().View();
        key += u"()";
        return;
    }
    if (const auto* field = NodeCast<DirectStFldUse>(expression)) {
        const auto* type = dynamic_cast<const TranslatedTypeRef*>(field->TargetType());
        const auto* named = type ? nullptr : dynamic_cast<const ClassTypeRef*>(field->TargetType());
        if (!named) {
            key.clear();
            return;
        }
        key += named->ClassName().ToString();
        key += u"::$";
        key += field->PropertyName().View();
        return;
    }
    key.clear();
}

} // namespace

ExpressionAnalysisVisitor::ExpressionAnalysisVisitor(LocalsTable& table, std::stop_token stop)
    : AnalysisVisitor(table, std::move(stop)) {}

void ExpressionAnalysisVisitor::SetMask(Expression& x, TypeRefMask mask) {
    x.SetTypeRefMask(mask.Value);
}

std::optional<std::u16string_view> ExpressionAnalysisVisitor::PlainLocalName(const Expression* expression) {
    return LocalName(expression);
}

std::u16string ExpressionAnalysisVisitor::ExpressionKey(const Expression* expression) {
    std::u16string key;
    KeyOf(expression, key, 0);
    return key;
}

void ExpressionAnalysisVisitor::VisitElement(LangElement* element) {
    if (!element)
        return;
    if (watchedPosition_ >= 0) {
        const syntax::Span span = element->Span();
        if (span.IsValid() && span.Start() <= watchedPosition_ && watchedPosition_ <= span.End() &&
            dynamic_cast<const Expression*>(element))
            watchedMet_(*this, span.Length());
    }
    const Access saved = access_;
    const int32_t savedBranch = branch_;
    if (armed_) {
        access_ = pending_;
        branch_ = pendingBranch_;
        armed_ = false;
    } else {
        access_ = Access{};
        branch_ = 0;
    }
    AnalysisVisitor::VisitElement(element);
    access_ = saved;
    branch_ = savedBranch;
}

TypeRefMask ExpressionAnalysisVisitor::VisitWithAccess(Expression* expression, Access access) {
    if (!expression)
        return TypeRefMask::Mixed();
    access.Value |= access_.Value & Access::Check;
    pending_ = access;
    pendingBranch_ = 0;
    armed_ = true;
    VisitElement(expression);
    armed_ = false;
    return TypeRefMask(expression->TypeRefMask());
}

TypeRefMask ExpressionAnalysisVisitor::VisitConditionMask(Expression* expression, int32_t branch) {
    if (!expression)
        return TypeRefMask::Mixed();
    pending_ = Access{};
    pendingBranch_ = branch;
    armed_ = true;
    VisitElement(expression);
    armed_ = false;
    return TypeRefMask(expression->TypeRefMask());
}

bool ExpressionAnalysisVisitor::VisitCondition(Expression& condition, int32_t branch) {
    VisitConditionMask(&condition, branch);
    return NodeCast<BinaryEx>(&condition) || NodeCast<UnaryEx>(&condition) || NodeCast<InstanceOfEx>(&condition) ||
           NodeCast<IssetEx>(&condition) || NodeCast<EmptyEx>(&condition) || NodeCast<FunctionCall>(&condition) ||
           NodeCast<EncapsedExpression>(&condition) || NodeCast<DirectVarUse>(&condition);
}

LocalsState* ExpressionAnalysisVisitor::BorrowState() {
    LocalsState* state;
    if (!freeStates_.empty()) {
        state = freeStates_.back();
        freeStates_.pop_back();
        state->CopyFrom(State());
    } else {
        state = NewState(State());
    }
    return state;
}

void ExpressionAnalysisVisitor::GiveBack(LocalsState* state) {
    freeStates_.push_back(state);
}

TypeRefMask ExpressionAnalysisVisitor::ArrayOf(TypeRefMask element) {
    return Table().Context().GetArrayTypeMask(element);
}

TypeRefMask ExpressionAnalysisVisitor::ClosureType() {
    auto& context = Table().Context();
    return context.GetTypeMask(context.CreateClassTypeRef(typeref::LambdaTypeRef::ClosureName()));
}

TypeRefMask ExpressionAnalysisVisitor::TraitType() {
    const auto routine = Table().Routine();
    const auto* type = routine ? LookupContainingElement<TypeDecl>(routine->Element()) : nullptr;
    if (!type || (type->MemberAttributes() & syntax::PhpMemberAttributes::Trait) != syntax::PhpMemberAttributes::Trait)
        return TypeRefMask();
    auto& context = Table().Context();
    const TypeRefMask mask = context.GetTypeMask(context.CreateClassTypeRef(type->QualifiedName()));
    return mask.IsMixed() ? mask : mask.WithSubclasses(true);
}

// Hooks.

TypeRefMask ExpressionAnalysisVisitor::HandleGlobalConstant(GlobalConstUse&) {
    return TypeRefMask::Mixed();
}
TypeRefMask ExpressionAnalysisVisitor::HandleClassConstant(DirectClassConstUse&) {
    return TypeRefMask::Mixed();
}
TypeRefMask ExpressionAnalysisVisitor::HandlePseudoConstUse(PseudoConstUse&) {
    return TypeRefMask::Mixed();
}
TypeRefMask ExpressionAnalysisVisitor::HandlePseudoClassConstUse(PseudoClassConstUse&) {
    return TypeRefMask::Mixed();
}
TypeRefMask ExpressionAnalysisVisitor::HandleIndirectFunctionCall(FunctionCall&) {
    return TypeRefMask::Mixed();
}
TypeRefMask ExpressionAnalysisVisitor::HandleLambdaReturnType(LambdaFunctionExpr& x) {
    return HandleLambdaExpr(x);
}
TypeRefMask ExpressionAnalysisVisitor::HandleFieldUse(Expression&, TypeRefMask) {
    return (access_.Value & Access::Write) ? access_.ArrayType : TypeRefMask::Mixed();
}
TypeRefMask ExpressionAnalysisVisitor::HandleStaticFieldUse(DirectStFldUse&) {
    return (access_.Value & Access::Write) ? access_.ArrayType : TypeRefMask::Mixed();
}
void ExpressionAnalysisVisitor::HandleArrayIndex(Expression* index) {
    VisitRead(index);
}
bool ExpressionAnalysisVisitor::HandleMatchArm(MatchArm&) {
    return true;
}
TypeRefMask ExpressionAnalysisVisitor::MergeInstanceOfToTrue(TypeRefMask, TypeRefMask classMask) {
    return classMask;
}
TypeRefMask ExpressionAnalysisVisitor::HandleGlobalVar(std::u16string_view) {
    return TypeRefMask::Mixed();
}
TypeRefMask ExpressionAnalysisVisitor::HandleClone(TypeRefMask objectMask) {
    const TypeRefMask objects = objectMask.IsMixed() ? objectMask : Table().Context().GetObjectsFromMask(objectMask);
    return objects.HasTypeBits() ? objects : TypeRefMask::Mixed();
}
bool ExpressionAnalysisVisitor::TryGetTypeFromDocBlock(Expression&, TypeRefMask&) {
    return false;
}

TypeRefMask ExpressionAnalysisVisitor::HandleFunctionCall(FunctionCall& x, int32_t, Access) {
    if (x.CallSignature().IsCallableConvert())
        return ClosureType();
    for (const ActualParam& parameter : x.CallSignature().Parameters()) {
        Expression* argument = parameter.Expression();
        VisitRead(argument);
        // Without the callee's signature any argument may be an output
        // parameter: a local that had no value may have one now.
        if (const auto name = LocalName(argument)) {
            const int32_t index = State().Common().IndexOf(*name);
            if (index >= 0 && !State().GetVarTypeAt(index).HasTypeBits())
                State().SetVarAt(index, TypeRefMask::Mixed());
        }
    }
    return TypeRefMask::Mixed();
}

TypeRefMask ExpressionAnalysisVisitor::HandleNewEx(NewEx& x) {
    VisitElement(x.ClassNameRef());
    for (const ActualParam& parameter : x.CallSignature().Parameters())
        VisitRead(parameter.Expression());
    const auto routine = Table().Routine();
    return TypeRefContextExtensions::AsObjectTypeMask(Table().Context(), x.ClassNameRef(), routine.get(), nullptr,
                                                      false);
}

TypeRefMask ExpressionAnalysisVisitor::HandleArrayItemUse(ItemUse& x, TypeRefMask container, Access access) {
    if (access.Value & Access::Write)
        return access.ArrayType;
    const auto key = StringKey(x.Index());
    return Table().Context().GetElementType(container, 1,
                                            key ? std::optional<std::u16string_view>(*key) : std::nullopt);
}

TypeRefMask ExpressionAnalysisVisitor::HandleArrayItem(const ArrayItem& item) {
    VisitRead(item.Index());
    const TypeRefMask value =
        VisitWithAccess(item.Value(), Access{item.IsByRef() ? Access::ReadByRef : Access::Read, {}});
    return item.IsSpread() ? Table().Context().GetElementType(value) : value;
}

TypeRefMask ExpressionAnalysisVisitor::HandleLocalVarEnsureArray(std::u16string_view name, TypeRefMask current,
                                                                 TypeRefMask element) {
    auto& context = Table().Context();
    const int32_t index = State().Common().IndexOf(name);
    if (index >= 0)
        State().SetVarInitialized(index, true);
    if (current.IsMixed() || context.IsObject(current))
        return current;
    TypeRefMask result;
    const TypeRefMask arrays = context.GetArraysFromMask(current);
    const TypeRefMask emptyArray = context.GetArrayTypeMask(TypeRefMask());
    if (arrays.HasTypeBits() && !arrays.IsMixed() && arrays != emptyArray) {
        TypeRefMask rest = element;
        for (const auto& array : context.GetTypes(arrays)) {
            if (!rest.HasTypeBits())
                break;
            const TypeRefMask present = context.GetElementType(TypeRefMask::FromIndex(context.GetTypeIndex(array)));
            if (rest.IsMixed() && present.IsMixed()) {
                rest = TypeRefMask();
                break;
            }
            // Mixed less some types is no type a context can hold: every
            // pass would make a new array type until the context is full.
            if (!present.IsMixed() && !rest.IsMixed())
                rest = TypeRefMask(rest.Value & ~(present.Value & TypeRefMask::TypeBitsMask));
        }
        if (!rest.HasTypeBits())
            result = current;
        else {
            rest = TypeRefContextExtensions::WithPlainArrays(context, rest);
            result = TypeRefMask(current.Value & ~emptyArray.Value) | ArrayOf(rest);
        }
    } else {
        const TypeRefMask value = TypeRefContextExtensions::WithPlainArrays(context, element);
        result = TypeRefMask(current.Value & ~emptyArray.Value & ~context.ArraysMask().Value) | ArrayOf(value);
    }
    if (index >= 0)
        State().SetVarAt(index, result);
    return result;
}

TypeRefMask ExpressionAnalysisVisitor::HandlePlusOperator(TypeRefMask left, TypeRefMask right, const Expression*) {
    if (left.IsMixed() && right.IsMixed())
        return TypeRefMask::Mixed();
    auto& context = Table().Context();
    TypeRefMask result = context.GetArraysFromMask(left) | context.GetArraysFromMask(right);
    if (left.IsMixed() || right.IsMixed())
        result |= ArrayOf(TypeRefMask::Mixed());
    // Arrays add up to arrays; anything else is a number.
    const uint64_t arrays = context.ArraysMask().Value;
    const auto numeric = [&](TypeRefMask mask) {
        return mask.IsMixed() ? mask : TypeRefMask(mask.Value & ~arrays & TypeRefMask::TypeBitsMask);
    };
    const TypeRefMask l = numeric(left), r = numeric(right);
    if (l.HasTypeBits() || r.HasTypeBits())
        result |= GetNumberOperationType(l.HasTypeBits() ? l : r, r.HasTypeBits() ? r : l);
    return result.HasTypeBits() ? result : TypeRefMask::Mixed();
}

TypeRefMask ExpressionAnalysisVisitor::GetBitOperationType(TypeRefMask left, TypeRefMask right) {
    auto& context = Table().Context();
    const bool bothMixed = left.IsMixed() && right.IsMixed();
    const bool bothStrings = typeref::helpers::TypeHelpers::IsStringOnly(left, context) &&
                             typeref::helpers::TypeHelpers::IsStringOnly(right, context);
    if (bothMixed)
        return context.GetStringTypeMask() | context.GetIntTypeMask();
    if (bothStrings)
        return context.GetStringTypeMask();
    if (left.IsMixed() || right.IsMixed() || context.IsString(left) || context.IsString(right))
        return context.GetStringTypeMask() | context.GetIntTypeMask();
    return context.GetIntTypeMask();
}

TypeRefMask ExpressionAnalysisVisitor::GetNumberOperationType(TypeRefMask left, TypeRefMask right) {
    auto& context = Table().Context();
    TypeRefMask result;
    // A float operand makes a float; only two integers make an integer.
    if (context.IsDouble(left) || context.IsDouble(right))
        result |= context.GetDoubleTypeMask();
    if (context.IsInteger(left) && context.IsInteger(right))
        result |= context.GetIntTypeMask();
    // Any other operand (a string, bool, null, mixed) may read as either kind.
    const uint64_t numbers = context.IntMask().Value | context.FloatMask().Value;
    const bool other =
        left.IsMixed() || right.IsMixed() || ((left.Value | right.Value) & ~numbers & TypeRefMask::TypeBitsMask) != 0;
    if (other || !result.HasTypeBits())
        result |= context.GetNumberTypeMask();
    return result;
}

TypeRefMask ExpressionAnalysisVisitor::GetAssignmentOperationType(Operations operation, TypeRefMask current,
                                                                  TypeRefMask assigned, const Expression* x) {
    auto& context = Table().Context();
    switch (operation) {
    case Operations::AssignValue:
    case Operations::AssignRef:
        return assigned.HasTypeBits() ? assigned : TypeRefMask::Mixed();
    case Operations::AssignAdd:
        return HandlePlusOperator(current, assigned, x);
    case Operations::AssignSub:
    case Operations::AssignMul:
        return GetNumberOperationType(current, assigned);
    case Operations::AssignPow:
        return GetNumberOperationType(current, assigned) | context.GetDoubleTypeMask();
    case Operations::AssignDiv:
        return context.GetNumberTypeMask();
    case Operations::AssignMod:
    case Operations::AssignShiftLeft:
    case Operations::AssignShiftRight:
        return context.GetIntTypeMask();
    case Operations::AssignAnd:
    case Operations::AssignOr:
    case Operations::AssignXor:
        return GetBitOperationType(current, assigned);
    case Operations::AssignAppend:
    case Operations::AssignPrepend:
        return context.GetStringTypeMask();
    case Operations::AssignCoalesce: {
        // An unassigned target takes the right side alone.
        const TypeRefMask kept = current.HasTypeBits() ? context.WithoutNull(current) : TypeRefMask();
        return TypeRefContextExtensions::MergeMixedAware(context, kept, assigned);
    }
    default:
        return TypeRefMask::Mixed();
    }
}

int32_t ExpressionAnalysisVisitor::NumericStringKind(std::u16string_view text) noexcept {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsPhpWhiteSpace(text[begin]))
        ++begin;
    while (end > begin && IsPhpWhiteSpace(text[end - 1]))
        --end;
    if (begin == end || end - begin > 64)
        return 0;
    char narrow[66];
    std::size_t length = 0;
    bool digits = false, other = false;
    for (std::size_t i = begin; i < end; ++i) {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9')
            digits = true;
        else if (c == u'.' || c == u'e' || c == u'E' || c == u'+' || c == u'-')
            other = true;
        else
            return 0;
        narrow[length++] = static_cast<char>(c);
    }
    if (!digits)
        return 0;
    const char* first = narrow;
    const char* last = narrow + length;
    // from_chars takes no leading "+", and PHP takes one sign only.
    const bool sign = *first == '+' || *first == '-';
    const char* unsignedFirst = sign ? first + 1 : first;
    if (unsignedFirst == last || *unsignedFirst == '+' || *unsignedFirst == '-')
        return 0;
    if (!other || (sign && std::none_of(unsignedFirst, last, [](char c) { return c < '0' || c > '9'; }))) {
        int64_t integer = 0;
        const auto [ptr, error] = std::from_chars(*first == '+' ? first + 1 : first, last, integer);
        if (error == std::errc() && ptr == last)
            return 1;
        // Too many digits for an integer: PHP reads a float.
        if (error == std::errc::result_out_of_range)
            return 2;
    }
    double number = 0;
    const auto [ptr, error] = std::from_chars(unsignedFirst, last, number, std::chars_format::general);
    if ((error == std::errc() || error == std::errc::result_out_of_range) && ptr == last)
        return 2;
    return 0;
}

TypeRefMask ExpressionAnalysisVisitor::StringLiteralType(std::u16string_view text) {
    auto& context = Table().Context();
    switch (NumericStringKind(text)) {
    case 1:
        return context.GetStringTypeMask() | context.GetIntTypeMask();
    case 2:
        return context.GetStringTypeMask() | context.GetDoubleTypeMask();
    default:
        return context.GetStringTypeMask();
    }
}

// Literals and constants.

void ExpressionAnalysisVisitor::VisitLongIntLiteral(LongIntLiteral& x) {
    SetMask(x, Table().Context().GetIntTypeMask());
}
void ExpressionAnalysisVisitor::VisitDoubleLiteral(DoubleLiteral& x) {
    SetMask(x, Table().Context().GetDoubleTypeMask());
}
void ExpressionAnalysisVisitor::VisitStringLiteral(StringLiteral& x) {
    SetMask(x, StringLiteralType(x.ToString()));
}
void ExpressionAnalysisVisitor::VisitBinaryStringLiteral(BinaryStringLiteral& x) {
    SetMask(x, Table().Context().GetStringTypeMask());
}
void ExpressionAnalysisVisitor::VisitBoolLiteral(BoolLiteral& x) {
    SetMask(x, Table().Context().GetBooleanTypeMask());
}
void ExpressionAnalysisVisitor::VisitNullLiteral(NullLiteral& x) {
    SetMask(x, Table().Context().GetNullTypeMask());
}

void ExpressionAnalysisVisitor::VisitGlobalConstUse(GlobalConstUse& x) {
    const auto& name = x.FullName().Name().QualifiedName();
    auto& context = Table().Context();
    if (name.IsSimpleName()) {
        const std::u16string_view text = name.Name().Value().View();
        auto is = [&](std::u16string_view word) {
            return text.size() == word.size() &&
                   std::equal(text.begin(), text.end(), word.begin(),
                              [](char16_t a, char16_t b) { return (a >= u'A' && a <= u'Z' ? a + 32 : a) == b; });
        };
        if (is(u"null")) {
            SetMask(x, context.GetNullTypeMask());
            return;
        }
        if (is(u"true") || is(u"false")) {
            SetMask(x, context.GetBooleanTypeMask());
            return;
        }
    }
    SetMask(x, HandleGlobalConstant(x));
}

void ExpressionAnalysisVisitor::VisitDirectClassConstUse(DirectClassConstUse& x) {
    VisitElement(x.TargetType());
    SetMask(x, HandleClassConstant(x));
}

void ExpressionAnalysisVisitor::VisitIndirectClassConstUse(IndirectClassConstUse& x) {
    VisitElement(x.TargetType());
    VisitRead(x.NameExpr());
    SetMask(x, TypeRefMask::Mixed());
}

void ExpressionAnalysisVisitor::VisitPseudoClassConstUse(PseudoClassConstUse& x) {
    VisitElement(x.TargetType());
    SetMask(x, HandlePseudoClassConstUse(x));
}

void ExpressionAnalysisVisitor::VisitPseudoConstUse(PseudoConstUse& x) {
    SetMask(x, HandlePseudoConstUse(x));
}

// Operators.

void ExpressionAnalysisVisitor::VisitBinaryEx(BinaryEx& x) {
    const int32_t branch = branch_;
    switch (x.Operation()) {
    case Operations::And:
    case Operations::Or:
        VisitShortCircuit(x, branch);
        return;
    case Operations::Coalesce: {
        const TypeRefMask left = VisitWithAccess(x.Left(), Access{Access::Check, {}});
        const TypeRefMask right = VisitRead(x.Right());
        auto& context = Table().Context();
        SetMask(x, left.IsMixed()
                       ? left
                       : TypeRefContextExtensions::MergeMixedAware(context, context.WithoutNull(left), right));
        BinaryExEvaluator::Evaluate(context, x, left, right);
        return;
    }
    default:
        break;
    }
    if (!NodeCast<BinaryEx>(x.Left()) && !NodeCast<BinaryEx>(x.Right())) {
        VisitRead(x.Left());
        VisitRead(x.Right());
        ResolveBinary(x, branch);
        return;
    }
    VisitBinaryTree(x, branch);
}

void ExpressionAnalysisVisitor::VisitBinaryTree(BinaryEx& root, int32_t branch) {
    // Long chains (`$a . $b . ...`) nest as deep as they are long: they are
    // walked with an explicit stack, the operands from left to right.
    const std::size_t base = binaryStack_.size();
    binaryStack_.emplace_back(&root, 0);
    auto flattened = [](Expression* operand) {
        auto* binary = NodeCast<BinaryEx>(operand);
        return binary && !IsShortCircuit(binary) && binary->Operation() != Operations::Coalesce ? binary : nullptr;
    };
    while (binaryStack_.size() > base) {
        auto& [node, stage] = binaryStack_.back();
        if (stage < 2) {
            Expression* operand = stage == 0 ? node->Left() : node->Right();
            ++stage;
            if (BinaryEx* inner = flattened(operand))
                binaryStack_.emplace_back(inner, 0);
            else
                VisitRead(operand);
            continue;
        }
        BinaryEx* done = node;
        binaryStack_.pop_back();
        ResolveBinary(*done, done == &root ? branch : 0);
    }
}

void ExpressionAnalysisVisitor::ResolveBinary(BinaryEx& x, int32_t branch) {
    auto& context = Table().Context();
    const TypeRefMask left(x.Left() ? x.Left()->TypeRefMask() : TypeRefMask::MixedValue);
    const TypeRefMask right(x.Right() ? x.Right()->TypeRefMask() : TypeRefMask::MixedValue);
    TypeRefMask result;
    switch (x.Operation()) {
    case Operations::BitOr:
    case Operations::BitXor:
    case Operations::BitAnd:
        result = GetBitOperationType(left, right);
        break;
    case Operations::ShiftLeft:
    case Operations::ShiftRight:
    case Operations::Mod:
    case Operations::Spaceship:
        result = context.GetIntTypeMask();
        break;
    case Operations::Add:
        result = HandlePlusOperator(left, right, &x);
        break;
    case Operations::Sub:
    case Operations::Mul:
        result = GetNumberOperationType(left, right);
        break;
    case Operations::Pow:
        // `2 ** -1` is 0.5.
        result = GetNumberOperationType(left, right) | context.GetDoubleTypeMask();
        break;
    case Operations::Div:
        result = context.GetNumberTypeMask();
        break;
    case Operations::Concat:
        result = context.GetStringTypeMask();
        break;
    case Operations::Xor:
    case Operations::Or:
    case Operations::And:
    case Operations::Equal:
    case Operations::NotEqual:
    case Operations::Identical:
    case Operations::NotIdentical:
    case Operations::LessThan:
    case Operations::GreaterThan:
    case Operations::LessThanOrEqual:
    case Operations::GreaterThanOrEqual:
        result = context.GetBooleanTypeMask();
        break;
    default:
        result = TypeRefMask::Mixed();
        break;
    }
    SetMask(x, result);
    if (branch != 0)
        BinaryExEvaluator::UpdateState(context, State(), x, branch);
    // An operand resolved in this walk holds its value already: reading it
    // again through a long concatenation would walk the chain once per node.
    const auto valueOf = [](const Expression* operand) {
        return NodeCast<BinaryEx>(operand) ? ExpressionValue::GetStoredValue(operand)
                                           : ExpressionValue::GetValue(operand);
    };
    const bool pseudo = x.Left() && x.Left()->Operation() == Operations::PseudoConstUse;
    if (const auto value = BinaryExEvaluator::Evaluate(context, x.Operation(), valueOf(x.Left()), valueOf(x.Right()),
                                                       left, right, pseudo))
        ExpressionValue::SetValue(&x, *value);
    else
        ExpressionValue::RemoveValue(&x);
    HandleBinaryResolved(x);
}

void ExpressionAnalysisVisitor::VisitShortCircuit(BinaryEx& x, int32_t branch) {
    const bool isAnd = x.Operation() == Operations::And;
    // The operands of a chain of the same operator, in order: the chain is
    // walked once, not once per nesting level.
    std::vector<Expression*> operands;
    {
        std::vector<Expression*> pending{x.Right(), x.Left()};
        while (!pending.empty()) {
            Expression* next = pending.back();
            pending.pop_back();
            if (auto* inner = NodeCast<BinaryEx>(next); inner && inner->Operation() == x.Operation()) {
                pending.push_back(inner->Right());
                pending.push_back(inner->Left());
            } else {
                operands.push_back(next);
            }
        }
    }
    // `pass` is the outcome that lets the evaluation go on to the next operand.
    const int32_t pass = isAnd ? 1 : -1;
    if (branch == pass) {
        for (Expression* operand : operands)
            VisitConditionMask(operand, pass);
    } else {
        // The other outcome (or any): the join, over each operand, of the
        // states where the ones before it passed and it stopped the chain.
        LocalsState* joined = nullptr;
        LocalsState* saved = BorrowState();
        for (std::size_t i = 0; i < operands.size(); ++i) {
            const bool last = i + 1 == operands.size();
            if (!last)
                saved->CopyFrom(State());
            VisitConditionMask(operands[i], last && branch == 0 ? 0 : -pass);
            if (!joined) {
                joined = BorrowState();
            } else {
                joined->MergeFrom(State());
            }
            if (!last) {
                State().CopyFrom(*saved);
                VisitConditionMask(operands[i], pass);
            }
        }
        State().CopyFrom(*joined);
        GiveBack(joined);
        GiveBack(saved);
    }
    // The value, when the operands decide it.
    BinaryExEvaluator::MaybeValue value = ExpressionValue::GetValue(operands.front());
    for (std::size_t i = 1; i < operands.size(); ++i) {
        const auto next = ExpressionValue::GetValue(operands[i]);
        const auto folded =
            isAnd ? BinaryExEvaluator::EvaluateAnd(value, next) : BinaryExEvaluator::EvaluateOr(value, next);
        value = folded ? BinaryExEvaluator::MaybeValue(*folded) : std::nullopt;
    }
    if (value)
        ExpressionValue::SetValue(&x, *value);
    else
        ExpressionValue::RemoveValue(&x);
    const TypeRefMask boolean = Table().Context().GetBooleanTypeMask();
    // The inner nodes of the chain are typed as well.
    for (auto* inner = NodeCast<BinaryEx>(&x); inner && inner->Operation() == x.Operation();
         inner = NodeCast<BinaryEx>(inner->Left()))
        SetMask(*inner, boolean);
}

void ExpressionAnalysisVisitor::VisitUnaryEx(UnaryEx& x) {
    const int32_t branch = branch_;
    auto& context = Table().Context();
    const Operations operation = x.Operation();
    TypeRefMask operand;
    if (branch != 0 && (operation == Operations::LogicNegation || operation == Operations::BitNegation))
        operand = VisitConditionMask(x.Expr(), -branch);
    else
        operand = VisitRead(x.Expr());
    std::optional<ExpressionValue::Value> value;
    TypeRefMask result;
    switch (operation) {
    case Operations::Plus:
    case Operations::Minus: {
        TypeRefMask numbers;
        result = context.IsNumber(operand, numbers) ? numbers : context.GetNumberTypeMask();
        break;
    }
    case Operations::LogicNegation: {
        result = context.GetBooleanTypeMask();
        if (const auto inner = ExpressionValue::GetValue(x.Expr()))
            value = ExpressionValue::Value(!ExpressionValue::ObjectToBool(*inner));
        break;
    }
    case Operations::BoolCast:
        result = context.GetBooleanTypeMask();
        break;
    case Operations::AtSign:
        result = operand;
        value = ExpressionValue::GetValue(x.Expr());
        break;
    case Operations::Print:
        result = context.GetIntTypeMask();
        value = ExpressionValue::Value(int64_t{1});
        break;
    case Operations::Clone:
        result = HandleClone(operand);
        break;
    case Operations::Int8Cast:
    case Operations::Int16Cast:
    case Operations::Int32Cast:
    case Operations::Int64Cast:
    case Operations::UInt8Cast:
    case Operations::UInt16Cast:
    case Operations::UInt32Cast:
    case Operations::UInt64Cast:
    case Operations::DecimalCast:
        result = context.GetIntTypeMask();
        break;
    case Operations::DoubleCast:
    case Operations::FloatCast:
        result = context.GetDoubleTypeMask();
        break;
    case Operations::StringCast:
    case Operations::BinaryCast:
    case Operations::UnicodeCast:
        result = context.GetStringTypeMask();
        break;
    case Operations::ObjectCast:
        result = context.GetPrimitiveTypeMask(typeref::PhpTypeCode::Object).WithSubclasses(true);
        break;
    case Operations::ArrayCast:
        result = ArrayOf(TypeRefMask::Mixed());
        break;
    case Operations::UnsetCast:
        result = context.GetNullTypeMask();
        value = ExpressionValue::Value(std::monostate{});
        break;
    default:
        result = operand;
        break;
    }
    SetMask(x, result);
    if (value && branch == 0)
        ExpressionValue::SetValue(&x, *value);
    else
        ExpressionValue::RemoveValue(&x);
}

void ExpressionAnalysisVisitor::VisitEvalEx(EvalEx& x) {
    VisitRead(x.Code());
    State().FlowThroughEval();
    SetMask(x, TypeRefMask::Mixed());
}

void ExpressionAnalysisVisitor::VisitExitEx(ExitEx& x) {
    AnalysisVisitor::VisitExitEx(x);
    SetMask(x, Table().Context().GetNullTypeMask());
}

void ExpressionAnalysisVisitor::VisitShellEx(ShellEx& x) {
    VisitRead(x.Command());
    auto& context = Table().Context();
    SetMask(x, context.GetStringTypeMask() | context.GetNullTypeMask());
}

void ExpressionAnalysisVisitor::VisitConcatEx(ConcatEx& x) {
    for (Expression* part : x.Expressions())
        VisitRead(part);
    SetMask(x, Table().Context().GetStringTypeMask());
}

void ExpressionAnalysisVisitor::VisitEncapsedExpression(EncapsedExpression& x) {
    const TypeRefMask inner =
        branch_ != 0 ? VisitConditionMask(x.Expression(), branch_) : VisitWithAccess(x.Expression(), access_);
    SetMask(x, inner);
}

void ExpressionAnalysisVisitor::VisitIncludingEx(IncludingEx& x) {
    VisitRead(x.Target());
    SetMask(x, TypeRefMask::Mixed());
}

void ExpressionAnalysisVisitor::VisitNewEx(NewEx& x) {
    SetMask(x, HandleNewEx(x));
}

void ExpressionAnalysisVisitor::VisitThrowEx(ThrowEx& x) {
    VisitRead(x.Expression());
    VisitCFGThrowEdge(x);
    SetMask(x, TypeRefMask::Mixed());
}

// Narrowing constructs.

void ExpressionAnalysisVisitor::VisitInstanceOfEx(InstanceOfEx& x) {
    const int32_t branch = branch_;
    VisitRead(x.Expression());
    VisitElement(x.ClassNameRef());
    auto& context = Table().Context();
    const auto routine = Table().Routine();
    const TypeRefMask classMask =
        TypeRefContextExtensions::AsObjectTypeMask(context, x.ClassNameRef(), routine.get(), nullptr, false);
    if (branch != 0 && classMask.HasTypeBits() && !classMask.IsMixed())
        NarrowInstanceOf(x, classMask, branch);
    SetMask(x, context.GetBooleanTypeMask());
}

void ExpressionAnalysisVisitor::NarrowInstanceOf(InstanceOfEx& x, TypeRefMask classMask, int32_t branch) {
    Expression* subject = Unwrap(x.Expression());
    if (auto* assignment = NodeCast<AssignEx>(subject))
        subject = assignment->Target();
    const TypeRefMask current(subject->TypeRefMask());
    TypeRefMask narrowed;
    if (branch > 0) {
        narrowed = MergeInstanceOfToTrue(current, classMask);
    } else {
        const bool direct = NodeCast<TranslatedTypeRef>(x.ClassNameRef()) || NodeCast<ClassTypeRef>(x.ClassNameRef());
        if (current.IsMixed() || !current.HasTypeBits() || !direct)
            return;
        narrowed = TypeRefMask(current.Value & ~(classMask.Value & TypeRefMask::TypeBitsMask));
        if (!narrowed.HasTypeBits())
            return;
        narrowed = narrowed.WithHint(true);
    }
    if (const auto name = LocalName(subject)) {
        const int32_t index = State().Common().IndexOf(*name);
        if (index >= 0) {
            State().SetVarInternal(index, narrowed);
            // Only where the test holds does the local exist.
            if (branch > 0)
                State().SetVarGuarded(index);
        }
        return;
    }
    const std::u16string key = ExpressionKey(subject);
    if (!key.empty())
        State().SetExpressionType(key, narrowed);
}

void ExpressionAnalysisVisitor::VisitIssetEx(IssetEx& x) {
    const int32_t branch = branch_;
    for (Expression* argument : x.VarList())
        VisitWithAccess(argument, Access{Access::Check, {}});
    auto& context = Table().Context();
    SetMask(x, context.GetBooleanTypeMask());
    ExpressionValue::RemoveValue(&x);
    if (branch == 0)
        return;
    for (Expression* argument : x.VarList()) {
        if (const auto name = LocalName(argument)) {
            const int32_t index = State().Common().IndexOf(*name);
            if (index < 0)
                continue;
            TypeRefMask mask = State().GetVarTypeAt(index);
            if (mask.Value == 0 && Table().Vars()[static_cast<std::size_t>(index)].Kind() == LocalKind::Global)
                mask = TypeRefMask::Mixed();
            if (branch > 0) {
                mask = context.WithoutNull(mask);
                if (!mask.HasTypeBits())
                    mask = mask.WithHint(true);
            } else {
                mask = context.GetNullTypeMask();
            }
            State().SetVarInternal(index, mask);
            // A failing isset leaves a missing local missing.
            if (branch > 0)
                State().SetVarGuarded(index);
            continue;
        }
        if (branch < 0)
            continue;
        const TypeRefMask mask(argument->TypeRefMask());
        if (!mask.HasTypeBits() || mask.IsMixed()) {
            const std::u16string key = ExpressionKey(argument);
            if (!key.empty())
                State().SetExpressionType(key, TypeRefMask::Mixed());
        }
        MarkChainRootSet(argument);
    }
}

void ExpressionAnalysisVisitor::MarkChainRootSet(const Expression* place) {
    // Where `isset($a['k'])` holds, `$a` exists.
    const auto name = ChainRootLocal(place);
    if (!name || *name == u"this")
        return;
    const int32_t index = State().Common().IndexOf(*name);
    if (index < 0 || State().IsVarInitialized(index))
        return;
    if (State().GetVarTypeAt(index).Value == 0)
        State().SetVarInternal(index, TypeRefMask::Mixed());
    State().SetVarGuarded(index);
}

void ExpressionAnalysisVisitor::VisitEmptyEx(EmptyEx& x) {
    const int32_t branch = branch_;
    Expression* argument = x.Expression();
    if (NodeCast<VarLikeConstructUse>(argument))
        VisitWithAccess(argument, Access{Access::Check, {}});
    else
        VisitRead(argument);
    if (branch < 0) {
        if (const auto name = LocalName(argument)) {
            if (const int32_t index = State().Common().IndexOf(*name); index >= 0)
                State().SetVarGuarded(index);
        } else {
            MarkChainRootSet(argument);
        }
    }
    SetMask(x, Table().Context().GetBooleanTypeMask());
}

void ExpressionAnalysisVisitor::VisitConditionalEx(ConditionalEx& x) {
    LocalsState* whenTrue = BorrowState();
    TypeRefMask trueMask;
    if (x.WhenTrue()) {
        LocalsState* before = BorrowState();
        if (VisitCondition(*x.Condition(), 1)) {
            trueMask = VisitRead(x.WhenTrue());
            whenTrue->CopyFrom(State());
            State().CopyFrom(*before);
            VisitCondition(*x.Condition(), -1);
        } else {
            LocalsState* afterCondition = before;
            afterCondition->CopyFrom(State());
            trueMask = VisitRead(x.WhenTrue());
            whenTrue->CopyFrom(State());
            State().CopyFrom(*afterCondition);
        }
        GiveBack(before);
    } else {
        trueMask = VisitRead(x.Condition());
        whenTrue->CopyFrom(State());
    }
    const TypeRefMask falseMask = VisitRead(x.WhenFalse());
    State().MergeFrom(*whenTrue);
    GiveBack(whenTrue);
    SetMask(x, trueMask | falseMask);
}

void ExpressionAnalysisVisitor::VisitMatchEx(MatchEx& x) {
    VisitRead(x.Subject());
    ExpressionValue::Value subjectValue;
    const bool onTrue = ExpressionValue::TryGetValue(x.Subject(), subjectValue) &&
                        std::holds_alternative<bool>(subjectValue) && std::get<bool>(subjectValue);
    LocalsState* before = BorrowState();
    LocalsState* joined = BorrowState();
    TypeRefMask result;
    for (MatchArm* arm : x.Arms()) {
        State().CopyFrom(*before);
        if (onTrue && arm->Conditions().size() == 1) {
            VisitConditionMask(arm->Conditions()[0], 1);
        } else {
            for (Expression* condition : arm->Conditions())
                VisitRead(condition);
        }
        const TypeRefMask mask = VisitRead(arm->Result());
        if (!HandleMatchArm(*arm))
            continue;
        result |= mask;
        joined->MergeFrom(State());
    }
    State().CopyFrom(*joined);
    GiveBack(joined);
    GiveBack(before);
    SetMask(x, result.HasTypeBits() ? result : TypeRefMask::Mixed());
}

// Variables.

TypeRefMask ExpressionAnalysisVisitor::HandleLocalVarUse(std::u16string_view name, Access access) {
    LocalsState& state = State();
    if (access.Value & Access::Write) {
        state.SetVar(name, access.ArrayType);
        return access.ArrayType;
    }
    const bool ensureArray = (access.Value & Access::EnsureArray) != 0;
    const bool markUsed = !ensureArray || (access.Value & Access::Check) != 0;
    TypeRefMask mask = state.GetVarType(name, markUsed);
    // In a trait `$this` is the trait's own type, standing for every class
    // that uses it.
    if ((!mask.HasTypeBits() || mask.IsMixed()) && name == u"this")
        if (const TypeRefMask trait = TraitType(); trait.HasTypeBits() && !trait.IsMixed())
            mask = trait;
    if (ensureArray)
        mask = HandleLocalVarEnsureArray(name, mask, access.ArrayType);
    if ((access.Value & Access::ReadByRef) && !(access.Value & Access::ReadNoRef)) {
        // Taking a reference to a missing variable creates it, as null.
        if (!mask.HasTypeBits() && !mask.IsMixed()) {
            mask = Table().Context().GetNullTypeMask();
            state.SetVar(name, mask);
        }
        state.SetVarRef(name);
    }
    return mask;
}

void ExpressionAnalysisVisitor::VisitDirectVarUse(DirectVarUse& x) {
    const Access access = access_;
    if (Expression* object = x.IsMemberOf()) {
        const TypeRefMask objectMask = VisitRead(object);
        TypeRefMask mask;
        TypeRefMask tracked;
        if (access.Value & Access::Write) {
            mask = HandleFieldUse(x, objectMask);
        } else if (const std::u16string key = ExpressionKey(&x);
                   !key.empty() && State().TryGetExpressionType(key, tracked)) {
            mask = tracked;
        } else {
            mask = HandleFieldUse(x, objectMask);
            if (VarLikeConstructUse::NullSafeOperationFlag::HasFlag(x) && !mask.IsMixed())
                mask |= Table().Context().GetNullTypeMask();
        }
        SetMask(x, mask);
        return;
    }
    const std::u16string_view name = x.Variable().View();
    SetMask(x, HandleLocalVarUse(name, access));
    FactValue value;
    if (!(access.Value & Access::Write) && State().TryGetVarValue(name, value))
        ExpressionValue::SetValue(&x, value);
    else
        ExpressionValue::RemoveValue(&x);
}

void ExpressionAnalysisVisitor::VisitIndirectVarUse(IndirectVarUse& x) {
    const Access access = access_;
    if (Expression* object = x.IsMemberOf()) {
        VisitRead(object);
        VisitRead(x.NameExpression());
        SetMask(x, (access.Value & Access::Write) ? access.ArrayType : TypeRefMask::Mixed());
        return;
    }
    Expression* nameExpression = x.NameExpression();
    while (auto* braces = NodeCast<EncapsedExpression>(nameExpression))
        nameExpression = braces->Expression();
    ExpressionValue::Value value;
    if (NodeCast<StringLiteral>(nameExpression) && ExpressionValue::TryGetValue(nameExpression, value) &&
        std::holds_alternative<std::u16string>(value)) {
        VisitRead(nameExpression);
        SetMask(x, HandleLocalVarUse(std::get<std::u16string>(value), access));
        return;
    }
    VisitRead(nameExpression);
    if (access.Value & Access::Write) {
        // Any local may be the one written.
        LocalsState& state = State();
        for (int32_t i = 0; i < state.VarCount(); ++i) {
            state.SetVarInternal(i, state.GetVarTypeAt(i) | access.ArrayType);
            state.SetVarInitialized(i, true);
            state.Common().SetInitialized(i);
        }
    }
    SetMask(x, TypeRefMask::Mixed());
}

void ExpressionAnalysisVisitor::VisitDirectStFldUse(DirectStFldUse& x) {
    const Access access = access_;
    VisitElement(x.TargetType());
    TypeRefMask tracked;
    if (const std::u16string key = (access.Value & Access::Write) ? std::u16string() : ExpressionKey(&x);
        !key.empty() && State().TryGetExpressionType(key, tracked)) {
        SetMask(x, tracked);
        return;
    }
    SetMask(x, HandleStaticFieldUse(x));
}

void ExpressionAnalysisVisitor::VisitIndirectStFldUse(IndirectStFldUse& x) {
    VisitElement(x.TargetType());
    VisitRead(x.FieldNameExpression());
    SetMask(x, TypeRefMask::Mixed());
}

void ExpressionAnalysisVisitor::VisitItemUse(ItemUse& x) {
    const Access access = access_;
    const bool write = (access.Value & Access::Write) != 0;
    if (NameUtils::IsGlobalVar(&x)) {
        VisitRead(x.Index());
        SetMask(x, write ? access.ArrayType : TypeRefMask::Mixed());
        return;
    }
    Access container = access;
    if (write)
        container = Access{Access::EnsureArray, access.ArrayType};
    else if (access.Value & Access::EnsureArray)
        container = Access{Access::EnsureArray, ArrayOf(access.ArrayType)};
    else if (access.Value & Access::ReadNoRef)
        container = Access{};
    else if (access.Value & Access::ReadByRef)
        container = Access{Access::EnsureArray | Access::Check, TypeRefMask::Mixed()};
    const TypeRefMask containerMask = VisitWithAccess(x.Array(), container);
    HandleArrayIndex(x.Index());
    TypeRefMask mask = HandleArrayItemUse(x, containerMask, access);
    if (!write) {
        if (!mask.HasTypeBits())
            mask = TypeRefMask::Mixed();
        // An item of a guessed array is a guess too: a property typed from
        // the writes seen may hold items no write showed.
        if (containerMask.IsHint())
            mask = mask.WithHint(true);
        TypeRefMask tracked;
        if (const std::u16string key = ExpressionKey(&x); !key.empty() && State().TryGetExpressionType(key, tracked))
            mask = tracked;
    }
    SetMask(x, mask);
}

// Arrays.

void ExpressionAnalysisVisitor::VisitArrayEx(ArrayEx& x) {
    auto& context = Table().Context();
    if (x.Items().empty()) {
        SetMask(x, context.GetArrayTypeMask(TypeRefMask()));
        return;
    }
    ++arrayDepth_;
    std::vector<std::u16string> keys;
    keys.reserve(x.Items().size());
    std::vector<typeref::TypeRefContext::KeyedItem> items;
    items.reserve(x.Items().size());
    for (const ArrayItem& item : x.Items()) {
        if (item.IsEmpty())
            continue;
        TypeRefMask value = HandleArrayItem(item);
        if (value.HasTypeBits() && !value.IsMixed() && context.IsArray(value)) {
            const TypeRefMask element = context.GetElementType(context.GetArraysFromMask(value));
            if (arrayDepth_ > 1 || (!element.IsMixed() && context.IsArray(element)))
                value = TypeRefContextExtensions::WithPlainArrays(context, value);
        }
        typeref::TypeRefContext::KeyedItem keyed;
        if (const auto* literal = NodeCast<StringLiteral>(item.Index())) {
            keys.push_back(literal->ToString());
            keyed.KeySpan = literal->Span();
        }
        keyed.Value = value;
        items.push_back(keyed);
        if (keyed.KeySpan.IsValid())
            items.back().Key = std::u16string_view();
    }
    // The keys' texts are stable now that the vector no longer grows.
    std::size_t next = 0;
    for (auto& item : items)
        if (item.Key)
            item.Key = std::u16string_view(keys[next++]);
    --arrayDepth_;
    SetMask(x, context.GetArrayTypeMask(std::span<const typeref::TypeRefContext::KeyedItem>(items)));
}

void ExpressionAnalysisVisitor::VisitListEx(ArrayEx& x) {
    const Access access = access_;
    if (!(access.Value & Access::Write)) {
        for (const ArrayItem& item : x.Items()) {
            VisitRead(item.Index());
            VisitRead(item.Value());
        }
        SetMask(x, TypeRefMask::Mixed());
        return;
    }
    auto& context = Table().Context();
    const TypeRefMask assigned = access.ArrayType;
    const TypeRefMask fallback = assigned.IsMixed() ? assigned : context.GetElementType(assigned);
    std::optional<std::map<std::u16string, TypeRefMask>> known;
    // The literal items by key, so that a nested list reads its own literal.
    std::map<std::u16string, const ArrayEx*> nestedSources;
    if (const ArrayEx* source = listSource_) {
        // `[$a, $b] = [1, 'x']`: each target takes the item at its position.
        listSource_ = nullptr;
        known.emplace();
        int64_t next = 0;
        for (const ArrayItem& item : source->Items()) {
            if (item.IsEmpty() || item.IsSpread() || !item.Value()) {
                known.reset();
                break;
            }
            if (const auto* integer = NodeCast<LongIntLiteral>(item.Index()))
                next = integer->Value();
            std::u16string key;
            if (const auto text = StringKey(item.Index()); text && !NodeCast<LongIntLiteral>(item.Index())) {
                key = *text;
            } else if (item.Index() && !NodeCast<LongIntLiteral>(item.Index())) {
                known.reset();
                break;
            } else {
                const std::string digits = std::to_string(next++);
                key.assign(digits.begin(), digits.end());
            }
            (*known)[key] = TypeRefMask(item.Value()->TypeRefMask());
            if (const auto* nested = NodeCast<ArrayEx>(Unwrap(item.Value())))
                nestedSources[key] = nested;
        }
        if (!known)
            nestedSources.clear();
    }
    if (!known && !assigned.IsMixed())
        typeref::helpers::TypeHelpers::CollectArrayItems(context, assigned, known);
    int64_t position = 0;
    for (const ArrayItem& item : x.Items()) {
        if (item.IsEmpty()) {
            ++position;
            continue;
        }
        std::u16string key;
        if (const auto* integer = NodeCast<LongIntLiteral>(item.Index()))
            position = integer->Value();
        if (const auto text = StringKey(item.Index()); text && !NodeCast<LongIntLiteral>(item.Index())) {
            key = *text;
        } else {
            const std::string digits = std::to_string(position);
            key.assign(digits.begin(), digits.end());
        }
        VisitRead(item.Index());
        TypeRefMask element = fallback;
        if (known)
            if (auto found = known->find(key); found != known->end())
                element = found->second;
        if (!element.HasTypeBits())
            element = TypeRefMask::Mixed();
        if (auto* nested = NodeCast<ArrayEx>(item.Value())) {
            // The parser marks only the outermost pattern as a list; a nested
            // one is a list too, as the target of its part of the value.
            const auto source = nestedSources.find(key);
            listSource_ = source != nestedSources.end() ? source->second : nullptr;
            const Access saved = access_;
            access_ = Access{Access::Write, element};
            VisitListEx(*nested);
            access_ = saved;
            listSource_ = nullptr;
        } else
            HandleAssignment(item.Value(), element, nullptr);
        if (!item.Index())
            ++position;
    }
    SetMask(x, assigned);
}

// Assignments.

void ExpressionAnalysisVisitor::HandleAssignment(Expression* target, TypeRefMask mask,
                                                 const ExpressionValue::Value* value) {
    if (!target)
        return;
    if (const std::u16string key = ExpressionKey(target); !key.empty())
        State().RemoveExpressionType(key);
    VisitWithAccess(target, Access{Access::Write, mask});
    if (const auto name = LocalName(target)) {
        if (value) {
            ExpressionValue::SetValue(target, *value);
            State().SetVarValue(*name, value);
        }
    }
    SetMask(*target, mask);
}

void ExpressionAnalysisVisitor::VisitAssignment(AssignEx& x, Operations operation) {
    const bool compound = operation != Operations::AssignValue && operation != Operations::AssignRef;
    TypeRefMask current;
    // `??=` reads its target as `??` does: a missing one is no fault.
    if (compound)
        current = operation == Operations::AssignCoalesce ? VisitWithAccess(x.Target(), Access{Access::Check, {}})
                                                          : VisitRead(x.Target());
    TypeRefMask assigned =
        VisitWithAccess(x.RValue(), Access{operation == Operations::AssignRef ? Access::ReadByRef : Access::Read, {}});
    if (TypeRefMask documented; x.Target() && TryGetTypeFromDocBlock(*x.Target(), documented))
        assigned = documented;
    else if (!assigned.IsMixed() && assigned.HasTypeBits())
        assigned |= Table().Context().TypeArgumentsConstraints(assigned, true);
    const TypeRefMask mask = GetAssignmentOperationType(operation, current, assigned, &x);
    if (auto* list = NodeCast<ArrayEx>(x.Target()); list && list->Operation() == Operations::List)
        listSource_ = NodeCast<ArrayEx>(Unwrap(x.RValue()));
    std::optional<ExpressionValue::Value> value;
    if (!compound)
        value = ExpressionValue::GetValue(x.RValue());
    HandleAssignment(x.Target(), mask, value ? &*value : nullptr);
    SetMask(x, mask);
    if (!compound && value)
        ExpressionValue::SetValue(&x, *value);
    else
        ExpressionValue::RemoveValue(&x);
}

void ExpressionAnalysisVisitor::VisitValueAssignEx(ValueAssignEx& x) {
    VisitAssignment(x, x.Operation());
}

void ExpressionAnalysisVisitor::VisitRefAssignEx(RefAssignEx& x) {
    VisitAssignment(x, Operations::AssignRef);
    if (const auto name = LocalName(x.Target()))
        State().SetVarRef(*name);
    if (const auto name = LocalName(x.RValue()))
        State().SetVarRef(*name);
}

void ExpressionAnalysisVisitor::VisitIncDecEx(IncDecEx& x) {
    auto& context = Table().Context();
    const TypeRefMask current = VisitRead(x.Variable());
    const auto oldValue = ExpressionValue::GetValue(x.Variable());
    TypeRefMask next;
    TypeRefMask numbers;
    const bool onlyInts = context.IsNumber(current, numbers) && current == context.GetIntTypeMask();
    if (!current.HasTypeBits() || current.IsMixed() || onlyInts ||
        (current.Value & TypeRefMask::TypeBitsMask) ==
            (context.IntMask().Value & current.Value & TypeRefMask::TypeBitsMask))
        next = context.GetIntTypeMask();
    else if (x.Inc() && typeref::helpers::TypeHelpers::IsStringOnly(current, context))
        next = current;
    else
        next = context.GetNumberTypeMask();
    // An unassigned or null operand becomes 1 (or stays null for `--`).
    if (context.IsNull(current))
        next |= x.Inc() ? context.GetIntTypeMask() : context.GetNullTypeMask();
    HandleAssignment(x.Variable(), next, nullptr);
    if (x.IsPost()) {
        SetMask(x, current.HasTypeBits() ? current : context.GetNullTypeMask());
        if (oldValue)
            ExpressionValue::SetValue(&x, *oldValue);
        else
            ExpressionValue::RemoveValue(&x);
    } else {
        SetMask(x, next);
        ExpressionValue::RemoveValue(&x);
    }
}

// Calls.

TypeRefMask ExpressionAnalysisVisitor::VisitCallChain(DirectFcnCall& x) {
    // `$a->b()->c()->d()` nests as deep as it is long: the calls are typed
    // from the innermost out with an explicit stack.
    const std::size_t base = callStack_.size();
    Expression* object = x.IsMemberOf();
    while (auto* inner = NodeCast<DirectFcnCall>(object)) {
        if (!inner->IsMemberOf())
            break;
        callStack_.push_back(inner);
        object = inner->IsMemberOf();
    }
    VisitRead(object);
    auto& context = Table().Context();
    while (callStack_.size() > base) {
        DirectFcnCall* call = callStack_.back();
        callStack_.pop_back();
        TypeRefMask mask = HandleFunctionCall(*call, 0, Access{});
        if (VarLikeConstructUse::NullSafeOperationFlag::HasFlag(*call) && !mask.IsMixed())
            mask |= context.GetNullTypeMask();
        SetMask(*call, mask);
    }
    return TypeRefMask(object ? object->TypeRefMask() : TypeRefMask::MixedValue);
}

void ExpressionAnalysisVisitor::VisitDirectFcnCall(DirectFcnCall& x) {
    const int32_t branch = branch_;
    const Access access = access_;
    if (x.IsMemberOf())
        VisitCallChain(x);
    TypeRefMask mask = HandleFunctionCall(x, branch, access);
    if (VarLikeConstructUse::NullSafeOperationFlag::HasFlag(x) && !mask.IsMixed())
        mask |= Table().Context().GetNullTypeMask();
    SetMask(x, mask);
}

void ExpressionAnalysisVisitor::VisitIndirectFcnCall(IndirectFcnCall& x) {
    VisitRead(x.IsMemberOf());
    VisitRead(x.NameExpr());
    for (const ActualParam& parameter : x.CallSignature().Parameters())
        VisitRead(parameter.Expression());
    SetMask(x, HandleIndirectFunctionCall(x));
}

void ExpressionAnalysisVisitor::VisitDirectStMtdCall(DirectStMtdCall& x) {
    const int32_t branch = branch_;
    const Access access = access_;
    VisitElement(x.TargetType());
    SetMask(x, HandleFunctionCall(x, branch, access));
}

void ExpressionAnalysisVisitor::VisitIndirectStMtdCall(IndirectStMtdCall& x) {
    VisitElement(x.TargetType());
    VisitRead(x.MethodNameExpression());
    for (const ActualParam& parameter : x.CallSignature().Parameters())
        VisitRead(parameter.Expression());
    SetMask(x, HandleIndirectFunctionCall(x));
}

// Closures, returns and yields.

TypeRefMask ExpressionAnalysisVisitor::LambdaType(LambdaFunctionExpr& x) {
    auto& context = Table().Context();
    const auto routine = Table().Routine();
    if (!routine)
        return TypeRefMask::Mixed();
    const TypeRefMask result = HandleLambdaReturnType(x);
    auto lambda = typeref::LambdaTypeRef::FromLambdaExpression(context, *routine, result, x);
    return lambda ? context.GetTypeMask(lambda) : TypeRefMask::Mixed();
}

void ExpressionAnalysisVisitor::VisitLambdaFunctionExpr(LambdaFunctionExpr& x) {
    AnalysisVisitor::VisitLambdaFunctionExpr(x);
    for (FormalParam* use : x.UseVariables()) {
        const std::u16string_view name = use->Name().View();
        if (use->PassedByRef()) {
            SetRequires2ndPass();
            State().SetVarRef(name);
        } else {
            State().GetVarType(name, true);
        }
    }
    SetMask(x, LambdaType(x));
}

void ExpressionAnalysisVisitor::VisitJumpStmt(JumpStmt& x) {
    if (x.Type() != JumpStmt::Types::Return) {
        VisitRead(x.Expression());
        return;
    }
    auto& context = Table().Context();
    TypeRefMask result = x.Expression() ? VisitRead(x.Expression()) : context.GetNullTypeMask();
    if (!result.HasTypeBits())
        result = TypeRefMask::Mixed();
    if (!result.IsMixed()) {
        const auto routine = Table().Routine();
        const TypeRefMask self = TraitType();
        if (routine && self.HasTypeBits() && !self.IsMixed() &&
            (result.Value & self.Value & TypeRefMask::TypeBitsMask) != 0) {
            helpers::ReturnsStaticTag::Set(const_cast<LangElement*>(routine->Element()));
            result = TypeRefMask(result.Value & ~(self.Value & TypeRefMask::TypeBitsMask)) |
                     context.GetPrimitiveTypeMask(typeref::PhpTypeCode::Object).WithSubclasses(true);
        }
    }
    Table().FlowThroughReturn(result);
}

void ExpressionAnalysisVisitor::VisitYieldEx(YieldEx& x) {
    const TypeRefMask key = x.YieldKey() ? VisitRead(x.YieldKey()) : TypeRefMask();
    if (x.YieldValue()) {
        const TypeRefMask value = VisitRead(x.YieldValue());
        Table().FlowThroughYield(key, value);
    }
    SetMask(x, TypeRefMask::Mixed());
}

void ExpressionAnalysisVisitor::VisitYieldFromEx(YieldFromEx& x) {
    const TypeRefMask value = VisitRead(x.YieldValue());
    Table().FlowThroughYield(TypeRefMask(), value.IsMixed() ? value : Table().Context().GetElementType(value));
    SetMask(x, TypeRefMask::Mixed());
}

// Statements.

void ExpressionAnalysisVisitor::VisitUnsetStmt(UnsetStmt& x) {
    for (Expression* argument : x.VarList()) {
        VisitWithAccess(argument, Access{Access::Check, {}});
        if (const auto name = LocalName(argument))
            State().SetVar(*name, TypeRefMask());
        else if (const std::u16string key = ExpressionKey(argument); !key.empty())
            State().RemoveExpressionType(key);
    }
}

void ExpressionAnalysisVisitor::VisitGlobalStmt(GlobalStmt& x) {
    for (SimpleVarUse* variable : x.VarList()) {
        const auto name = LocalName(variable);
        if (!name) {
            VisitRead(variable);
            continue;
        }
        State().SetVar(*name, HandleGlobalVar(*name));
        State().SetVarRef(*name);
        SetMask(*variable, State().GetVarType(*name));
    }
}

void ExpressionAnalysisVisitor::VisitStaticVarDecl(StaticVarDecl& x) {
    // A static keeps what earlier calls left: the second pass gives it all
    // that the first found assigned to it.
    if (!IsSecondPass())
        SetRequires2ndPass();
    const std::u16string_view name = x.Name().View();
    if (IsSecondPass()) {
        // What every pass assigned, wherever in the routine.
        TypeRefMask mask = Table().GetVarType(name);
        if (x.Initializer())
            mask |= VisitRead(x.Initializer());
        State().SetVar(name, mask.HasTypeBits() ? mask : TypeRefMask::Mixed());
        return;
    }
    if (x.Initializer()) {
        const TypeRefMask mask = VisitRead(x.Initializer());
        State().SetVar(name, mask.HasTypeBits() ? mask : TypeRefMask::Mixed());
    } else {
        State().SetVar(name, TypeRefMask::Mixed());
    }
}

namespace {

/// The key of the place a `@var` tag names when that is no plain variable
/// (`$this->p`, `$a['k']`), written as `ExpressionKey` writes it; empty else.
std::u16string AnnotatedPlaceKey(const doccomments::VarTag& tag) {
    if (!tag.VariableName().IsNull())
        return {};
    std::u16string_view text = tag.Text().View();
    std::size_t end = 0;
    while (end < text.size() && !IsPhpWhiteSpace(text[end]))
        ++end;
    text = text.substr(0, end);
    if (text.size() < 2 || text[0] != u'$' || text.starts_with(u"$GLOBALS["))
        return {};
    std::u16string key(text);
    // Both quotes name the same key.
    std::replace(key.begin(), key.end(), u'"', u'\'');
    return key.find_first_of(u"[-") == std::u16string::npos ? std::u16string() : key;
}

/// The local an expression statement assigns, if any.
std::optional<std::u16string_view> AssignedLocal(const Statement* statement) {
    if (const auto* expression = NodeCast<ExpressionStmt>(statement))
        if (const auto* assignment = NodeCast<AssignEx>(expression->Expression()))
            return LocalName(assignment->Target());
    return std::nullopt;
}

} // namespace

void ExpressionAnalysisVisitor::ApplyVarTags(const doccomments::DocBlock* block,
                                             std::optional<std::u16string_view> assigned) {
    if (!block)
        return;
    const auto routine = Table().Routine();
    const auto* base = dynamic_cast<const RoutineBase*>(routine.get());
    for (const doccomments::CommonTag* tag = block->Entries(); tag; tag = tag->NextTag()) {
        const auto* var = dynamic_cast<const doccomments::VarTag*>(tag);
        if (!var || var->TypeName().IsEmpty())
            continue;
        const auto parse = [&] {
            return typeref::TypeRefMaskParser::GetTypeMask(Table().Context(), var->TypeName().View(),
                                                           base ? base->NamingCtx() : nullptr, base);
        };
        // `@var T $this->p` or `@var T $a['k']`: a type for a place that is no local.
        if (const std::u16string key = AnnotatedPlaceKey(*var); !key.empty()) {
            if (const TypeRefMask mask = parse(); mask.HasTypeBits() && !mask.IsMixed())
                State().SetExpressionType(key, mask);
            continue;
        }
        syntax::VariableName name;
        if (!NameUtils::TryResolveVarName(var, name) || name.View().empty())
            continue;
        State().Common().AddVarTagName(name.View());
        // The variable the statement assigns takes its type from the assignment.
        if (assigned && *assigned == name.View())
            continue;
        const TypeRefMask mask = typeref::TypeRefMaskParser::GetTypeMask(Table().Context(), var->TypeName().View(),
                                                                         base ? base->NamingCtx() : nullptr, base);
        if (mask.HasTypeBits() && !mask.IsMixed())
            State().SetVar(name.View(), mask);
    }
}

void ExpressionAnalysisVisitor::VisitPHPDocStmt(PHPDocStmt& x) {
    ApplyVarTags(dynamic_cast<const doccomments::DocBlock*>(x.PHPDoc()), AssignedLocal(NextStatement()));
}

void ExpressionAnalysisVisitor::VisitExpressionStmt(ExpressionStmt& x) {
    // The parser gives a doc comment before a statement to the statement, its
    // expression or the target the expression assigns.
    const LangElement* holders[] = {&x, x.Expression(), nullptr};
    if (const auto* assignment = NodeCast<AssignEx>(x.Expression()))
        holders[2] = assignment->Target();
    const doccomments::DocBlock* block = nullptr;
    for (const LangElement* holder : holders)
        if (holder && !block)
            block = dynamic_cast<const doccomments::DocBlock*>(doccomments::DocCommentExtensions::GetPHPDoc(holder));
    if (block)
        ApplyVarTags(block, AssignedLocal(&x));
    AnalysisVisitor::VisitExpressionStmt(x);
}

TypeRefMask ExpressionAnalysisVisitor::ForeachElementType(TypeRefMask subject) {
    auto& context = Table().Context();
    // Only arrays tell their elements; an object iterates as it likes.
    if (subject.HasTypeBits() && !subject.IsMixed() &&
        (subject.Value & ~context.ArraysMask().Value & TypeRefMask::TypeBitsMask) == 0)
        return context.GetElementType(subject);
    if (subject.Value != 0 && !subject.HasTypeBits())
        return TypeRefMask();
    return TypeRefMask::Mixed();
}

TypeRefMask ExpressionAnalysisVisitor::HandleForeachEnumeree(ForeachMoveNextEdge& edge) {
    const Expression* enumeree = edge.EnumereeEdge() ? edge.EnumereeEdge()->Enumeree() : nullptr;
    const TypeRefMask subject(enumeree ? enumeree->TypeRefMask() : TypeRefMask::MixedValue);
    const TypeRefMask element = ForeachElementType(subject);
    const TypeRefMask assigned = element.HasTypeBits() ? element : TypeRefMask::Mixed();
    if (ForeachVar* key = edge.KeyVariable())
        HandleAssignment(key->Target(), TypeRefMask::Mixed(), nullptr);
    if (ForeachVar* value = edge.ValueVariable()) {
        if (NodeCast<ArrayEx>(value->Target()))
            VisitWithAccess(value->Target(), Access{Access::Write, assigned});
        else
            HandleAssignment(value->Target(), assigned, nullptr);
        if (value->IsReference())
            if (const auto name = LocalName(value->Target()))
                State().SetVarRef(*name);
    }
    // Only an empty array written as such surely never iterates; one whose
    // elements nobody knows (a documented `array`, a library's result) may
    // hold some, so its body is walked as any other.
    if (!element.HasTypeBits() && element.Value != 0) {
        const auto* literal = NodeCast<ArrayEx>(Unwrap(const_cast<Expression*>(enumeree)));
        if (!literal || !literal->Items().empty())
            return TypeRefMask::Mixed();
    }
    return element;
}

} // namespace quorvale::php::controlflow::analysis
