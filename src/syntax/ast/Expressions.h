// Expression nodes: operators, variables, calls, constants, constructs and wrappers.
#pragma once

#include "syntax/Name.h"
#include "syntax/NameRef.h"
#include "syntax/PhpMemberAttributes.h"
#include "syntax/Tokens.h"
#include "syntax/TranslatedQualifiedName.h"
#include "syntax/VariableName.h"
#include "syntax/ast/CallSignature.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expression.h"
#include "syntax/ast/NodeArena.h"
#include "syntax/ast/PseudoConstUseTypes.h"
#include "syntax/ast/TypeRef.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvale::php::syntax::ast {

/// An expression whose span is computed from its parts; setting it does nothing.
class ComputedSpanExpression : public Expression {
public:
    // The accessor named Span hides the type of the same name inside each node class, which is why
    // the type is spelled syntax::Span throughout. ComputedSpan works from the StartBound and
    // EndBound of the concrete class, so a subclass has to supply bounds that match its source
    // text.
    syntax::Span Span() const override { return ComputedSpan(this); }
    // Discarding the value keeps the span tied to the operands. Subclasses whose text starts with
    // a keyword or operator, such as UnaryEx and ThrowEx, override this to keep the start, because
    // no child node covers that first token.
    void SetSpan(syntax::Span) override {}
};

// Base of everything that may stand where a variable-like construct is accepted: variables,
// constants, calls, `new`, arrays and assignments themselves. AssignEx takes its target as this
// type, so removing a class from this branch also removes it from the possible targets.
class VarLikeConstructUse : public Expression {
public:
    /// The marker of a member access through "?->".
    class NullSafeOperationFlag final : public PropertyObject {
    public:
        // The flag is a property attached to the node and looked up by its type, so its mere
        // presence is the answer and no node class needs a field for it.
        static bool HasFlag(const VarLikeConstructUse& node) { return node.GetProperty<NullSafeOperationFlag>(); }
        static void SetFlag(VarLikeConstructUse& node, bool on);
    };
    /// The object expression of an instance-member access, null otherwise.
    virtual ast::Expression* IsMemberOf() const noexcept { return nullptr; }
};

// The three levels narrow what a consumer accepts. StaticFieldUse derives from VariableUse
// directly, ItemUse from CompoundVarUse, and direct and indirect variables from SimpleVarUse.
// IncDecEx takes a VariableUse, so it can hold each of these but not a call or a constant.
class VariableUse : public VarLikeConstructUse {};
class CompoundVarUse : public VariableUse {};
class SimpleVarUse : public CompoundVarUse {};

// Constants store their whole span, unlike most operators here. Both span methods are final, so
// derived constants cannot switch to a computed span and have to pass the full range to this
// constructor.
class ConstantUse : public VarLikeConstructUse {
public:
    explicit ConstantUse(syntax::Span span) noexcept : span_(span) {}
    syntax::Span Span() const final { return span_; }
    void SetSpan(syntax::Span span) final { span_ = span; }

private:
    syntax::Span span_;
};

// Common base of direct, indirect and static calls. It keeps the signature and works out the span,
// while subclasses say where the name is through NameSpan and, where the name is an expression,
// through NameElement. The call's own span is never stored, so a wrong name position shifts the
// whole node.
class FunctionCall : public VarLikeConstructUse {
public:
    explicit FunctionCall(ast::CallSignature signature) noexcept : callSignature_(signature) {}
    const ast::CallSignature& CallSignature() const noexcept { return callSignature_; }
    virtual syntax::Span NameSpan() const = 0;
    /// The start of `IsMemberOf` when there is one, else of `NameSpan`.
    virtual int32_t StartPosition() const { return ResolveStart(this); }
    /// Invalid without a name span; from the start to the end of the argument
    /// list (or of the name when there is no list).
    syntax::Span Span() const override { return ComputedSpan(this); }
    // Ignored because the range follows from the name, the object or type in front of it, and the
    // argument list. To move a call, those parts have to change.
    void SetSpan(syntax::Span) override {}
    SpanBound StartBound() const override;
    SpanBound EndBound() const override;

protected:
    /// The element whose span is the name span, when it is not stored.
    virtual const LangElement* NameElement() const noexcept { return nullptr; }

private:
    ast::CallSignature callSignature_;
};

// Base of the calls written with "::". The class reference comes first in the text, so it replaces
// the start that FunctionCall would take from the object or the name. The end is still inherited
// from FunctionCall.
class StaticMtdCall : public FunctionCall {
public:
    StaticMtdCall(TypeRef* targetType, ast::CallSignature signature)
        : FunctionCall(signature), targetType_(targetType) {}
    TypeRef* TargetType() const noexcept { return targetType_; }
    // A SpanBound gives either an element or a position. With an element set, -1 means no position
    // of its own; the keyword-led nodes do the reverse and pass null with a stored start.
    SpanBound StartBound() const override { return {targetType_, -1}; }

private:
    TypeRef* targetType_;
};

// Static fields begin at the class reference, as static calls do, but leave the end to the
// subclass, since only that knows whether the field name is literal text or an expression.
class StaticFieldUse : public VariableUse {
public:
    explicit StaticFieldUse(TypeRef* targetType) noexcept : targetType_(targetType) {}
    TypeRef* TargetType() const noexcept { return targetType_; }
    syntax::Span Span() const override { return ComputedSpan(this); }
    void SetSpan(syntax::Span) override {}
    SpanBound StartBound() const override { return {targetType_, -1}; }

private:
    TypeRef* targetType_;
};

// Operators and assignments.

class AssignEx : public VarLikeConstructUse {
public:
    // Both operands have to be real nodes for the span to make sense: the target supplies the
    // start and the right-hand side the end. The operator between them has no position of its own
    // in the node.
    AssignEx(VarLikeConstructUse* target, ast::Expression* rValue);
    VarLikeConstructUse* Target() const noexcept { return target_; }
    ast::Expression* RValue() const noexcept { return rValue_; }
    syntax::Span Span() const override { return ComputedSpan(this); }
    // Has to be repeated here because AssignEx derives from VarLikeConstructUse and not from
    // ComputedSpanExpression, although it follows the same rule.
    void SetSpan(syntax::Span) override {}
    SpanBound StartBound() const override { return {target_, -1}; }
    SpanBound EndBound() const override { return {rValue_, -1}; }

private:
    VarLikeConstructUse* target_;
    ast::Expression* rValue_;
};

