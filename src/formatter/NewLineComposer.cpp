/*
 * Puts a line break before a token whose statement, class member or case item differs from that of
 * the previous significant token. CurrentElement maps the token to such an element, BreakWanted
 * compares it with previous_ and the settings, and ConsumeToken sends the break down the chain as
 * an extra whitespace token with an invalid span. Tokens must come in source order, because
 * previous_, afterLambdaBrace_ and brokenBlocks_ carry what earlier tokens decided.
 */
#include "formatter/NewLineComposer.h"

#include "formatter/helpers/SpanUtils.h"
#include "formatter/helpers/TokenExtensions.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/KnownSettings.h"
#include "formatter/visitor/TreeContextExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Statements.h"

#include <algorithm>

namespace quorvale::php::formatter {

using namespace syntax::ast;
using helpers::SpanUtils;
using helpers::TokenExtensions;
using settings::FormatSettingExtensions2;
using settings::KnownSettings;
using syntax::Tokens;
using visitor::TreeContext;
using visitor::TreeContextExtensions;

// Lower scope indexes lie deeper in the tree: the walk starts at the innermost statement and goes
// inwards. A member ends it at once, while a case item only becomes the new current element and
// the search goes on inside it. Null when no statement is open.
LangElement* NewLineComposer::CurrentElement() const {
    const TreeContext& context = *Context();
    if (context.CategoryCount(TreeContext::Category::Statement) == 0)
        return nullptr;
    int32_t at = context.CategoryIndex(TreeContext::Category::Statement, 0);
    LangElement* current = context.Scope()[at].Element;
    // A case item or a member sits between the statement and the first
    // expression inside it, so the walk stops there and stays short on deep
    // expressions.
    const auto& stack = context.Scope();
    for (int32_t i = at - 1; i >= 0; --i) {
        LangElement* element = stack[i].Element;
        if (!element)
            continue;
        if (element->AsExpression())
            break;
        if (NodeCast<TypeMemberDecl>(element) && SpanUtils::Contains(current->Span(), element->Span()))
            return element;
        if (NodeCast<CaseItem>(element) && SpanUtils::Contains(current->Span(), element->Span()))
            current = element;
    }
    // An anonymous class is an expression to its neighbours: "new class" and
    // its closing brace stay with the statement around it; only its members
    // are elements of their own.
    if (NodeCast<AnonymousTypeDecl>(current) && context.CategoryCount(TreeContext::Category::Statement) > 1)
        return stack[context.CategoryIndex(TreeContext::Category::Statement, 1)].Element;
    return current;
}

// A list of vetoes: a break is wanted only when none applies. In `$a = 1; $b = 2;` the tokens of
// the first statement share one element and stay together, and `$b` brings a new element and gets
// the break.
bool NewLineComposer::BreakWanted(Tokens token, LangElement* current) {
    if (AtLineStart() || !previous_ || !current || previous_ == current)
        return false;
    // Text outside the PHP tags is output as it stands, so no break is added on either side of it.
    if (NodeCast<EchoStmt::HtmlCode>(previous_) || NodeCast<EchoStmt::HtmlCode>(current))
        return false;
    if (NodeCast<BlockStmt>(current) || TreeContextExtensions::IsColonBlock(current) || afterLambdaBrace_)
        return false;
    // The `while` that ends a do loop belongs to the loop and the token before it to the body, so
    // without this test the change of element would move it to a new line.
    if (token == Tokens::T_WHILE) {
        auto* loop = NodeCast<WhileStmt>(TreeContextExtensions::Get<Statement>(*Context()));
        if (loop && loop->LoopKind() == WhileStmt::Type::Do)
            return false;
    }
    if (auto* colon = NodeCast<ColonBlockStmt>(previous_); colon && colon->ClosingToken() == Tokens::T_ELSEIF)
        return false;
    if (TokenExtensions::IsIfElseChain(current, token, AtLineStart()))
        return false;
    auto on = [&](const settings::FormatSettingDefinition<bool>& setting) {
        return FormatSettingExtensions2::GetSettingValue(*settings_, setting);
    };
    // A setting that is on only lifts the veto for its keyword; the tests further down can still
    // refuse the break.
    if (NodeCast<BlockStmt>(previous_)) {
        if ((token == Tokens::T_ELSE || token == Tokens::T_ELSEIF) && !on(KnownSettings::ElseOnNewLine))
            return false;
        if (token == Tokens::T_CATCH && !on(KnownSettings::CatchOnNewLine))
            return false;
        if (token == Tokens::T_FINALLY && !on(KnownSettings::FinallyOnNewLine))
            return false;
    }
    if (TokenExtensions::IsControlflowStatement(previous_) && on(KnownSettings::KeepControlStatementsOnOneLine))
        return false;
    // `while (...);` has no body to move: a ";" alone on the next line reads as a stray statement.
    if (NodeCast<EmptyStmt>(current) && TokenExtensions::IsControlflowStatement(previous_) &&
        SpanUtils::Contains(previous_->Span(), current->Span()))
        return false;
    // Measured on the element being left, not on the one that starts here.
    bool oneLine = !TreeContextExtensions::IsMultiline(*Context(), previous_->Span());
    if ((NodeCast<FunctionDecl>(previous_) || NodeCast<MethodDecl>(previous_)) && oneLine &&
        on(KnownSettings::KeepFunctionsOnOneLine))
        return false;
    if (NodeCast<TypeDecl>(previous_) && oneLine && on(KnownSettings::KeepClassesOnOneLine))
        return false;
    return true;
}

// Only the body of a function or method declaration can be kept. A block with another owner, such
// as a loop, gives false and its "}" may still be moved.
bool NewLineComposer::KeptOnOneLine(const LangElement* block) const {
    const LangElement* owner = block->ContainingElement();
    if (!NodeCast<FunctionDecl>(owner) && !NodeCast<MethodDecl>(owner))
        return false;
    return FormatSettingExtensions2::GetSettingValue(*settings_, KnownSettings::KeepFunctionsOnOneLine) &&
           !TreeContextExtensions::IsMultiline(*Context(), owner->Span());
}

void NewLineComposer::ConsumeToken(Tokens token, std::u16string_view text, syntax::Span span) {
    // Forgetting the element means that the first token after the next opening tag gets no break
    // from here.
    if (token == Tokens::T_CLOSE_TAG) {
        previous_ = nullptr;
        WrapperComposer::ConsumeToken(token, text, span);
        return;
    }
    if (token == Tokens::T_WHITESPACE || token == Tokens::T_COMMENT || token == Tokens::T_DOC_COMMENT) {
        WrapperComposer::ConsumeToken(token, text, span);
        return;
    }
    LangElement* current = CurrentElement();
    if (BreakWanted(token, current)) {
        WrapperComposer::ConsumeToken(Tokens::T_WHITESPACE, WhiteSpace()->NewLinesString(1), syntax::Span::Invalid());
        // Comparing with the last entry keeps a block from being pushed again for each further
        // statement broken inside it.
        if (const LangElement* block = NodeCast<BlockStmt>(current->ContainingElement());
            block && (brokenBlocks_.empty() || brokenBlocks_.back() != block))
            brokenBlocks_.push_back(block);
    } else if (token == Tokens::T_RBRACE && current && !brokenBlocks_.empty() && NodeCast<BlockStmt>(current)) {
        // The block and the entries after it go together, so nothing nested in a closed block
        // stays behind. With A, B, C stored and the "}" of B, at.base() points to C, std::prev
        // steps back to B, and only A is left.
        auto at = std::find(brokenBlocks_.rbegin(), brokenBlocks_.rend(), current);
        if (at != brokenBlocks_.rend()) {
            brokenBlocks_.erase(std::prev(at.base()), brokenBlocks_.end());
            if (!AtLineStart() && !KeptOnOneLine(current))
                WrapperComposer::ConsumeToken(Tokens::T_WHITESPACE, WhiteSpace()->NewLinesString(1),
                                              syntax::Span::Invalid());
        }
    }
    previous_ = current;
    // Lasts for one significant token: the next one to get here sets it again from its own kind
    // and scope. It keeps what follows a closure's "}", such as `)` or `;`, on the same line.
    afterLambdaBrace_ =
        token == Tokens::T_RBRACE && Context()->CategoryCount(visitor::TreeContext::Category::Closure) > 0;
    WrapperComposer::ConsumeToken(token, text, span);
}

} // namespace quorvale::php::formatter
