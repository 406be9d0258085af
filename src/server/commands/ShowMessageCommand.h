// "quorvale:showMessage": shows its one argument as an information message.
#pragma once

#include "protocol/Command.h"
#include "server/commands/CommandHandler.h"

#include <string>
#include <string_view>

namespace quorvale::php::languageserver {

class ShowMessageCommand final : public CommandHandler {
public:
    static constexpr std::u16string_view Name = u"quorvale:showMessage";
    std::u16string_view Command() const noexcept override { return Name; }

    /// Sends "window/showMessage" (type 3) with the first argument; none fails.
    AnyValue InvokeObj(PhpLanguageServer& server, const Arguments& arguments) override;

    /// "Show Message" with [message].
    static ::quorvale::languageserver::protocol::Command CreateCommand(std::u16string message);
};

} // namespace quorvale::php::languageserver
