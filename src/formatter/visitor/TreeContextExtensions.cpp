/*
 * Answers questions about the place being formatted by reading the scope stack, where index 0 is
 * the innermost entry and i + 1 encloses i. Some answers come from the category lists, others from
 * a walk outwards or from the spans of the elements themselves. Header tests hand back a span
 * through an out parameter, which is invalid when they fail. Line tests go through
 * GetLineFromPosition and so depend on the context's line breaks, which the first such query may
 * build.
 */
#include "formatter/visitor/TreeContextExtensions.h"

#include "formatter/helpers/SpanUtils.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/lexer/TokensBuffer.h"
#include "syntax/query/QueryExtensions.h"
#include "text/TextUtils.h"

#include <typeinfo>

namespace quorvale::php::formatter::visitor {

using namespace syntax::ast;
using helpers::SpanUtils;
using syntax::Span;
using syntax::Tokens;

// Compares node addresses, so dummies and conditional branches can be looked up as well as tree
// elements. The result points into the stack, so it must be used before the next push or pop.
const ScopeEntry* TreeContextExtensions::GetElementAfter(const TreeContext* context, const AstNode* element) {
    if (!context)
        throw ArgumentNullException("context");
    if (!element)
        throw ArgumentNullException("element");
    const auto& stack = context->Scope();
    for (int32_t i = 0; i < stack.Count(); ++i)
        if (stack[i].Node == element)
            return i > 0 ? &stack[i - 1] : nullptr;
    return nullptr;
}

bool TreeContextExtensions::LeavesScope(const ScopeStack<ScopeEntry>& stack, int32_t i) {
    const ScopeEntry& entry = stack[i];
    // The inside of a block is a boundary only when the block it stands for is an anonymous class;
    // the insides of other blocks let the walk go on.
    if (entry.Kind == DummyKind::InsideBlockStmt) {
        auto* inside = static_cast<DummyInsideBlockStmt*>(entry.Node);
        return inside->OriginalBlock() && NodeCast<AnonymousTypeDecl>(inside->OriginalBlock());
    }
    if (!entry.Element || !NodeCast<BlockStmt>(entry.Element) || i + 1 >= stack.Count())
        return false;
    // A block is a closure's body only if the closure is the very next entry outwards. Arrow
    // functions also pass the lambda cast, so they are ruled out separately and do not stop the
    // walk.
    LangElement* outer = stack[i + 1].Element;
    return NodeCast<LambdaFunctionExpr>(outer) && !NodeCast<ArrowFunctionExpr>(outer);
}

bool TreeContextExtensions::IsAtFunctionDeclHeaderBounds(const TreeContext& context) {
    ScopeEntry top = context.Scope().FirstOrDefault();
    // Only the top entry counts. A closure's header can sit under the same dummy kinds, hence the
    // second test.
    return (top.Kind == DummyKind::FunctionDeclHeader || top.Kind == DummyKind::MethodDeclHeader) &&
           !IsInLambdaFunctionHeader(context);
}

namespace {
bool IsAnonymousNew(const LangElement* element) {
    auto* create = NodeCast<NewEx>(element);
    return create && NodeCast<AnonymousTypeRef>(create->ClassNameRef());
}
} // namespace

// Accepts two shapes at the top of the stack: the anonymous class creation itself, or a return
// statement whose expression is one. For the return, the span covers the creation only and leaves
// out the return keyword.
bool TreeContextExtensions::IsInAnonymousClassStatement(const TreeContext& context, Span& span) {
    span = Span::Invalid();
    ScopeEntry top = context.Scope().FirstOrDefault();
    LangElement* expression = nullptr;
    if (IsAnonymousNew(top.Element))
        expression = top.Element;
    else if (auto* jump = NodeCast<JumpStmt>(top.Element);
             jump && jump->Type() == JumpStmt::Types::Return && IsAnonymousNew(jump->Expression()))
        expression = jump->Expression();
    if (!expression || !expression->Span().IsValid())
        return false;
    span = expression->Span();
    return true;
}

bool TreeContextExtensions::IsInEncapsedExpression(const TreeContext& context) {
    return context.CategoryCount(TreeContext::Category::Encapsed) > 0;
}

// The innermost expression, use statement or property decides alone. An argument that fits on one
// line gives true even when the call around it spans three.
bool TreeContextExtensions::IsInSingleLineExpression(const TreeContext& context) {
    const auto& stack = context.Scope();
    for (int32_t i = 0; i < stack.Count(); ++i) {
        LangElement* element = stack[i].Element;
        if (!element ||
            !(element->AsExpression() || NodeCast<UseStatement>(element) || NodeCast<PropertyDecl>(element)))
            continue;
        Span span = element->Span();
        const syntax::ILineBreaks* lines = context.LineBreaks();
        if (!span.IsValid() || !lines)
            return false;
        return GetLineFromPosition(context, span.Start()) == GetLineFromPosition(context, SpanUtils::End(span));
    }
    return false;
}

// Compares the exact runtime type, so a class derived from ColonBlockStmt does not count.
bool TreeContextExtensions::IsColonBlock(const LangElement* element) {
    return element && typeid(*element) == typeid(ColonBlockStmt);
}

// The innermost statement must itself be the colon block; inside a statement nested in that block
// the answer is false.
bool TreeContextExtensions::IsInColonBlock(const TreeContext& context) {
    return IsColonBlock(Get<Statement>(context));
}

// Turns a position into a line without failing on bad input: a negative position or a missing
// table gives 0, and a position past the text gives Count() + 1. With a text length of 40,
// position 40 is still looked up and 41 is not. The bounds are checked before the position is
// narrowed to int32_t.
int32_t TreeContextExtensions::GetLineFromPosition(const TreeContext& context, int64_t position) {
    if (position < 0)
        return 0;
    const syntax::ILineBreaks* lines = context.LineBreaks();
    if (!lines)
        return 0;
    if (position > lines->TextLength())
        return lines->Count() + 1;
    return syntax::TextUtils::GetLineFromPosition(*lines, static_cast<int32_t>(position));
}

bool TreeContextExtensions::IsMultiline(const TreeContext& context, Span span) {
    if (!span.IsValid())
        return false;
    return GetLineFromPosition(context, span.Start()) != GetLineFromPosition(context, SpanUtils::End(span));
}

// Finds what stands to the left of a member use: the type for static forms, the array for an item
// access, the name expression for an indirect call with no object, and otherwise the object. For
// `$a->b()[0]` the target of the item is the call, and the target of the call is `$a`.
bool TreeContextExtensions::IsMemberOf(LangElement* element, LangElement*& target) {
    target = nullptr;
    auto* use = NodeCast<VarLikeConstructUse>(element);
    if (!use)
        return false;
    if (auto* call = NodeCast<StaticMtdCall>(element))
        target = call->TargetType();
    else if (auto* field = NodeCast<StaticFieldUse>(element))
        target = field->TargetType();
    else if (auto* constant = NodeCast<ClassConstUse>(element))
        target = constant->TargetType();
    else if (auto* indirect = NodeCast<IndirectFcnCall>(element); indirect && !indirect->IsMemberOf())
        target = indirect->NameExpr();
    else if (auto* item = NodeCast<ItemUse>(element))
        target = item->Array();
    else
        target = use->IsMemberOf();
    return target != nullptr;
}

// The narrower form of IsMemberOf: only the three static forms have a target here, and it keeps
// its TypeRef type.
bool TreeContextExtensions::HasTargetType(LangElement* element, TypeRef*& target) {
    target = nullptr;
    if (auto* call = NodeCast<StaticMtdCall>(element))
        target = call->TargetType();
    else if (auto* field = NodeCast<StaticFieldUse>(element))
        target = field->TargetType();
    else if (auto* constant = NodeCast<ClassConstUse>(element))
        target = constant->TargetType();
    return target != nullptr;
}

// Follows targets leftwards from a until b turns up. In `$a->b->c`, starting at c, it compares b
// and then `$a`. The starting element is not compared with b, so passing the same element twice
// gives false unless its chain leads back to it.
bool TreeContextExtensions::IsChainedMemberOf(LangElement* a, LangElement* b) {
    if (!a || !b)
        return false;
    // A member chain is a list; the walk is a loop.
    for (LangElement* target = nullptr; IsMemberOf(a, target); a = target)
        if (target == b)
            return true;
    return false;
}

// Climbs from the top entry for as long as the entry outside has the current one as its target, so
// use ends up as the outermost link. Standing on `$a` in `$a->b->c`, it is first the use of b and
// then that of c. An argument is not the target of its call, so the climb stops there, as it does
// at a dummy.
bool TreeContextExtensions::IsInMemberUse(const TreeContext& context, VarLikeConstructUse*& use) {
    use = nullptr;
    const auto& stack = context.Scope();
    if (stack.Count() == 0)
        return false;
    LangElement* previous = stack[0].Element;
    for (int32_t i = 1; i < stack.Count() && previous; ++i) {
        LangElement* next = stack[i].Element;
        LangElement* target = nullptr;
        if (!next || !IsMemberOf(next, target) || target != previous)
            break;
        use = NodeCast<VarLikeConstructUse>(next);
        previous = next;
    }
    return use != nullptr;
}

// Gives four constructs one common form: unset and isset copy their lists, while empty and eval
// wrap their single operand. Other elements give an empty vector.
std::vector<Expression*> TreeContextExtensions::GetVarList(LangElement* element) {
    if (auto* unset = NodeCast<UnsetStmt>(element))
        return {unset->VarList().begin(), unset->VarList().end()};
    if (auto* isset = NodeCast<IssetEx>(element))
        return {isset->VarList().begin(), isset->VarList().end()};
    if (auto* empty = NodeCast<EmptyEx>(element))
        return {empty->Expression()};
    if (auto* eval = NodeCast<EvalEx>(element))
        return {eval->Code()};
    return {};
}

// Scans the parent's children and remembers the one before. Null can mean a first child, a missing
// parent, or an element that the query does not list.
LangElement* TreeContextExtensions::GetPreviousSibling(LangElement* element) {
    if (!element || !element->ContainingElement())
        return nullptr;
    LangElement* previous = nullptr;
    for (LangElement* child : syntax::query::QueryExtensions::Children(element->ContainingElement())) {
        if (child == element)
            return previous;
        previous = child;
    }
    return nullptr;
}

bool TreeContextExtensions::IsInLambdaFunctionHeader(const TreeContext& context) {
    if (context.CategoryCount(TreeContext::Category::Closure) == 0)
        return false;
    int32_t at = context.CategoryIndex(TreeContext::Category::Closure, 0);
    // Index 0 means that nothing has been pushed inside the closure yet, so there is no entry at -
    // 1 to read.
    if (at == 0)
        return false;
    // The entry directly inside the closure tells header from body: with the closure at index 2,
    // index 1 is either the header dummy or something else, such as the body block.
    DummyKind inside = context.Scope()[at - 1].Kind;
    return inside == DummyKind::TypeDeclHeader || inside == DummyKind::MethodDeclHeader ||
           inside == DummyKind::FunctionDeclHeader;
}

bool TreeContextExtensions::IsInAnonymousType(const TreeContext& context, Span& span) {
    span = Span::Invalid();
    // Only the innermost creation is examined, so an ordinary `new` inside an anonymous class
    // hides the class and gives false.
    NewEx* create = Get<NewEx>(context);
    if (!create || !NodeCast<AnonymousTypeRef>(create->ClassNameRef()) || !create->Span().IsValid())
        return false;
    span = create->Span();
    return true;
}

bool TreeContextExtensions::IsInAttributeGroup(const TreeContext& context, Span& span) {
    span = Span::Invalid();
    AttributeGroup* group = Get<AttributeGroup>(context);
    if (!group || !group->Span().IsValid())
        return false;
    span = group->Span();
    return true;
}

bool TreeContextExtensions::IsInForHeader(const TreeContext& context, Span& span) {
    // A statement nested in the body becomes the innermost one and hides the loop. The while,
    // foreach and switch tests follow the same rule.
    auto* statement = NodeCast<ForStmt>(Get<Statement>(context));
    span = statement ? statement->HeaderSpan() : Span::Invalid();
    return statement != nullptr;
}

bool TreeContextExtensions::IsInWhileHeader(const TreeContext& context, Span& span) {
    auto* statement = NodeCast<WhileStmt>(Get<Statement>(context));
    span = statement ? statement->ConditionSpan() : Span::Invalid();
    return statement != nullptr;
}

bool TreeContextExtensions::IsInForeachHeader(const TreeContext& context, Span& span) {
    auto* statement = NodeCast<ForeachStmt>(Get<Statement>(context));
    if (!statement) {
        span = Span::Invalid();
        return false;
    }
    Span whole = statement->Span();
    Span body = statement->Body() ? statement->Body()->Span() : Span::Invalid();
    // The header reaches from the start of the statement to the start of its body: a statement at
    // 10 with its body at 40 gives 10 to 40. Without a valid body span it extends to the end of
    // the statement.
    span = SpanUtils::FromBounds(whole.Start(), body.IsValid() ? body.Start() : SpanUtils::End(whole));
    return true;
}

bool TreeContextExtensions::IsInConditionHeader(const TreeContext& context, Span span, Span& header) {
    header = Span::Invalid();
    auto* statement = NodeCast<IfStmt>(Get<Statement>(context));
    if (!statement)
        return false;
    // Branches form a linked list, and the first one whose condition contains span supplies the
    // header.
    for (ConditionalStmt* branch = statement->Conditions(); branch; branch = branch->Next())
        if (SpanUtils::Contains(branch->ConditionSpan(), span)) {
            header = branch->ConditionSpan();
            return true;
        }
    return false;
}

bool TreeContextExtensions::IsInSwitchHeader(const TreeContext& context, Span& span) {
    auto* statement = NodeCast<SwitchStmt>(Get<Statement>(context));
    span = statement ? statement->ValueSpan() : Span::Invalid();
    return statement != nullptr;
}

bool TreeContextExtensions::IsInCatchHeader(const TreeContext& context, Span span, Span& header) {
    header = Span::Invalid();
    auto* statement = NodeCast<TryStmt>(Get<Statement>(context));
    if (!statement)
        return false;
    for (CatchItem* item : statement->Catches()) {
        if (!item)
            continue;
        // The header ends at the variable's name or, in a catch without a variable, at the type.
        // An item that has neither gives no end and is skipped.
        Span end = item->Variable() ? item->Variable()->NameSpan()
                                    : (item->TargetType() ? item->TargetType()->Span() : Span::Invalid());
        if (!end.IsValid())
            continue;
        Span candidate = SpanUtils::FromBounds(item->Span().Start(), SpanUtils::End(end));
        if (SpanUtils::Contains(candidate, span)) {
            header = candidate;
            return true;
        }
    }
    return false;
}

bool TreeContextExtensions::IsInStmntHeader(const TreeContext& context, Span span, Span& header) {
    // Each helper overwrites header, even when it fails. The chain stops at the first success, so
    // a later helper cannot reset the span just found.
    return IsInForHeader(context, header) || IsInWhileHeader(context, header) ||
           IsInConditionHeader(context, span, header) || IsInForeachHeader(context, header) ||
           IsInSwitchHeader(context, header) || IsInCatchHeader(context, span, header);
}

// Drops whatever stands before the name: for `$a->foo(1)` the result covers `foo(1)`.
Span TreeContextExtensions::GetFunctionCallRPart(const FunctionCall& call) {
    Span name = call.NameSpan();
    Span whole = call.Span();
    if (!name.IsValid() || !whole.IsValid())
        return Span::Invalid();
    return SpanUtils::FromBounds(name.Start(), SpanUtils::End(whole));
}

// Covers the part up to the end of the assigned name, including anything before it in the node.
// For `$x = 5` that is `$x`. Other kinds of node leave end invalid and so give an invalid span.
Span TreeContextExtensions::GetFullLValueSpan(const LangElement* node) {
    if (!node)
        return Span::Invalid();
    Span whole = node->Span();
    Span end = Span::Invalid();
    if (auto* assign = NodeCast<AssignEx>(node))
        end = assign->Target() ? assign->Target()->Span() : Span::Invalid();
    else if (auto* constant = NodeCast<ConstantDecl>(node))
        end = constant->NameSpan();
    else if (auto* enumCase = NodeCast<EnumCaseDecl>(node))
        end = enumCase->Name().Span();
    else if (auto* field = NodeCast<FieldDecl>(node))
        end = field->NameSpan();
    if (!whole.IsValid() || !end.IsValid())
        return Span::Invalid();
    return SpanUtils::FromBounds(whole.Start(), SpanUtils::End(end));
}

// The start is a real position but the length is a measured width, as each whitespace token counts
// as one character. The text `public   static ` takes 16 characters in the source and gives 6 + 1
// + 6 + 1 = 14, so the end of the span need not match the source.
Span TreeContextExtensions::GetFieldModifierSpan(const FieldDecl& property, codesense::parser::TokensBuffer* tokens) {
    auto* list = NodeCast<FieldDeclList>(property.ContainingElement());
    Span name = property.NameSpan();
    if (!list || !tokens || !list->Span().IsValid() || !name.IsValid())
        return Span::Invalid();
    int64_t length = 0;
    for (const auto& token : tokens->GetTokens(SpanUtils::FromBounds(list->Span().Start(), name.Start()))) {
        // Keeps the name itself, and anything after it, out of the sum.
        if (token.Span.Start() >= name.Start())
            break;
        length += token.Token == Tokens::T_WHITESPACE ? 1 : token.Span.Length();
    }
    return SpanUtils::SafeSpan(list->Span().Start(), length);
}

int32_t TreeContextExtensions::GetFullLValueLength(const MatchArm& arm, const TreeContext& context) {
    auto conditions = arm.Conditions();
    if (conditions.empty())
        return 7;
    Span combined = Span::Invalid();
    // Goes backwards from the last condition and joins those that share its line, so the result is
    // the width of the last line of conditions. With `1, 2,` on one line and `3, 4` on the next,
    // it starts at 4, adds 3 and stops at 2, giving 4 characters.
    for (std::size_t i = conditions.size(); i-- > 0;) {
        Span span = conditions[i] ? conditions[i]->Span() : Span::Invalid();
        // A condition without a valid span is passed over and does not end the run; if none is
        // valid, the result is 0.
        if (!span.IsValid())
            continue;
        if (!combined.IsValid()) {
            combined = span;
            continue;
        }
        if (GetLineFromPosition(context, SpanUtils::End(span)) != GetLineFromPosition(context, combined.Start()))
            break;
        combined = SpanUtils::SafeCombineSpan(span, combined);
    }
    return combined.IsValid() ? combined.Length() : 0;
}

int32_t TreeContextExtensions::GetOperatorLength(Operations operation) {
    // Measures the operator as text, by way of its token: one written `===` gives 3.
    return static_cast<int32_t>(
        syntax::SyntaxFacts::GetTokenText(syntax::SyntaxFacts::GetOperationToken(operation)).size());
}

} // namespace quorvale::php::formatter::visitor