class ValueAssignEx final : public AssignEx {
public:
    // The span parameter is unnamed and dropped; it lets the node be constructed with the same
    // leading argument as its siblings. The operation tells a plain assignment from a compound one
    // such as "+=".
    ValueAssignEx(syntax::Span, Operations operation, VarLikeConstructUse* target, ast::Expression* rValue)
        : AssignEx(target, rValue), operation_(operation) {}
    Operations Operation() const override { return operation_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    Operations operation_;
};

class RefAssignEx final : public AssignEx {
public:
    RefAssignEx(syntax::Span, VarLikeConstructUse* target, ast::Expression* rValue) : AssignEx(target, rValue) {}
    // Fixed, since assignment by reference has no compound variants. That is also why this class
    // needs no operation field, unlike ValueAssignEx.
    Operations Operation() const override { return Operations::AssignRef; }
    void VisitMe(TreeVisitor& visitor) override;
};

// Base of the binary operators. VisitMe is implemented once here and none of the three forms
// overrides it, so a visitor receives a BinaryEx and reads Operation to learn which operator it
// is.
class BinaryEx : public ComputedSpanExpression {
public:
    BinaryEx(ast::Expression* left, ast::Expression* right) noexcept : left_(left), right_(right) {}
    ast::Expression* Left() const noexcept { return left_; }
    ast::Expression* Right() const noexcept { return right_; }
    // With `1 + 2` at offset 0, the left operand covers (0, 1) and the right one (4, 1), so the
    // expression runs from 0 to 5. The operator's own position is not kept.
    SpanBound StartBound() const override { return {left_, -1}; }
    SpanBound EndBound() const override { return {right_, -1}; }
    void VisitMe(TreeVisitor& visitor) override;

    /// "." gives the concatenation form, `T_IS_EQUAL` the equality form, any
    /// other token the common form storing the token.
    static BinaryEx* Create(NodeArena& arena, syntax::Span span, Tokens token, ast::Expression* left,
                            ast::Expression* right);
    // Used by CommonBinaryEx on each call to Operation. A new binary token therefore needs a
    // mapping here, or the common form would not report the right operation for it.
    static Operations TokenToBinaryOperation(Tokens token) noexcept;

    // Only declared at this point: the forms derive from BinaryEx, which is still incomplete
    // inside its own body, so their definitions have to follow the class.
    class ConcatBinaryEx;
    class IsEqualBinaryEx;
    class CommonBinaryEx;

private:
    ast::Expression* left_;
    ast::Expression* right_;
};

class BinaryEx::ConcatBinaryEx final : public BinaryEx {
public:
    using BinaryEx::BinaryEx;
    // The operation follows from the type alone, so no token is stored. The equality form works
    // the same way.
    Operations Operation() const override { return Operations::Concat; }
};

class BinaryEx::IsEqualBinaryEx final : public BinaryEx {
public:
    using BinaryEx::BinaryEx;
    Operations Operation() const override { return Operations::Equal; }
};

// Fallback for all the operators without a form of their own. It keeps the source token and
// translates it on demand, so token and operation cannot drift apart.
class BinaryEx::CommonBinaryEx final : public BinaryEx {
public:
    // The token is narrowed to 16 bits, so each token value passed here has to fit the int16_t
    // range; a larger one would come back from Token as a different token.
    CommonBinaryEx(Tokens token, ast::Expression* left, ast::Expression* right) noexcept
        : BinaryEx(left, right), token_(static_cast<int16_t>(token)) {}
    Tokens Token() const noexcept { return static_cast<Tokens>(token_); }
    Operations Operation() const override { return TokenToBinaryOperation(Token()); }

private:
    int16_t token_;
};

// The operator stands before the operand and has no node, so its start is stored and only the end
// is taken from the operand. For `-$a` at 10 the stored start is 10, the operand covers (11, 2),
// and the expression ends at 13.
class UnaryEx final : public ComputedSpanExpression {
public:
    UnaryEx(syntax::Span span, Operations operation, ast::Expression* expr);
    ast::Expression* Expr() const noexcept { return expr_; }
    Operations Operation() const override { return operation_; }
    SpanBound StartBound() const override { return {nullptr, start_}; }
    SpanBound EndBound() const override { return {expr_, -1}; }
    // Only the start survives; the length is dropped because the operand decides the end. An
    // invalid span becomes -1, the mark for no known start used by the other start-only nodes as
    // well.
    void SetSpan(syntax::Span span) override { start_ = span.IsValid() ? span.Start() : -1; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    ast::Expression* expr_;
    int32_t start_;
    Operations operation_;
};

// The middle operand may be absent, so anything walking the node has to test WhenTrue for null.
// The span does not depend on it: it runs from the condition to the last operand in both the full
// and the short form.
class ConditionalEx final : public ComputedSpanExpression {
public:
    ConditionalEx(syntax::Span, ast::Expression* condition, ast::Expression* whenTrue, ast::Expression* whenFalse)
        : condition_(condition), whenTrue_(whenTrue), whenFalse_(whenFalse) {}
    ast::Expression* Condition() const noexcept { return condition_; }
    /// Null for "?:".
    ast::Expression* WhenTrue() const noexcept { return whenTrue_; }
    ast::Expression* WhenFalse() const noexcept { return whenFalse_; }
    Operations Operation() const override { return Operations::Conditional; }
    SpanBound StartBound() const override { return {condition_, -1}; }
    SpanBound EndBound() const override { return {whenFalse_, -1}; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    ast::Expression *condition_, *whenTrue_, *whenFalse_;
};

/// The parts of an interpolated string.
class ConcatEx final : public ComputedSpanExpression {
public:
    ConcatEx(syntax::Span, NodeArray<ast::Expression> expressions) noexcept : expressions_(expressions) {}
    NodeArray<ast::Expression> Expressions() const noexcept { return expressions_; }
    Operations Operation() const override { return Operations::ConcatN; }
    // An empty list yields a bound with neither element nor position, which avoids calling front
    // on an empty array. EndBound guards back in the same way. Otherwise the span covers the parts
    // only, from the first to the last, without surrounding quotes.
    SpanBound StartBound() const override { return {expressions_.empty() ? nullptr : expressions_.front(), -1}; }
    SpanBound EndBound() const override { return {expressions_.empty() ? nullptr : expressions_.back(), -1}; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    NodeArray<ast::Expression> expressions_;
};

// Keeps its whole span because the operator may stand on either side of the variable, so the
// variable alone could not give both ends.
class IncDecEx final : public ExpressionEntireSpan {
public:
    // Two independent bits. `--$a` is 0, `++$a` is 1, `$a--` is 2 and `$a++` is 3. None therefore
    // means prefix decrement, not a missing operator.
    enum Flags : uint8_t { None = 0, Incrementation = 1, Post = 2 };
    IncDecEx(syntax::Span span, bool inc, bool post, VariableUse* variable)
        : ExpressionEntireSpan(span), variable_(variable),
          flags_(static_cast<uint8_t>((inc ? Incrementation : 0) | (post ? Post : 0))) {}
    VariableUse* Variable() const noexcept { return variable_; }
    uint8_t IncDecFlags() const noexcept { return flags_; }
    bool Inc() const noexcept { return (flags_ & Incrementation) != 0; }
    bool IsPost() const noexcept { return (flags_ & Post) != 0; }
    Operations Operation() const override { return Operations::IncDec; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    VariableUse* variable_;
    uint8_t flags_;
};

class InstanceOfEx final : public ComputedSpanExpression {
public:
    InstanceOfEx(syntax::Span, ast::Expression* expression, TypeRef* classNameRef)
        : expression_(expression), classNameRef_(classNameRef) {}
    // This accessor hides the class name Expression inside the node, so the type has to be written
    // ast::Expression here. The same holds in ThrowEx, EmptyEx and EncapsedExpression.
    ast::Expression* Expression() const noexcept { return expression_; }
    TypeRef* ClassNameRef() const noexcept { return classNameRef_; }
    Operations Operation() const override { return Operations::InstanceOf; }
    SpanBound StartBound() const override { return {expression_, -1}; }
    // The right side is a type reference and not an expression, but it is a language element with
    // a span, which is all a bound needs.
    SpanBound EndBound() const override { return {classNameRef_, -1}; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    ast::Expression* expression_;
    TypeRef* classNameRef_;
};

// Variables and members.

class DirectVarUse : public SimpleVarUse {
public:
    const VariableName& Variable() const noexcept { return variable_; }
    int32_t NameStart() const noexcept { return start_; }
    virtual syntax::Span NameSpan() const = 0;
    Operations Operation() const override { return Operations::DirectVarUse; }
    // The stored start is that of the name part. For a member access this is the position of the
    // property name, not of the object, so the span passed in has to begin at the name there.
    void SetSpan(syntax::Span span) override { start_ = span.IsValid() ? span.Start() : -1; }
    void VisitMe(TreeVisitor& visitor) override;

