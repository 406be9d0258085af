// The token sequences of expressions, types, names and literals.
#include "formatter/helpers/SpanUtils.h"
#include "formatter/helpers/TokenFacts.h"
#include "formatter/visitor/TokenVisitor.h"
#include "formatter/visitor/VisitorSpans.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/TokensExtension.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/lexer/TokensBuffer.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

namespace quorvale::php::formatter::visitor {

using namespace syntax::ast;
using helpers::SpanUtils;
using namespace spans;
using syntax::Span;
using syntax::Tokens;

namespace {

/// The parent of an element, for the literal and name rules that look one up.
LangElement* Parent(const LangElement& element) {
    return element.ContainingElement();
}

// True only for a literal that is the index of an ItemUse which is itself a direct part of a
// ConcatEx. The 0 in "$a[0]" qualifies. In "{$a[0]}" the item's parent is the braces expression,
// so the index there is an ordinary literal. ConsumeLiteral picks its token codes by this.
bool IsKeyInsideString(const LangElement& literal) {
    auto* item = NodeCast<ItemUse>(Parent(literal));
    // The address comparison matters: a literal can also be the array operand of an item use, and
    // that one is not a key.
    return item && item->Index() == &literal && NodeCast<ConcatEx>(Parent(*item));
}

std::u16string ShortestRoundTrip(double value) {
    // Without a precision argument to_chars writes the shortest form that reads back as the same
    // double, for which 64 characters are ample. It adds no terminator, so the string is built
    // from the range up to result.ptr, widening each ASCII character.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::u16string(buffer, result.ptr);
}

} // namespace

// The base kind has no token sequence of its own. Each concrete call has its own visit method
// below, so arriving here means the dispatch went wrong.
void TokenVisitor::VisitFunctionCall(FunctionCall&) {
    throw InvalidOperationException("A call is visited through its own kind.");
}
void TokenVisitor::VisitVarLikeConstructUse(VarLikeConstructUse&) {
    throw InvalidOperationException("A variable use is visited through its own kind.");
}

// ---- operators ----

void TokenVisitor::VisitBinaryEx(BinaryEx& x) {
    // A chain of binary operators nests on its left: walk down the left
    // spine in a loop, then hand the operators and right operands back up.
    // Most operators have a plain left operand: no list for them.
    BinaryEx* single[1] = {&x};
    // Filled from the outside in: for a + b + c + d, index 0 is the whole expression x and the
    // last entry is a + b. The loop takes the place of recursion, so a very long chain does not
    // use up the call stack.
    std::vector<BinaryEx*> chain;
    if (NodeCast<BinaryEx>(x.Left())) {
        chain.push_back(&x);
        for (auto* left = NodeCast<BinaryEx>(x.Left()); left; left = NodeCast<BinaryEx>(left->Left()))
            chain.push_back(left);
    }
    // Only a view of the local array or the vector, so neither may change while the spine is
    // walked.
    std::span<BinaryEx* const> spine =
        chain.empty() ? std::span<BinaryEx* const>(single) : std::span<BinaryEx* const>(chain);
    // The inner nodes of the spine are on the stack while their left side is
    // visited; the guard pops whatever is left when the walk ends by an error.
    struct SpineScopes {
        TreeContext& Context;
        std::size_t Count = 0;
        // Runs on normal exit too, but then Count is already 0, because the loop below has popped
        // each scope it finished with.
        ~SpineScopes() {
            for (; Count > 0; --Count)
                Context.Pop();
        }
    } scopes{Context()};
    // Starts at 1 because x itself is not pushed here. The matching pop below is likewise skipped
    // for index 0, and the two conditions must stay in step.
    for (std::size_t i = 1; i < spine.size(); ++i) {
        Context().Push(static_cast<LangElement*>(spine[i]));
        // Counted after the push, so a push that throws is not popped by the guard.
        ++scopes.Count;
    }
    // The span of a left operand is computed through the whole spine below
    // it; its end is the end of what was visited last, kept here instead.
    Expression* innermost = spine.back()->Left();
    // The leftmost operand is visited with all the inner spine nodes on the stack, just as if each
    // level had visited its left side by recursion.
    VisitElement(innermost);
    int64_t leftEnd = EndOf(SpanOf(innermost));
    // Goes from the innermost node outwards, which is source order. For a + b + c the first round
    // hands over "+ b" and the second "+ c". The test i-- > 0 lets the unsigned index reach 0
    // without wrapping round in the body.
    for (std::size_t i = spine.size(); i-- > 0;) {
        BinaryEx& node = *spine[i];
        Tokens code;
        // The common kind carries its token and equality has a fixed one. What remains is treated
        // as concatenation, so a new kind of binary node needs a branch of its own here.
        if (auto* common = dynamic_cast<BinaryEx::CommonBinaryEx*>(&node))
            code = common->Token();
        else if (dynamic_cast<BinaryEx::IsEqualBinaryEx*>(&node))
            code = Tokens::T_IS_EQUAL;
        else
            code = Tokens::T_DOT;
        Span right = SpanOf(node.Right());
        Span gap = Gap(leftEnd, right);
        // The text is asked for from the gap because one token can have several spellings in PHP:
        // != and <> are the same token, and word operators may be in any case.
        ProcessToken(code, GetTokenText(gap, code, Canonical(code)), gap);
        VisitElement(node.Right());
        // The right operand just visited ends the left side of the next node out. In a + b + c,
        // the second operator is therefore searched for between b and c.
        leftEnd = EndOf(right);
        if (i > 0) {
            // The last node pushed is the innermost one, which is also the first to be finished.
            // Popping it after its right operand leaves the next node out on top for its own right
            // operand.
            Context().Pop();
            --scopes.Count;
        }
    }
}

void TokenVisitor::VisitUnaryEx(UnaryEx& x) {
    Tokens code = syntax::SyntaxFacts::GetOperationToken(x.Operation());
    std::u16string_view text = Canonical(code);
    Span span = x.Span();
    // Casts are looked up in the source, since PHP allows spaces and other letter case inside the
    // parentheses, as in "( INT )". If no token is found, the span is the start of the expression
    // with the length of the text.
    if (syntax::TokensExtension::IsCast(code)) {
        text = GetTokenText(span, code, text);
        SourceToken found = Lookup(code, span);
        Hand(code, text, found.Span.IsValid() ? found.Span : At(StartOf(span), static_cast<int64_t>(text.size())));
    } else {
        // A prefix operator begins where the expression begins, so its place follows from the
        // length of its text and needs no lookup.
        Hand(code, text, At(StartOf(span), static_cast<int64_t>(text.size())));
    }
    VisitElement(x.Expr());
}

void TokenVisitor::VisitIncDecEx(IncDecEx& x) {
    Tokens code = x.Inc() ? Tokens::T_INC : Tokens::T_DEC;
    std::u16string_view text = x.Inc() ? u"++" : u"--";
    Span span = x.Span();
    // The operator sits at one end of the expression and is always two characters long. For $i++
    // at 10 to 14 it is placed at 12, after the variable; for ++$i it is placed at 10 and handed
    // over first.
    if (x.IsPost()) {
        VisitElement(x.Variable());
        Hand(code, text, At(EndOf(span) - 2, 2));
    } else {
        Hand(code, text, At(StartOf(span), 2));
        VisitElement(x.Variable());
    }
}

void TokenVisitor::VisitValueAssignEx(ValueAssignEx& x) {
    VisitElement(x.Target());
    Tokens code = syntax::SyntaxFacts::GetOperationToken(x.Operation());
    ProcessToken(code, Gap(SpanOf(x.Target()), SpanOf(x.RValue())));
    VisitElement(x.RValue());
}

void TokenVisitor::VisitRefAssignEx(RefAssignEx& x) {
    VisitElement(x.Target());
    // Both "=" and "&" lie between target and value, so one gap serves for the two. They are
    // handed over in source order, "=" first.
    Span gap = Gap(SpanOf(x.Target()), SpanOf(x.RValue()));
    ProcessToken(Tokens::T_EQ, gap);
    ConsumeAmpersand(gap);
    VisitElement(x.RValue());
}

void TokenVisitor::VisitInstanceOfEx(InstanceOfEx& x) {
    VisitElement(x.Expression());
    Span gap = Gap(SpanOf(x.Expression()), SpanOf(x.ClassNameRef()));
    ProcessToken(Tokens::T_INSTANCEOF, gap);
    VisitElement(x.ClassNameRef());
}

void TokenVisitor::VisitConditionalEx(ConditionalEx& x) {
    VisitElement(x.Condition());
    Span condition = SpanOf(x.Condition());
    Span whenTrue = SpanOf(x.WhenTrue());
    Span whenFalse = SpanOf(x.WhenFalse());
    // In the short form $a ?: $b there is no middle operand, so its span is of no use as a bound.
    // Both "?" and ":" are then searched for between the condition and the false branch.
    ProcessToken(Tokens::T_QUESTION, Gap(condition, x.WhenTrue() ? whenTrue : whenFalse));
    VisitElement(x.WhenTrue());
    ProcessToken(Tokens::T_COLON, Gap(x.WhenTrue() ? whenTrue : condition, whenFalse));
    VisitElement(x.WhenFalse());
}

void TokenVisitor::VisitConcatEx(ConcatEx& x) {
    // The parts follow each other with no token between them. The quotes or labels around them
    // come from VisitEncapsedExpression.
    for (Expression* part : x.Expressions())
        VisitElement(part);
}

// ---- language constructs ----

void TokenVisitor::VisitNewEx(NewEx& x) {
    Hand(Tokens::T_NEW, u"new", AtStart(x, 3));
    // For an anonymous class the constructor arguments stand inside the declaration, as in new
    // class(1) { }. The call signature is therefore passed on to VisitTypeDeclCore instead of
    // being visited after the type.
    if (auto* anonymous = NodeCast<AnonymousTypeRef>(x.ClassNameRef())) {
        if (AnonymousTypeDecl* declaration = anonymous->Declaration()) {
            // The declaration is not reached through VisitElement here, so the reference and the
            // declaration are put on the context stack by hand, outer one first. The scopes end in
            // reverse order.
            PushScope reference(Context(), static_cast<LangElement*>(anonymous));
            PushScope scope(Context(), static_cast<LangElement*>(declaration));
            VisitTypeDeclCore(*declaration, &x.CallSignature());
        }
        return;
    }
    VisitElement(x.ClassNameRef());
    // Tells new Foo from new Foo(): with neither parameters nor a valid signature span, no
    // parentheses are handed over.
    if (!x.CallSignature().Parameters().empty() || x.CallSignature().Span().IsValid())
        VisitCallSignature(x.CallSignature());
}

void TokenVisitor::VisitIncludingEx(IncludingEx& x) {
    switch (x.InclusionKind()) {
    // The number given to AtStart is the length of the keyword in each case, so text and number
    // have to be changed together.
    case IncludingEx::InclusionTypes::Include:
        Hand(Tokens::T_INCLUDE, u"include", AtStart(x, 7));
        break;
    case IncludingEx::InclusionTypes::IncludeOnce:
        Hand(Tokens::T_INCLUDE_ONCE, u"include_once", AtStart(x, 12));
        break;
    case IncludingEx::InclusionTypes::Require:
        Hand(Tokens::T_REQUIRE, u"require", AtStart(x, 7));
        break;
    case IncludingEx::InclusionTypes::RequireOnce:
        Hand(Tokens::T_REQUIRE_ONCE, u"require_once", AtStart(x, 12));
        break;
    default:
        throw ArgumentException("x", "An including expression of an unknown kind.");
    }
    VisitElement(x.Target());
}

void TokenVisitor::VisitIssetEx(IssetEx& x) {
    Hand(Tokens::T_ISSET, u"isset", AtStart(x, 5));
    ProcessToken(Tokens::T_LPAREN, x.Span());
    VisitElementList(x.VarList(), Tokens::T_COMMA);
    auto list = x.VarList();
    // PHP allows a comma after the last variable, as in isset($a, $b,). It is searched for only
    // after that variable, so the separators already handed over by the list are not met again.
    if (!list.empty() && list.back())
        ProcessOptionalToken(Tokens::T_COMMA, list.back()->Span(), EndOf(x.Span()));
    Hand(Tokens::T_RPAREN, u")", Last(x.Span()));
}

void TokenVisitor::VisitEmptyEx(EmptyEx& x) {
    Hand(Tokens::T_EMPTY, u"empty", AtStart(x, 5));
    Span operand = SpanOf(x.Expression());
    // The search ends where the operand starts. In empty(($a)) the inner parenthesis belongs to
    // the operand and is left for its own visit.
    ProcessToken(Tokens::T_LPAREN, Gap(AtStart(x, 5), operand));
    VisitElement(x.Expression());
    ProcessToken(Tokens::T_RPAREN, Gap(operand, EndOf(x.Span())));
}

void TokenVisitor::VisitEvalEx(EvalEx& x) {
    Hand(Tokens::T_EVAL, u"eval", AtStart(x, 4));
    Span operand = SpanOf(x.Code());
    ProcessToken(Tokens::T_LPAREN, Gap(AtStart(x, 4), operand));
    VisitElement(x.Code());
    ProcessToken(Tokens::T_RPAREN, Gap(operand, EndOf(x.Span())));
}

void TokenVisitor::VisitExitEx(ExitEx& x) {
    Span span = x.Span();
    SourceToken keyword = Lookup(Tokens::T_EXIT, span);
    if (!keyword.Span.IsValid())
        keyword.Span = At(StartOf(span), 4);
    // PHP gives exit and die the same token, so the word has to be read from the source; "exit" is
    // used only when no source text is available.
    std::u16string_view text = SourceText(keyword.Span);
    Hand(Tokens::T_EXIT, text.empty() ? std::u16string_view(u"exit") : text, keyword.Span);
    Expression* status = x.Status();
    // A parenthesised status is a parenthesis expression of its own.
    auto* parenthesis = NodeCast<ParenthesisExpression>(status);
    // In this case the visit of the status hands over both parentheses. Going on would look for a
    // second pair.
    if (parenthesis) {
        VisitElement(status);
        return;
    }
    Span operand = SpanOf(status);
    // Without a status this tells exit() from a bare exit. The parenthesis is looked up rather
    // than demanded, and nothing is handed over when it is not there.
    SourceToken open = Lookup(Tokens::T_LPAREN, status ? Gap(keyword.Span, operand) : Gap(keyword.Span, EndOf(span)));
    if (open.Span.IsValid())
        ConsumeToken(open);
    VisitElement(status);
    SourceToken close = Lookup(Tokens::T_RPAREN, status ? Gap(operand, EndOf(span)) : Gap(open.Span, EndOf(span)));
    // Without a status a closing parenthesis counts only if an opening one was found, so the two
    // appear together or not at all.
    if (close.Span.IsValid() && (status || open.Span.IsValid()))
        ConsumeToken(close);
}

void TokenVisitor::VisitYieldEx(YieldEx& x) {
    Hand(Tokens::T_YIELD, u"yield", AtStart(x, 5));
    // Only the form yield $k => $v has an arrow; without a key the value follows the keyword
    // directly.
    if (x.YieldKey()) {
        VisitElement(x.YieldKey());
        ProcessToken(Tokens::T_DOUBLE_ARROW, Gap(SpanOf(x.YieldKey()), SpanOf(x.YieldValue())));
    }
    VisitElement(x.YieldValue());
}

void TokenVisitor::VisitYieldFromEx(YieldFromEx& x) {
    // PHP lexes both words and the whitespace between them as one token, so the text is taken from
    // the source to keep that spacing. The fallback length of 10 is that of "yield from" with a
    // single space.
    SourceToken keyword = Lookup(Tokens::T_YIELD_FROM, x.Span());
    std::u16string_view text = SourceText(keyword.Span);
    Hand(Tokens::T_YIELD_FROM, text.empty() ? std::u16string_view(u"yield from") : text,
         keyword.Span.IsValid() ? keyword.Span : AtStart(x, 10));
    VisitElement(x.YieldValue());
}

void TokenVisitor::VisitThrowEx(ThrowEx& x) {
    Hand(Tokens::T_THROW, u"throw", AtStart(x, 5));
    VisitElement(x.Expression());
}

void TokenVisitor::VisitShellEx(ShellEx& x) {
    // The backquotes of a plain command are added by ConsumeLiteral, which checks for a ShellEx
    // parent.
    VisitElement(x.Command());
}

void TokenVisitor::VisitMatchEx(MatchEx& x) {
    Span span = x.Span();
    Hand(Tokens::T_MATCH, u"match", AtStart(x, 5));
    ProcessToken(Tokens::T_LPAREN, span);
    VisitElement(x.Subject());
    auto arms = x.Arms();
    // The first arm bounds the search for ")" and "{". A match without arms has no such bound, and
    // the end of the whole expression is used instead.
    Span firstArm = !arms.empty() && arms.front() ? arms.front()->Span() : Span::Invalid();
    Span h = Gap(SpanOf(x.Subject()), firstArm.IsValid() ? firstArm.Start() : EndOf(span));
    ProcessToken(Tokens::T_RPAREN, h);
    ProcessToken(Tokens::T_LBRACE, h);
    {
        // The dummy makes the tokens of the arms appear inside a block. It must outlive the scope
        // that refers to it, hence the order of the two declarations. The braces on either side
        // are handed over outside that scope.
        DummyInsideBlockStmt inside(&x);
        PushScope scope(Context(), &inside);
        VisitElementList(arms, Tokens::T_COMMA);
        if (!arms.empty() && arms.back())
            ProcessOptionalToken(Tokens::T_COMMA, arms.back()->Span(), EndOf(span));
    }
    ProcessToken(Tokens::T_RBRACE, Last(span));
}

void TokenVisitor::VisitMatchItem(MatchArm& x) {
    auto conditions = x.Conditions();
    Span body = SpanOf(x.Result());
    if (!conditions.empty()) {
        VisitElementList(conditions, Tokens::T_COMMA);
        Span last = SpanOf(conditions.back());
        // A trailing "," after the last condition.
        ProcessOptionalToken(Tokens::T_COMMA, last, StartOf(Lookup(Tokens::T_DOUBLE_ARROW, Gap(last, body)).Span));
        ProcessToken(Tokens::T_DOUBLE_ARROW, Gap(last, body));
    } else {
        // An arm without conditions is the default arm. The 7 used here and below is the length of
        // "default": the search for the arrow begins right after the word. PHP allows a comma
        // between the two.
        Hand(Tokens::T_DEFAULT, u"default", AtStart(x, 7));
        Span g = Gap(StartOf(x.Span()) + 7, body);
        ProcessOptionalToken(Tokens::T_COMMA, AtStart(x, 7), StartOf(Lookup(Tokens::T_DOUBLE_ARROW, g).Span));
        ProcessToken(Tokens::T_DOUBLE_ARROW, g);
    }
    VisitElement(x.Result());
}

// ---- arrays ----

void TokenVisitor::VisitArrayEx(ArrayEx& x) {
    VisitArrayCore(x);
}
// Shares the array code; VisitArrayCore tells the two apart by the IsList flag.
void TokenVisitor::VisitListEx(ArrayEx& x) {
    VisitArrayCore(x);
}

void TokenVisitor::VisitArrayCore(ArrayEx& x) {
    Span span = x.Span();
    auto items = x.Items();
    Span inner = SpanUtils::ItemsSpan(items);
    // The span of the first and last items that hold anything (a by-reference
    // or spread item without value does not exist).
    Span open = inner.IsValid() ? Gap(StartOf(span), inner) : span;
    // With no item that holds anything, as in [], there is nothing to bound the searches, and the
    // whole span is used for both ends.
    Span close = inner.IsValid() ? Gap(inner, EndOf(span)) : span;
    bool list = (x.ArrayFlags() & ArrayEx::IsList) != 0;
    // The last token handed over: "[" or "(", then each "," and item.
    Span previousToken;
    if (x.IsShortSyntax()) {
        previousToken = ProcessToken(Tokens::T_LBRACKET, open).Span;
    } else {
        // The flag matters only for the long forms, list(...) and array(...). The short syntax
        // uses brackets for both.
        Tokens keyword = list ? Tokens::T_LIST : Tokens::T_ARRAY;
        previousToken = ProcessToken(keyword, open).Span;
        SourceToken paren = ProcessToken(Tokens::T_LPAREN, open);
        if (paren.Span.IsValid())
            previousToken = paren.Span;
    }
    // An empty span at the start of the array gives the gaps computed below a place to begin when
    // no opening token was found.
    if (!previousToken.IsValid())
        previousToken = SpanUtils::At(StartOf(span), 0);
    // Stays invalid before the first item and after each empty one. The search for the next comma
    // then begins at the last token instead of at an item.
    Span previousItem = Span::Invalid();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ArrayItem& item = items[i];
        Span itemSpan = SpanUtils::ItemSpan(item);
        if (i > 0) {
            // For [$a, , $c] the first comma is searched for from $a. The empty slot then clears
            // previousItem, so the second search begins after the first comma and cannot find it
            // again.
            Span from = previousItem.IsValid() ? previousItem : previousToken;
            // An empty slot has no span to stop at, so its search runs on to the end of the array.
            Span search = item.IsEmpty() || !itemSpan.IsValid() ? Gap(from, EndOf(span)) : Gap(from, itemSpan);
            SourceToken separator = ProcessToken(Tokens::T_COMMA, search);
            if (separator.Span.IsValid())
                previousToken = separator.Span;
        }
        if (item.IsEmpty()) {
            previousItem = Span::Invalid();
            continue;
        }
        // Where the search for "&" or "..." begins: after the last comma or opening token, or
        // after the key once there is one.
        Span before = previousToken;
        // Declared before the scope on purpose. Locals are destroyed in reverse order, so the
        // context entry is popped before the dummy it points to is gone.
        std::optional<DummyInsideArrayValueWithIndex> keyed;
        std::optional<PushScope> scope;
        if (item.Index()) {
            // The key and its arrow are visited before the scope is opened, so only what follows
            // the arrow is seen as a keyed value.
            VisitElement(item.Index());
            ProcessToken(Tokens::T_DOUBLE_ARROW, Gap(SpanOf(item.Index()), SpanOf(item.Value())));
            keyed.emplace(itemSpan);
            scope.emplace(Context(), &*keyed);
            // Moves past the key, so that an operator inside it, as in [$a & 1 => &$b], is not
            // taken for the reference sign.
            before = SpanOf(item.Index());
        }
        if (item.IsByRef()) {
            // PHP has two tokens for "&", chosen by what follows it: &$x gives the first, &Foo::$x
            // the second. Both are tried, and the code that was found is the one handed over.
            SourceToken amp = Lookup(Tokens::T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG, Gap(before, SpanOf(item.Value())));
            if (!amp.Span.IsValid())
                amp = Lookup(Tokens::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG, Gap(before, SpanOf(item.Value())));
            Hand(amp.Span.IsValid() ? amp.Code : Tokens::T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG, u"&", amp.Span);
        }
        if (item.IsSpread())
            ProcessToken(Tokens::T_ELLIPSIS, Gap(before, SpanOf(item.Value())));
        VisitElement(item.Value());
        previousItem = itemSpan;
        // The next comma or a stray one is searched for after this item, which keeps commas inside
        // the item out of reach.
        previousToken = itemSpan;
    }
    // A "," the items do not account for (after a lone empty element, which
    // PHP refuses only when it compiles) is handed over as written.
    if (SourceToken stray = Lookup(Tokens::T_COMMA, Gap(previousToken, EndOf(span))); stray.Span.IsValid())
        Hand(Tokens::T_COMMA, u",", stray.Span);
    if (x.IsShortSyntax())
        ProcessToken(Tokens::T_RBRACKET, Last(span).IsValid() ? Last(span) : close);
    else
        ProcessToken(Tokens::T_RPAREN, Last(span).IsValid() ? Last(span) : close);
}

