// "quorvale:adddocblock": writes the missing doc comments of the
// declarations a range of the document touches.
#pragma once

#include "protocol/Command.h"
#include "server/commands/CommandHandler.h"
#include "text/Span.h"

#include <string_view>

namespace quorvale::php::languageserver {

class AddDocBlockCommand final : public CommandHandler {
public:
    static constexpr std::u16string_view Name = u"quorvale:adddocblock";
    std::u16string_view Command() const noexcept override { return Name; }

    /// "Add missing /** ..." with the arguments [uri, "start:end"].
    static ::quorvale::languageserver::protocol::Command Create(std::u16string_view uri, syntax::Span span);
    /// "start:end" as a span; the invalid span when a number does not parse.
    /// A text without ":" fails.
    static syntax::Span ArgumentToSpan(std::u16string_view text);

    /// Arguments [uri, "start:end"]. Every documentable declaration without a
    /// doc comment that starts in the range, or contains its start (a type
    /// only when the range touches its heading), gets a block above its
    /// first line; the edits go as one "workspace/applySnippet" to an editor
    /// that declared it, else as "workspace/applyEdit", even when empty.
    AnyValue InvokeObj(PhpLanguageServer& server, const Arguments& arguments) override;
};

} // namespace quorvale::php::languageserver
