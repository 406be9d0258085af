// The inline compose completion ("quorvale/composeInlineCompletion", on the
// pool), the debugger's inline values ("quorvale/resolveAutos", inline) and
// the inlay hints ("textDocument/inlayHint", on the pool).
#pragma once

#include "protocol/InlayHint.h"
#include "protocol/InlayHintParams.h"
#include "protocol/Position.h"
#include "protocol/custom/ComposeInlineCompletionParams.h"
#include "protocol/custom/ComposeInlineCompletionResponse.h"
#include "protocol/custom/InlineValue.h"
#include "protocol/custom/QuorvaleInlineCompletion.h"
#include "protocol/custom/ResolveInlineValuesParams.h"
#include "text/ITextSnap.h"

#include <chrono>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

namespace quorvale::php::languageserver {

class PhpLanguageServer;

class CodeSenseHandlers {
public:
    CodeSenseHandlers() = delete;

    static void Register(PhpLanguageServer& server);

    /// The first composer that succeeds at the position gives the one
    /// suggestion; none without an open document or a composed text. A stop
    /// requested fails with `OperationCanceledException`.
    static std::optional<protocol::custom::ComposeInlineCompletionResponse>
    ComposeInlineCompletion(PhpLanguageServer& server, const protocol::custom::ComposeInlineCompletionParams& params,
                            std::stop_token cancel);

    /// The values to show for a stop on the position's line; empty without a
    /// parsed open document or for a line outside it.
    static std::vector<protocol::custom::InlineValue>
    ProcessInlineValues(PhpLanguageServer& server, const protocol::custom::ResolveInlineValuesParams& params);

    /// How long an inlay-hint request waits before it reads the document, so
    /// that a burst of edits is answered once.
    static constexpr std::chrono::milliseconds InlayHintDelay{500};

    /// The hints of the request's range after the wait (which a stop ends
    /// with `OperationCanceledException`); empty without a parsed open
    /// document.
    static std::vector<::quorvale::languageserver::protocol::InlayHint>
    ProcessInlayHints(PhpLanguageServer& server, const ::quorvale::languageserver::protocol::InlayHintParams& params,
                      std::stop_token cancel, std::chrono::milliseconds delay = InlayHintDelay);

    /// The suggestion of `text` at `position`, its range covering what of the
    /// text is already typed before the caret and present after it; none for
    /// an empty text or a line past the end.
    static std::optional<protocol::custom::QuorvaleInlineCompletion>
    CreateItem(std::u16string_view text, ::quorvale::languageserver::protocol::Position position,
               const text::snapshot::ITextSnap& snapshot);
};

} // namespace quorvale::php::languageserver