// ---- calls and member access ----

void TokenVisitor::VisitDirectFcnCall(DirectFcnCall& x) {
    Span name = x.NameSpan();
    VisitIsMemberOf(x.IsMemberOf(), VarLikeConstructUse::NullSafeOperationFlag::HasFlag(x), name);
    // Here clone is a keyword with its own token, so it must not go through the name handling of
    // other calls.
    if (dynamic_cast<DirectFcnCall::CloneFcnCall*>(&x)) {
        Hand(Tokens::T_CLONE, u"clone", name);
    } else if (x.IsMemberOf()) {
        // A member name is a single name token, spelled as in the source, with the tree's name as
        // the fallback. A plain function name can have namespace parts and goes through
        // VisitQualifiedName.
        ConsumeNameToken(SourceText(name).empty() ? x.SimpleName().View() : SourceText(name), name);
    } else {
        VisitQualifiedName(x.FullName().UntranslatedName(),
                           x.FullName().Name().Span().IsValid() ? x.FullName().Name().Span() : name, false);
    }
    VisitCallSignature(x.CallSignature());
}

void TokenVisitor::VisitIndirectFcnCall(IndirectFcnCall& x) {
    VisitIsMemberOf(x.IsMemberOf(), VarLikeConstructUse::NullSafeOperationFlag::HasFlag(x), SpanOf(x.NameExpr()));
    VisitElement(x.NameExpr());
    VisitCallSignature(x.CallSignature());
}

