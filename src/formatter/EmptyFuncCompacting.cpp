/*
 * Buffers an empty function or method body until its closing brace arrives or a comment turns up.
 * ConsumeToken starts holding tokens once StartsEmptyBody recognises the block, then passes on the
 * opening brace alone or, through GiveBack, everything held in its old order.
 */
#include "formatter/EmptyFuncCompacting.h"

#include "syntax/ast/Declarations.h"
#include "syntax/ast/Statements.h"

namespace quorvale::php::formatter {

using namespace syntax::ast;
using syntax::Tokens;

bool EmptyFuncCompacting::StartsEmptyBody() const {
    auto* block = Context()->Scope().FirstOrDefault().As<BlockStmt>();
    if (!block || block->Statements().size() != 0)
        return false;
    LangElement* owner = block->ContainingElement();
    return NodeCast<MethodDecl>(owner) || NodeCast<FunctionDecl>(owner);
}

void EmptyFuncCompacting::GiveBack() {
    buffering_ = false;
    for (const Held& token : held_)
        WrapperComposer::ConsumeToken(token.Code, token.Text, token.Where);
    held_.clear();
}

void EmptyFuncCompacting::ConsumeToken(Tokens token, std::u16string_view text, syntax::Span span) {
    if (!buffering_ && armed_ && StartsEmptyBody()) {
        buffering_ = true;
        beforeBrace_ = true;
        // One attempt per body: after a comment has given the tokens back, the scope may still be
        // the same block, so buffering stays off until a closing brace passes.
        armed_ = false;
        held_.clear();
    }
    if (buffering_) {
        if (token == Tokens::T_LBRACE) {
            beforeBrace_ = false;
            held_.push_back({token, text, span});
            return;
        }
        if (token == Tokens::T_COMMENT || token == Tokens::T_DOC_COMMENT) {
            // Dropping the white space around a comment before the brace would
            // join the comment and the brace; leave such a body alone.
            GiveBack();
        } else if (token == Tokens::T_RBRACE) {
            buffering_ = false;
            // White space held on either side of the opening brace is dropped here, so "{", a line
            // break and "}" come out as "{}".
            for (const Held& held : held_)
                if (held.Code == Tokens::T_LBRACE)
                    WrapperComposer::ConsumeToken(held.Code, held.Text, held.Where);
            held_.clear();
        } else {
            held_.push_back({token, text, span});
            return;
        }
    }
    if (token == Tokens::T_RBRACE)
        armed_ = true;
    WrapperComposer::ConsumeToken(token, text, span);
}

} // namespace quorvale::php::formatter
