/*
 * Turns the pieces of parsed PHP code into syntax tree nodes that live in one arena. Trees grow
 * from the bottom up: a creator receives finished children, converts them to the types its node
 * needs, copies lists into the arena, makes the node and links the children to it. Where a static
 * Create function picks the node class, the children are named once more to Linked, which sets
 * their parent. GlobalCode comes last: it stores the naming context in the source unit and makes
 * the root over the finished statements.
 */
#include "parser/BasicNodesFactory.h"

#include "parser/CodeSourceUnit.h"
#include "parser/UpdateParentHelper.h"
#include "syntax/FatalErrors.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Literals.h"
#include "text/Exceptions.h"

#include <cstdlib>

namespace quorvale::php::syntax {

using namespace ast;

// The arena is taken from the unit in the body and not in the initialiser list, because the null
// check must come before the unit is dereferenced. The factory keeps plain pointers, so the unit
// and its arena must outlive it.
BasicNodesFactory::BasicNodesFactory(CodeSourceUnit* sourceUnit) : sourceUnit_(sourceUnit), arena_(nullptr) {
    if (!sourceUnit)
        throw ArgumentNullException("sourceUnit");
    arena_ = &sourceUnit->Arena();
}

// Nodes go into the given arena instead of the unit's own. The unit is still required, because
// GlobalCode stores the naming context in it and hands it to the root.
BasicNodesFactory::BasicNodesFactory(CodeSourceUnit* sourceUnit, ast::NodeArena& arena)
    : sourceUnit_(sourceUnit), arena_(&arena) {
    if (!sourceUnit)
        throw ArgumentNullException("sourceUnit");
}

// A valid span is kept as it is. Otherwise the span is derived from the statements: with a first
// one at 10 to 20 and a last one at 25 to 40 the block covers 10 to 40. An empty block without a
// span stays without one, as there is nothing to derive it from.
Span BasicNodesFactory::BlockSpan(Span span, NodeList statements) {
    if (span.IsValid() || statements.empty())
        return span;
    int32_t start = LangElement::ResolveStart(statements.front());
    int32_t end = LangElement::ResolveEnd(statements.back());
    return LangElement::Between(start, end);
}

// Used for the operands of `unset` and `isset`. A fault is only reported to the error sink:
// nothing is thrown and the caller still builds its node, so parsing goes on. Without a sink the
// fault passes silently.
void BasicNodesFactory::CheckVarUse(LangElement* element) const {
    if (!element)
        return;
    // One enclosing layer is looked through, so `unset(($a))` is accepted. From here on `element`
    // is the inner expression, and an error is reported at its span, not at that of the
    // parentheses.
    if (auto* encapsed = NodeCast<ast::EncapsedExpression>(element))
        element = encapsed->Expression();
    if (!element || NodeCast<VariableUse>(element))
        return;
    if (IErrorSink<Span>* sink = CheckingErrorSink())
        sink->Error(element->Span(), FatalErrors::check_varuse_fault, {});
}

// An empty list counts as all null too, so callers can treat both cases as an array without items.
bool BasicNodesFactory::IsAllNull(std::span<const ast::ArrayItem> items) noexcept {
    for (const ast::ArrayItem& item : items)
        if (!item.IsEmpty())
            return false;
    return true;
}

// Recognises `null` and `false` where they were parsed as class names. Only a bare name counts:
// `\null` and `A\null` remain class names. Every other name gives no value, which tells the caller
// to keep the reference it has.
std::optional<PrimitiveTypeRef::PrimitiveType> BasicNodesFactory::IsPHP8PrimitiveTypeName(TypeRef* type) {
    TypeRef* named = type;
    // A translated reference is judged by the name as written, since the translated name may carry
    // a namespace that would make the test below fail. When the written form is neither a class
    // name nor another translated name, there is no match.
    if (auto* translated = dynamic_cast<TranslatedTypeRef*>(type)) {
        TypeRef* original = translated->AsWritten();
        named =
            (original && (typeid(*original) == typeid(TranslatedTypeRef) || typeid(*original) == typeid(ClassTypeRef)))
                ? original
                : nullptr;
    }
    if (!named)
        return std::nullopt;
    std::optional<QualifiedName> name = named->QualifiedName();
    if (!name || !name->Namespaces().empty() || name->IsFullyQualifiedName())
        return std::nullopt;
    if (name->Name() == Name(u"null"))
        return PrimitiveTypeRef::PrimitiveType::Null;
    if (name->Name() == Name(u"false"))
        return PrimitiveTypeRef::PrimitiveType::False;
    return std::nullopt;
}

// Declarations and statements.

LangElement* BasicNodesFactory::GlobalCode(Span span, NodeList statements, NamingContext* context) {
    if (!context)
        throw ArgumentNullException("context");
    // The context is kept by the unit; the root receives only the unit.
    sourceUnit_->SetNaming(context);
    auto* root = New<ast::GlobalCode>(span, ToArray<Statement>(statements), sourceUnit_);
    // This factory's creators link every child when they make its parent. A
    // derived one may make nodes its own way, so its tree is walked instead,
    // unless it makes every node through these creators.
    if (typeid(*this) != typeid(BasicNodesFactory) && !LinksEveryParent()) {
        UpdateParentHelper::UpdateParents(root);
    } else {
#if QV_CHECKED
        // Checked builds (debug, sanitisers) compare every parent with the walk.
        if (UpdateParentHelper::FindMisplacedParent(root))
            std::abort();
#endif
    }
    return root;
}

LangElement* BasicNodesFactory::Namespace(Span span, const std::optional<QualifiedName>& name, Span nameSpan,
                                          LangElement* body, NamingContext* context) {
    // A namespace without a name gets the invalid reference, and `nameSpan` is then ignored.
    QualifiedNameRef ref = name ? QualifiedNameRef(nameSpan, *name) : QualifiedNameRef::Invalid();
    return New<NamespaceDecl>(span, std::move(ref), As<BlockStmt>(body), context);
}

LangElement* BasicNodesFactory::Namespace(Span span, const std::optional<QualifiedName>& name, Span nameSpan,
                                          NamingContext* context) {
    QualifiedNameRef ref = name ? QualifiedNameRef(nameSpan, *name) : QualifiedNameRef::Invalid();
    return New<NamespaceDecl>(span, std::move(ref), context);
}

LangElement* BasicNodesFactory::Declare(Span span, NodeList declarations, LangElement* statement) {
    return New<DeclareStmt>(span, ToArray<GlobalConstantDecl>(declarations), As<Statement>(statement));
}

LangElement* BasicNodesFactory::Use(Span span, std::span<UseBase* const> uses, AliasKind kind) {
    // The traversal does not enter a use statement: its clauses keep no parent.
    return arena_->New<UseStatement>(span, arena_->NewArray(uses), kind);
}

LangElement* BasicNodesFactory::TraitUse(Span span, TypeRefList traits, LangElement* adaptationBlock) {
    // The type must match exactly, so a class derived from the block is refused as well. That test
    // is what permits the unchecked cast below. A null block is valid and means that there are no
    // adaptations.
    if (adaptationBlock && typeid(*adaptationBlock) != typeid(ast::TraitAdaptationBlock))
        throw std::bad_cast();
    return New<TraitsUse>(span, ToArray<TypeRef>(traits), static_cast<ast::TraitAdaptationBlock*>(adaptationBlock));
}
LangElement* BasicNodesFactory::TraitAdaptationPrecedence(Span span, TraitsUse::TraitMethodRef method,
                                                          TypeRefList excluded) {
    // The traversal enters only the method's trait, not the excluded ones,
    // whose parts therefore keep no parent.
    for (TypeRef* type : excluded)
        UpdateParentHelper::ClearParents(type);
    // The trait is read out before `method` is moved. C++ leaves the order in which the arguments
    // of Linked are evaluated open, so reading `method.Trait` inside that call could see a
    // moved-from object.
    TypeRef* trait = method.Trait;
    return Linked(
        arena_->New<TraitsUse::TraitAdaptationPrecedence>(span, std::move(method), ToArray<TypeRef>(excluded)), trait);
}

LangElement* BasicNodesFactory::Global(Span span, NodeList variables) {
    return New<GlobalStmt>(span, ToArray<SimpleVarUse>(variables));
}

LangElement* BasicNodesFactory::FieldDecl(Span span, VariableName name, LangElement* initialValue) {
    return New<ast::FieldDecl>(span, std::move(name), As<Expression>(initialValue));
}
LangElement* BasicNodesFactory::EnumCase(Span span, std::u16string_view name, Span nameSpan, LangElement* value) {
    return New<EnumCaseDecl>(span, NameRef(nameSpan, name), As<Expression>(value));
}

LangElement* BasicNodesFactory::Block(Span span, NodeList statements) {
    // The block's own span may be invalid; BlockSpan then derives it from the statements. The
    // colon block and the simple block below do the same, while a trait adaptation block takes its
    // span unchanged.
    return New<BlockStmt>(BlockSpan(span, statements), ToArray<Statement>(statements));
}
LangElement* BasicNodesFactory::TraitAdaptationBlock(Span span, NodeList adaptations) {
    return New<ast::TraitAdaptationBlock>(span, ToArray<TraitsUse::TraitAdaptation>(adaptations));
}
LangElement* BasicNodesFactory::ColonBlock(Span span, NodeList statements, Tokens closingToken) {
    return New<ColonBlockStmt>(BlockSpan(span, statements), ToArray<Statement>(statements), closingToken);
}
LangElement* BasicNodesFactory::SimpleBlock(Span span, NodeList statements) {
    return New<SimpleBlockStmt>(BlockSpan(span, statements), ToArray<Statement>(statements));
}

LangElement* BasicNodesFactory::Echo(Span span, NodeList arguments) {
    // Exactly one argument gives the simple form. An empty list, like a list of several, becomes a
    // MultiEcho.
    if (arguments.size() == 1)
        return New<EchoStmt::SimpleEcho>(span, As<Expression>(arguments[0]));
    return New<EchoStmt::MultiEcho>(span, ToArray<Expression>(arguments));
}

LangElement* BasicNodesFactory::Unset(Span span, NodeList variables) {
    // The check comes before the conversion to expressions and may only add errors; all variables
    // go into the statement whether or not they passed.
    for (LangElement* variable : variables)
        CheckVarUse(variable);
    return New<UnsetStmt>(span, ToArray<Expression>(variables));
}

LangElement* BasicNodesFactory::InlineHtml(Span span, std::u16string_view text) {
    // The text outside PHP tags becomes a string literal with the same span as the statement
    // around it.
    return New<EchoStmt::HtmlCode>(span, StringLiteral::Create(*arena_, span, text));
}

LangElement* BasicNodesFactory::TryCatch(Span span, LangElement* body, NodeList catches, LangElement* finallyItem) {
    // As with trait adaptations, the exact type test guards the unchecked cast, and null means
    // that there is no `finally`.
    if (finallyItem && typeid(*finallyItem) != typeid(FinallyItem))
        throw std::bad_cast();
    return New<TryStmt>(span, As<BlockStmt>(body), ToArray<CatchItem>(catches), static_cast<FinallyItem*>(finallyItem));
}
LangElement* BasicNodesFactory::Catch(Span span, TypeRef* types, LangElement* variable, LangElement* block) {
    return New<CatchItem>(span, types, As<DirectVarUse>(variable), As<BlockStmt>(block));
}
LangElement* BasicNodesFactory::Finally(Span span, LangElement* block) {
    return New<FinallyItem>(span, As<BlockStmt>(block));
}
LangElement* BasicNodesFactory::Throw(Span span, LangElement* expression) {
    return New<ThrowEx>(span, As<Expression>(expression));
}
LangElement* BasicNodesFactory::HaltCompiler(Span span) {
    return New<ast::HaltCompiler>(span);
}
LangElement* BasicNodesFactory::ExpressionStmt(Span span, LangElement* expression) {
    return New<ast::ExpressionStmt>(span, As<Expression>(expression));
}
LangElement* BasicNodesFactory::Static(Span span, NodeList variables) {
    return New<StaticStmt>(span, ToArray<ast::StaticVarDecl>(variables));
}
LangElement* BasicNodesFactory::StaticVarDecl(Span span, VariableName name, LangElement* initialValue) {
    return New<ast::StaticVarDecl>(span, std::move(name), As<Expression>(initialValue));
}

// Callers must accept a null result, which means that no statement is to be added. A real `;` has
// length 1 and gives a node, while a `?>` has length 2 and gives null.
LangElement* BasicNodesFactory::EmptyStmt(Span span) {
    // The ";" the token adapter makes of a close tag spans the whole tag: no statement.
    if (span.Length() != 1)
        return nullptr;
    return New<ast::EmptyStmt>(span);
}

// Shares its node class with While. The order of the arguments picks the constructor: here the
// body comes before the condition, there it comes after. Swapping them would turn one kind of loop
// into the other.
LangElement* BasicNodesFactory::Do(Span span, LangElement* body, LangElement* condition, Span conditionSpan,
                                   Span whileSpan) {
    return New<WhileStmt>(span, As<Statement>(body), As<Expression>(condition), conditionSpan, whileSpan);
}
LangElement* BasicNodesFactory::While(Span span, LangElement* condition, Span conditionSpan, LangElement* body) {
    return New<WhileStmt>(span, As<Expression>(condition), conditionSpan, As<Statement>(body));
}
LangElement* BasicNodesFactory::For(Span span, NodeList initial, NodeList condition, NodeList step, Span headerSpan,
                                    LangElement* body) {
    return New<ForStmt>(span, ToArray<Expression>(initial), ToArray<Expression>(condition), ToArray<Expression>(step),
                        headerSpan, As<Statement>(body));
}
LangElement* BasicNodesFactory::Foreach(Span span, LangElement* enumeree, ForeachVar* key, ForeachVar* value,
                                        LangElement* body) {
    return New<ForeachStmt>(span, As<Expression>(enumeree), key, value, As<Statement>(body));
}

// Takes the head of a chain of branches joined by Next(). The chain must be complete by now: the
// span is measured to its last branch and the children are linked in one pass, so a branch
// appended later would get neither. An empty chain gives a statement with an invalid span.
LangElement* BasicNodesFactory::If(ConditionalStmt* first) {
    Span span = Span::Invalid();
    if (first) {
        ConditionalStmt* last = first;
        while (last->Next())
            last = last->Next();
        // The span runs from the start of the first branch to the end of the last one; -1 stands
        // for a bound that is not known.
        span = LangElement::Between(first->Span().IsValid() ? first->Span().Start() : -1,
                                    last->Span().IsValid() ? last->Span().End() : -1);
    }
    // The traversal enters the branches in place: their conditions and bodies
    // belong to the `if` itself, and the branches keep no parent.
    auto* statement = arena_->New<IfStmt>(span, first);
    for (ConditionalStmt* branch = first; branch; branch = branch->Next())
        Linked(statement, branch->Condition(), branch->Statement());
    return statement;
}

LangElement* BasicNodesFactory::Switch(Span span, LangElement* value, Span valueSpan, NodeList items,
                                       Tokens closingToken, Span closingTokenSpan) {
    return New<SwitchStmt>(span, As<Expression>(value), valueSpan, ToArray<SwitchItem>(items), closingToken,
                           closingTokenSpan);
}

// Builds a switch item from the label and its block. Only the block's statements go into the item,
// which becomes their parent; the block node itself does not enter the tree. A null value makes
// the `default` item, but a null block is an error.
LangElement* BasicNodesFactory::Case(Span span, LangElement* value, LangElement* block) {
    auto* body = As<BlockStmt>(block);
    if (!body)
        throw ArgumentNullException("block");
    Span blockSpan = body->Span();
    // The item is stretched to the end of its block: a label at 10 to 17 with a block ending at 40
    // gives 10 to 40. Bounds are ordered before FromBounds is called. If either span is invalid,
    // as for an empty block without a span of its own, the item has no valid span even though the
    // label's may be known.
    Span itemSpan = span.IsValid() && blockSpan.IsValid() && blockSpan.End() >= span.Start()
                        ? Span::FromBounds(span.Start(), blockSpan.End())
                        : Span::Invalid();
    if (!value)
        return New<DefaultItem>(itemSpan, body->Statements());
    return New<CaseItem>(itemSpan, As<Expression>(value), body->Statements());
}

LangElement* BasicNodesFactory::Jump(Span span, JumpStmt::Types kind, LangElement* expression) {
    return New<JumpStmt>(span, kind, As<Expression>(expression));
}
LangElement* BasicNodesFactory::Yield(Span span, LangElement* key, LangElement* value) {
    return New<YieldEx>(span, As<Expression>(key), As<Expression>(value));
}
LangElement* BasicNodesFactory::YieldFrom(Span span, LangElement* expression) {
    return New<YieldFromEx>(span, As<Expression>(expression));
}
LangElement* BasicNodesFactory::Label(Span span, std::u16string_view name, Span nameSpan) {
    // The name is copied into the arena because the node keeps a view, and the caller's buffer
    // need not live as long as the tree. Goto does the same with its label.
    return New<LabelStmt>(span, arena_->CopyString(name), nameSpan);
}
LangElement* BasicNodesFactory::Goto(Span span, std::u16string_view label, Span labelSpan) {
    return New<GotoStmt>(span, arena_->CopyString(label), labelSpan);
}

// Expressions.

LangElement* BasicNodesFactory::EncapsedExpression(Span span, LangElement* expression, Tokens openDelimiter) {
    // The delimiter selects the node class: parentheses, braces or `${`. The quote tokens are not
    // accepted here and throw; they belong to StringEncapsedExpression, which in turn refuses
    // these three.
    Expression* inner = As<Expression>(expression);
    switch (openDelimiter) {
    case Tokens::T_LPAREN:
        return New<ParenthesisExpression>(span, inner);
    case Tokens::T_LBRACE:
        return New<BracesExpression>(span, inner);
    case Tokens::T_DOLLAR_OPEN_CURLY_BRACES:
        return New<DollarBracesExpression>(span, inner);
    default:
        throw ArgumentOutOfRangeException("openDelimiter");
    }
}
LangElement* BasicNodesFactory::StringEncapsedExpression(Span span, LangElement* expression, Tokens openDelimiter) {
    // Same scheme as EncapsedExpression, for double quotes, single quotes and backquotes.
    Expression* inner = As<Expression>(expression);
    switch (openDelimiter) {
    case Tokens::T_DOUBLE_QUOTES:
        return New<DoubleQuotedExpression>(span, inner);
    case Tokens::T_SINGLE_QUOTES:
        return New<SingleQuotedExpression>(span, inner);
    case Tokens::T_BACKQUOTE:
        return New<BackQuotedExpression>(span, inner);
    default:
        throw ArgumentOutOfRangeException("openDelimiter");
    }
}
LangElement* BasicNodesFactory::HeredocExpression(Span span, LangElement* expression, Tokens quote,
                                                  const HereDocTokenValue& heredoc) {
    // Removing the indentation replaced parts of a concatenation in place.
    if (expression && typeid(*expression) == typeid(ConcatEx)) {
        // The replaced parts are new to the concatenation, which was linked to its earlier parts
        // when it was made, so it is linked again to what it holds now. Other expressions need no
        // such step: they are linked as a whole to the node made below.
        auto* concat = static_cast<ConcatEx*>(expression);
        Link(concat, concat->Expressions());
    }
    std::u16string_view label = arena_->CopyString(heredoc.Label().View());
    // The quote around the label decides: `<<<'X'` gives a nowdoc, `<<<"X"` a heredoc with the
    // last argument true, and a bare `<<<X` a heredoc with it false.
    if (quote == Tokens::T_SINGLE_QUOTES)
        return New<NowDocExpression>(span, As<Expression>(expression), label);
    return New<HereDocExpression>(span, As<Expression>(expression), label, quote == Tokens::T_DOUBLE_QUOTES);
}
LangElement* BasicNodesFactory::Exit(Span span, LangElement* status) {
    return New<ExitEx>(span, As<Expression>(status));
}
LangElement* BasicNodesFactory::Eval(Span span, LangElement* code) {
    return New<EvalEx>(span, As<Expression>(code));
}
LangElement* BasicNodesFactory::Empty(Span span, LangElement* expression) {
    return New<EmptyEx>(span, As<Expression>(expression));
}
LangElement* BasicNodesFactory::Isset(Span span, NodeList variables) {
    // Same check as in Unset: faults are reported, and the node is made in any case.
    for (LangElement* variable : variables)
        CheckVarUse(variable);
    return New<IssetEx>(span, ToArray<Expression>(variables));
}
LangElement* BasicNodesFactory::Inclusion(Span span, bool conditional, IncludingEx::InclusionTypes kind,
                                          LangElement* target) {
    return New<IncludingEx>(span, conditional, kind, As<Expression>(target));
}

LangElement* BasicNodesFactory::Literal(Span span, const LiteralValue& value, std::u16string_view sourceText) {
    return ast::Literal::Create(*arena_, span, value, sourceText);
}
LangElement* BasicNodesFactory::Literal(Span span, int64_t value, std::u16string_view sourceText) {
    // The flags are read from the number as it was written, so the source text matters even though
    // the value is already known.
    auto* literal = New<LongIntLiteral>(span, value, ast::Literal::DetermineNumberLiteralFlags(sourceText));
    // An empty source text is stored as absent, not as an empty string.
    literal->SetSourceText(*arena_, sourceText.empty() ? std::nullopt : std::optional(sourceText));
    return literal;
}
LangElement* BasicNodesFactory::Literal(Span span, double value, std::u16string_view sourceText) {
    // Bit 0x01 is set for every double, on top of the flags read from the source text. The cast is
    // needed because `|` on small integer types yields an int.
    auto* literal = New<DoubleLiteral>(
        span, value, static_cast<uint8_t>(ast::Literal::DetermineNumberLiteralFlags(sourceText) | 0x01));
    literal->SetSourceText(*arena_, sourceText.empty() ? std::nullopt : std::optional(sourceText));
    return literal;
}

LangElement* BasicNodesFactory::BinaryOperation(Span span, Tokens operation, LangElement* left, LangElement* right) {
    auto* leftOperand = As<Expression>(left);
    auto* rightOperand = As<Expression>(right);
    // BinaryEx::Create picks the node class from the operation, so the operands are passed a
    // second time to be linked. An operand left out of that list would keep no parent.
    return Linked(BinaryEx::Create(*arena_, span, operation, leftOperand, rightOperand), leftOperand, rightOperand);
}
LangElement* BasicNodesFactory::UnaryOperation(Span span, Operations operation, LangElement* operand) {
    return New<UnaryEx>(span, operation, As<Expression>(operand));
}
LangElement* BasicNodesFactory::IncrementDecrement(Span span, LangElement* variable, bool increment, bool postfix) {
    // The two flags stand side by side and have the same type, so the compiler cannot notice a
    // swap: `increment` tells `++` from `--`, and `postfix` tells `$a++` from `++$a`.
    return New<IncDecEx>(span, increment, postfix, As<VariableUse>(variable));
}
LangElement* BasicNodesFactory::ConditionalEx(Span span, LangElement* condition, LangElement* whenTrue,
                                              LangElement* whenFalse) {
    return New<ast::ConditionalEx>(span, As<Expression>(condition), As<Expression>(whenTrue),
                                   As<Expression>(whenFalse));
}
LangElement* BasicNodesFactory::Concat(Span span, NodeList parts) {
    return New<ConcatEx>(span, ToArray<Expression>(parts));
}
LangElement* BasicNodesFactory::Assignment(Span span, LangElement* target, LangElement* value, Operations operation) {
    // Assignment by reference has a node class of its own, which therefore takes no operation. All
    // other assignments, plain or compound, keep theirs in the node.
    if (operation == Operations::AssignRef)
        return New<RefAssignEx>(span, As<VarLikeConstructUse>(target), As<Expression>(value));
    return New<ValueAssignEx>(span, operation, As<VarLikeConstructUse>(target), As<Expression>(value));
}

// The node covers only the name, not the object in front of it, so the name's place is counted
// back from the end of the span. For `$a->foo` at 0 with length 7 and no dollar the name has
// length 3 and starts at 4. For a plain `$foo` the dollar is added and the name fills the whole
// span.
LangElement* BasicNodesFactory::Variable(Span span, VariableName name, LangElement* object, bool hasDollar) {
    auto length = static_cast<int32_t>(name.View().size()) + (hasDollar ? 1 : 0);
    // Without this test the start computed below could lie before the start of the span.
    if (span.Length() < length)
        throw ArgumentException("start", "the span is shorter than the variable's name");
    Span nameSpan(span.End() - length, length);
    auto* instance = As<Expression>(object);
    return Linked(DirectVarUse::Create(*arena_, nameSpan, std::move(name), instance, hasDollar), instance);
}
LangElement* BasicNodesFactory::Variable(Span span, TypeRef* type, VariableName name) {
    auto length = static_cast<int32_t>(name.View().size());
    // The name of a static field is written with a dollar, hence the extra 1. For `A::$foo` at 0
    // with length 7 the name starts at 7 - 3 - 1 = 3 and has length 4. The span must end with the
    // name; the node keeps both spans.
    Span nameSpan(span.End() - length - 1, length + 1);
    return New<DirectStFldUse>(span, type, std::move(name), nameSpan);
}
LangElement* BasicNodesFactory::Variable(Span span, LangElement* nameExpression, LangElement* object) {
    return New<IndirectVarUse>(span, As<Expression>(nameExpression), As<Expression>(object));
}
LangElement* BasicNodesFactory::Variable(Span span, TypeRef* type, LangElement* nameExpression) {
    return New<IndirectStFldUse>(span, type, As<Expression>(nameExpression));
}
ForeachVar* BasicNodesFactory::ForeachVariable(Span, LangElement* target, bool byReference) {
    // An array target is a destructuring pattern. It is never taken by reference, so `byReference`
    // is ignored for it. Any other target has to be a variable.
    if (target && typeid(*target) == typeid(ArrayEx))
        return New<ForeachVar>(static_cast<ArrayEx*>(target), false);
    return New<ForeachVar>(As<VariableUse>(target), byReference);
}

// Type references.

TypeRef* BasicNodesFactory::TypeReference(Span span, const QualifiedName& className) {
    return New<ClassTypeRef>(span, className);
}
TypeRef* BasicNodesFactory::AliasedTypeReference(Span, const QualifiedName& name, TypeRef* original) {
    // The span is not used: the node is made from the translated name and the reference it
    // replaces.
    return New<TranslatedTypeRef>(name, original);
}
TypeRef* BasicNodesFactory::PrimitiveTypeReference(Span span, PrimitiveTypeRef::PrimitiveType type) {
    return New<PrimitiveTypeRef>(span, type);
}
TypeRef* BasicNodesFactory::ReservedTypeReference(Span span, ReservedTypeRef::ReservedType type) {
    return New<ReservedTypeRef>(span, type);
}
TypeRef* BasicNodesFactory::NullableTypeReference(Span span, LangElement* target) {
    return New<NullableTypeRef>(span, As<TypeRef>(target));
}
TypeRef* BasicNodesFactory::TypeReference(Span span, LangElement* expression) {
    return New<IndirectTypeRef>(span, As<Expression>(expression));
}
// Builds a union type. Entries that are really `null` or `false` are replaced by primitive types
// first, so `Foo|null` keeps `Foo` as a class and gets a primitive for its second entry. The work
// is done on a copy, which leaves the caller's list unchanged.
TypeRef* BasicNodesFactory::TypeReference(Span span, TypeRefList types) {
    std::vector<TypeRef*> entries(types.begin(), types.end());
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        TypeRef* entry = *it;
        // Null entries and all other kinds of type reference stay as they are. The null test must
        // come first, because typeid on a dereferenced null pointer throws.
        if (!entry || (typeid(*entry) != typeid(ClassTypeRef) && typeid(*entry) != typeid(TranslatedTypeRef)))
            continue;
        if (auto primitive = IsPHP8PrimitiveTypeName(entry))
            *it = New<PrimitiveTypeRef>(entry->Span(), *primitive);
    }
    // A single type gets no union around it. It is returned after the replacement, so a lone
    // `null` comes back as a primitive type.
    if (entries.size() == 1)
        return entries[0];
    return New<MultipleTypeRef>(span, arena_->NewArray(std::span<TypeRef* const>(entries)));
}
TypeRef* BasicNodesFactory::IntersectionTypeReference(Span span, TypeRefList types) {
    // A single type is returned as it is. Unlike in a union, `null` and `false` are not turned
    // into primitives here.
    if (types.size() == 1)
        return types[0];
    return New<IntersectionTypeRef>(span, arena_->NewArray(types));
}

