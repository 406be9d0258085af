// "quorvale:formatCode": formats a span of an open document and sends the
// edits to the editor ("workspace/applyEdit"). Code actions that insert text
// attach it, so the inserted text takes the document's style.
#pragma once

#include "protocol/Command.h"
#include "server/commands/CommandHandler.h"
#include "text/Span.h"

#include <string>
#include <string_view>

namespace quorvale::php::languageserver {

class FormatCodeCommand final : public CommandHandler {
public:
    static constexpr std::u16string_view Name = u"quorvale:formatCode";
    std::u16string_view Command() const noexcept override { return Name; }

    /// Arguments [uri, start, end]; fewer than three, numbers that do not
    /// parse or an end before the start format with the invalid span. No
    /// uri: the arguments are logged as an error and nothing happens. A
    /// document that is not open fails; a failure of the formatter is logged
    /// and sends nothing. The result is null.
    AnyValue InvokeObj(PhpLanguageServer& server, const Arguments& arguments) override;

    /// "Format Code" with [uri, start, end], the offsets in decimal.
    static ::quorvale::languageserver::protocol::Command CreateCommand(std::u16string_view uri, syntax::Span span);
};

} // namespace quorvale::php::languageserver