    /// A member access when `instance` is given, else a local variable; all
    /// keep only the start. A local variable without `hasDollar` is the name
    /// of a "${name}" interpolation, written without its "$".
    static DirectVarUse* Create(NodeArena& arena, syntax::Span span, VariableName name, ast::Expression* instance,
                                bool hasDollar = true);

    // The forms are defined after the class because each one derives from it. They share this
    // class's Operation and VisitMe, so a visitor separates a member access from a local variable
    // by testing IsMemberOf.
    class LocalDirectVarUse;
    class BracedDirectVarUse;
    class MemberDirectVarUse;

protected:
    DirectVarUse(int32_t start, VariableName variable) : variable_(std::move(variable)), start_(start) {}

private:
    VariableName variable_;
    int32_t start_;
};

/// `$name`.
class DirectVarUse::LocalDirectVarUse final : public DirectVarUse {
public:
    LocalDirectVarUse(int32_t start, VariableName name) : DirectVarUse(start, std::move(name)) {}
    /// (start, name length + 1), the "$" included.
    syntax::Span NameSpan() const override;
    // The whole expression is the name, so both spans coincide. `$name` at 20 gives (20, 5): four
    // letters and the "$".
    syntax::Span Span() const override { return NameSpan(); }
};

/// The `name` of `"${name}"`.
class DirectVarUse::BracedDirectVarUse final : public DirectVarUse {
public:
    BracedDirectVarUse(int32_t start, VariableName name) : DirectVarUse(start, std::move(name)) {}
    /// (start, name length): no "$" is written.
    syntax::Span NameSpan() const override;
    // The enclosing "${" and "}" belong to the surrounding wrapper and not to this node. For
    // `${name}` at 20 the name starts at 22 and covers (22, 4).
    syntax::Span Span() const override { return NameSpan(); }
};

/// `$obj->name`.
class DirectVarUse::MemberDirectVarUse final : public DirectVarUse {
public:
    MemberDirectVarUse(int32_t start, VariableName name, ast::Expression* isMemberOf)
        : DirectVarUse(start, std::move(name)), isMemberOf_(isMemberOf) {}
    ast::Expression* IsMemberOf() const noexcept override { return isMemberOf_; }
    /// (start, name length).
    syntax::Span NameSpan() const override;
    // Starts at the object and ends with the name. In `$obj->name` at 0, the object covers (0, 4),
    // the name is (6, 4), and the whole access runs from 0 to 10.
    syntax::Span Span() const override { return ComputedSpan(this); }
    SpanBound StartBound() const override { return {isMemberOf_, -1}; }
    SpanBound EndBound() const override;

private:
    ast::Expression* isMemberOf_;
};

// Variable or property whose name comes from evaluating an expression, as in `$$a` or
// `$obj->{$a}`. The delimiters around the name have no node, so the full span is stored instead of
// being computed from the children.
class IndirectVarUse final : public SimpleVarUse {
public:
    IndirectVarUse(syntax::Span span, ast::Expression* nameExpression, ast::Expression* isMemberOf)
        : span_(span), nameExpression_(nameExpression), isMemberOf_(isMemberOf) {}
    ast::Expression* NameExpression() const noexcept { return nameExpression_; }
    ast::Expression* IsMemberOf() const noexcept override { return isMemberOf_; }
    Operations Operation() const override { return Operations::IndirectVarUse; }
    syntax::Span Span() const override { return span_; }
    void SetSpan(syntax::Span span) override { span_ = span; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    syntax::Span span_;
    ast::Expression* nameExpression_;
    ast::Expression* isMemberOf_;
};

// Element access. IsMemberOf is not overridden and so stays null: in `$obj->list[0]` the member
// access is found in Array, not on this node. A null Index has to be handled by whoever walks the
// node.
class ItemUse : public CompoundVarUse {
public:
    ast::Expression* Array() const noexcept { return array_; }
    /// Null for `$a[]`.
    ast::Expression* Index() const noexcept { return index_; }
    // The bracket style is carried by the node type and not by a field. It matters only for
    // reproducing the source form, as both styles report the same Operation.
    virtual bool IsBraces() const noexcept { return false; }
    Operations Operation() const override { return Operations::ItemUse; }
    syntax::Span Span() const override { return span_; }
    void SetSpan(syntax::Span span) override { span_ = span; }
    void VisitMe(TreeVisitor& visitor) override;

