/*
 * Decides, for each token on its way to the next composer, whether a space goes in front of it.
 * ConsumeToken holds back the source's blanks within a line, asks SpacingApplies whether the pair
 * of previous and current token wants a space, lets SpaceSuppressed overrule that, and then passes
 * the token on unchanged. The rules read the token codes, the scope entries of both tokens and the
 * settings. previousScope_, previousIsName_, spaceInserted_ and the held-back blank carry over
 * from one call to the next, so tokens must arrive one by one in output order.
 */
#include "formatter/PrettyPrintComposer.h"

#include "formatter/helpers/TokenExtensions.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/KnownSettings.h"
#include "formatter/visitor/TreeContextExtensions.h"
#include "syntax/TokensExtension.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Unicode.h"

namespace quorvale::php::formatter {

using namespace syntax::ast;
using helpers::TokenExtensions;
using settings::FormatSettingExtensions2;
using settings::KnownSettings;
using syntax::Span;
using syntax::Tokens;
using visitor::DummyDeclHeader;
using visitor::ScopeEntry;
using visitor::TreeContext;
using visitor::TreeContextExtensions;

namespace {

bool IsComment(Tokens token) noexcept {
    return token == Tokens::T_COMMENT || token == Tokens::T_DOC_COMMENT;
}

bool IsOpenTag(Tokens token) noexcept {
    return token == Tokens::T_OPEN_TAG || token == Tokens::T_OPEN_TAG_WITH_ECHO;
}

// PHP's lexer splits "&" into two codes by what follows it, and the spacing rules need both.
bool IsAmpersand(Tokens token) noexcept {
    return token == Tokens::T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG ||
           token == Tokens::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG;
}

/// The element is a T holding the token at `span`. The elements on the scope
/// stack hold every token handed over while they are there, so only a token
/// without a position is outside; asking an operator for its span instead
/// would walk its whole chain of operands, on every token.
template <class T>
bool In(const LangElement* element, Span span) {
    return element && span.IsValid() && NodeCast<T>(element);
}

template <class T>
bool In(const ScopeEntry& entry, Span span) {
    return In<T>(entry.Element, span);
}

/// The entry, or the element that contains it, is a T holding `span`: the
/// tokens of a declare directive are handed over inside the directive, the
/// braces of a body inside its block.
template <class T>
bool InOrParent(const ScopeEntry& entry, Span span) {
    return In<T>(entry, span) || (entry.Element && In<T>(entry.Element->ContainingElement(), span));
}

/// The declaration of a header entry when it holds `span`.
const LangElement* HeaderDecl(const ScopeEntry& entry, Span span) {
    const DummyDeclHeader* header = entry.As<DummyDeclHeader>();
    return header && span.IsValid() ? header->Decl() : nullptr;
}

/// A call-like construct: a declare, the parentheses of exit or include,
/// exit, isset, unset, empty, eval (whose parentheses are part of it, as a
/// call's are) or a call.
bool IsCallLike(const LangElement* element, Span span) {
    if (In<ParenthesisExpression>(element, span)) {
        const LangElement* parent = element->ContainingElement();
        if (NodeCast<ExitEx>(parent) || NodeCast<IncludingEx>(parent))
            return true;
    }
    return In<DeclareStmt>(element, span) || In<ExitEx>(element, span) || In<IssetEx>(element, span) ||
           In<UnsetStmt>(element, span) || In<EmptyEx>(element, span) || In<EvalEx>(element, span) ||
           In<FunctionCall>(element, span);
}

// A null parameter or one with an empty name does not count, so an empty list gives true as well.
bool AllParametersUnnamed(NodeArray<FormalParam> parameters) {
    for (const FormalParam* parameter : parameters)
        if (parameter && !parameter->Name().Value().IsEmpty())
            return false;
    return true;
}

// Says whether the brackets of a construct hold nothing, which keeps "f()", "[]", "exit()" and
// "$a[]" tight when spaces within brackets are switched on. Null and kinds not listed give false,
// so the parentheses of "if" or "while" are treated as filled.
bool IsEmptyElement(const LangElement* element) {
    if (!element)
        return false;
    if (auto* call = NodeCast<FunctionCall>(element))
        return call->CallSignature().Parameters().empty();
    if (auto* creation = NodeCast<NewEx>(element))
        return creation->CallSignature().Parameters().empty();
    if (auto* function = NodeCast<FunctionDecl>(element))
        return AllParametersUnnamed(function->Signature().Parameters);
    if (auto* method = NodeCast<MethodDecl>(element))
        return AllParametersUnnamed(method->Signature().Parameters);
    if (auto* closure = NodeCast<LambdaFunctionExpr>(element))
        return closure->Signature().Parameters.empty();
    if (auto* array = NodeCast<ArrayEx>(element))
        return array->Items().empty();
    if (auto* exit = NodeCast<ExitEx>(element))
        return !exit->Status();
    if (auto* item = NodeCast<ItemUse>(element))
        return !item->Index();
    return false;
}

/// A type of a catch clause, or the union of them: the catch item is at
/// most two steps out.
bool InCatchTypes(const ScopeEntry& entry) {
    const LangElement* element = entry.Element;
    for (int step = 0; element && step < 3; ++step, element = element->ContainingElement())
        if (NodeCast<CatchItem>(element))
            return true;
    return false;
}

// The braces in "A::{$x}" hold a constant's name and not a block; the brace rules of
// SpacingApplies skip them for that reason.
bool IsClassConstUse(const ScopeEntry& entry) {
    return NodeCast<DirectClassConstUse>(entry.Element) || NodeCast<PseudoClassConstUse>(entry.Element) ||
           NodeCast<IndirectClassConstUse>(entry.Element);
}

} // namespace

bool PrettyPrintComposer::IsEmpty(const ScopeEntry& entry) {
    if (const DummyDeclHeader* header = entry.As<DummyDeclHeader>())
        return IsEmptyElement(header->Decl());
    return IsEmptyElement(entry.Element);
}

bool PrettyPrintComposer::IsLiteralItemUse(const ScopeEntry& entry) {
    if (!NodeCast<Literal>(entry.Element))
        return false;
    LangElement* parent = entry.Element->ContainingElement();
    return NodeCast<ItemUse::SimpleItemUse>(parent) || NodeCast<ItemUse::ComplexItemUse>(parent);
}

bool PrettyPrintComposer::On(const settings::FormatSettingDefinition<bool>& setting) {
    return FormatSettingExtensions2::GetSettingValue(*settings_, setting);
}

void PrettyPrintComposer::ConsumeToken(Tokens token, std::u16string_view text, Span span) {
    // White space after a string's text or a heredoc's opening line belongs to
    // the string's body (the shift of its next line); dropping it changes the value.
    if (token == Tokens::T_WHITESPACE && text.find(u'\n') == std::u16string_view::npos &&
        !TokenExtensions::IsEndLine(LastToken(), LastText()) && LastToken() != Tokens::T_ENCAPSED_AND_WHITESPACE &&
        LastToken() != Tokens::T_START_HEREDOC) {
        // Nothing is passed on and previousScope_ stays as it is, so the next token is compared
        // with the one before the blank. The blank itself is only used again in front of a comment
        // or to tell "= &" from "=&".
        heldBack_ = text;
        heldBackCode_ = Tokens::T_WHITESPACE;
        return;
    }
    ScopeEntry d = Context()->Scope().FirstOrDefault();
    // A branch of an if is no language element; its tokens belong to the if.
    if (d.Kind == visitor::DummyKind::Conditional)
        d.Element = TreeContextExtensions::Get<IfStmt>(*Context());
    const Tokens p = LastToken();
    // A keyword after "->", "?->" or "::" is a member's name: in "$a->list" it is spaced as
    // T_STRING, so the keyword rules stay away from it. The token passed on keeps its real code.
    const bool name =
        TokenExtensions::IsKeyword(token) &&
        (p == Tokens::T_OBJECT_OPERATOR || p == Tokens::T_NULLSAFE_OBJECT_OPERATOR || p == Tokens::T_DOUBLE_COLON);
    const Tokens spaced = name ? Tokens::T_STRING : token;
    if (SpacingApplies(spaced, text, d, span)) {
        if (SpaceSuppressed(spaced, d, span)) {
            spaceInserted_ = false;
        } else {
            // A comment gets the source's own blanks, so three in front of it stay three; with
            // none held back, nothing is written.
            std::u16string_view space = IsComment(token) ? heldBack_ : std::u16string_view(u" ");
            if (!space.empty())
                WrapperComposer::ConsumeToken(Tokens::T_WHITESPACE, space, Span::Invalid());
            spaceInserted_ = true;
        }
    }
    WrapperComposer::ConsumeToken(token, text, span);
    previousIsName_ = name;
    previousScope_ = d;
    heldBack_ = {};
    heldBackCode_ = Tokens::END;
}

Tokens PrettyPrintComposer::Previous() const {
    return previousIsName_ ? Tokens::T_STRING : LastToken();
}

// The first rule that matches wins and the order among them does not matter, but the test for
// white space and HTML has to come first. The source's blanks are gone by now, so a pair that
// needs a space to stay two words must be matched here.
bool PrettyPrintComposer::SpacingApplies(Tokens t, std::u16string_view text, const ScopeEntry& d, Span span) {
    const Tokens p = Previous();
    const ScopeEntry& pd = previousScope_;
    const bool pEndsLine = TokenExtensions::IsEndLine(p, LastText());
    const bool tEndsLine = TokenExtensions::IsEndLine(t, text);
    const bool pSpace = p == Tokens::T_WHITESPACE;
    const bool tSpace = t == Tokens::T_WHITESPACE;
    // A space in front of a line break or indentation would only trail; one
    // in front of HTML or the data after __halt_compiler() would change it.
    if (tSpace || t == Tokens::T_INLINE_HTML)
        return false;
    // Covers "f(): int" and the code after "case 1:"; "::" is a token of its own and is not meant.
    if (p == Tokens::T_COLON && !tEndsLine)
        return true;
    // The "?" of "?int" was handed over inside a NullableTypeRef, so the previous scope tells it
    // from the "?" of a conditional.
    if (p == Tokens::T_QUESTION && !NodeCast<NullableTypeRef>(pd.Element) && !tEndsLine)
        return true;
    if (!pEndsLine && In<ConditionalEx>(d, span) && (t == Tokens::T_QUESTION || t == Tokens::T_COLON))
        return true;
    if (t == Tokens::T_USE && !pSpace && span.IsValid() && TreeContextExtensions::Get<LambdaFunctionExpr>(*Context()))
        return true;
    if (t == Tokens::T_WHILE && In<WhileStmt>(d, span) && !pSpace)
        return true;
    // Words like these would run into the name before them without a space, "A extends B" becoming
    // "Aextends B".
    if ((t == Tokens::T_AS || t == Tokens::T_EXTENDS || t == Tokens::T_IMPLEMENTS || t == Tokens::T_INSTANCEOF ||
         t == Tokens::T_INSTEADOF) &&
        p != Tokens::T_LPAREN)
        return true;
    if (t == Tokens::T_EQ || (p == Tokens::T_EQ && !tEndsLine))
        return true;
    if (((p == Tokens::T_SEMI || p == Tokens::T_COMMA || p == Tokens::T_DOUBLE_ARROW || IsOpenTag(p)) && !tEndsLine) ||
        t == Tokens::T_DOUBLE_ARROW)
        return true;
    if (p == Tokens::T_RBRACKET && NodeCast<AttributeGroup>(pd.Element) && !tEndsLine)
        return true;
    if (TokenExtensions::IsType(p, pd.Element) &&
        (t == Tokens::T_STRING || t == Tokens::T_VARIABLE || t == Tokens::T_ELLIPSIS || IsAmpersand(t)))
        return true;
    // Keeps "return foo" from being written as "returnfoo" once the blank between them has been
    // held back.
    if (TokenExtensions::IsKeyword(p) && !tEndsLine && !TokenExtensions::IsDelimiter(t))
        return true;
    // "if ($a) return" and "foo() and bar()" get their space here; before ":" the choice is left
    // to the SpaceBeforeColon test below.
    if (p == Tokens::T_RPAREN && !tEndsLine && t != Tokens::T_COLON && t != Tokens::T_SEMI &&
        (TokenExtensions::IsKeyword(t) || TokenExtensions::IsControlflowStatement(pd.Element)))
        return true;
    if ((p == Tokens::T_RPAREN && t == Tokens::T_LBRACE) ||
        ((p == Tokens::T_RPAREN || p == Tokens::T_ELSE) && t == Tokens::T_COLON && SpaceBeforeColon(d, span)))
        return true;
    if (t == Tokens::T_LBRACE && !pSpace && !TreeContextExtensions::IsInEncapsedExpression(*Context()) &&
        !IsClassConstUse(d))
        return true;
    if (p == Tokens::T_LBRACE && !tSpace && !IsClassConstUse(pd))
        return true;
    if (!pSpace && IsComment(t))
        return true;
    // A list's "," and a statement's ";" follow a comment without a space, as they follow anything else.
    if (IsComment(p) && !tSpace && t != Tokens::T_RPAREN && t != Tokens::T_RBRACKET && t != Tokens::T_RBRACE &&
        t != Tokens::T_COMMA && t != Tokens::T_SEMI)
        return true;
    // For "$a + $b" the space before "+" comes from the current scope and the one after it from
    // the previous scope: "+" is tested as t first, and as p when the next token arrives.
    if (!pSpace && !tSpace &&
        ((In<BinaryEx>(d, span) && SpaceAroundOperator(t)) || (In<BinaryEx>(pd, span) && SpaceAroundOperator(p)) ||
         In<AssignEx>(d, span) || In<AssignEx>(pd, span)))
        return true;
    if (!pEndsLine && !pSpace && t == Tokens::T_CLOSE_TAG)
        return true;
    if ((p == Tokens::T_RBRACE &&
         (t == Tokens::T_ELSEIF || t == Tokens::T_ELSE || t == Tokens::T_CATCH || t == Tokens::T_FINALLY)) ||
        (p == Tokens::T_RBRACE && t == Tokens::T_RBRACE))
        return true;
    if ((syntax::TokensExtension::IsCast(p) && On(KnownSettings::SpaceAfterCast)) ||
        (p == Tokens::T_EXCLAM && On(KnownSettings::SpaceAfterUnaryNot)) ||
        (t == Tokens::T_EXCLAM && On(KnownSettings::SpaceBeforeUnaryNot)))
        return true;
    if ((t == Tokens::T_PIPE || p == Tokens::T_PIPE) && !tEndsLine && (InCatchTypes(d) || InCatchTypes(pd)))
        return true;
    return SpaceWithin(t, text, d, span) || SpaceBeforeParen(t, d, span);
}

bool PrettyPrintComposer::SpaceSuppressed(Tokens t, const ScopeEntry& d, Span span) {
    const Tokens p = Previous();
    const ScopeEntry& pd = previousScope_;
    const TreeContext& context = *Context();
    // An interpolation without braces is read by the string's own rules:
    // "$a[ $b ]" no longer parses.
    if (InsideSimpleInterpolation(span))
        return true;
    // The open tag carries its own blank.
    if (IsOpenTag(p) && !LastText().empty() && text::IsBlank(LastText().back()))
        return true;
    // The blank before a close tag is part of a one-line comment's text, so adding another would
    // make the comment longer with each run.
    if (IsComment(p) && !LastText().empty() && LastText().back() == u' ' && t == Tokens::T_CLOSE_TAG)
        return true;
    if ((t == Tokens::T_RBRACKET || t == Tokens::T_RPAREN) && TokenExtensions::IsKeyword(p))
        return true;
    // Constructs named by a keyword stay tight, such as "isset($a)", "array(1)" or a method
    // declared as "function list()"; the call-like ones only as long as their setting is off.
    // Closures are left out, so "function (" can keep its space.
    if (t == Tokens::T_LPAREN && TokenExtensions::IsKeyword(p) &&
        !TreeContextExtensions::IsInLambdaFunctionHeader(context)) {
        Span header = Span::Invalid();
        if ((IsCallLike(d.Element, span) && !On(KnownSettings::SpaceBeforeParenthesesInCalls)) ||
            In<ArrayEx>(d, span) ||
            TreeContextExtensions::IsInDeclHeader<visitor::DummyMethodDeclHeader>(context, header) ||
            TreeContextExtensions::IsInDeclHeader<visitor::DummyFunctionDeclHeader>(context, header))
            return true;
    }
    if (t == Tokens::END || (p == Tokens::T_QUESTION && t == Tokens::T_COLON) ||
        (p == Tokens::T_NS_SEPARATOR && t == Tokens::T_LBRACE))
        return true;
    // No block is opened by the brace of "{$a}" or of "use A\{B, C}", so the space asked for after
    // "{" is dropped.
    if (p == Tokens::T_LBRACE &&
        (In<BracesExpression>(pd, span) || NodeCast<UseStatement>(TreeContextExtensions::Get<Statement>(context))))
        return true;
    if (p == Tokens::T_FN && t == Tokens::T_LPAREN && !On(KnownSettings::SpaceBeforeParenthesesInArrowFunctions))
        return true;
    if (t == Tokens::T_LPAREN && In<Statement>(d, span) &&
        !On(KnownSettings::SpaceBeforeParenthesesInControlStatements))
        return true;
    if (p == Tokens::T_CLASS &&
        (t == Tokens::T_RPAREN || t == Tokens::T_RBRACKET || t == Tokens::T_RBRACE || t == Tokens::T_COMMA))
        return true;
    // Keeps "[1, 2,]" tight although a comma asks for a space behind it.
    if (p == Tokens::T_COMMA && t == Tokens::T_RBRACKET)
        return true;
    // Takes back the general rule for "=": "declare(strict_types=1)" is written without spaces.
    if ((t == Tokens::T_EQ && InOrParent<DeclareStmt>(d, span)) ||
        (p == Tokens::T_EQ && InOrParent<DeclareStmt>(pd, span)))
        return true;
    if (t == Tokens::T_DOUBLE_COLON)
        return true;
    if ((p == Tokens::T_READONLY || p == Tokens::T_ENUM) && (t == Tokens::T_NS_SEPARATOR || t == Tokens::T_LPAREN) &&
        d.Node == pd.Node)
        return true;
    if (p == Tokens::T_ARRAY && t == Tokens::T_PIPE)
        return true;
    // Keeps the source's choice between "= &" and "=&": heldBackCode_ is T_WHITESPACE only if a
    // blank stood right before this token.
    if (p == Tokens::T_EQ && heldBackCode_ != Tokens::T_WHITESPACE && IsAmpersand(t))
        return true;
    // With the space in front, "$a = &$b", none follows the ampersand; after a tight "=&"
    // spaceInserted_ is false and a space may follow, "$a =& $b".
    if (spaceInserted_ && IsAmpersand(p) && (InOrParent<RefAssignEx>(d, span) || In<RefAssignEx>(pd, span)))
        return true;
    if (p == Tokens::T_LBRACE && t == Tokens::T_RBRACE &&
        (InOrParent<MethodDecl>(d, span) || InOrParent<FunctionDecl>(d, span)))
        return true;
    // The pair rules need not test for line starts themselves, because AtLineStart has the last
    // word on a space they asked for.
    return AtLineStart();
}

bool PrettyPrintComposer::InsideSimpleInterpolation(Span span) const {
    const TreeContext& context = *Context();
    if (context.CategoryCount(TreeContext::Category::StringEncapsed) == 0)
        return false;
    const auto& stack = context.Scope();
    // Index 0 is the innermost scope, so "at - 1" and "at - 2" below are the entries just inside
    // the string: with the string at 3, entries 2 and 1 are looked at. If one of them is a part in
    // braces, normal spacing holds, since PHP reads the inside of "{$a[$b]}" as ordinary code.
    int32_t at = context.CategoryIndex(TreeContext::Category::StringEncapsed, 0);
    const LangElement* string = stack[at].Element;
    // The string's own opening token is spaced like any other operand.
    if (!span.IsValid() || !string->Span().IsValid() || span.Start() <= string->Span().Start())
        return false;
    // A part in braces sits right inside the string or inside its list of parts.
    for (int32_t i = at - 1; i >= 0 && i >= at - 2; --i) {
        const LangElement* part = stack[i].Element;
        if (NodeCast<BracesExpression>(part) || NodeCast<DollarBracesExpression>(part))
            return false;
    }
    return true;
}

// The setting concerns only "."; the other operators get their space in any case.
bool PrettyPrintComposer::SpaceAroundOperator(Tokens token) {
    return token != Tokens::T_DOT || On(KnownSettings::SpaceAroundConcatenation);
}

// The statement test comes first and can only say yes; with its setting off, a colon after a
// declaration's header is still judged by the return type setting.
bool PrettyPrintComposer::SpaceBeforeColon(const ScopeEntry& d, Span span) {
    if (On(KnownSettings::SpaceBeforeColonInControlStatements) && In<Statement>(d, span))
        return true;
    if (On(KnownSettings::SpaceBeforeColonInReturnType))
        return d.As<DummyDeclHeader>() != nullptr;
    return false;
}

bool PrettyPrintComposer::SpaceBeforeParen(Tokens t, const ScopeEntry& d, Span span) {
    if (t != Tokens::T_LPAREN)
        return false;
    if (IsCallLike(d.Element, span) && On(KnownSettings::SpaceBeforeParenthesesInCalls))
        return true;
    const LangElement* decl = HeaderDecl(d, span);
    if (NodeCast<FunctionDecl>(decl) || NodeCast<MethodDecl>(decl))
        return On(KnownSettings::SpaceBeforeParenthesesInDeclarations);
    return false;
}

// Looks at the two sides of the brackets in separate calls: the token after the opening one finds
// the bracket's scope in previousScope_, the closing one finds it in d. With the setting on,
// "f($a)" becomes "f( $a )" while "f()" stays, because IsEmpty holds on either side. A closing
// bracket after a line break gets no space, as it then opens its line.
template <class Kind>
bool PrettyPrintComposer::SpaceWithinCheck(const settings::FormatSettingDefinition<bool>& setting, Tokens t,
                                           const ScopeEntry& d, Span span, Tokens open, Tokens close) {
    if (!On(setting))
        return false;
    if (LastToken() == open && In<Kind>(previousScope_, span) && !IsEmpty(previousScope_))
        return true;
    return t == close && In<Kind>(d, span) && !TokenExtensions::IsEndLine(LastToken(), LastText()) && !IsEmpty(d);
}

// Same scheme as SpaceWithinCheck, but the parentheses of a declaration belong to its header
// entry, so the declaration is fetched through HeaderDecl.
bool PrettyPrintComposer::SpaceWithinDeclCheck(Tokens t, const ScopeEntry& d, Span span) {
    if (!On(KnownSettings::SpaceWithinDeclParens))
        return false;
    auto isDecl = [&](const ScopeEntry& entry) {
        const LangElement* decl = HeaderDecl(entry, span);
        return NodeCast<FunctionDecl>(decl) || NodeCast<MethodDecl>(decl) || NodeCast<LambdaFunctionExpr>(decl);
    };
    if (LastToken() == Tokens::T_LPAREN && isDecl(previousScope_) && !IsEmpty(previousScope_))
        return true;
    return t == Tokens::T_RPAREN && isDecl(d) && !TokenExtensions::IsEndLine(LastToken(), LastText()) && !IsEmpty(d);
}

// The scopes are the other way round than in SpaceWithinCheck, because the index itself is asked
// about and not the element with the brackets. For "$a['x']" the literal is the current scope
// after "[" and the previous one at "]".
bool PrettyPrintComposer::SpaceWithinBracketsAroundLiteralsCheck(Tokens t, const ScopeEntry& d) {
    if (!On(KnownSettings::SpaceWithinBrackets))
        return false;
    if (LastToken() == Tokens::T_LBRACKET && IsLiteralItemUse(d))
        return true;
    return t == Tokens::T_RBRACKET && IsLiteralItemUse(previousScope_) &&
           !TokenExtensions::IsEndLine(LastToken(), LastText());
}

bool PrettyPrintComposer::SpaceWithinBracketsAroundExpressionCheck(Tokens t, std::u16string_view text,
                                                                   const ScopeEntry& d) {
    // Takes what the literal check leaves: "$a[$i]", but also the items of "[1, 2]", whose
    // literals sit in an array and not in an item access. The IsEmpty tests keep "[]" and "$a[]"
    // tight.
    if (!On(KnownSettings::SpaceWithinBracketsAroundExpression))
        return false;
    if (LastToken() == Tokens::T_LBRACKET && !IsLiteralItemUse(d) && !TokenExtensions::IsEndLine(t, text) &&
        !IsEmpty(d))
        return true;
    return t == Tokens::T_RBRACKET && !IsLiteralItemUse(previousScope_) &&
           !TokenExtensions::IsEndLine(LastToken(), LastText()) && !IsEmpty(previousScope_);
}

bool PrettyPrintComposer::SpaceWithin(Tokens t, std::u16string_view text, const ScopeEntry& d, Span span) {
    // The answers are joined by or, so a node that fits several kinds gets the space as soon as
    // one of its settings is on. ArrayEx is asked twice, for "array( )" and for "[ ]".
    return SpaceWithinDeclCheck(t, d, span) ||
           SpaceWithinCheck<NewEx>(KnownSettings::SpaceWithinCallParens, t, d, span) ||
           SpaceWithinCheck<FunctionCall>(KnownSettings::SpaceWithinCallParens, t, d, span) ||
           SpaceWithinCheck<UnsetStmt>(KnownSettings::SpaceWithinCallParens, t, d, span) ||
           SpaceWithinCheck<IfStmt>(KnownSettings::SpaceWithinIfParens, t, d, span) ||
           SpaceWithinCheck<WhileStmt>(KnownSettings::SpaceWithinWhileParens, t, d, span) ||
           SpaceWithinCheck<ForStmt>(KnownSettings::SpaceWithinForParens, t, d, span) ||
           SpaceWithinCheck<ForeachStmt>(KnownSettings::SpaceWithinForeachParens, t, d, span) ||
           SpaceWithinCheck<SwitchStmt>(KnownSettings::SpaceWithinSwitchParens, t, d, span) ||
           SpaceWithinCheck<CatchItem>(KnownSettings::SpaceWithinCatchParens, t, d, span) ||
           SpaceWithinCheck<ArrayEx>(KnownSettings::SpaceWithinArrayInitilizersParens, t, d, span) ||
           SpaceWithinCheck<Expression>(KnownSettings::SpaceWithinExpressionParens, t, d, span) ||
           SpaceWithinCheck<ArrayEx>(KnownSettings::SpaceWithinArrayInitilizersParens, t, d, span, Tokens::T_LBRACKET,
                                     Tokens::T_RBRACKET) ||
           SpaceWithinBracketsAroundLiteralsCheck(t, d) || SpaceWithinBracketsAroundExpressionCheck(t, text, d);
}

} // namespace quorvale::php::formatter
