/*
 * Shows a text from the command's first argument to the user, and builds the matching command so
 * that its single argument sits where the handler reads it.
 */
#include "server/commands/ShowMessageCommand.h"

#include "server/PhpLanguageServer.h"
#include "text/Exceptions.h"

namespace quorvale::php::languageserver {

CommandHandler::AnyValue ShowMessageCommand::InvokeObj(PhpLanguageServer& server, const Arguments& arguments) {
    // Two levels of absence: a null pointer means no argument was given and throws, while an
    // argument that is present but null shows an empty message.
    const std::optional<std::u16string>* message = ArgumentAt(arguments, 0);
    if (!message)
        throw ArgumentException("arguments", "The command 'quorvale:showMessage' takes a message.");
    server.MessageWriter().SendShowMessage(message->value_or(u""),
                                           ::quorvale::languageserver::jsonrpc::MessageType::Info);
    return {};
}

::quorvale::languageserver::protocol::Command ShowMessageCommand::CreateCommand(std::u16string message) {
    return ::quorvale::languageserver::protocol::Command(
        u"Show Message", std::u16string(Name), std::vector<std::optional<std::u16string>>{std::move(message)});
}

} // namespace quorvale::php::languageserver