void TokenVisitor::VisitDirectStMtdCall(DirectStMtdCall& x) {
    VisitElement(x.TargetType());
    Span name = x.MethodName().Span();
    ProcessToken(Tokens::T_DOUBLE_COLON, Gap(SpanOf(x.TargetType()), name));
    ConsumeNameToken(SourceText(name).empty() ? x.MethodName().Name().View() : SourceText(name), name);
    VisitCallSignature(x.CallSignature());
}

void TokenVisitor::VisitIndirectStMtdCall(IndirectStMtdCall& x) {
    VisitElement(x.TargetType());
    ProcessToken(Tokens::T_DOUBLE_COLON, Gap(SpanOf(x.TargetType()), SpanOf(x.MethodNameExpression())));
    VisitElement(x.MethodNameExpression());
    VisitCallSignature(x.CallSignature());
}

void TokenVisitor::VisitDirectVarUse(DirectVarUse& x) {
    Span name = x.NameSpan();
    VisitIsMemberOf(x.IsMemberOf(), VarLikeConstructUse::NullSafeOperationFlag::HasFlag(x), name);
    LangElement* parent = Parent(x);
    // Four forms are told apart: $a is a variable token with its dollar sign; the a in "${a}" and
    // in "${a[0]}" is a T_STRING_VARNAME without one; the p in $o->p is a plain T_STRING.
    bool inDollarBraces = NodeCast<DollarBracesExpression>(parent) != nullptr;
    auto* item = NodeCast<ItemUse>(parent);
    // Only the array operand counts. In "${a[$i]}" the variable $i has the same item as its
    // parent, yet keeps its dollar sign.
    bool arrayInDollarBraces = item && item->Array() == &x && NodeCast<DollarBracesExpression>(Parent(*item));
    bool withDollar = !x.IsMemberOf() && !inDollarBraces && !arrayInDollarBraces;
    bool isVarName = inDollarBraces || arrayInDollarBraces;
    std::u16string_view written = SourceText(name);
    // The name in the tree has no dollar sign, so the fallback text is put together from "$" and
    // the name.
    if (withDollar)
        Hand(Tokens::T_VARIABLE, written.empty() ? Store(u"$", x.Variable().Value().View()) : written, name);
    else
        Hand(isVarName ? Tokens::T_STRING_VARNAME : Tokens::T_STRING,
             written.empty() ? x.Variable().Value().View() : written, name);
}

