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

    /// The hints of the request's range; empty without a parsed open
    /// document. A stop requested fails with `OperationCanceledException`.
    /// The request's pause passes before this starts (see
    /// `ServerOptions::InlayHintPauseMilliseconds`).
    static std::vector<::quorvale::languageserver::protocol::InlayHint>
    ProcessInlayHints(PhpLanguageServer& server, const ::quorvale::languageserver::protocol::InlayHintParams& params,
                      std::stop_token cancel);

    /// The suggestion of `text` at `position`, its range covering what of the
    /// text is already typed before the caret and present after it; none for
    /// an empty text or a line past the end.
    static std::optional<protocol::custom::QuorvaleInlineCompletion>
    CreateItem(std::u16string_view text, ::quorvale::languageserver::protocol::Position position,
               const text::snapshot::ITextSnap& snapshot);
};

} // namespace quorvale::php::languageserver
