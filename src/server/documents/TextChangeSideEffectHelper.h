// The tokens around an edit, taken before and after it, tell whether the
// edit may have changed the structure of the text (so whether an older parse
// failure says anything about the new text).
#pragma once

#include "nodes/projection/ITextProjection.h"
#include "protocol/TextDocumentContentChangeEvent.h"
#include "server/documents/TextChangeSideEffect.h"
#include "syntax/lexer/TokenInfo.h"
#include "syntax/lexer/TokensBuffer.h"

#include <array>
#include <cstdint>
#include <span>

namespace quorvale::php::languageserver {

class TextChangeSideEffectHelper {
public:
    TextChangeSideEffectHelper() = delete;

    static constexpr int32_t WindowSize = 8;
    using Window = std::array<codesense::parser::TokenInfo, WindowSize>;

    /// How many tokens the window holds and where it was taken; Count 0 is
    /// no state.
    struct State {
        int32_t Count = 0;
        int32_t Position = -1;
    };

    /// The non-white tokens from one before the token at the change's start,
    /// for an edit of exactly one change of at most 8 new characters; no
    /// state for any other edit or a start that does not map into the PHP text.
    static State
    GetStateAt(Window& window, codesense::parser::TokensBuffer& buffer,
               const quorvale::languageserver::projection::ITextProjection& projection,
               std::span<const quorvale::languageserver::protocol::TextDocumentContentChangeEvent> changes);
    /// The window at a known position of the PHP text.
    static State CaptureAt(Window& window, codesense::parser::TokensBuffer& buffer, int32_t position);

    /// Compares the old window with the one taken at the same place from the
    /// updated buffer: `Destructive` without an old state or when counts or the
    /// first start differ; otherwise `TokensDiffer` for a changed kind (with
    /// `BracesDiffer` when either is a brace) or a changed length from the
    /// fourth token on.
    static TextChangeSideEffect GetEffect(const Window& oldWindow, codesense::parser::TokensBuffer& buffer,
                                          State oldState);
};

} // namespace quorvale::php::languageserver
