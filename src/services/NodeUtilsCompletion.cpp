/*
 * Decides whether a caret in a PHP token buffer gets a completion list and hands the recognised
 * caret to the target. ResolvePhpCompletion drives the rest in a fixed order: the trigger is
 * judged by the tokens around the caret, FindNodeAt recognises the caret, and a look at the
 * following tokens may take a flag away. Nothing is kept between calls, and the target runs only
 * after all checks have passed.
 */
#include "nodes/GlobalCodeNode.h"
#include "services/NodeUtils.h"
#include "syntax/lexer/TokensBuffer.h"

namespace quorvale::languageserver::utils {

namespace {

namespace php = quorvale::php;
using php::codesense::parser::TokenInfo;
using php::codesense::parser::TokensBuffer;
using php::syntax::TokenCategory;
using php::syntax::Tokens;

constexpr int32_t Invoked = 1;
constexpr int32_t TriggerCharacter = 2;

std::u16string_view TokenText(std::u16string_view text, const TokenInfo& token) {
    // A span reaching past the text gives an empty view, because substr throws when its start lies
    // beyond the end.
    if (!token.Span.IsValid() || token.Span.End() > static_cast<int32_t>(text.size()))
        return {};
    return text.substr(static_cast<std::size_t>(token.Span.Start()), static_cast<std::size_t>(token.Span.Length()));
}

bool IsShortOpenTag(std::u16string_view text, const TokenInfo& token) {
    if (token.Token != Tokens::T_OPEN_TAG)
        return false;
    const std::u16string_view tag = TokenText(text, token);
    // The length test comes first so that index 2 exists: "<?" has two characters and is short,
    // "<?php" has its p at index 2 and is not.
    return tag.size() < 5 || (tag[2] != u'p' && tag[2] != u'P');
}

bool EndsWith(std::u16string_view text, int32_t offset, std::u16string_view tail) {
    const auto n = static_cast<int32_t>(tail.size());
    // The first test keeps the start from going negative, which the cast would turn into a huge
    // index.
    return offset >= n && text.substr(static_cast<std::size_t>(offset - n), tail.size()) == tail;
}

} // namespace

bool NodeUtils::IsAllowedPhpCompletion(TokensBuffer* tokens, int32_t offset, int32_t triggerKind,
                                       std::optional<char16_t> c) {
    if (!tokens || offset < 0 || offset > tokens->Snapshot()->TextLength() || triggerKind == 0)
        return false;
    std::u16string storage;
    const std::u16string_view text = tokens->SnapshotText(storage);
    if (triggerKind == Invoked) {
        // The token before is tested too, so a caret just behind a short tag is refused like one
        // on it.
        const int32_t at = tokens->FindNonWhiteTokenAt(offset);
        return !IsShortOpenTag(text, (*tokens)[at]) && !(at > 0 && IsShortOpenTag(text, (*tokens)[at - 1]));
    }
    if (triggerKind != TriggerCharacter)
        return true;
    if (offset == 0)
        return false;
    // Lexed as far as the caret.
    (void)tokens->GetTokens(php::syntax::Span::FromBounds(offset - 1, offset));
    int32_t index = tokens->FindTokenIndex(offset - 1);
    // The typed character sits at offset - 1. For offset 6, a token ending at 5 is passed over and
    // the one holding character 5 is taken.
    while (index + 1 < tokens->Count() && (*tokens)[index].Span.End() <= offset - 1)
        ++index;
    const TokenInfo t = (*tokens)[index];
    TokenInfo p = index > 0 ? (*tokens)[index - 1] : TokenInfo{};
    // One white space token is looked through, so in "return [" the bracket is judged by the
    // keyword.
    if (p.Category == TokenCategory::WhiteSpace && index > 1)
        p = (*tokens)[index - 2];
    switch (t.Token) {
    case Tokens::T_DOLLAR:
    case Tokens::T_OBJECT_OPERATOR:
    case Tokens::T_DOUBLE_COLON:
    case Tokens::T_NS_SEPARATOR:
    case Tokens::T_NULLSAFE_OBJECT_OPERATOR:
        return true;
    case Tokens::T_LBRACKET:
        // The bracket must index something: "$a[" passes, and "$a[0][" does through the exception
        // for "]", while one after an operator or "return" is refused.
        return c == u'[' && p.Category != TokenCategory::Comment && p.Category != TokenCategory::LineComment &&
               p.Category != TokenCategory::WhiteSpace && p.Category != TokenCategory::Operator &&
               (p.Category != TokenCategory::Delimiter || p.Token == Tokens::T_RBRACKET) &&
               p.Token != Tokens::T_RETURN;
    case Tokens::T_CONSTANT_ENCAPSED_STRING:
        // For a string starting at 10, an empty pair of quotes passes at offset 11, between the
        // quotes.
        return (t.Span.Length() <= 2 && offset == t.Span.Start() + 1) || c == u'/' || c == u'$';
    case Tokens::T_DOC_COMMENT:
        return c == u'@' || c == u'\\' || (c == u':' && offset > 8 && EndsWith(text, offset, u"::")) ||
               (c == u' ' && offset > 8 && EndsWith(text, offset, u"@see "));
    case Tokens::T_WHITESPACE: {
        if (c != u' ' || index == 0)
            return false;
        const Tokens before = (*tokens)[index - 1].Token;
        return before == Tokens::T_INSTANCEOF || before == Tokens::T_NEW || before == Tokens::T_USE ||
               before == Tokens::T_EXTENDS || before == Tokens::T_IMPLEMENTS;
    }
    default:
        return false;
    }
}

bool NodeUtils::CheckParenthesesFollow(TokensBuffer& tokens, int32_t offset) {
    int32_t index = tokens.FindTokenIndex(offset);
    TokenInfo token = tokens[index];
    // The token the caret ends (the name being typed) is not "after" it.
    if (token.Span.IsValid() && token.Span.Start() < offset)
        token = tokens[++index];
    // In "foo(" with the caret behind the name, "(" is the first token looked at; in "foo (" the
    // white space uses up one of the two looks.
    for (int32_t seen = 0; seen < 2 && token.Token != Tokens::END; token = tokens[++index]) {
        if (token.Token == Tokens::T_LPAREN)
            return true;
        ++seen;
    }
    return false;
}

bool NodeUtils::ResolvePhpCompletion(ICompletionTarget& target, const CompletionRequest& request) {
    if (!request.Tokens || !request.File || request.Offset < 0 || request.Position < 0)
        return false;
    if (!IsAllowedPhpCompletion(request.Tokens, request.Offset, request.TriggerKind, request.TriggerCharacter))
        return false;
    std::shared_ptr<const php::codesense::parser::ICodeSenseNodeInfo> info =
        FindNodeAt(request.File, request.Position, *request.Tokens, request.Offset, 10);
    if (!info)
        return false;
    int32_t flags = request.Flags;
    // Flags of 3 reach the target as 2 when "(" follows; the request itself stays unchanged.
    if (CheckParenthesesFollow(*request.Tokens, request.Offset))
        flags &= ~1;
    target.Resolve(info, request.Tables, request.Position, flags);
    return true;
}

} // namespace quorvale::languageserver::utils