LangElement* BasicNodesFactory::PseudoConstUse(Span span, PseudoConstUseTypes kind) {
    return New<ast::PseudoConstUse>(span, kind);
}
LangElement* BasicNodesFactory::ConstUse(Span span, const TranslatedQualifiedName& name) {
    return New<GlobalConstUse>(span, name);
}
LangElement* BasicNodesFactory::ClassConstUse(Span span, TypeRef* type, Name name, Span nameSpan) {
    return New<DirectClassConstUse>(span, type, VariableName(name.Value()), nameSpan);
}
LangElement* BasicNodesFactory::ClassConstUse(Span span, TypeRef* type, LangElement* nameExpression) {
    return New<IndirectClassConstUse>(span, type, As<Expression>(nameExpression));
}

LangElement* BasicNodesFactory::Call(Span span, const TranslatedQualifiedName& name, const CallSignature& signature,
                                     LangElement* object) {
    auto* instance = As<Expression>(object);
    // DirectFcnCall::Create makes the node, so the arguments in the signature and the object are
    // linked explicitly. The overloads below get this from New.
    return Linked(DirectFcnCall::Create(*arena_, span, name, signature, instance), signature, instance);
}
LangElement* BasicNodesFactory::Call(Span span, LangElement* nameExpression, const CallSignature& signature,
                                     LangElement* object) {
    return New<IndirectFcnCall>(span, As<Expression>(nameExpression), signature, As<Expression>(object));
}
LangElement* BasicNodesFactory::Call(Span span, Name name, Span nameSpan, const CallSignature& signature,
                                     TypeRef* type) {
    return New<DirectStMtdCall>(span, type, NameRef(nameSpan, std::move(name)), signature);
}
LangElement* BasicNodesFactory::Call(Span span, LangElement* nameExpression, const CallSignature& signature,
                                     TypeRef* type) {
    return New<IndirectStMtdCall>(span, type, As<Expression>(nameExpression), signature);
}
// Chooses between the operator and the function form. A signature without a valid span and with
// exactly one real argument, as for `clone $a`, becomes a unary operation on that argument. A
// valid signature span, several arguments or a placeholder lead to a call node, which receives
// only the start offset, or -1 when the span is invalid.
LangElement* BasicNodesFactory::Clone(Span span, const CallSignature& signature) {
    auto arguments = signature.Parameters();
    if (!signature.Span().IsValid() && arguments.size() == 1 && !arguments[0].IsPlaceholder())
        return New<UnaryEx>(span, Operations::Clone, arguments[0].Expression());
    return New<DirectFcnCall::CloneFcnCall>(span.IsValid() ? span.Start() : -1, signature);
}
// The result is a value and not a node, so a plain expression gets its parent later, when the
// signature is linked to its call. A named argument is different: it is wrapped in a node of its
// own, which is made here.
ActualParam BasicNodesFactory::ActualParameter(Span span, LangElement* expression, uint8_t flags,
                                               std::optional<VariableNameRef> name) {
    // An invalid span gives 0 here, whereas Clone above uses -1.
    int32_t start = span.IsValid() ? span.Start() : 0;
    if (name)
        return ActualParam(start, New<NamedArgument>(NamedArgument{As<Expression>(expression), *name}), flags);
    return ActualParam(start, As<Expression>(expression), flags);
}