    class SimpleItemUse;
    class ComplexItemUse;

protected:
    // Protected, so a plain ItemUse cannot be created and a caller has to choose one of the two
    // bracket forms.
    ItemUse(syntax::Span span, ast::Expression* array, ast::Expression* index)
        : span_(span), array_(array), index_(index) {}

private:
    syntax::Span span_;
    ast::Expression* array_;
    ast::Expression* index_;
};

/// `$a[i]`.
class ItemUse::SimpleItemUse final : public ItemUse {
public:
    SimpleItemUse(syntax::Span span, ast::Expression* array, ast::Expression* index) : ItemUse(span, array, index) {}
};

/// `$a{i}`.
class ItemUse::ComplexItemUse final : public ItemUse {
public:
    ComplexItemUse(syntax::Span span, ast::Expression* array, ast::Expression* index) : ItemUse(span, array, index) {}
    bool IsBraces() const noexcept override { return true; }
};

class DirectStFldUse final : public StaticFieldUse {
public:
    // The first span is ignored; the second one must begin at the "$" of the field name. For
    // `A::$b` at 0 the name starts at 3, NameSpan is (3, 2) and the node ends at 5. An invalid
    // name span is recorded as -1.
    DirectStFldUse(syntax::Span, TypeRef* typeRef, VariableName propertyName, syntax::Span nameSpan)
        : StaticFieldUse(typeRef), propertyName_(std::move(propertyName)),
          nameStart_(nameSpan.IsValid() ? nameSpan.Start() : -1) {}
    const VariableName& PropertyName() const noexcept { return propertyName_; }
    /// (start, name length + 1).
    syntax::Span NameSpan() const;
    Operations Operation() const override { return Operations::DirectStaticFieldUse; }
    SpanBound EndBound() const override;
    void VisitMe(TreeVisitor& visitor) override;

private:
    VariableName propertyName_;
    int32_t nameStart_;
};

// Static field whose name is an expression. Start and end both come from child nodes, so there is
// no position to store and the span argument is dropped.
class IndirectStFldUse final : public StaticFieldUse {
public:
    IndirectStFldUse(syntax::Span, TypeRef* typeRef, ast::Expression* fieldNameExpression)
        : StaticFieldUse(typeRef), fieldNameExpression_(fieldNameExpression) {}
    ast::Expression* FieldNameExpression() const noexcept { return fieldNameExpression_; }
    Operations Operation() const override { return Operations::IndirectStaticFieldUse; }
    SpanBound EndBound() const override { return {fieldNameExpression_, -1}; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    ast::Expression* fieldNameExpression_;
};

// Constants.

class GlobalConstUse final : public ConstantUse {
public:
    GlobalConstUse(syntax::Span span, TranslatedQualifiedName fullName)
        : ConstantUse(span), fullName_(std::move(fullName)) {}
    const TranslatedQualifiedName& FullName() const noexcept { return fullName_; }
    Operations Operation() const override { return Operations::GlobalConstUse; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    TranslatedQualifiedName fullName_;
};

// Shares the target type and the operation among the three class constant forms. As Operation is
// the same for all of them, code that needs to know the form has to use the node type or the
// visitor.
class ClassConstUse : public ConstantUse {
public:
    ClassConstUse(syntax::Span span, TypeRef* targetType) : ConstantUse(span), targetType_(targetType) {}
    TypeRef* TargetType() const noexcept { return targetType_; }
    Operations Operation() const override { return Operations::ClassConstUse; }

private:
    TypeRef* targetType_;
};

class DirectClassConstUse final : public ClassConstUse {
public:
    // Two ranges are kept: the span covers the whole `X::NAME`, while the name position covers the
    // part after "::". In `Foo::BAR` at 0 these are (0, 8) and (5, 3).
    DirectClassConstUse(syntax::Span span, TypeRef* targetType, VariableName name, syntax::Span namePosition)
        : ClassConstUse(span, targetType), name_(std::move(name)), namePosition_(namePosition) {}
    const VariableName& Name() const noexcept { return name_; }
    syntax::Span NamePosition() const noexcept { return namePosition_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    VariableName name_;
    syntax::Span namePosition_;
};

/// `X::{expr}`.
class IndirectClassConstUse final : public ClassConstUse {
public:
    IndirectClassConstUse(syntax::Span span, TypeRef* targetType, ast::Expression* nameExpr);
    ast::Expression* NameExpr() const noexcept { return nameExpr_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    ast::Expression* nameExpr_;
};

/// `X::class`.
class PseudoClassConstUse final : public ClassConstUse {
public:
    // Separate from ordinary constants because `X::class` gives the class name and is not looked
    // up among the constants declared in the class.
    enum class Types : int32_t { Class = 0 };
    PseudoClassConstUse(syntax::Span span, TypeRef* targetType, Types type, syntax::Span namePosition)
        : ClassConstUse(span, targetType), namePosition_(namePosition), type_(type) {}
    Types Type() const noexcept { return type_; }
    syntax::Span NamePosition() const noexcept { return namePosition_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    syntax::Span namePosition_;
    Types type_;
};

/// `__LINE__`, `__CLASS__` and the other magic constants.
class PseudoConstUse final : public Expression {
public:
    using Types = PseudoConstUseTypes;
    // Only the start is taken from the span, as the length follows from the type. A `__LINE__` at
    // 30 gives (30, 8). The type must therefore be the one whose text was written.
    PseudoConstUse(syntax::Span span, Types type) : start_(span.IsValid() ? span.Start() : -1), type_(type) {}
    Types Type() const noexcept { return type_; }
    Operations Operation() const override { return Operations::PseudoConstUse; }
    /// (start, length of the constant's text); invalid without a start.
    syntax::Span Span() const override;
    void SetSpan(syntax::Span span) override { start_ = span.IsValid() ? span.Start() : -1; }
    /// The constant's text; another value is an argument-out-of-range error naming "t".
    static std::u16string_view TypeToDefaultString(Types t);
    void VisitMe(TreeVisitor& visitor) override;

private:
    int32_t start_;
    Types type_;
};

// Calls.

class DirectFcnCall : public FunctionCall {
public:
    // Returned by value because some forms have no stored full name and build it per call. Keep
    // the result in a variable if parts of it are needed later; a reference into the temporary
    // ends with the statement.
    virtual TranslatedQualifiedName FullName() const = 0;
    virtual syntax::Name SimpleName() const = 0;
    Operations Operation() const override { return Operations::DirectCall; }
    void VisitMe(TreeVisitor& visitor) override;

