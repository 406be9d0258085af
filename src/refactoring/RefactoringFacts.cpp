/*
 * Answers small questions about PHP syntax: where the closing token of a block or switch lies, and
 * whether a word belongs to a loop or switch. Both IsColonBlock overloads reset the span to
 * invalid first, so it is meaningful only when they return true.
 */
#include "refactoring/RefactoringFacts.h"

#include "syntax/SyntaxFacts.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"

#include <array>

namespace quorvale::php::refactoring {

using namespace syntax::ast;
using syntax::Tokens;

bool RefactoringFacts::IsColonBlock(const Statement* statement, Tokens closingToken, syntax::Span& span) {
    span = syntax::Span::Invalid();
    if (auto* block = NodeCast<BlockStmt>(statement)) {
        // A block that is neither simple nor a colon block counts as closed by a brace, so asking
        // for T_RBRACE succeeds on it.
        Tokens closing = Tokens::T_RBRACE;
        if (NodeCast<SimpleBlockStmt>(block))
            return false;
        if (auto* colon = NodeCast<ColonBlockStmt>(block))
            closing = colon->ClosingToken();
        const syntax::Span blockSpan = block->Span();
        if (closing != closingToken || !blockSpan.IsValid())
            return false;
        // The closing token is taken to begin where the block's span ends. A block ending at 40
        // and closed by "endwhile" gives start 40, length 8.
        span = syntax::Span(blockSpan.End(), static_cast<int32_t>(syntax::SyntaxFacts::GetTokenText(closing).size()));
        return true;
    }
    // A switch is not a BlockStmt and records its closing token's span itself; asked about any
    // other token, it gives false.
    if (auto* switchStmt = NodeCast<SwitchStmt>(statement); switchStmt && closingToken == Tokens::T_ENDSWITCH)
        return IsColonBlock(switchStmt, span);
    return false;
}

bool RefactoringFacts::IsColonBlock(const SwitchStmt* statement, syntax::Span& span) {
    span = syntax::Span::Invalid();
    if (!statement || statement->ClosingToken() != Tokens::T_ENDSWITCH)
        return false;
    span = statement->ClosingTokenSpan();
    return true;
}

// Matches whole words, ignoring ASCII case. Only the input is lowered, so the table entries must
// stay lower case: "EndFor" matches "endfor", while "fo" fails on length.
bool RefactoringFacts::IsLoopKeyword(std::u16string_view text) noexcept {
    static constexpr std::array<std::u16string_view, 9> keywords{
        u"switch", u"endswitch", u"for", u"endfor", u"foreach", u"endforeach", u"while", u"endwhile", u"do"};
    for (std::u16string_view keyword : keywords) {
        if (keyword.size() != text.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; same && i < text.size(); ++i) {
            char16_t c = text[i];
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
            same = c == keyword[i];
        }
        if (same)
            return true;
    }
    return false;
}

} // namespace quorvale::php::refactoring