void TokenVisitor::VisitIndirectVarUse(IndirectVarUse& x) {
    VisitIsMemberOf(x.IsMemberOf(), VarLikeConstructUse::NullSafeOperationFlag::HasFlag(x), SpanOf(x.NameExpression()));
    // In $$a each level hands over one dollar sign and leaves the rest to its name expression.
    // Inside "${...}" the sign is part of the opening token, which VisitEncapsedExpression has
    // handed over.
    if (!x.IsMemberOf() && !NodeCast<DollarBracesExpression>(Parent(x)))
        ProcessToken(Tokens::T_DOLLAR, x.Span());
    VisitElement(x.NameExpression());
}

void TokenVisitor::VisitDirectStFldUse(DirectStFldUse& x) {
    VisitElement(x.TargetType());
    ProcessToken(Tokens::T_DOUBLE_COLON, Gap(SpanOf(x.TargetType()), x.NameSpan()));
    std::u16string_view written = SourceText(x.NameSpan());
    Hand(Tokens::T_VARIABLE, written.empty() ? Store(u"$", x.PropertyName().Value().View()) : written, x.NameSpan());
}

void TokenVisitor::VisitIndirectStFldUse(IndirectStFldUse& x) {
    VisitElement(x.TargetType());
    // In A::$$b both "::" and the first "$" lie in this gap. The second "$" belongs to the
    // variable $b, which is the name expression.
    Span gap = Gap(SpanOf(x.TargetType()), SpanOf(x.FieldNameExpression()));
    ProcessToken(Tokens::T_DOUBLE_COLON, gap);
    ProcessToken(Tokens::T_DOLLAR, gap);
    VisitElement(x.FieldNameExpression());
}