LangElement* BasicNodesFactory::NewArray(Span span, std::span<const ast::ArrayItem> items, bool keyword) {
    // A list in which every item is empty is stored as no items at all, so a single empty item for
    // `[]` does not count as an element. If one item is filled, the empty ones stay, since they
    // hold a place. Items are copied into the arena because the node outlives the caller's list.
    auto kept = IsAllNull(items) ? std::span<const ast::ArrayItem>() : arena_->NewArray(items);
    // The flag is inverted on the way: Create receives true when the `array` keyword was not used.
    // Linking uses `kept`, the items that the node really holds.
    return Linked(ArrayEx::CreateArray(*arena_, span, kept, !keyword), kept);
}
LangElement* BasicNodesFactory::ArrayItem(Span span, bool braces, LangElement* array, LangElement* index) {
    if (braces)
        return New<ItemUse::ComplexItemUse>(span, As<Expression>(array), As<Expression>(index));
    return New<ItemUse::SimpleItemUse>(span, As<Expression>(array), As<Expression>(index));
}
// Like the two creators below, returns a plain value that has no parent to offer. The key and
// value are linked when NewArray or List takes the item in. The key may be null, but the value may
// not.
ast::ArrayItem BasicNodesFactory::ArrayItemValue(Span, LangElement* key, LangElement* value) {
    if (!value)
        throw ArgumentNullException("value");
    return ast::ArrayItem::CreateValue(As<Expression>(key), As<Expression>(value));
}
ast::ArrayItem BasicNodesFactory::ArrayItemRef(Span, LangElement* key, LangElement* variable) {
    if (!variable)
        throw ArgumentNullException("value");
    // A reference needs something to refer to, so the target is converted to a variable and not to
    // any expression.
    return ast::ArrayItem::CreateRef(As<Expression>(key), As<VariableUse>(variable));
}
ast::ArrayItem BasicNodesFactory::ArrayItemSpread(Span, LangElement* expression) {
    if (!expression)
        throw ArgumentNullException("value");
    return ast::ArrayItem::CreateSpread(As<Expression>(expression));
}
LangElement* BasicNodesFactory::New(Span span, TypeRef* type, std::optional<std::span<const ActualParam>> arguments,
                                    Span argumentsSpan) {
    // No argument list and an empty one are kept apart: `new A` gets the empty signature, while
    // `new A()` gets one with zero arguments and the span of its parentheses.
    CallSignature signature =
        arguments ? CallSignature(arena_->NewArray(*arguments), argumentsSpan) : CallSignature::Empty();
    return New<NewEx>(span, type, signature);
}
LangElement* BasicNodesFactory::InstanceOf(Span span, LangElement* expression, TypeRef* type) {
    return New<InstanceOfEx>(span, As<Expression>(expression), type);
}
LangElement* BasicNodesFactory::List(Span span, std::span<const ast::ArrayItem> items, bool keyword) {
    // Items are reduced as in NewArray: a list of nothing but gaps is stored empty, while in
    // `list(, $b)` the gap stays, so that `$b` keeps its index 1.
    auto kept = IsAllNull(items) ? std::span<const ast::ArrayItem>() : arena_->NewArray(items);
    return Linked(ArrayEx::CreateList(*arena_, span, kept, !keyword), kept);
}
LangElement* BasicNodesFactory::Shell(Span span, LangElement* command) {
    return New<ShellEx>(span, As<Expression>(command));
}
LangElement* BasicNodesFactory::Match(Span span, LangElement* value, NodeList arms) {
    return New<MatchEx>(span, As<Expression>(value), ToArray<ast::MatchArm>(arms));
}
LangElement* BasicNodesFactory::MatchArm(Span span, NodeList conditions, LangElement* body) {
    return New<ast::MatchArm>(span, ToArray<Expression>(conditions), As<Expression>(body));
}
LangElement* BasicNodesFactory::Attribute(Span, TypeRef* type, const CallSignature& signature) {
    return New<AttributeElement>(type, signature);
}
LangElement* BasicNodesFactory::AttributeGroup(Span span, std::optional<NodeList> attributes) {
    // A missing list is an error, but a list that is present and empty is accepted.
    if (!attributes)
        throw ArgumentNullException("attributes");
    return New<ast::AttributeGroup>(span, ToArray<AttributeElement>(*attributes));
}
LangElement* BasicNodesFactory::PHPDoc(Span, PHPDocBlock* block) {
    return New<PHPDocStmt>(block);
}

PHPDocBlock* BasicNodesFactory::CreateDocBlock(Span span, std::u16string_view text) {
    // The block's constructor sets its extent to its span and keeps its own
    // copy of the text until it is parsed: no second copy in the arena.
    return New<PHPDocBlock>(span, text);
}

} // namespace quorvale::php::syntax