    /// A member call with `instance`; without one the compact form when the
    /// name is simple and resolves to itself, else the full form.
    static DirectFcnCall* Create(NodeArena& arena, syntax::Span span, const TranslatedQualifiedName& name,
                                 ast::CallSignature signature, ast::Expression* instance);

    class LocalDirectFcnCall;
    class SimpleLocalDirectFcnCall;
    class MemberDirectFcnCall;
    class CloneFcnCall;

protected:
    using FunctionCall::FunctionCall;
};

// General form for a function call without an object. It stores the whole translated name, and
// with it the name's span, so no separate start is needed. Qualified names and names that were
// translated to something else need this form.
class DirectFcnCall::LocalDirectFcnCall final : public DirectFcnCall {
public:
    LocalDirectFcnCall(TranslatedQualifiedName fullName, ast::CallSignature signature)
        : DirectFcnCall(signature), fullName_(std::move(fullName)) {}
    TranslatedQualifiedName FullName() const override { return fullName_; }
    syntax::Name SimpleName() const override { return fullName_.Name().QualifiedName().Name(); }
    syntax::Span NameSpan() const override { return fullName_.Name().Span(); }

private:
    TranslatedQualifiedName fullName_;
};

// Compact form that keeps one simple name and its start. It has no room for a separate
// translation, so using it for a name that resolves to something else would lose that information;
// Create makes this choice.
class DirectFcnCall::SimpleLocalDirectFcnCall final : public DirectFcnCall {
public:
    SimpleLocalDirectFcnCall(syntax::Name name, int32_t start, ast::CallSignature signature)
        : DirectFcnCall(signature), name_(std::move(name)), start_(start) {}
    TranslatedQualifiedName FullName() const override;
    syntax::Name SimpleName() const override { return name_; }
    syntax::Span NameSpan() const override;

private:
    syntax::Name name_;
    int32_t start_;
};

// The start is that of the method name. The object supplies the beginning of the call through
// IsMemberOf, so in `$obj->run()` at 0 the stored start is 6 while the call itself begins at 0.
class DirectFcnCall::MemberDirectFcnCall final : public DirectFcnCall {
public:
    MemberDirectFcnCall(syntax::Name name, int32_t start, ast::CallSignature signature, ast::Expression* isMemberOf)
        : DirectFcnCall(signature), name_(std::move(name)), isMemberOf_(isMemberOf), start_(start) {}
    ast::Expression* IsMemberOf() const noexcept override { return isMemberOf_; }
    TranslatedQualifiedName FullName() const override;
    syntax::Name SimpleName() const override { return name_; }
    syntax::Span NameSpan() const override;

private:
    syntax::Name name_;
    ast::Expression* isMemberOf_;
    int32_t start_;
};

/// `clone(...)` written as a call.
class DirectFcnCall::CloneFcnCall final : public DirectFcnCall {
public:
    CloneFcnCall(int32_t start, ast::CallSignature signature) : DirectFcnCall(signature), start_(start) {}
    TranslatedQualifiedName FullName() const override;
    // The name is always the same, so the node stores only where it starts. For a call at 12 the
    // name covers (12, 5), and the argument list then extends the call's span.
    syntax::Name SimpleName() const override { return syntax::Name::CloneFunctionName(); }
    /// (start, 5).
    syntax::Span NameSpan() const override;

private:
    int32_t start_;
};

// Call through an expression, such as `$f()` or `$obj->$name()`. There is no name to resolve, so
// this class does not derive from DirectFcnCall and offers no FullName.
class IndirectFcnCall final : public FunctionCall {
public:
    IndirectFcnCall(syntax::Span, ast::Expression* nameExpr, ast::CallSignature signature, ast::Expression* isMemberOf)
        : FunctionCall(signature), nameExpr_(nameExpr), isMemberOf_(isMemberOf) {}
    ast::Expression* NameExpr() const noexcept { return nameExpr_; }
    ast::Expression* IsMemberOf() const noexcept override { return isMemberOf_; }
    // Without a name expression the result is invalid, and by the rule of FunctionCall the whole
    // call then has an invalid span too, even when it has arguments.
    syntax::Span NameSpan() const override { return nameExpr_ ? nameExpr_->Span() : syntax::Span::Invalid(); }
    Operations Operation() const override { return Operations::IndirectCall; }
    void VisitMe(TreeVisitor& visitor) override;

protected:
    const LangElement* NameElement() const noexcept override { return nameExpr_; }

private:
    ast::Expression* nameExpr_;
    ast::Expression* isMemberOf_;
};

class DirectStMtdCall final : public StaticMtdCall {
public:
    DirectStMtdCall(syntax::Span, TypeRef* targetType, NameRef methodName, ast::CallSignature signature)
        : StaticMtdCall(targetType, signature), methodName_(std::move(methodName)) {}
    const NameRef& MethodName() const noexcept { return methodName_; }
    // The name reference carries both text and position, so no start field is needed. Together
    // with the class reference in front and the arguments behind, it fixes the call's extent.
    syntax::Span NameSpan() const override { return methodName_.Span(); }
    Operations Operation() const override { return Operations::DirectStaticCall; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    NameRef methodName_;
};

// Static call whose method name is an expression, as in `A::$method()`. It overrides NameSpan and
// NameElement together, and both must keep referring to the same child.
class IndirectStMtdCall final : public StaticMtdCall {
public:
    IndirectStMtdCall(syntax::Span, TypeRef* targetType, ast::Expression* methodNameExpression,
                      ast::CallSignature signature)
        : StaticMtdCall(targetType, signature), methodNameExpression_(methodNameExpression) {}
    ast::Expression* MethodNameExpression() const noexcept { return methodNameExpression_; }
    syntax::Span NameSpan() const override {
        return methodNameExpression_ ? methodNameExpression_->Span() : syntax::Span::Invalid();
    }
    Operations Operation() const override { return Operations::IndirectStaticCall; }
    void VisitMe(TreeVisitor& visitor) override;

protected:
    const LangElement* NameElement() const noexcept override { return methodNameExpression_; }

private:
    ast::Expression* methodNameExpression_;
};

// Object creation, functions and other constructs.

class NewEx final : public VarLikeConstructUse {
public:
    NewEx(syntax::Span span, TypeRef* classNameRef, ast::CallSignature signature);
    TypeRef* ClassNameRef() const noexcept { return classNameRef_; }
    const ast::CallSignature& CallSignature() const noexcept { return callSignature_; }
    Operations Operation() const override { return Operations::New; }
    syntax::Span Span() const override { return ComputedSpan(this); }
    void SetSpan(syntax::Span span) override { start_ = span.IsValid() ? span.Start() : -1; }
    SpanBound StartBound() const override { return {nullptr, start_}; }
    SpanBound EndBound() const override;
    void VisitMe(TreeVisitor& visitor) override;

private:
    TypeRef* classNameRef_;
    ast::CallSignature callSignature_;
    int32_t start_;
};

// Closure or arrow function. The body is held as a LangElement because it is a block in one case
// and an expression in the other. VisitMe is shared, so a visitor tells them apart by Operation or
// by the node type.
class LambdaFunctionExpr : public Expression {
public:
    /// `body` is the block of a closure or the result expression of an arrow function.
    LambdaFunctionExpr(syntax::Span span, syntax::Span headingSpan, PhpMemberAttributes modifiers,
                       bool returnsByReference, NodeArray<FormalParam> parameters, syntax::Span parametersSpan,
                       NodeArray<FormalParam> useVariables, TypeRef* returnType, LangElement* body);
    const ast::Signature& Signature() const noexcept { return signature_; }
    NodeArray<FormalParam> UseVariables() const noexcept { return useVariables_; }
    TypeRef* ReturnType() const noexcept { return returnType_; }
    LangElement* Body() const noexcept { return body_; }
    PhpMemberAttributes Modifiers() const noexcept { return modifiers_; }
    // Masking first makes the test independent of the other modifier bits, such as those for
    // visibility.
    bool IsStatic() const noexcept { return (modifiers_ & PhpMemberAttributes::Static) == PhpMemberAttributes::Static; }
    void SetIsStatic(bool isStatic) noexcept;
    // headingEnd_ is an end position and not a length. In `function () { }` at 0 the heading runs
    // from 0 to 11, while the whole expression ends at 15 with the body. SetSpan moves the start
    // of both ranges but leaves headingEnd_ alone.
    syntax::Span HeadingSpan() const { return Between(start_, headingEnd_); }
    Operations Operation() const override { return Operations::Closure; }
    syntax::Span Span() const override { return ComputedSpan(this); }
    void SetSpan(syntax::Span span) override { start_ = span.IsValid() ? span.Start() : -1; }
    SpanBound StartBound() const override { return {nullptr, start_}; }
    SpanBound EndBound() const override { return {body_, -1}; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    ast::Signature signature_;
    NodeArray<FormalParam> useVariables_;
    TypeRef* returnType_;
    LangElement* body_;
    int32_t start_, headingEnd_;
    PhpMemberAttributes modifiers_;
};

class ArrowFunctionExpr final : public LambdaFunctionExpr {
public:
    // Passes an empty list of captured variables, because an arrow function captures from the
    // enclosing scope by itself and has no `use` clause.
    ArrowFunctionExpr(syntax::Span span, syntax::Span headingSpan, PhpMemberAttributes modifiers,
                      bool returnsByReference, NodeArray<FormalParam> parameters, syntax::Span parametersSpan,
                      TypeRef* returnType, ast::Expression* result)
        : LambdaFunctionExpr(span, headingSpan, modifiers, returnsByReference, parameters, parametersSpan, {},
                             returnType, result) {}
    // The downcast relies on the constructor, which accepts only an expression as the result and
    // passes it on as the body. Any new way of setting the body would have to keep that rule.
    ast::Expression* Result() const noexcept { return static_cast<ast::Expression*>(Body()); }
    Operations Operation() const override { return Operations::ArrowFunc; }
};

class MatchArm final : public LangElementEntireSpan {
public:
    /// `conditions` empty for `default`; a missing `expression` is an argument-null error.
    MatchArm(syntax::Span span, NodeArray<ast::Expression> conditions, ast::Expression* expression);
    NodeArray<ast::Expression> Conditions() const noexcept { return conditions_; }
    // There is no separate flag, so an empty condition list must be used for nothing but the
    // default arm. A list such as `1, 2 => $x` gives one arm with two conditions, not two arms.
    bool IsDefault() const noexcept { return conditions_.empty(); }
    ast::Expression* Result() const noexcept { return result_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    NodeArray<ast::Expression> conditions_;
    ast::Expression* result_;
};

class MatchEx final : public ExpressionEntireSpan {
public:
    MatchEx(syntax::Span span, ast::Expression* value, NodeArray<MatchArm> arms);
    ast::Expression* Subject() const noexcept { return subject_; }
    NodeArray<MatchArm> Arms() const noexcept { return arms_; }
    Operations Operation() const override { return Operations::Match; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    ast::Expression* subject_;
    NodeArray<MatchArm> arms_;
};

class YieldEx final : public ExpressionEntireSpan {
public:
    /// A key without a value is an argument error.
    YieldEx(syntax::Span span, ast::Expression* key, ast::Expression* value);
    ast::Expression* YieldKey() const noexcept { return key_; }
    ast::Expression* YieldValue() const noexcept { return value_; }
    Operations Operation() const override { return Operations::Yield; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    ast::Expression* key_;
    ast::Expression* value_;
};

class YieldFromEx final : public ExpressionEntireSpan {
public:
    /// A missing value is an argument error.
    YieldFromEx(syntax::Span span, ast::Expression* value);
    ast::Expression* YieldValue() const noexcept { return value_; }
    // The same operation as YieldEx reports, so a switch on Operation does not separate the two.
    // The node type or the visitor does, which matters since this node has no key.
    Operations Operation() const override { return Operations::Yield; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    ast::Expression* value_;
};

class ThrowEx final : public ComputedSpanExpression {
public:
    ThrowEx(syntax::Span span, ast::Expression* expression);
    ast::Expression* Expression() const noexcept { return expression_; }
    Operations Operation() const override { return Operations::Throw; }
    void SetSpan(syntax::Span span) override { start_ = span.IsValid() ? span.Start() : -1; }
    SpanBound StartBound() const override { return {nullptr, start_}; }
    SpanBound EndBound() const override { return {expression_, -1}; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    ast::Expression* expression_;
    int32_t start_;
};

// Takes a list because `isset($a, $b)` is a single expression that tests several variables. The
// stored span includes the keyword and the parentheses, which the children alone could not give.
class IssetEx final : public ExpressionEntireSpan {
public:
    IssetEx(syntax::Span span, NodeArray<ast::Expression> varList) : ExpressionEntireSpan(span), varList_(varList) {}
    NodeArray<ast::Expression> VarList() const noexcept { return varList_; }
    Operations Operation() const override { return Operations::Isset; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    NodeArray<ast::Expression> varList_;
};

class EmptyEx final : public ExpressionEntireSpan {
public:
    EmptyEx(syntax::Span span, ast::Expression* expression);
    ast::Expression* Expression() const noexcept { return expression_; }
    Operations Operation() const override { return Operations::Empty; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    ast::Expression* expression_;
};

class EvalEx final : public ExpressionEntireSpan {
public:
    EvalEx(syntax::Span span, ast::Expression* code) : ExpressionEntireSpan(span), code_(code) {}
    ast::Expression* Code() const noexcept { return code_; }
    Operations Operation() const override { return Operations::Eval; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    ast::Expression* code_;
};

class ExitEx final : public ExpressionEntireSpan {
public:
    // The status is stored as passed, without a check, so code that reads it should be ready for
    // null.
    ExitEx(syntax::Span span, ast::Expression* status) : ExpressionEntireSpan(span), status_(status) {}
    ast::Expression* Status() const noexcept { return status_; }
    Operations Operation() const override { return Operations::Exit; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    ast::Expression* status_;
};

class IncludingEx final : public ExpressionEntireSpan {
public:
    // All four kinds report the same Operation, so the exact statement has to be read from
    // InclusionKind. The numeric values are explicit; keep them stable when adding a kind.
    enum class InclusionTypes : int32_t { Include = 0, IncludeOnce = 1, Require = 2, RequireOnce = 3 };
    // Whether the inclusion is conditional is decided by the caller and only recorded here, since
    // the node does not know the statement that surrounds it.
    IncludingEx(syntax::Span span, bool isConditional, InclusionTypes inclusionType, ast::Expression* target)
        : ExpressionEntireSpan(span), target_(target), inclusionType_(inclusionType), isConditional_(isConditional) {}
    ast::Expression* Target() const noexcept { return target_; }
    InclusionTypes InclusionKind() const noexcept { return inclusionType_; }
    bool IsConditional() const noexcept { return isConditional_; }
    Operations Operation() const override { return Operations::Inclusion; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    ast::Expression* target_;
    InclusionTypes inclusionType_;
    bool isConditional_;
};

class ShellEx final : public ExpressionEntireSpan {
public:
    ShellEx(syntax::Span span, ast::Expression* command) : ExpressionEntireSpan(span), command_(command) {}
    ast::Expression* Command() const noexcept { return command_; }
    Operations Operation() const override { return Operations::ShellCommand; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    ast::Expression* command_;
};

/// `array(...)`, `[...]` or a destructuring `list(...)`.
class ArrayEx final : public VarLikeConstructUse {
public:
    // Bits to be combined: a short array is IsArray with ShortSyntax, 1 | 16 = 17, and a short
    // list is 2 | 16 = 18. Each node needs exactly one of IsArray and IsList, with ShortSyntax
    // optional.
    enum Flags : int32_t { IsArray = 1, IsList = 2, ShortSyntax = 16 };
    static ArrayEx* CreateArray(NodeArena& arena, syntax::Span span, std::span<const ArrayItem> items,
                                bool isShortSyntax);
    static ArrayEx* CreateList(NodeArena& arena, syntax::Span span, std::span<const ArrayItem> items,
                               bool isShortSyntax);
    // Keeps only a view of the items and does not copy them, so the storage behind the span has to
    // outlive the node. Lists share this class with arrays and derive from VarLikeConstructUse,
    // which lets a destructuring pattern be the target of an assignment.
    ArrayEx(syntax::Span span, std::span<const ArrayItem> items, int32_t flags) noexcept
        : span_(span), items_(items), flags_(flags) {}
    std::span<const ArrayItem> Items() const noexcept { return items_; }
    int32_t ArrayFlags() const noexcept { return flags_; }
    bool IsShortSyntax() const noexcept { return (flags_ & ShortSyntax) != 0; }
    // Tests only the array bit, so any flag value without it counts as a list.
    Operations Operation() const override { return (flags_ & IsArray) ? Operations::Array : Operations::List; }
    syntax::Span Span() const override { return span_; }
    void SetSpan(syntax::Span span) override { span_ = span; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    syntax::Span span_;
    std::span<const ArrayItem> items_;
    int32_t flags_;
};

// Bracketing and quoting wrappers.

class EncapsedExpression : public ExpressionEntireSpan {
public:
    EncapsedExpression(syntax::Span span, ast::Expression* expression)
        : ExpressionEntireSpan(span), expression_(expression) {}
    ast::Expression* Expression() const noexcept { return expression_; }
    virtual Tokens OpenToken() const noexcept = 0;
    virtual Tokens CloseToken() const noexcept = 0;
    // Reported for quotes and braces as well as for parentheses, because no wrapper overrides it.
    // Read OpenToken to learn which delimiter was written.
    Operations Operation() const override { return Operations::Parenthesis; }
    void VisitMe(TreeVisitor& visitor) override;