void TokenVisitor::VisitItemUse(ItemUse& x) {
    Span span = x.Span();
    VisitIsMemberOf(x.IsMemberOf(), VarLikeConstructUse::NullSafeOperationFlag::HasFlag(x), SpanOf(x.Array()));
    VisitElement(x.Array());
    bool braces = x.IsBraces();
    Span index = SpanOf(x.Index());
    Span array = SpanOf(x.Array());
    // In "${a[0]}" the array is a bare name, so its span is cut to the length of that name. For ab
    // starting at 12 it becomes 12 to 14, and the bracket is searched for from 14 on.
    if (auto* name = NodeCast<DirectVarUse>(x.Array());
        name && !name->IsMemberOf() && NodeCast<DollarBracesExpression>(Parent(x)) && array.IsValid())
        array = At(array.Start(), static_cast<int64_t>(name->Variable().Value().View().size()));
    // An item without an index, as in $a[] = 1, is bounded by the end of the whole expression
    // instead.
    ProcessToken(braces ? Tokens::T_LBRACE : Tokens::T_LBRACKET,
                 Gap(array, index.IsValid() ? index.Start() : EndOf(span)));
    VisitElement(x.Index());
    Hand(braces ? Tokens::T_RBRACE : Tokens::T_RBRACKET, braces ? u"}" : u"]", Last(span));
}

