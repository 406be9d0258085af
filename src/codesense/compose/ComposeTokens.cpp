/*
 * Gives the composers their view of single tokens and checks candidate names. A name is tested by
 * running the lexer over it, so the answer follows the lexer's own keywords instead of a separate
 * list.
 */
#include "codesense/compose/ComposeTokens.h"

#include "syntax/lexer/Lexer.h"
#include "syntax/lexer/SourceToken.h"

namespace quorvale::php::codesense::compose {

using syntax::TokenCategory;
using syntax::Tokens;

std::u16string ComposeTokens::Text(parser::TokensBuffer& tokens, const parser::TokenInfo& token) {
    if (!token.Span.IsValid())
        return {};
    syntax::SourceToken source(token.Token, token.Span, token.Line, static_cast<int32_t>(token.Category));
    return tokens.GetTokenText(&source, {});
}

bool ComposeTokens::IsPlainName(std::u16string_view text) {
    if (text.empty())
        return false;
    // The newest level reads the most words as keywords.
    syntax::Lexer lexer(text, {}, nullptr, syntax::LanguageFeatures::PhpLevel85, {}, 0,
                        syntax::LexicalStates::ST_IN_SCRIPTING);
    if (lexer.GetNextToken() != Tokens::T_STRING)
        return false;
    // The position has to be read before the lexer moves on to the next token. `Foo Bar` starts
    // with a `T_STRING` of length 3, but the text has 7 characters, so it is refused.
    const syntax::Span span = lexer.TokenPosition();
    return span.Start() == 0 && span.Length() == static_cast<int32_t>(text.size()) &&
           lexer.GetNextToken() == Tokens::END;
}

bool ComposeTokens::IsBlank(const parser::TokenInfo& token) noexcept {
    return token.Category == TokenCategory::Comment || token.Category == TokenCategory::LineComment ||
           token.Category == TokenCategory::WhiteSpace;
}

} // namespace quorvale::php::codesense::compose
