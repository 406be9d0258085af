/*
 * Works out from the tokens around the caret which call argument is being typed, without a syntax
 * tree. FindArgumentPlace walks back to the opening parenthesis counting commas, and uses
 * ResolveArgumentPlace and GuessExpression to describe the argument; FindSignatureStart adds the
 * callee's name, and MaybeNamedArgument builds on both. Literals and names handed out are created
 * in the arena passed in. A separate check tells whether the caret closely follows an opening tag.
 */
#include "codesense/parser/CodeSenseTokensFacts.h"

#include "codesense/parser/Parser.h"
#include "codesense/parser/rules/ParenthesisRule.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeArena.h"
#include "syntax/lexer/TokensBuffer.h"

#include <algorithm>
#include <string>

namespace quorvale::php::codesense::parser {

using syntax::TokenCategory;
using syntax::Tokens;

namespace {

// The view may point into `storage`, so the caller must keep that string alive and unchanged while
// using the result. A token reaching past the snapshot's end gives an empty view.
std::u16string_view TextOf(TokensBuffer& tokens, const TokenInfo& token, std::u16string& storage) {
    std::u16string_view text = tokens.SnapshotText(storage);
    if (!token.Span.IsValid() || static_cast<std::size_t>(token.Span.End()) > text.size())
        return {};
    return text.substr(static_cast<std::size_t>(token.Span.Start()), static_cast<std::size_t>(token.Span.Length()));
}

/// The token the caret stands in or right after.
int32_t CaretToken(TokensBuffer& tokens, int32_t offset) {
    tokens.FindNonWhiteTokenAt(offset); // lexes up to the caret
    if (offset <= 0)
        return 0;
    // Looking up the character before the caret prefers the token just typed: with tokens 2-5 and
    // 5-6 and the caret at 5, position 4 finds the first.
    return tokens.FindTokenIndex(offset - 1);
}

} // namespace

// Walks back from the caret over blanks and comments, allowing one word only where the walk
// begins, since that is the word being typed. `<?php nam` passes; `<?php a b` fails at `a`.
bool CodeSenseTokensFacts::IsAfterFirstOpeningTag(TokensBuffer& tokens, int32_t offset) {
    if (offset >= 128 || offset <= 0)
        return false;
    tokens.FindNonWhiteTokenAt(offset);
    int32_t index = tokens.FindTokenIndex(offset - 1);
    bool first = true;
    for (; index >= 0; --index, first = false) {
        const Tokens token = Parser::ReadToken(tokens, index).Token;
        if (token == Tokens::T_OPEN_TAG)
            return index < 8;
        if (token == Tokens::T_STRING && first)
            continue;
        if (token != Tokens::T_COMMENT && token != Tokens::T_DOC_COMMENT && token != Tokens::T_WHITESPACE)
            return false;
    }
    return false;
}

// The last significant token decides the result: 1 at the start of an array item, 2 after its
// `=>`, 0 when only simple tokens were seen, -1 for anything else. Names, literals and blanks
// leave it unchanged, so `['a'` still gives 1 and `['a' =>` gives 2.
int32_t CodeSenseTokensFacts::ResolveArgumentPlace(TokensBuffer& tokens, int32_t from, int32_t to) {
    int32_t result = 0;
    int32_t brackets = 0;
    int32_t parentheses = 0;
    for (int32_t i = from; i < to; ++i) {
        switch (Parser::ReadToken(tokens, i).Token) {
        case Tokens::T_COLON:
        case Tokens::T_LNUMBER:
        case Tokens::T_DNUMBER:
        case Tokens::T_STRING:
        case Tokens::T_CONSTANT_ENCAPSED_STRING:
        case Tokens::T_NUM_STRING:
        case Tokens::T_COMMENT:
        case Tokens::T_DOC_COMMENT:
        case Tokens::T_WHITESPACE:
            break;
        case Tokens::T_LBRACKET:
            ++brackets;
            result = parentheses == 0 ? 1 : -1;
            break;
        case Tokens::T_COMMA:
            result = brackets == 1 && parentheses == 0 ? 1 : -1;
            break;
        case Tokens::T_DOUBLE_ARROW:
            result = brackets == 1 && parentheses == 0 ? 2 : -1;
            break;
        case Tokens::T_RBRACKET:
            --brackets;
            result = -1;
            break;
        case Tokens::T_LPAREN:
            ++parentheses;
            result = -1;
            break;
        case Tokens::T_RPAREN:
            --parentheses;
            result = -1;
            break;
        default:
            result = -1;
            break;
        }
    }
    // A place inside a nested array does not count: `[[` leaves 1 in `result`, but two open
    // brackets turn it into -1.
    return brackets > 1 ? -1 : result;
}

// Gives a literal only when a single-quoted string is the whole argument, that is, followed by a
// comma or closing parenthesis. `'a' . $b` and `"a"` give null. Blanks and comments use up the
// look-ahead window too.
syntax::ast::Expression* CodeSenseTokensFacts::GuessExpression(TokensBuffer& tokens, int32_t index,
                                                               syntax::ast::NodeArena& arena) {
    const int32_t end = index + MaxAheadTokens;
    int32_t i = index;
    while (i < end && Parser::IsBlankOrComment(Parser::ReadToken(tokens, i)))
        ++i;
    if (i >= end)
        return nullptr;
    const TokenInfo literal = Parser::ReadToken(tokens, i);
    if (literal.Token != Tokens::T_CONSTANT_ENCAPSED_STRING)
        return nullptr;
    ++i;
    while (i < end && Parser::IsBlankOrComment(Parser::ReadToken(tokens, i)))
        ++i;
    if (i >= end || (Parser::ReadToken(tokens, i).Token != Tokens::T_COMMA &&
                     Parser::ReadToken(tokens, i).Token != Tokens::T_RPAREN))
        return nullptr;
    std::u16string storage;
    const std::u16string_view text = TextOf(tokens, literal, storage);
    // The size test comes first because TextOf may return an empty view, and because a lone quote
    // would match as both front and back.
    if (text.size() < 2 || text.front() != u'\'' || text.back() != u'\'')
        return nullptr;
    const std::u16string value = rules::ParenthesisRule::ParseQuotedString(text);
    return syntax::ast::StringLiteral::Create(arena, literal.Span, value);
}

// Reads right to left, so closing tokens raise `depth` and opening ones lower it; the parenthesis
// sought is where it reaches 0. In `f($a, g(1, 2), ` the comma inside `g` is met at depth 2 and
// skipped, giving argument index 2. After a false result `place` may hold a partial count.
bool CodeSenseTokensFacts::FindArgumentPlace(TokensBuffer& tokens, int32_t index, syntax::ast::NodeArena& arena,
                                             ArgumentPlace& place) {
    place = ArgumentPlace{};
    int32_t depth = 1;
    int32_t brackets = 0;
    const int32_t limit = std::max(0, index - MaxBackTokens);
    for (int32_t i = index; i >= limit; --i) {
        const Tokens token = Parser::ReadToken(tokens, i).Token;
        switch (token) {
        case Tokens::T_LPAREN:
        case Tokens::T_DOLLAR_OPEN_CURLY_BRACES:
            if (--depth == 0) {
                place.OpenIndex = i;
                // For later arguments Place was already set at the comma nearest the caret, and
                // FirstArgument stays unset.
                if (place.ArgumentIndex == 0) {
                    place.Place = ResolveArgumentPlace(tokens, i + 1, index);
                    place.FirstArgument = GuessExpression(tokens, i + 1, arena);
                }
                return true;
            }
            break;
        case Tokens::T_RPAREN:
        case Tokens::T_RBRACE:
            ++depth;
            break;
        case Tokens::T_COMMA:
            // A positive `brackets` means a finished array is being crossed, whose commas are
            // skipped. An unclosed `[` leaves -1, so commas before it still count: in `foo($x, [1,
            // ` the index goes to 1, back to 0 at `[`, then to 1 at the outer comma.
            if (depth == 1 && brackets <= 0) {
                if (place.ArgumentIndex == 0)
                    place.Place = ResolveArgumentPlace(tokens, i + 1, index);
                ++place.ArgumentIndex;
            }
            break;
        case Tokens::T_SEMI:
        case Tokens::T_INLINE_HTML:
            // At depth 1 a statement boundary ends the search; deeper, it may belong to a closure
            // body passed as an earlier argument.
            if (depth == 1)
                return false;
            break;
        case Tokens::T_LBRACKET:
            // Commas of an array literal around the caret separate items, not arguments.
            if (brackets == 0)
                place.ArgumentIndex = 0;
            --brackets;
            break;
        case Tokens::T_RBRACKET:
            ++brackets;
            break;
        case Tokens::T_LBRACE:
            // A brace opening at depth 1 encloses the caret, so `foo(function () {` is a block and
            // not an argument. Deeper, it undoes one level raised by a closing token.
            if (depth-- == 1)
                return false;
            break;
        default:
            break;
        }
    }
    return false;
}

// Starts before `index`, so passing the parenthesis finds the callee's name, or the variable in
// `$f(`. The first token that is neither blank nor comment decides.
int32_t CodeSenseTokensFacts::FindIdentifier(TokensBuffer& tokens, int32_t index) {
    for (int32_t i = index - 1; i >= 0; --i) {
        const TokenInfo token = Parser::ReadToken(tokens, i);
        if (token.Category == TokenCategory::Comment || token.Category == TokenCategory::WhiteSpace)
            continue;
        return Parser::IsIdentifier(token.Token) || token.Token == Tokens::T_VARIABLE ? i : -1;
    }
    return -1;
}

int32_t CodeSenseTokensFacts::FindSignatureStart(TokensBuffer& tokens, int32_t index, syntax::ast::NodeArena& arena,
                                                 ArgumentPlace& place) {
    if (!FindArgumentPlace(tokens, index, arena, place))
        return -1;
    int32_t name = FindIdentifier(tokens, place.OpenIndex);
    if (name < 0 && place.ArgumentIndex == 0) {
        // "foo((": the inner parenthesis groups; the call is the outer one.
        const int32_t argumentPlace = -1;
        ArgumentPlace outer;
        if (!FindArgumentPlace(tokens, place.OpenIndex - 1, arena, outer))
            return -1;
        place.OpenIndex = outer.OpenIndex;
        place.ArgumentIndex = outer.ArgumentIndex;
        place.FirstArgument = outer.FirstArgument;
        // The inner parenthesis hides any array place, so the outer walk's Place is not taken
        // over.
        place.Place = argumentPlace;
        name = FindIdentifier(tokens, outer.OpenIndex);
    }
    return name;
}

bool CodeSenseTokensFacts::MaybeNamedArgument(TokensBuffer& tokens, int32_t offset, bool colonRequired,
                                              syntax::ast::NodeArena& arena, NamedArgument& named) {
    named = NamedArgument{};
    const int32_t caret = CaretToken(tokens, offset);
    // The caret must follow "(" or "," with at most a name between.
    int32_t i = caret;
    for (;; --i) {
        const TokenInfo token = Parser::ReadToken(tokens, i);
        if (token.Token == Tokens::T_LPAREN || token.Token == Tokens::T_COMMA)
            break;
        if (token.Token != Tokens::T_STRING && !Parser::IsBlankOrComment(token))
            return false;
    }
    const TokenInfo token = Parser::ReadToken(tokens, caret);
    if (token.Token == Tokens::T_STRING) {
        std::u16string storage;
        if (colonRequired && Parser::ReadToken(tokens, caret + 1).Token != Tokens::T_COLON)
            return false;
        named.NameStart = token.Span.Start();
        // A compressed snapshot's text lives in `storage`: the name is kept in the arena.
        named.Name = arena.CopyString(TextOf(tokens, token, storage));
    } else if (colonRequired) {
        // Without a required colon, an argument with no name yet, as in `foo(`, goes on with Name
        // left at its default.
        return false;
    }
    ArgumentPlace place;
    named.SignatureIndex = FindSignatureStart(tokens, caret, arena, place);
    if (named.SignatureIndex < 0)
        return false;
    ArgumentPlace argument;
    // Counts afresh from the caret because FindSignatureStart may have replaced the index in
    // `place` with the outer call's. The result needs no check: the same walk has just succeeded
    // there.
    FindArgumentPlace(tokens, caret, arena, argument);
    named.ArgumentIndex = argument.ArgumentIndex;
    return true;
}

} // namespace quorvale::php::codesense::parser