    /// The form for an opening delimiter ( "(", "{", "${", '"', "'", "`"); any
    /// other is an argument-out-of-range error naming "openDelimiter".
    static EncapsedExpression* Create(NodeArena& arena, syntax::Span span, ast::Expression* expression,
                                      Tokens openDelimiter);

private:
    ast::Expression* expression_;
};

class ParenthesisExpression final : public EncapsedExpression {
public:
    using EncapsedExpression::EncapsedExpression;
    Tokens OpenToken() const noexcept override { return Tokens::T_LPAREN; }
    Tokens CloseToken() const noexcept override { return Tokens::T_RPAREN; }
};

class BracesExpression final : public EncapsedExpression {
public:
    using EncapsedExpression::EncapsedExpression;
    Tokens OpenToken() const noexcept override { return Tokens::T_LBRACE; }
    Tokens CloseToken() const noexcept override { return Tokens::T_RBRACE; }
};

class DollarBracesExpression final : public EncapsedExpression {
public:
    using EncapsedExpression::EncapsedExpression;
    Tokens OpenToken() const noexcept override { return Tokens::T_DOLLAR_OPEN_CURLY_BRACES; }
    // Closes with the same token as BracesExpression, so the closing token alone does not tell the
    // two apart; the opening one does.
    Tokens CloseToken() const noexcept override { return Tokens::T_RBRACE; }
};

// Adds the delimiters as text, since a token cannot carry the label of a heredoc or nowdoc. The
// quote forms return one fixed character on both sides.
class StringEncapsedExpression : public EncapsedExpression {
public:
    using EncapsedExpression::EncapsedExpression;
    virtual std::u16string OpenLabel() const = 0;
    virtual std::u16string ClosingLabel() const = 0;
};

class SingleQuotedExpression final : public StringEncapsedExpression {
public:
    using StringEncapsedExpression::StringEncapsedExpression;
    Tokens OpenToken() const noexcept override { return Tokens::T_SINGLE_QUOTES; }
    Tokens CloseToken() const noexcept override { return Tokens::T_SINGLE_QUOTES; }
    std::u16string OpenLabel() const override { return u"'"; }
    std::u16string ClosingLabel() const override { return u"'"; }
};

class DoubleQuotedExpression final : public StringEncapsedExpression {
public:
    using StringEncapsedExpression::StringEncapsedExpression;
    Tokens OpenToken() const noexcept override { return Tokens::T_DOUBLE_QUOTES; }
    Tokens CloseToken() const noexcept override { return Tokens::T_DOUBLE_QUOTES; }
    std::u16string OpenLabel() const override { return u"\""; }
    std::u16string ClosingLabel() const override { return u"\""; }
};

class BackQuotedExpression final : public StringEncapsedExpression {
public:
    using StringEncapsedExpression::StringEncapsedExpression;
    Tokens OpenToken() const noexcept override { return Tokens::T_BACKQUOTE; }
    Tokens CloseToken() const noexcept override { return Tokens::T_BACKQUOTE; }
    std::u16string OpenLabel() const override { return u"`"; }
    std::u16string ClosingLabel() const override { return u"`"; }
};

// Has its own constructor because it needs a label. Create takes no label and accepts neither this
// form nor the heredoc. Both share the same tokens, so the node type separates them.
class NowDocExpression final : public StringEncapsedExpression {
public:
    /// `label` must live as long as the tree (an arena or interned text).
    NowDocExpression(syntax::Span span, ast::Expression* expression, std::u16string_view label)
        : StringEncapsedExpression(span, expression), label_(label) {}
    std::u16string_view Label() const noexcept { return label_; }
    Tokens OpenToken() const noexcept override { return Tokens::T_START_HEREDOC; }
    Tokens CloseToken() const noexcept override { return Tokens::T_END_HEREDOC; }
    std::u16string OpenLabel() const override;
    // The bare label, without the quotes that belong to the opening line. The view is copied into
    // a new string, so the result does not depend on the label's storage.
    std::u16string ClosingLabel() const override { return std::u16string(label_); }

private:
    std::u16string_view label_;
};

class HereDocExpression final : public StringEncapsedExpression {
public:
    // The label is kept as a view here too, so its text must outlive the node just as for a
    // nowdoc. The quoting flag records how the opening was written, so that it can be reproduced.
    HereDocExpression(syntax::Span span, ast::Expression* expression, std::u16string_view label, bool isDoubleQuoted)
        : StringEncapsedExpression(span, expression), label_(label), isDoubleQuoted_(isDoubleQuoted) {}
    std::u16string_view Label() const noexcept { return label_; }
    bool IsDoubleQuoted() const noexcept { return isDoubleQuoted_; }
    /// The label in double quotes when `IsDoubleQuoted`, else the bare label.
    std::u16string QuotedLabel() const;
    Tokens OpenToken() const noexcept override { return Tokens::T_START_HEREDOC; }
    Tokens CloseToken() const noexcept override { return Tokens::T_END_HEREDOC; }
    // For the label EOT this gives `<<<"EOT"` when quoted and `<<<EOT` otherwise, followed by a
    // line break. The break is always "\r\n", whatever the source used, so the length of this text
    // should not serve to work out source positions.
    std::u16string OpenLabel() const override { return u"<<<" + QuotedLabel() + u"\r\n"; }
    std::u16string ClosingLabel() const override { return std::u16string(label_); }

private:
    std::u16string_view label_;
    bool isDoubleQuoted_;
};

} // namespace quorvale::php::syntax::ast
