// The process entry: parses the command line, opens the channel on the
// standard streams, composes the services, runs the server's worker loop on
// the main thread and ends the process with exit code 0 (1, before any
// message, for a bad command line).
#pragma once

#include "server/ServiceContainer.h"

#include <memory>

namespace quorvale::php::languageserver {

struct Program {
    [[noreturn]] static void Main(int argc, const char* const* argv);
    static std::unique_ptr<ServiceContainer> ComposeServices();
};

} // namespace quorvale::php::languageserver