void TokenVisitor::VisitGlobalConstUse(GlobalConstUse& x) {
    VisitQualifiedName(x.FullName().UntranslatedName(), x.Span(), false);
}

void TokenVisitor::VisitDirectClassConstUse(DirectClassConstUse& x) {
    VisitElement(x.TargetType());
    Span name = x.NamePosition();
    ProcessToken(Tokens::T_DOUBLE_COLON, Gap(SpanOf(x.TargetType()), name));
    ConsumeNameToken(SourceText(name).empty() ? x.Name().Value().View() : SourceText(name), name);
}

void TokenVisitor::VisitIndirectClassConstUse(IndirectClassConstUse& x) {
    VisitElement(x.TargetType());
    Span name = SpanOf(x.NameExpr());
    ProcessToken(Tokens::T_DOUBLE_COLON, Gap(SpanOf(x.TargetType()), name));
    Hand(Tokens::T_LBRACE, u"{", name.IsValid() ? At(name.Start() - 1, 1) : Span::Invalid());
    VisitElement(x.NameExpr());
    Hand(Tokens::T_RBRACE, u"}", name.IsValid() ? At(EndOf(name), 1) : Span::Invalid());
}

void TokenVisitor::VisitPseudoClassConstUse(PseudoClassConstUse& x) {
    VisitElement(x.TargetType());
    ProcessToken(Tokens::T_DOUBLE_COLON, Gap(SpanOf(x.TargetType()), EndOf(x.Span())));
    Span name = x.NamePosition();
    Hand(Tokens::T_CLASS, u"class", name);
}

void TokenVisitor::VisitPseudoConstUse(PseudoConstUse& x) {
    Tokens code = syntax::SyntaxFacts::GetPseudoConstUseToken(x.Type());
    Span span = x.Span();
    Hand(code, Canonical(code), span);
}

// ---- interpolated strings ----

