// The command line of the server.
#pragma once

#include "app/ClientIDE.h"

#include <span>
#include <string>

namespace quorvale::php::languageserver {

struct ServerOptions {
    /// The server's own process id in decimal, set by the entry.
    std::u16string ServerProcessId;
    ClientIDE Ide = ClientIDE::Unknown;

    /// "--version" prints the name and version and ends the process with 0;
    /// "--ide NAME" (or "--ide=NAME") takes a member name of ClientIDE
    /// (letter case counts; "vscode" too) or its number. Other words are
    /// ignored.
    static ServerOptions ParseFromArguments(std::span<const char* const> arguments);
};

} // namespace quorvale::php::languageserver
