#include "app/Program.h"

#include "app/KnownCodeActionsInstaller.h"
#include "refactoring/visitors/FindKeywordVisitor.h"
#include "refactoring/visitors/FindMemberVisitors.h"

#include "app/WorkerFactory.h"
#include "app/WorkerFactoryExtensions.h"
#include "jsonrpc/EndOfStreamException.h"
#include "jsonrpc/FileDescriptorStream.h"
#include "server/PhpLanguageServer.h"
#include "server/PhysicalFileSystem.h"
#include "server/ServerOptions.h"
#include "support/OperationCanceledException.h"
#include "text/Utf.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <unistd.h>

namespace quorvale::php::languageserver {
namespace {

namespace jsonrpc = quorvale::languageserver::jsonrpc;

// Where users report internal errors. There is no public tracker address yet;
// a packager sets one here.
constexpr std::u16string_view kIssueTracker = u"the quorvale-php issue tracker";

void ReportInternalError(jsonrpc::CommonMessageWriter& writer, const std::exception& failure) {
    try {
        writer.WriteTelemetry(jsonrpc::TelemetryParams::Exception(failure, std::nullopt));
        std::u16string text = u"Internal Error, please report it to ";
        text += kIssueTracker;
        text += u" \n";
        text += text::Utf8ToUtf16(failure.what());
        text += u"\n"; // C++ failures carry no stack trace
        writer.WriteMessage(text, jsonrpc::MessageType::Log);
    } catch (...) {
        // The exit happens even when the report cannot be sent.
    }
}

} // namespace

std::unique_ptr<ServiceContainer> Program::ComposeServices() {
    auto services = std::make_unique<ServiceContainer>();
    services->AddService<IWorkerFactory>(std::make_shared<WorkerFactory>());
    services->AddService<IFileSystem>(std::make_shared<PhysicalFileSystem>());
    return services;
}

void Program::Main(int argc, const char* const* argv) {
    std::optional<ServerOptions> parsed;
    try {
        parsed = ServerOptions::ParseFromArguments(
            std::span<const char* const>(argv + (argc > 0 ? 1 : 0), argc > 0 ? argc - 1 : 0));
    } catch (const std::exception& failure) {
        // A bad command line ends the start before any channel exists.
        std::fprintf(stderr, "%s\n", failure.what());
        std::fflush(stderr);
        std::exit(1);
    }
    ServerOptions options = std::move(*parsed);
    options.ServerProcessId = text::AsciiToUtf16(std::to_string(::getpid()));
    // A closed output is an error of the write, not a signal that kills us.
    std::signal(SIGPIPE, SIG_IGN);
    // The conventions' code-action keys are the refactorings' catalogue.
    ::quorvale::php::app::InstallKnownCodeActions();
    // The keyword, label and member searches of references and highlights.
    ::quorvale::php::refactoring::visitors::RegisterKeywordAndLabelSearches();
    ::quorvale::php::refactoring::visitors::RegisterMemberSearches();

    jsonrpc::FileDescriptorStream output(STDOUT_FILENO);
    jsonrpc::FileDescriptorStream input(STDIN_FILENO);
    jsonrpc::MessageStreamWriter writer(&output);
    jsonrpc::MessageStreamReader reader(&input, writer);

    try {
        std::unique_ptr<ServiceContainer> services = ComposeServices();
        std::optional<PhpLanguageServer> server;
        try {
            server.emplace(std::move(options), &reader, &writer, *services);
            WorkerFactoryExtensions::RunAsync(*server);
        } catch (...) {
            if (server)
                server->Dispose();
            services->Dispose();
            throw;
        }
        server->Dispose();
        services->Dispose();
    } catch (const jsonrpc::OperationCanceledException&) {
    } catch (const jsonrpc::EndOfStreamException&) {
    } catch (const std::exception& failure) {
        ReportInternalError(writer, failure);
    }
    // Leaves the reader's thread blocked on the input: the process ends here.
    std::exit(0);
}

} // namespace quorvale::php::languageserver