void TokenVisitor::VisitEncapsedExpression(EncapsedExpression& x) {
    Span span = x.Span();
    Expression* inner = x.Expression();
    Span innerSpan = SpanOf(inner);
    auto* string = dynamic_cast<StringEncapsedExpression*>(&x);
    Tokens open = x.OpenToken();
    // The same braces expression is used outside strings, as in $o->{$name}. Directly among the
    // parts of an interpolated string PHP has a separate token for the opening brace.
    if (dynamic_cast<BracesExpression*>(&x) && NodeCast<ConcatEx>(Parent(x)))
        open = Tokens::T_CURLY_OPEN;
    Span openSearch = innerSpan.IsValid() ? Gap(StartOf(span), innerSpan) : span;
    SourceToken opening = Lookup(open, openSearch);
    std::u16string_view openText = Canonical(open);
    if (string) {
        // The written label is preferred, since a heredoc may open with <<<A, <<<"A" or with
        // spaces before the name.
        std::u16string_view written = SourceText(opening.Span);
        openText = !written.empty() ? written : Store(string->OpenLabel());
    } else if (open == Tokens::T_CURLY_OPEN) {
        openText = u"{";
    }
    Hand(opening.Code, openText, opening.Span);
    VisitElement(inner);
    Tokens close = x.CloseToken();
    // The test for string is needed as well: an expression in braces inside a heredoc also finds
    // that heredoc here, but has to close through the common path at the end.
    if (auto* heredoc = Get<StringEncapsedExpression>();
        heredoc && heredoc->OpenToken() == Tokens::T_START_HEREDOC && string) {
        Span t = innerSpan.IsValid() ? Gap(innerSpan, EndOf(span)) : Gap(opening.Span, EndOf(span));
        SourceToken tail = Lookup(Tokens::T_ENCAPSED_AND_WHITESPACE, t);
        // Past the body: a heredoc inside an interpolation has a closing label of its own.
        SourceToken closing = Lookup(close, t.IsValid() ? t : span);
        if (tail.Span.IsValid() && closing.Span.IsValid() && t.IsValid()) {
            // What stands between the last part and the closing label, such as the line break, is
            // handed over as text of its own. If the parts end at 40 and the label starts at 41,
            // that is one character; an empty rest is skipped.
            Span text = SpanUtils::FromBounds(t.Start(), closing.Span.Start());
            if (text.IsValid() && text.Length() > 0)
                Hand(Tokens::T_ENCAPSED_AND_WHITESPACE, SourceText(text), text);
        }
        std::u16string_view written = SourceText(closing.Span);
        Hand(close, written.empty() ? Store(string->ClosingLabel()) : written,
             closing.Span.IsValid() ? closing.Span : t);
        return;
    }
    Span closeSearch = innerSpan.IsValid() ? Gap(innerSpan, EndOf(span)) : Gap(opening.Span, EndOf(span));
    std::u16string_view closeText = string ? Store(string->ClosingLabel()) : Canonical(close);
    ProcessToken(close, closeText, closeSearch);
}

// ---- literals ----

void TokenVisitor::VisitLongIntLiteral(LongIntLiteral& x) {
    ConsumeLiteral(x);
}
void TokenVisitor::VisitDoubleLiteral(DoubleLiteral& x) {
    ConsumeLiteral(x);
}
void TokenVisitor::VisitStringLiteral(StringLiteral& x) {
    ConsumeLiteral(x);
}
void TokenVisitor::VisitBinaryStringLiteral(BinaryStringLiteral& x) {
    ConsumeLiteral(x);
}
void TokenVisitor::VisitBoolLiteral(BoolLiteral& x) {
    ConsumeLiteral(x);
}
void TokenVisitor::VisitNullLiteral(NullLiteral& x) {
    ConsumeLiteral(x);
}

