/*
 * Works out and prints the indentation of a line that continues an expression begun on an earlier
 * line. IndentExprLine has DetermineIndentExpressionLevel walk the scope stack from the innermost
 * entry outward, adding a level whenever the line of the counted constructs changes. It then takes
 * one level off when IsAtBounds finds that the token belongs to the edge of a construct and not to
 * its inside. The child lists that SiblingsOf builds stay cached between calls under the parent's
 * pointer, so the tree must keep its shape while this object is in use.
 */
#include "formatter/SingleExprIndentComposer.h"

#include "formatter/helpers/SpanUtils.h"
#include "formatter/visitor/TreeContextExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/query/QueryExtensions.h"
#include "text/Exceptions.h"

namespace quorvale::php::formatter {

using namespace syntax::ast;
using helpers::SpanUtils;
using syntax::Span;
using syntax::Tokens;
using visitor::DummyKind;
using visitor::ScopeEntry;
using visitor::TreeContext;
using visitor::TreeContextExtensions;

namespace {

/// Children lists kept for the run; past this many pointers the cache starts over.
constexpr std::size_t MaxCachedChildren = std::size_t(1) << 22;

// The tokens that can be a call's name, its parentheses or the operators leading to it. IsAtBounds
// runs its call and call-like checks for these alone, so a token missing here skips both.
bool IsCallToken(Tokens token) noexcept {
    switch (token) {
    case Tokens::T_LPAREN:
    case Tokens::T_RPAREN:
    case Tokens::T_STRING:
    case Tokens::T_STATIC:
    case Tokens::T_OBJECT_OPERATOR:
    case Tokens::T_NULLSAFE_OBJECT_OPERATOR:
    case Tokens::T_DOUBLE_COLON:
    case Tokens::T_NS_SEPARATOR:
        return true;
    default:
        return false;
    }
}

// Ends are exclusive: 3 to 5 and 5 to 8 do not overlap. An invalid span overlaps nothing, so the
// negated tests in IsAtBounds answer true for it.
bool Overlaps(Span a, Span b) noexcept {
    return a.IsValid() && b.IsValid() && a.Start() < SpanUtils::End(b) && b.Start() < SpanUtils::End(a);
}

// No outer element counts as a match, while a missing inner one fails against a real outer.
// IsAtBounds passes the innermost expression as the outer: the test then fails as soon as the
// token sits in an expression smaller than the construct.
bool Within(const LangElement* inner, const LangElement* outer) {
    return !outer || (inner && SpanUtils::Contains(outer->Span(), inner->Span()));
}

// Null entries in the list are skipped.
bool InAnyOf(const std::vector<Expression*>& list, Span span) {
    for (const Expression* item : list)
        if (item && SpanUtils::Contains(item->Span(), span))
            return true;
    return false;
}

bool InArguments(const CallSignature& signature, Span span) {
    for (const ActualParam& parameter : signature.Parameters())
        if (SpanUtils::Contains(parameter.Span(), span))
            return true;
    return false;
}

// Touching counts as before: a comment ending at 12 stands before an element starting at 12. A
// null element or an invalid span on either side gives false.
bool Before(Span span, const LangElement* element) {
    return element && element->Span().IsValid() && span.IsValid() && SpanUtils::End(span) <= element->Span().Start();
}

// Arrow functions are left out, so the level walk goes on outward through them instead of
// stopping.
bool IsClosure(const LangElement* element) {
    return NodeCast<LambdaFunctionExpr>(element) && !NodeCast<ArrowFunctionExpr>(element);
}

/// A token of an arrow function's parameters or return type: those lines
/// count the function as a construct, as a call's argument lines count the
/// call. Its body does not.
bool InArrowHeading(const LangElement* element, Span token) {
    auto* arrow = NodeCast<ArrowFunctionExpr>(element);
    return arrow && SpanUtils::Contains(arrow->HeadingSpan(), token);
}

/// The innermost expression on the scope stack.
LangElement* InnermostExpression(const TreeContext& context) {
    // Index 0 is the innermost entry, so the first hit is the answer. Without an expression on the
    // stack the result is null, which Within accepts as enclosing anything.
    const auto& stack = context.Scope();
    for (int32_t i = 0; i < stack.Count(); ++i)
        if (stack[i].Element && stack[i].Element->AsExpression())
            return stack[i].Element;
    return nullptr;
}

} // namespace

SingleExprIndentComposer::SingleExprIndentComposer(visitor::TreeContext* context, IFormattingComposer* inner,
                                                   IWhiteSpaceService* whiteSpace, settings::IFormatSettings* settings,
                                                   int32_t tabSize)
    : ExprIndentComposer(context, inner, whiteSpace, tabSize) {
    if (!settings)
        throw ArgumentNullException("settings");
}

int32_t SingleExprIndentComposer::UpdateLineBasedOnPreviousSiblingsPlain(int32_t line, LangElement* element,
                                                                         const LineOf& lineOf) {
    for (LangElement* sibling = TreeContextExtensions::GetPreviousSibling(element); sibling;
         sibling = TreeContextExtensions::GetPreviousSibling(sibling)) {
        Span span = sibling->Span();
        if (span.IsValid() && lineOf(SpanUtils::End(span)) == line)
            line = lineOf(span.Start());
    }
    return line;
}

const SingleExprIndentComposer::Siblings& SingleExprIndentComposer::SiblingsOf(LangElement* parent) {
    auto found = siblings_.find(parent);
    if (found != siblings_.end())
        return found->second;
    // The limit is tested before the new list goes in, so the total can pass it by one list.
    // Clearing here also invalidates references handed out by earlier calls; use a returned
    // reference before calling this method again.
    if (cachedChildren_ > MaxCachedChildren) {
        siblings_.clear();
        cachedChildren_ = 0;
    }
    Siblings& entry = siblings_[parent];
    entry.Children = syntax::query::QueryExtensions::Children(parent);
    for (std::size_t i = 0; i < entry.Children.size(); ++i)
        entry.Index.emplace(entry.Children[i], static_cast<int32_t>(i));
    // The extra one makes parents without children count towards the limit too.
    cachedChildren_ += entry.Children.size() + 1;
    return entry;
}

int32_t SingleExprIndentComposer::UpdateCurrentLineBasedOnPreviousSiblings(int32_t line, LangElement* element,
                                                                           const LineOf& lineOf) {
    // Array value entries on the scope stack can come with a null element; the line is then
    // returned unchanged.
    if (!element || !element->ContainingElement())
        return line;
    const Siblings& siblings = SiblingsOf(element->ContainingElement());
    auto at = siblings.Index.find(element);
    if (at == siblings.Index.end())
        return line;
    for (int32_t i = at->second - 1; i >= 0; --i) {
        Span span = siblings.Children[static_cast<std::size_t>(i)]->Span();
        // A sibling without a position says nothing about lines, so it is passed over and does not
        // end the walk.
        if (!span.IsValid())
            continue;
        if (lineOf(SpanUtils::End(span)) != line)
            break;
        line = lineOf(span.Start());
    }
    return line;
}

int32_t SingleExprIndentComposer::DetermineIndentExpressionLevel(int32_t startLine, Span tokenSpan) {
    const auto& stack = Context()->Scope();
    LineOf lineOf = [this](int64_t position) { return GetLineFromPosition(position); };
    int32_t level = 1, lastLine = -1, currentLine = 0;
    bool hasMemberLine = false, first = true;
    int32_t memberLine = 0;
    const ScopeEntry* previous = nullptr;
    for (int32_t i = 0; i < stack.Count(); ++i) {
        const ScopeEntry& entry = stack[i];
        LangElement* element = entry.Element;
        // Stopping at a closure depends on having come out of its body block. A token in the
        // parameter list has no such block directly below the closure, so its walk goes on to the
        // constructs outside.
        LangElement* previousElement = previous ? previous->Element : nullptr;
        // A closure's body, or an anonymous class's inside, starts afresh.
        if (NodeCast<BlockStmt>(previousElement) && IsClosure(element))
            break;
        if (auto* inside = entry.As<visitor::DummyInsideBlockStmt>();
            inside && NodeCast<AnonymousTypeDecl>(inside->OriginalBlock()))
            break;
        LangElement* owner = nullptr;
        bool hasOwner = element && TreeContextExtensions::IsMemberOf(element, owner);
        bool counts =
            hasOwner || entry.Kind == DummyKind::InsideArrayValueWithIndex ||
            (element && (NodeCast<ArrayEx>(element) || NodeCast<MatchEx>(element) || NodeCast<FunctionCall>(element) ||
                         NodeCast<NewEx>(element) || NodeCast<ParenthesisExpression>(element) ||
                         NodeCast<AttributeGroup>(element) || InArrowHeading(element, tokenSpan)));
        if (!counts) {
            // Skipped entries still become the previous one, because the owner tests compare with
            // the entry directly inside, counted or not.
            previous = &entry;
            continue;
        }
        // A token inside the object part of a member access does not count the access.
        if (hasOwner && owner == previousElement && owner && !first) {
            // Only while nothing has been counted yet may an access be counted from its object's
            // side. Later ones are skipped, or an inner construct in the object part would gain a
            // level from the member that follows it.
            previous = &entry;
            continue;
        }
        first = false;
        if (hasOwner && owner != previousElement) {
            LangElement* root = owner;
            for (LangElement* next = nullptr; TreeContextExtensions::IsMemberOf(root, next);)
                root = next;
            Span rootSpan = root->Span();
            if (rootSpan.IsValid()) {
                memberLine = GetLineFromPosition(rootSpan.Start());
                hasMemberLine = true;
            }
        }
        // A call is placed by its name, not by its span, which for a member call may start at the
        // object several lines earlier. If no position is found, the construct keeps the line of
        // the one counted before it.
        int64_t position = -1;
        if (auto* call = NodeCast<FunctionCall>(element); call && call->NameSpan().IsValid())
            position = call->NameSpan().Start();
        else if (auto* variable = NodeCast<DirectVarUse>(element); variable && variable->NameSpan().IsValid())
            position = variable->NameSpan().Start();
        else if (element && element->Span().IsValid())
            position = element->Span().Start();
        else if (auto* value = entry.As<visitor::DummyInsideArrayValueWithIndex>(); value && value->Span().IsValid())
            position = value->Span().Start();
        if (position >= 0) {
            currentLine = GetLineFromPosition(position);
            currentLine = UpdateCurrentLineBasedOnPreviousSiblings(currentLine, element, lineOf);
            // A member use after a multi-line object whose closing bracket
            // starts this line (`)->then(`, `])->a()->b(`): that line stands
            // at the level of the line where the object was opened.
            for (LangElement* object = hasOwner && LineStartsWithClose(currentLine) ? owner : nullptr; object;) {
                Span objectSpan = object->Span();
                // The object has to end on the line in question; otherwise the closing bracket at
                // the line's start is not its own and the line is left alone.
                if (!objectSpan.IsValid() || lineOf(SpanUtils::End(objectSpan)) != currentLine)
                    break;
                int64_t opened = objectSpan.Start();
                if (auto* call = NodeCast<FunctionCall>(object); call && call->NameSpan().IsValid())
                    opened = call->NameSpan().Start();
                if (lineOf(opened) < currentLine) {
                    currentLine = lineOf(opened);
                    break;
                }
                // This object opened on the same line, as `->a()` does in `])->a()->b()`, so the
                // object it hangs on is tried next.
                LangElement* inner = nullptr;
                object = TreeContextExtensions::IsMemberOf(object, inner) ? inner : nullptr;
            }
        }
        // Constructs that share a line add one level together: in `foo([` the array raises the
        // level to 2 and the call leaves it there, so the elements are indented once and not
        // twice.
        if (currentLine != lastLine) {
            ++level;
            lastLine = currentLine;
        }
        if (hasMemberLine) {
            if (memberLine != lastLine) {
                ++level;
                lastLine = memberLine;
            }
            // The root line is used up by the construct that set it and must not be counted again
            // for the next one outward.
            hasMemberLine = false;
        }
        previous = &entry;
    }
    // The line counted last: a member chain's root on the construct's first
    // line makes the chain's lines continue that line.
    return lastLine == startLine ? level - 1 : level;
}

// Tells whether the token stands at the edge of a construct, such as a call's name or closing
// parenthesis. The early returns all give true, so the order of the checks does not affect the
// answer, and an added check can only lower the indentation of a line. In a call split over three
// lines, the argument falls through to false and keeps level 1, while `)` gives true and drops to
// 0.
bool SingleExprIndentComposer::IsAtBounds(Tokens token, Span span) const {
    const TreeContext& context = *Context();
    LangElement* innermost = InnermostExpression(context);
    // A bare constant is a T_STRING just as a call's name is. Without this exception a constant on
    // its own argument line would pass for the name of the call around it and lose a level.
    bool constantUse = NodeCast<GlobalConstUse>(innermost) != nullptr;
    bool brackets = token == Tokens::T_LBRACKET || token == Tokens::T_RBRACKET;
    bool parens = token == Tokens::T_LPAREN || token == Tokens::T_RPAREN;

    // The ends of an array.
    if ((token == Tokens::T_ARRAY || brackets || token == Tokens::T_RPAREN) &&
        TreeContextExtensions::IsIn<ArrayEx>(context))
        return true;
    if (IsCallToken(token)) {
        if (auto* call = TreeContextExtensions::Get<FunctionCall>(context)) {
            if (TreeContextExtensions::IsChainedMemberOf(innermost, call))
                return true;
            // Two things keep inner tokens out: the token must lie outside the arguments, and the
            // innermost expression must not be smaller than the call.
            if (!constantUse && !InArguments(call->CallSignature(), span) && Within(call, innermost))
                return true;
        }
        // The first kind found is the one tested, in the order unset, isset, empty, eval,
        // whichever of them is nearer to the token.
        LangElement* callLike = TreeContextExtensions::Get<UnsetStmt>(context);
        if (!callLike)
            callLike = TreeContextExtensions::Get<IssetEx>(context);
        if (!callLike)
            callLike = TreeContextExtensions::Get<EmptyEx>(context);
        if (!callLike)
            callLike = TreeContextExtensions::Get<EvalEx>(context);
        if (callLike && !constantUse && !InAnyOf(TreeContextExtensions::GetVarList(callLike), span) &&
            Within(callLike, innermost))
            return true;
    }
    if (parens || token == Tokens::T_STRING || token == Tokens::T_STATIC || token == Tokens::T_OBJECT_OPERATOR ||
        token == Tokens::T_NULLSAFE_OBJECT_OPERATOR || token == Tokens::T_NS_SEPARATOR) {
        // Calls and `new` are filtered out because they have checks of their own; the call check
        // also looks at the arguments, which this one does not.
        auto* use = TreeContextExtensions::Get<VarLikeConstructUse>(
            context, [](const VarLikeConstructUse& v) { return !NodeCast<FunctionCall>(&v) && !NodeCast<NewEx>(&v); });
        auto* header = TreeContextExtensions::Get<visitor::DummyTypeDeclHeader>(context);
        // Names and parentheses in an anonymous class's header are not taken for parts of a
        // variable use around the class.
        bool anonymousHeader = header && NodeCast<AnonymousTypeDecl>(header->Decl());
        if (use && !anonymousHeader) {
            VarLikeConstructUse* member = nullptr;
            if (TreeContextExtensions::IsInMemberUse(context, member))
                return true;
            if (!constantUse && Within(use, innermost))
                return true;
        }
    }
    if ((parens || token == Tokens::T_NEW) && TreeContextExtensions::IsIn<NewEx>(context))
        return true;
    // An arrow function counts for the lines after its first, as a call does.
    if (auto* arrow = TreeContextExtensions::Get<ArrowFunctionExpr>(context);
        arrow && arrow->Span().IsValid() && arrow->Span().Start() == span.Start())
        return true;
    if (parens && TreeContextExtensions::IsIn<ParenthesisExpression>(context))
        return true;
    // A comment line before a member use or a static member (`$a->b`,
    // `K::R =>`) is indented as the use's first token is.
    bool comment = token == Tokens::T_COMMENT || token == Tokens::T_DOC_COMMENT;
    if (token == Tokens::T_VARIABLE || comment) {
        // The variable a member or index chain starts with: the level counted
        // for the chain's line is this line's own, as for a call's name.
        VarLikeConstructUse* member = nullptr;
        if (TreeContextExtensions::IsInMemberUse(context, member) && (!comment || Before(span, member)))
            return true;
        // The same for the class reference of a static member (`$a::$c`,
        // `K::R`); a class name is already at the bounds unless a comment
        // stands before it.
        const auto& stack = context.Scope();
        TypeRef* target = nullptr;
        // The count guards the reads of entries 1 and 2: the class reference and the element that
        // uses it as its target.
        if (stack.Count() > 2 && (comment || NodeCast<IndirectTypeRef>(stack[1].Element)) &&
            NodeCast<TypeRef>(stack[1].Element) && TreeContextExtensions::HasTargetType(stack[2].Element, target) &&
            target == stack[1].Element && (!comment || Before(span, stack[2].Element)))
            return true;
    }
    // Covers `$a[...]`: the variable it starts with and its brackets are edges, while a token of a
    // smaller expression in the index fails the Within test and stays inside.
    if (token == Tokens::T_VARIABLE || brackets) {
        if (auto* item = TreeContextExtensions::Get<ItemUse>(context)) {
            if (TreeContextExtensions::IsChainedMemberOf(innermost, item))
                return true;
            if (!constantUse && Within(item, innermost))
                return true;
        }
    }
    if ((token == Tokens::T_ATTRIBUTE || parens || brackets) && TreeContextExtensions::IsIn<AttributeGroup>(context))
        return true;
    if (token == Tokens::T_LBRACE || token == Tokens::T_RBRACE) {
        Span anonymous = Span::Invalid();
        if (TreeContextExtensions::IsInAnonymousType(context, anonymous))
            return true;
    }
    // A comment before an array or a call's arguments.
    if (auto* array = TreeContextExtensions::Get<ArrayEx>(context); array && !Overlaps(array->Span(), span))
        return true;
    // Only the nearest call or `new` decides. Once the token overlaps it the loop ends, so
    // constructs further out cannot turn an argument into an edge token.
    for (int32_t i = 0; i < context.Scope().Count(); ++i) {
        LangElement* element = context.Scope()[i].Element;
        if (auto* call = NodeCast<FunctionCall>(element)) {
            if (!Overlaps(TreeContextExtensions::GetFunctionCallRPart(*call), span))
                return true;
            break;
        }
        if (auto* create = NodeCast<NewEx>(element)) {
            if (!Overlaps(create->Span(), span))
                return true;
            break;
        }
    }
    // Parentheses of statement, function and method headers, and `else` or `elseif`, go with the
    // line that carries the header.
    if (parens || token == Tokens::T_ELSE || token == Tokens::T_ELSEIF) {
        Span header = Span::Invalid();
        if (TreeContextExtensions::IsInStmntHeader(context, span, header) ||
            TreeContextExtensions::IsIn<visitor::DummyFunctionDeclHeader>(context) ||
            TreeContextExtensions::IsIn<visitor::DummyMethodDeclHeader>(context))
            return true;
    }
    return false;
}

void SingleExprIndentComposer::IndentExprLine(Tokens token, Span expression, Span tokenSpan) {
    // The expression's first token begins the line the others are measured from, so it gets no
    // continuation indent.
    if (tokenSpan.Start() == expression.Start())
        return;
    int32_t startLine = GetLineFromPosition(expression.Start());
    if (startLine == GetLineFromPosition(tokenSpan.Start()))
        return;
    int32_t level = DetermineIndentExpressionLevel(startLine, tokenSpan);
    // A semicolon or edge token goes one level out, 2 to 1 and 1 to 0; other tokens keep at least
    // one level.
    if (token == Tokens::T_SEMI || IsAtBounds(token, tokenSpan))
        level = level < 2 ? 0 : level - 1;
    else
        level = level < 2 ? 1 : level;
    // Taken off after the lower limit of one level has been applied, so the result can reach zero
    // or less; nothing is printed then.
    level -= BlockInsidesWithin(expression, true);
    if (level > 0)
        PrintIndent(WhiteSpace()->GetIndentationString(level, 0));
}

} // namespace quorvale::php::formatter
