/*
 * Judges how far an edit disturbed the PHP text by comparing up to eight non-white tokens around
 * it, taken before and after. `GetStateAt` has to run while the buffer still holds the old text;
 * `GetEffect` runs once it holds the new one and captures again at the remembered position. The
 * caller keeps the old window and state between the two calls, since nothing is stored here.
 */
#include "server/documents/TextChangeSideEffectHelper.h"

#include "nodes/projection/TextMapping.h"
#include "services/ProtocolSpanUtils.h"
#include "syntax/lexer/LineTokensCursor.h"

#include <algorithm>

namespace quorvale::php::languageserver {

using codesense::parser::LineTokensCursor;
using codesense::parser::TokenInfo;
using codesense::parser::TokensBuffer;
using syntax::TokenCategory;
using syntax::Tokens;

namespace {

bool IsBrace(Tokens token) noexcept {
    return token == Tokens::T_LBRACE || token == Tokens::T_RBRACE;
}

} // namespace

TextChangeSideEffectHelper::State TextChangeSideEffectHelper::GetStateAt(
    Window& window, TokensBuffer& buffer, const quorvale::languageserver::projection::ITextProjection& projection,
    std::span<const quorvale::languageserver::protocol::TextDocumentContentChangeEvent> changes) {
    // A missing text counts as length 0 and passes, while nine new characters or a second change
    // give no state.
    if (changes.size() != 1 || changes[0].Text.value_or(std::u16string()).size() > WindowSize)
        return State{};
    quorvale::languageserver::projection::TextMapping mapping(projection);
    int32_t position = mapping.MapFromSource(
        quorvale::languageserver::utils::ProtocolSpanUtils::ToLinePosition(changes[0].RangeOrEmpty().Start), true,
        false);
    if (position < 0)
        return State{};
    return CaptureAt(window, buffer, position);
}

TextChangeSideEffectHelper::State TextChangeSideEffectHelper::CaptureAt(Window& window, TokensBuffer& buffer,
                                                                        int32_t position) {
    // The token holding the character before the position, then the one
    // before it, read from their lines: a keystroke deep in a large file
    // holds no tokens of the lines above it.
    int32_t before = std::max(position - 1, 0);
    LineTokensCursor tokens(buffer, before);
    // Starting one token early brings in the left neighbour, which the edit may have joined to or
    // split from the token at the position.
    int32_t index = std::max(tokens.IndexAt(before) - 1, 0);
    while (index > 0 && tokens[index].Category == TokenCategory::WhiteSpace)
        --index;
    int32_t count = 0;
    // White space takes no slot, so a change of spacing alone does not shift the window; near the
    // end of the text the count stays below eight.
    for (; count < WindowSize; ++index) {
        TokenInfo token = tokens[index];
        if (token.Token == Tokens::END)
            break;
        if (token.Category == TokenCategory::WhiteSpace)
            continue;
        window[static_cast<size_t>(count++)] = token;
    }
    return State{count, position};
}

TextChangeSideEffect TextChangeSideEffectHelper::GetEffect(const Window& oldWindow, TokensBuffer& buffer,
                                                           State oldState) {
    if (oldState.Count == 0)
        return TextChangeSideEffect::Destructive;
    Window window{};
    State state = CaptureAt(window, buffer, oldState.Position);
    // With equal counts and the same first start the windows line up slot by slot; otherwise the
    // pairs compared below would be unrelated tokens.
    if (state.Count != oldState.Count || window[0].Span.Start() != oldWindow[0].Span.Start())
        return TextChangeSideEffect::Destructive;
    auto effect = TextChangeSideEffect::None;
    for (int32_t i = 0; i < state.Count && effect < TextChangeSideEffect::Destructive; ++i) {
        const TokenInfo& was = oldWindow[static_cast<size_t>(i)];
        const TokenInfo& now = window[static_cast<size_t>(i)];
        if (was.Token != now.Token) {
            effect = effect | TextChangeSideEffect::TokensDiffer;
            // Adding 2 to the 1 set above gives 3, which is `Destructive`, so a changed brace also
            // ends the loop.
            if (IsBrace(was.Token) || IsBrace(now.Token))
                effect = effect | TextChangeSideEffect::BracesDiffer;
        } else if (was.Span.Length() != now.Span.Length() && i >= 3) {
            // The first tokens may grow or shrink freely: that is the typing.
            effect = effect | TextChangeSideEffect::TokensDiffer;
        }
    }
    return effect;
}

} // namespace quorvale::php::languageserver