// Shared by all the literal visits. The static casts depend on Operation() matching the real type.
// The text comes from the literal's own source text if it has one, and otherwise from the buffer
// or the value, depending on the kind.
void TokenVisitor::ConsumeLiteral(Expression& literal) {
    auto& typed = static_cast<Literal&>(literal);
    Span s = literal.Span();
    std::optional<std::u16string_view> src = typed.SourceText();
    const Operations kind = literal.Operation();
    if (kind == Operations::BoolLiteral) {
        // To PHP's lexer true, false and null are ordinary names, hence T_STRING.
        Hand(Tokens::T_STRING, src ? *src : (static_cast<BoolLiteral&>(literal).Value() ? u"true" : u"false"), s);
        return;
    }
    if (kind == Operations::DoubleLiteral) {
        auto* number = static_cast<DoubleLiteral*>(&literal);
        // Never the locale's number format: the buffer's text, else the
        // shortest form that reads back as the same value.
        std::u16string_view text = src ? *src : SourceText(s);
        Hand(Tokens::T_DNUMBER, text.empty() ? Store(ShortestRoundTrip(number->Value())) : text, s);
        return;
    }
    if (kind == Operations::NullLiteral) {
        Hand(Tokens::T_STRING, src ? *src : u"null", s);
        return;
    }
    if (kind == Operations::LongIntLiteral) {
        auto* integer = static_cast<LongIntLiteral*>(&literal);
        // PHP lexes the 0 in "$a[0]" as T_NUM_STRING, while in $a[0] outside a string it is a
        // T_LNUMBER.
        Tokens code = IsKeyInsideString(literal) ? Tokens::T_NUM_STRING : Tokens::T_LNUMBER;
        std::u16string_view text = src ? *src : std::u16string_view();
        if (text.empty()) {
            std::string digits = std::to_string(integer->Value());
            text = Store(std::u16string(digits.begin(), digits.end()));
        }
        Hand(code, text, s);
        return;
    }
    if (kind != Operations::StringLiteral && kind != Operations::BinaryStringLiteral)
        return;
    // The value is the last resort for the text; it is made only when needed.
    auto valueOf = [&]() -> std::u16string {
        if (kind == Operations::StringLiteral)
            return static_cast<StringLiteral&>(literal).ToString();
        return static_cast<BinaryStringLiteral&>(literal).ToString();
    };
    if (IsKeyInsideString(literal)) {
        // In "$a[key]" the key stands without quotes and is a plain name token, not a quoted
        // string.
        Hand(Tokens::T_STRING, src ? *src : (SourceText(s).empty() ? Store(valueOf()) : SourceText(s)), s);
        return;
    }
    if (NodeCast<ShellEx>(Parent(literal))) {
        Hand(Tokens::T_BACKQUOTE, u"`", At(StartOf(s), 1));
        // The command's source text, escapes as written; the decoded value
        // only when the source is out of reach ("\$" must stay "\$").
        std::u16string_view whole = src ? *src : SourceText(s);
        // Two characters are the least a quoted command can have, one backquote at each end. For
        // `ls` the text is four characters long and the two in the middle are the command.
        bool fromSource = whole.size() >= 2;
        std::u16string value = fromSource ? std::u16string() : valueOf();
        std::u16string_view text = fromSource ? whole.substr(1, whole.size() - 2) : std::u16string_view(value);
        // The decoded value lives in a local string, so it has to be stored before it is handed
        // over; a view of the source needs no copy. An empty command gives just the two
        // backquotes.
        if (!text.empty())
            Hand(Tokens::T_ENCAPSED_AND_WHITESPACE, fromSource ? text : Store(text),
                 At(StartOf(s) + 1, s.Length() - 2));
        Hand(Tokens::T_BACKQUOTE, u"`", At(EndOf(s) - 1, 1));
        return;
    }
    // A literal that takes up no source characters has no token. A written empty string still has
    // its two quotes and so a length of 2.
    if (s.IsValid() && s.Length() == 0)
        return;
    // A literal inside an interpolation of a heredoc ("{$a['k']}") is a
    // plain string: only the heredoc's own parts are its text.
    auto* innermost = Get<EncapsedExpression>();
    bool inHeredoc = innermost && dynamic_cast<StringEncapsedExpression*>(innermost) &&
                     innermost->OpenToken() == Tokens::T_START_HEREDOC;
    // A direct part of an interpolated string, such as the "x " in "x $y", is bare text between
    // other parts. Anything else outside a heredoc is a complete string with its quotes.
    Tokens code = inHeredoc || NodeCast<ConcatEx>(Parent(literal)) ? Tokens::T_ENCAPSED_AND_WHITESPACE
                                                                   : Tokens::T_CONSTANT_ENCAPSED_STRING;
    std::u16string_view text;
    if (inHeredoc) {
        // The line break before the closing label belongs to the last text.
        SourceToken end = Lookup(Tokens::T_END_HEREDOC, s);
        // Cuts the text off where the closing label starts, if the label lies within the literal's
        // span.
        Span upTo = end.Span.IsValid() && s.IsValid() ? SpanUtils::FromBounds(s.Start(), end.Span.Start()) : s;
        text = SourceText(upTo);
        // Empty text can mean two things. If the span has a length, the source could not be read
        // and the value is used instead; if the span is empty, so is the body, and the check below
        // hands over nothing.
        if (text.empty() && !(upTo.IsValid() && upTo.Length() == 0))
            text = Store(valueOf());
        if (upTo.IsValid() && upTo.Length() == 0)
            return;
        Hand(code, text, upTo);
        return;
    }
    text = src ? *src : SourceText(s);
    if (text.empty())
        text = Store(valueOf());
    Hand(code, text, s);
}

// ---- types ----

void TokenVisitor::VisitPrimitiveTypeRef(PrimitiveTypeRef& x) {
    auto name = x.QualifiedName();
    VisitQualifiedName(*name, x.Span(), false);
}
void TokenVisitor::VisitReservedTypeRef(ReservedTypeRef& x) {
    auto name = x.QualifiedName();
    VisitQualifiedName(*name, x.Span(), false);
}
void TokenVisitor::VisitClassTypeRef(ClassTypeRef& x) {
    VisitQualifiedName(x.ClassName(), x.Span(), false);
}
void TokenVisitor::VisitNullableTypeRef(NullableTypeRef& x) {
    Hand(Tokens::T_QUESTION, u"?", First(x.Span()));
    VisitElement(x.TargetType());
}
void TokenVisitor::VisitMultipleTypeRef(MultipleTypeRef& x) {
    VisitElementList(x.MultipleTypes(), Tokens::T_PIPE);
}
void TokenVisitor::VisitIntersectionTypeRef(IntersectionTypeRef& x) {
    // Parentheses are written only when the intersection is part of another type, as in
    // (A&B)|null. They are then the first and last characters of its span.
    bool nested = NodeCast<TypeRef>(Parent(x)) != nullptr;
    if (nested)
        ProcessToken(Tokens::T_LPAREN, First(x.Span()));
    // The "&" between two types is followed by a type name and not by a variable, which decides
    // which of PHP's two ampersand tokens it is.
    VisitElementList(x.MultipleTypes(), Tokens::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG);
    if (nested)
        ProcessToken(Tokens::T_RPAREN, Last(x.Span()));
}

} // namespace quorvale::php::formatter::visitor
