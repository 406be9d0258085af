/*
 * Recognises common PHP expression shapes by testing a node's dynamic type and then its name,
 * operation or value. Call and constant tests compare qualified names, and argument lists are
 * compared through the shared SemanticComparer. A null expression simply fails to match, except in
 * IsLogicNegation, which throws. Output parameters are overwritten on failure too, so an earlier
 * value does not survive a call. Argument spans own nothing and must not be used after the call
 * node is gone.
 */
#include "syntax/comparison/SemanticEqualityExtensions.h"

#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/comparison/SemanticComparer.h"
#include "text/Exceptions.h"

namespace quorvale::php::syntax::comparison {

using namespace ast;

namespace {
bool IsConstantNamed(const Expression* e, const QualifiedName& name) {
    auto* use = dynamic_cast<const GlobalConstUse*>(e);
    return use && use->FullName().Name().QualifiedName() == name;
}

// Gives a borrowed pointer to the name inside the type reference, or null when the reference is of
// another kind. Callers must test it before dereferencing.
const QualifiedName* ClassNameOf(const TypeRef* type) {
    if (auto* c = dynamic_cast<const ClassTypeRef*>(type))
        return &c->ClassName();
    if (auto* t = dynamic_cast<const TranslatedTypeRef*>(type))
        return &t->ClassName();
    return nullptr;
}
} // namespace

// A null signature counts as one without arguments, so null and an empty list are the same.
bool SemanticEqualityExtensions::IsSame(const CallSignature* a, const CallSignature* b) {
    std::span<const ActualParam> left = a ? a->Parameters() : std::span<const ActualParam>();
    std::span<const ActualParam> right = b ? b->Parameters() : std::span<const ActualParam>();
    if (left.size() != right.size())
        return false;
    const auto& comparer = SemanticComparer::Default();
    for (std::size_t i = 0; i < left.size(); ++i) {
        // Only the three lowest bits take part: flags 9 and 1 both reduce to 1 and match, while 1
        // and 2 do not.
        if ((left[i].ArgumentFlags() & 7) != (right[i].ArgumentFlags() & 7))
            return false;
        if (!comparer.Equals(left[i].Expression(), right[i].Expression()))
            return false;
    }
    return true;
}

// Null can be either a literal node or a use of the global constant, so both forms are tested.
bool SemanticEqualityExtensions::IsNullConstant(const Expression* e) {
    return dynamic_cast<const NullLiteral*>(e) || IsConstantNamed(e, QualifiedName::Null());
}

bool SemanticEqualityExtensions::IsTrueConstant(const Expression* e) {
    // A boolean literal settles the answer here; the constant's name matters only for other nodes.
    if (auto* b = dynamic_cast<const BoolLiteral*>(e))
        return b->Value();
    return IsConstantNamed(e, QualifiedName::True());
}

bool SemanticEqualityExtensions::IsFalseConstant(const Expression* e) {
    if (auto* b = dynamic_cast<const BoolLiteral*>(e))
        return !b->Value();
    return IsConstantNamed(e, QualifiedName::False());
}

// The result says whether `e` is a boolean, `value` says which one. A failed match also leaves
// `value` false, so test the result first.
bool SemanticEqualityExtensions::IsBoolLiteral(const Expression* e, bool& value) {
    value = false;
    if (auto* b = dynamic_cast<const BoolLiteral*>(e)) {
        value = b->Value();
        return true;
    }
    if (IsConstantNamed(e, QualifiedName::True())) {
        value = true;
        return true;
    }
    return IsConstantNamed(e, QualifiedName::False());
}

// An empty literal gives an optional holding an empty string, which differs from nullopt.
std::optional<std::u16string> SemanticEqualityExtensions::IsStringLiteral(const Expression* e) {
    if (auto* s = dynamic_cast<const StringLiteral*>(e))
        return s->ToString();
    return std::nullopt;
}

bool SemanticEqualityExtensions::IsInteger(const Expression* e, int64_t& value) {
    if (auto* l = dynamic_cast<const LongIntLiteral*>(e)) {
        value = l->Value();
        return true;
    }
    // Zero is also a valid literal value, so only the result tells a match from a failure.
    value = 0;
    return false;
}

// Returns the operand being negated, not a new node. Loose and strict comparisons are treated
// alike, although in PHP `0 === false` is false while `!0` is true.
Expression* SemanticEqualityExtensions::IsLogicNegation(const Expression* expr) {
    if (!expr)
        throw ArgumentNullException("expr");
    if (auto* u = dynamic_cast<const UnaryEx*>(expr))
        return u->Operation() == Operations::LogicNegation ? u->Expr() : nullptr;
    auto* b = dynamic_cast<const BinaryEx*>(expr);
    if (!b)
        return nullptr;
    switch (b->Operation()) {
    case Operations::Equal:
    case Operations::Identical:
        // The right side is tested first: `x == false` gives `x` at once, `false == x` gives it
        // through the second test, and `false == false` gives the left operand.
        if (IsFalseConstant(b->Right()))
            return b->Left();
        if (IsFalseConstant(b->Left()))
            return b->Right();
        return nullptr;
    case Operations::NotEqual:
    case Operations::NotIdentical:
        if (IsTrueConstant(b->Right()))
            return b->Left();
        if (IsTrueConstant(b->Left()))
            return b->Right();
        return nullptr;
    default:
        return nullptr;
    }
}

bool SemanticEqualityExtensions::IsBinaryEx(const Expression* e, Operations operation, Expression*& left,
                                            Expression*& right) {
    // Nested parentheses such as `((a + b))` are peeled one layer per turn. The operands are
    // returned as stored, with any parentheses of their own.
    while (auto* encapsed = dynamic_cast<const EncapsedExpression*>(e))
        e = encapsed->Expression();
    auto* b = dynamic_cast<const BinaryEx*>(e);
    if (b && b->Operation() == operation) {
        left = b->Left();
        right = b->Right();
        return true;
    }
    left = right = nullptr;
    return false;
}

bool SemanticEqualityExtensions::IsFunctionCall(const Expression* e, const QualifiedName& name,
                                                std::span<const ActualParam>& arguments) {
    auto* call = dynamic_cast<const DirectFcnCall*>(e);
    // A call with an instance is rejected even when its name matches, which keeps methods apart
    // from global functions.
    if (call && !call->IsMemberOf() && call->FullName().Name().QualifiedName() == name) {
        arguments = call->CallSignature().Parameters();
        return true;
    }
    arguments = {};
    return false;
}

bool SemanticEqualityExtensions::IsInstanceMethodCall(const Expression* e, const Name& name,
                                                      std::span<const ActualParam>& arguments, Expression*& instance) {
    auto* call = dynamic_cast<const DirectFcnCall*>(e);
    // Comparing hashes first rejects most other names early; this relies on equal names having
    // equal hashes.
    if (call && call->IsMemberOf() && call->SimpleName().GetHashCode() == name.GetHashCode() &&
        call->SimpleName() == name) {
        arguments = call->CallSignature().Parameters();
        instance = call->IsMemberOf();
        return true;
    }
    arguments = {};
    instance = nullptr;
    return false;
}

bool SemanticEqualityExtensions::IsStMtdCall(const Expression* e, const QualifiedName& className, const Name& name,
                                             std::span<const ActualParam>& arguments) {
    auto* call = dynamic_cast<const DirectStMtdCall*>(e);
    // A target that is neither a class nor a translated reference gives null here and ends as no
    // match.
    const QualifiedName* target = call ? ClassNameOf(call->TargetType()) : nullptr;
    if (target && *target == className && call->MethodName().Name() == name) {
        arguments = call->CallSignature().Parameters();
        return true;
    }
    arguments = {};
    return false;
}

bool SemanticEqualityExtensions::IsNewCall(const Expression* e, const QualifiedName& className,
                                           std::span<const ActualParam>& arguments) {
    auto* n = dynamic_cast<const NewEx*>(e);
    const QualifiedName* target = n ? ClassNameOf(n->ClassNameRef()) : nullptr;
    if (target && *target == className) {
        arguments = n->CallSignature().Parameters();
        return true;
    }
    arguments = {};
    return false;
}

} // namespace quorvale::php::syntax::comparison
