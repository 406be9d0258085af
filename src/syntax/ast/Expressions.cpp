/*
 * Builds expression nodes of a PHP syntax tree, reports where they lie in the source and hands
 * them to a TreeVisitor. The static Create functions pick the smallest node class that can still
 * hold what was written, and allocate it from a NodeArena. To save space, many nodes keep just a
 * start offset, with -1 for none, and work out the rest of a span from the length of a name or
 * keyword. VisitMe passes the node, under its concrete type, to the matching visitor method.
 */
#include "syntax/ast/Expressions.h"

#include "syntax/TreeVisitor.h"
#include "syntax/ast/ArgumentChecks.h"
#include "syntax/ast/TypeRefs.h"

namespace quorvale::php::syntax::ast {

// The flag is the presence of the property, not a value in it. One static marker therefore serves
// all nodes and outlives them, and it must not hold anything specific to a node.
void VarLikeConstructUse::NullSafeOperationFlag::SetFlag(VarLikeConstructUse& node, bool on) {
    static NullSafeOperationFlag marker;
    if (on)
        node.SetProperty(&marker);
    else
        node.RemoveProperty<NullSafeOperationFlag>();
}

// Tries the leftmost part first: the object the method is called on, then the name as an element,
// then the plain name span. The result holds either an element with -1 or null with an offset.
// With no valid name span it is null and -1.
SpanBound FunctionCall::StartBound() const {
    if (ast::Expression* instance = IsMemberOf())
        return {instance, -1};
    if (const LangElement* name = NameElement())
        return {name, -1};
    syntax::Span nameSpan = NameSpan();
    return {nullptr, nameSpan.IsValid() ? nameSpan.Start() : -1};
}

// Mirrors StartBound from the right: the argument list ends the call when it has a valid span, and
// the name stands in when it has not. The instance is not considered, since it precedes the name.
SpanBound FunctionCall::EndBound() const {
    if (callSignature_.Span().IsValid())
        return {nullptr, callSignature_.Span().End()};
    if (const LangElement* name = NameElement())
        return {name, -1};
    syntax::Span nameSpan = NameSpan();
    return {nullptr, nameSpan.IsValid() ? nameSpan.End() : -1};
}

// Both sides are required, so the two assignment forms can use them without a null check.
AssignEx::AssignEx(VarLikeConstructUse* target, ast::Expression* rValue)
    : target_(NotNull(target, "target")), rValue_(NotNull(rValue, "rValue")) {}
// The override knows its own class, so the visitor gets a typed reference and needs no cast. The
// other VisitMe methods work the same way.
void ValueAssignEx::VisitMe(TreeVisitor& visitor) {
    visitor.VisitValueAssignEx(*this);
}
void RefAssignEx::VisitMe(TreeVisitor& visitor) {
    visitor.VisitRefAssignEx(*this);
}

void BinaryEx::VisitMe(TreeVisitor& visitor) {
    visitor.VisitBinaryEx(*this);
}

// Concatenation and loose equality get classes of their own that take no token, because the class
// already tells the operation. Other operators share CommonBinaryEx and pass their token on: a . b
// gives ConcatBinaryEx, while a === b gives CommonBinaryEx with T_IS_IDENTICAL. The span argument
// is ignored.
BinaryEx* BinaryEx::Create(NodeArena& arena, syntax::Span, Tokens token, ast::Expression* left,
                           ast::Expression* right) {
    if (token == Tokens::T_DOT)
        return arena.New<ConcatBinaryEx>(left, right);
    if (token == Tokens::T_IS_EQUAL)
        return arena.New<IsEqualBinaryEx>(left, right);
    return arena.New<CommonBinaryEx>(token, left, right);
}

// Maps by meaning rather than spelling, so several tokens can share one operation and the token
// cannot be recovered from the result.
Operations BinaryEx::TokenToBinaryOperation(Tokens token) noexcept {
    switch (token) {
    case Tokens::T_PERCENT:
        return Operations::Mod;
    case Tokens::T_MUL:
        return Operations::Mul;
    case Tokens::T_PLUS:
        return Operations::Add;
    case Tokens::T_MINUS:
        return Operations::Sub;
    case Tokens::T_DOT:
        return Operations::Concat;
    case Tokens::T_SLASH:
        return Operations::Div;
    case Tokens::T_LT:
        return Operations::LessThan;
    case Tokens::T_GT:
        return Operations::GreaterThan;
    case Tokens::T_CARET:
        return Operations::BitXor;
    case Tokens::T_PIPE:
        return Operations::BitOr;
    // The word "or" and the sign || differ in precedence only. The shape of the tree already
    // expresses that, so both become Or; "and" and && are treated alike below.
    case Tokens::T_LOGICAL_OR:
    case Tokens::T_BOOLEAN_OR:
        return Operations::Or;
    case Tokens::T_LOGICAL_XOR:
        return Operations::Xor;
    case Tokens::T_LOGICAL_AND:
    case Tokens::T_BOOLEAN_AND:
        return Operations::And;
    case Tokens::T_COALESCE:
        return Operations::Coalesce;
    case Tokens::T_IS_NOT_IDENTICAL:
        return Operations::NotIdentical;
    case Tokens::T_IS_IDENTICAL:
        return Operations::Identical;
    case Tokens::T_IS_NOT_EQUAL:
        return Operations::NotEqual;
    case Tokens::T_IS_EQUAL:
        return Operations::Equal;
    case Tokens::T_SPACESHIP:
        return Operations::Spaceship;
    case Tokens::T_IS_SMALLER_OR_EQUAL:
        return Operations::LessThanOrEqual;
    case Tokens::T_IS_GREATER_OR_EQUAL:
        return Operations::GreaterThanOrEqual;
    case Tokens::T_SL:
        return Operations::ShiftLeft;
    case Tokens::T_SR:
        return Operations::ShiftRight;
    case Tokens::T_POW:
        return Operations::Pow;
    case Tokens::T_PIPE_OPERATOR:
        return Operations::Pipe;
    // PHP's lexer splits & into two tokens by what follows it. Between two operands both mean
    // bitwise and.
    case Tokens::T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG:
    case Tokens::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG:
        return Operations::BitAnd;
    default:
        return Operations::Plus;
    }
}

// Keeps only the start of the span, or -1 when the span is invalid. The operand must not be null.
UnaryEx::UnaryEx(syntax::Span span, Operations operation, ast::Expression* expr)
    : expr_(NotNull(expr, "expr")), start_(span.IsValid() ? span.Start() : -1), operation_(operation) {}
void UnaryEx::VisitMe(TreeVisitor& visitor) {
    visitor.VisitUnaryEx(*this);
}
void ConditionalEx::VisitMe(TreeVisitor& visitor) {
    visitor.VisitConditionalEx(*this);
}
void ConcatEx::VisitMe(TreeVisitor& visitor) {
    visitor.VisitConcatEx(*this);
}
void IncDecEx::VisitMe(TreeVisitor& visitor) {
    visitor.VisitIncDecEx(*this);
}
void InstanceOfEx::VisitMe(TreeVisitor& visitor) {
    visitor.VisitInstanceOfEx(*this);
}

void DirectVarUse::VisitMe(TreeVisitor& visitor) {
    visitor.VisitDirectVarUse(*this);
}
// A non-null instance decides first, so hasDollar has no effect on a member access. Without an
// instance, hasDollar separates the local form from the braced one, and that choice fixes how
// NameSpan counts. The name is moved, which is fine as just one branch runs.
DirectVarUse* DirectVarUse::Create(NodeArena& arena, syntax::Span span, VariableName name, ast::Expression* instance,
                                   bool hasDollar) {
    int32_t start = span.IsValid() ? span.Start() : -1;
    if (instance)
        return arena.New<MemberDirectVarUse>(start, std::move(name), instance);
    if (!hasDollar)
        return arena.New<BracedDirectVarUse>(start, std::move(name));
    return arena.New<LocalDirectVarUse>(start, std::move(name));
}
// The start lies on the dollar sign, which the stored name lacks, hence the + 1: $abc at offset 10
// has a name of length 3 and yields a span of start 10, length 4.
syntax::Span DirectVarUse::LocalDirectVarUse::NameSpan() const {
    return NameStart() < 0 ? syntax::Span::Invalid() : syntax::Span(NameStart(), Variable().Value().Length() + 1);
}
// There is no dollar sign directly before the name here, so the length is that of the name alone.
syntax::Span DirectVarUse::BracedDirectVarUse::NameSpan() const {
    return NameStart() < 0 ? syntax::Span::Invalid() : syntax::Span(NameStart(), Variable().Value().Length());
}
syntax::Span DirectVarUse::MemberDirectVarUse::NameSpan() const {
    return NameStart() < 0 ? syntax::Span::Invalid() : syntax::Span(NameStart(), Variable().Value().Length());
}
// The member name is the last part of the access, so its end is the end of the expression; the
// instance lies to its left.
SpanBound DirectVarUse::MemberDirectVarUse::EndBound() const {
    syntax::Span nameSpan = NameSpan();
    return {nullptr, nameSpan.IsValid() ? nameSpan.End() : -1};
}

void IndirectVarUse::VisitMe(TreeVisitor& visitor) {
    visitor.VisitIndirectVarUse(*this);
}
void ItemUse::VisitMe(TreeVisitor& visitor) {
    visitor.VisitItemUse(*this);
}

// The span includes the dollar sign: for A::$count with the sign at offset 20, the result is start
// 20, length 6.
syntax::Span DirectStFldUse::NameSpan() const {
    return nameStart_ < 0 ? syntax::Span::Invalid() : syntax::Span(nameStart_, propertyName_.Value().Length() + 1);
}
SpanBound DirectStFldUse::EndBound() const {
    syntax::Span nameSpan = NameSpan();
    return {nullptr, nameSpan.IsValid() ? nameSpan.End() : -1};
}
void DirectStFldUse::VisitMe(TreeVisitor& visitor) {
    visitor.VisitDirectStFldUse(*this);
}
void IndirectStFldUse::VisitMe(TreeVisitor& visitor) {
    visitor.VisitIndirectStFldUse(*this);
}

void GlobalConstUse::VisitMe(TreeVisitor& visitor) {
    visitor.VisitGlobalConstUse(*this);
}
void DirectClassConstUse::VisitMe(TreeVisitor& visitor) {
    visitor.VisitDirectClassConstUse(*this);
}
IndirectClassConstUse::IndirectClassConstUse(syntax::Span span, TypeRef* targetType, ast::Expression* nameExpr)
    : ClassConstUse(span, targetType), nameExpr_(NotNull(nameExpr, "nameExpr")) {}
void IndirectClassConstUse::VisitMe(TreeVisitor& visitor) {
    visitor.VisitIndirectClassConstUse(*this);
}
void PseudoClassConstUse::VisitMe(TreeVisitor& visitor) {
    visitor.VisitPseudoClassConstUse(*this);
}

// The views point at string literals and stay valid for the whole run. Span takes its length from
// these texts, so changing one also changes the reported positions.
std::u16string_view PseudoConstUse::TypeToDefaultString(Types t) {
    switch (t) {
    case Types::Line:
        return u"__LINE__";
    case Types::File:
        return u"__FILE__";
    case Types::Class:
        return u"__CLASS__";
    case Types::Trait:
        return u"__TRAIT__";
    case Types::Function:
        return u"__FUNCTION__";
    case Types::Method:
        return u"__METHOD__";
    case Types::Property:
        return u"__PROPERTY__";
    case Types::Namespace:
        return u"__NAMESPACE__";
    case Types::Dir:
        return u"__DIR__";
    }
    // Reached only by a value outside the listed enumerators, such as one made by a cast. With no
    // default label above, a compiler can warn when a new enumerator is left out.
    throw ArgumentOutOfRangeException("t");
}
// The end follows from the kind: a Line constant at offset 40 gives start 40, length 8, the size
// of __LINE__.
syntax::Span PseudoConstUse::Span() const {
    if (start_ < 0)
        return syntax::Span::Invalid();
    return syntax::Span(start_, static_cast<int32_t>(TypeToDefaultString(type_).size()));
}
void PseudoConstUse::VisitMe(TreeVisitor& visitor) {
    visitor.VisitPseudoConstUse(*this);
}

void DirectFcnCall::VisitMe(TreeVisitor& visitor) {
    visitor.VisitDirectFcnCall(*this);
}
// The start comes from the name's own span, and the span argument is ignored. A member call keeps
// only the last part of the name, since methods have no namespace.
DirectFcnCall* DirectFcnCall::Create(NodeArena& arena, syntax::Span, const TranslatedQualifiedName& name,
                                     ast::CallSignature signature, ast::Expression* instance) {
    const QualifiedNameRef& ref = name.Name();
    int32_t start = ref.Span().IsValid() ? ref.Span().Start() : -1;
    if (instance)
        return arena.New<MemberDirectFcnCall>(ref.QualifiedName().Name(), start, signature, instance);
    // The compact form stores one bare name, so it is chosen only if nothing would be lost: no
    // namespace, no leading backslash, and a resolved name equal to the written one. strlen($x)
    // left unresolved qualifies; \strlen($x), or foo() resolved to A\foo, needs LocalDirectFcnCall
    // with the full translated name.
    const syntax::QualifiedName& written = name.UntranslatedName();
    if (written.Namespaces().empty() && !written.IsFullyQualifiedName() && ref.QualifiedName() == written &&
        ref.QualifiedName().Namespaces().empty())
        return arena.New<SimpleLocalDirectFcnCall>(written.Name(), start, signature);
    return arena.New<LocalDirectFcnCall>(name, signature);
}

namespace {
// Wraps a bare name as a qualified one without namespaces, for the call nodes that do not store a
// full name.
TranslatedQualifiedName SimpleFullName(const syntax::Name& name, syntax::Span span) {
    return TranslatedQualifiedName(syntax::QualifiedName(name), span);
}
// Turns the -1 marker into an invalid span, so that no caller sees a span with a negative start.
syntax::Span NameAt(int32_t start, int32_t length) {
    return start < 0 ? syntax::Span::Invalid() : syntax::Span(start, length);
}
} // namespace

// Rebuilt on each call instead of stored. This gives back the original name because Create picks
// this class only when the written and resolved names agree.
TranslatedQualifiedName DirectFcnCall::SimpleLocalDirectFcnCall::FullName() const {
    return SimpleFullName(name_, NameSpan());
}
syntax::Span DirectFcnCall::SimpleLocalDirectFcnCall::NameSpan() const {
    return NameAt(start_, name_.Value().Length());
}
TranslatedQualifiedName DirectFcnCall::MemberDirectFcnCall::FullName() const {
    return SimpleFullName(name_, NameSpan());
}
syntax::Span DirectFcnCall::MemberDirectFcnCall::NameSpan() const {
    return NameAt(start_, name_.Value().Length());
}
TranslatedQualifiedName DirectFcnCall::CloneFcnCall::FullName() const {
    return SimpleFullName(syntax::Name::CloneFunctionName(), NameSpan());
}
// The name is not stored for this node, so its length is fixed: 5 is the length of the word clone.
syntax::Span DirectFcnCall::CloneFcnCall::NameSpan() const {
    return NameAt(start_, 5);
}

void IndirectFcnCall::VisitMe(TreeVisitor& visitor) {
    visitor.VisitIndirectFcnCall(*this);
}
void DirectStMtdCall::VisitMe(TreeVisitor& visitor) {
    visitor.VisitDirectStMtdCall(*this);
}
void IndirectStMtdCall::VisitMe(TreeVisitor& visitor) {
    visitor.VisitIndirectStMtdCall(*this);
}

NewEx::NewEx(syntax::Span span, TypeRef* classNameRef, ast::CallSignature signature)
    : classNameRef_(NotNull(classNameRef, "classNameRef")), callSignature_(signature),
      start_(span.IsValid() ? span.Start() : -1) {}
// With no argument list, as in new Foo, the signature's span is invalid and the end is left to the
// class reference.
SpanBound NewEx::EndBound() const {
    // An anonymous class's body follows its constructor arguments, so the
    // expression ends with the class, not with the argument list.
    if (callSignature_.Span().IsValid() && !dynamic_cast<const AnonymousTypeRef*>(classNameRef_))
        return {nullptr, callSignature_.Span().End()};
    return {classNameRef_, -1};
}
void NewEx::VisitMe(TreeVisitor& visitor) {
    visitor.VisitNewEx(*this);
}

// Of the two spans only the outer start and the heading's end are kept, each as -1 when its span
// is invalid.
LambdaFunctionExpr::LambdaFunctionExpr(syntax::Span span, syntax::Span headingSpan, PhpMemberAttributes modifiers,
                                       bool returnsByReference, NodeArray<FormalParam> parameters,
                                       syntax::Span parametersSpan, NodeArray<FormalParam> useVariables,
                                       TypeRef* returnType, LangElement* body)
    : signature_{parameters, returnsByReference, parametersSpan}, useVariables_(useVariables), returnType_(returnType),
      body_(body), start_(span.IsValid() ? span.Start() : -1),
      headingEnd_(headingSpan.IsValid() ? headingSpan.End() : -1), modifiers_(modifiers) {}
// Touches the Static bit alone; other modifiers keep their values, and repeating a call changes
// nothing.
void LambdaFunctionExpr::SetIsStatic(bool isStatic) noexcept {
    if (isStatic)
        modifiers_ |= PhpMemberAttributes::Static;
    else
        modifiers_ &= ~PhpMemberAttributes::Static;
}
void LambdaFunctionExpr::VisitMe(TreeVisitor& visitor) {
    visitor.VisitLambdaFunctionExpr(*this);
}

MatchArm::MatchArm(syntax::Span span, NodeArray<ast::Expression> conditions, ast::Expression* expression)
    : LangElementEntireSpan(span), conditions_(conditions), result_(NotNull(expression, "expression")) {}
void MatchArm::VisitMe(TreeVisitor& visitor) {
    visitor.VisitMatchItem(*this);
}
MatchEx::MatchEx(syntax::Span span, ast::Expression* value, NodeArray<MatchArm> arms)
    : ExpressionEntireSpan(span), subject_(NotNull(value, "value")), arms_(arms) {}
void MatchEx::VisitMe(TreeVisitor& visitor) {
    visitor.VisitMatchEx(*this);
}

// Three forms are accepted: neither part (yield;), a value alone (yield $v;) and both (yield $k =>
// $v;). Either pointer can thus be null, but a non-null key guarantees a non-null value.
YieldEx::YieldEx(syntax::Span span, ast::Expression* key, ast::Expression* value)
    : ExpressionEntireSpan(span), key_(key), value_(value) {
    if (key && !value)
        throw ArgumentException("key", "A key needs a value.");
}
void YieldEx::VisitMe(TreeVisitor& visitor) {
    visitor.VisitYieldEx(*this);
}
// Unlike a plain yield, this form has no variant without an operand, so a null value throws and
// later code can rely on it.
YieldFromEx::YieldFromEx(syntax::Span span, ast::Expression* value) : ExpressionEntireSpan(span), value_(value) {
    if (!value)
        throw ArgumentException("value");
}
void YieldFromEx::VisitMe(TreeVisitor& visitor) {
    visitor.VisitYieldFromEx(*this);
}

ThrowEx::ThrowEx(syntax::Span span, ast::Expression* expression)
    : expression_(NotNull(expression, "expression")), start_(span.IsValid() ? span.Start() : -1) {}
void ThrowEx::VisitMe(TreeVisitor& visitor) {
    visitor.VisitThrowEx(*this);
}
void IssetEx::VisitMe(TreeVisitor& visitor) {
    visitor.VisitIssetEx(*this);
}
EmptyEx::EmptyEx(syntax::Span span, ast::Expression* expression)
    : ExpressionEntireSpan(span), expression_(NotNull(expression, "expression")) {}
void EmptyEx::VisitMe(TreeVisitor& visitor) {
    visitor.VisitEmptyEx(*this);
}
void EvalEx::VisitMe(TreeVisitor& visitor) {
    visitor.VisitEvalEx(*this);
}
void ExitEx::VisitMe(TreeVisitor& visitor) {
    visitor.VisitExitEx(*this);
}
void IncludingEx::VisitMe(TreeVisitor& visitor) {
    visitor.VisitIncludingEx(*this);
}
void ShellEx::VisitMe(TreeVisitor& visitor) {
    visitor.VisitShellEx(*this);
}

// Array literals and list patterns share this class and are told apart by flags_. Here [1, 2] gets
// IsArray and ShortSyntax, while array(1, 2) gets IsArray alone. The node holds the array made in
// the arena, not the caller's span.
ArrayEx* ArrayEx::CreateArray(NodeArena& arena, syntax::Span span, std::span<const ArrayItem> items,
                              bool isShortSyntax) {
    return arena.New<ArrayEx>(span, arena.NewArray(items), IsArray | (isShortSyntax ? ShortSyntax : 0));
}
// Sets IsList in place of IsArray: [$a, $b] as a target adds ShortSyntax, list($a, $b) does not.
ArrayEx* ArrayEx::CreateList(NodeArena& arena, syntax::Span span, std::span<const ArrayItem> items,
                             bool isShortSyntax) {
    return arena.New<ArrayEx>(span, arena.NewArray(items), IsList | (isShortSyntax ? ShortSyntax : 0));
}
// A visitor must handle both methods to see every ArrayEx. Only IsArray is tested, so a node
// without that bit is visited as a list.
void ArrayEx::VisitMe(TreeVisitor& visitor) {
    if (flags_ & IsArray)
        visitor.VisitArrayEx(*this);
    else
        visitor.VisitListEx(*this);
}

void EncapsedExpression::VisitMe(TreeVisitor& visitor) {
    visitor.VisitEncapsedExpression(*this);
}
// The opening delimiter alone selects the class, so the closing one need not be passed. A token
// that opens none of these forms throws before anything is allocated.
EncapsedExpression* EncapsedExpression::Create(NodeArena& arena, syntax::Span span, ast::Expression* expression,
                                               Tokens openDelimiter) {
    switch (openDelimiter) {
    case Tokens::T_LPAREN:
        return arena.New<ParenthesisExpression>(span, expression);
    case Tokens::T_LBRACE:
        return arena.New<BracesExpression>(span, expression);
    case Tokens::T_DOLLAR_OPEN_CURLY_BRACES:
        return arena.New<DollarBracesExpression>(span, expression);
    case Tokens::T_DOUBLE_QUOTES:
        return arena.New<DoubleQuotedExpression>(span, expression);
    case Tokens::T_SINGLE_QUOTES:
        return arena.New<SingleQuotedExpression>(span, expression);
    case Tokens::T_BACKQUOTE:
        return arena.New<BackQuotedExpression>(span, expression);
    default:
        throw ArgumentOutOfRangeException("openDelimiter");
    }
}

// Rebuilds the opening line, line break included: label EOT gives <<<'EOT' followed by a carriage
// return and a line feed, 10 characters in all. The break is fixed and not taken from the source
// text.
std::u16string NowDocExpression::OpenLabel() const {
    return u"<<<'" + std::u16string(label_) + u"'\r\n";
}
// PHP treats <<<EOT and <<<"EOT" alike, so the flag only preserves the spelling: label EOT comes
// back with its double quotes when it had them, and bare otherwise.
std::u16string HereDocExpression::QuotedLabel() const {
    return isDoubleQuoted_ ? u"\"" + std::u16string(label_) + u"\"" : std::u16string(label_);
}

} // namespace quorvale::php::syntax::ast
