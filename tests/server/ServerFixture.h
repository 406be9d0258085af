// An in-memory PHP server: messages go straight into its queue, its output
// is captured, and the periodic step runs only when a test asks.
#pragma once

#include "jsonrpc/ChannelStreams.h"
#include "protocol/Position.h"
#include "server/ManualWorkerFactory.h"
#include "server/PhpLanguageServer.h"
#include "server/PhysicalFileSystem.h"
#include "server/workspace/AnalysisQueue.h"
#include "server/workspace/ParseQueue.h"
#include "server/workspace/ReadFileQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvale::php::languageserver::testing {

/// The caret ("|") taken out of the text, as the position it marked.
inline quorvale::languageserver::protocol::Position TakeCaret(std::string& text) {
    const std::size_t at = text.find('|');
    // EXPECT only records a missing caret; the erase below then throws std::out_of_range, since
    // npos lies past the end.
    EXPECT_NE(at, std::string::npos);
    text.erase(at, 1);
    quorvale::languageserver::protocol::Position position;
    for (std::size_t i = 0; i < at && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++position.Line;
            position.Character = 0;
        } else {
            ++position.Character;
        }
    }
    return position;
}

// The order of the members matters: the writer holds the address of the output, the reader uses
// the input and the writer, and the server gets the addresses of both. Each has to be built before
// its user and destroyed after it, so keep the server below them.
struct ServerFixture {
    using StringInput = quorvale::languageserver::jsonrpc::testing::StringInput;
    using CaptureOutput = quorvale::languageserver::jsonrpc::testing::CaptureOutput;

    // Messages do not come through this input; Send puts them into the reader's queue.
    StringInput in{""};
    CaptureOutput output;
    quorvale::languageserver::jsonrpc::MessageStreamWriter writer{&output};
    quorvale::languageserver::jsonrpc::MessageStreamReader reader{&in, writer, false};
    ServiceContainer services = MakeServices();
    PhpLanguageServer server;

    ServerFixture() : server(MakeOptions(), &reader, &writer, services) {}
    /// With other options than the fixture's.
    explicit ServerFixture(ServerOptions options) : server(std::move(options), &reader, &writer, services) {}
    /// With another worker factory than the manual one.
    explicit ServerFixture(std::shared_ptr<IWorkerFactory> workers)
        : services(MakeServices(std::move(workers))), server(MakeOptions(), &reader, &writer, services) {}

    // Without a factory the server gets a ManualWorkerFactory; the file system is the physical one
    // in either case.
    static ServiceContainer MakeServices(std::shared_ptr<IWorkerFactory> workers = nullptr) {
        ServiceContainer services;
        services.AddService<IWorkerFactory>(workers ? std::move(workers) : std::make_shared<ManualWorkerFactory>());
        services.AddService<IFileSystem>(std::make_shared<PhysicalFileSystem>());
        return services;
    }
    static ServerOptions MakeOptions() {
        ServerOptions options;
        options.ServerProcessId = u"42";
        return options;
    }

    /// Queues one message and runs one worker step.
    void Send(const std::string& json) {
        // The JSON is parsed here and queued as a request, so it carries no message framing.
        // ASSERT_TRUE leaves only Send when it fails, and the calling test goes on after it.
        quorvale::languageserver::jsonrpc::RpcRequest request;
        ASSERT_TRUE(quorvale::languageserver::jsonrpc::JsonSerializer<
                    quorvale::languageserver::jsonrpc::GeneratedSerializerOptions>::TryDeserialize(json, request))
            << json;
        reader.Enqueue(request);
        ASSERT_TRUE(server.NextAsync());
    }
    // The request has id 1, which tests can look for in the answer. The params are spliced in as
    // they are and must be valid JSON.
    void Initialize(const std::string& params = R"({"capabilities":{}})") {
        Send(R"({"id":1,"method":"initialize","params":)" + params + "}");
    }
    /// Runs the project's read, parse and analysis queues until all three
    /// are empty.
    static void DrainQueues(WorkspaceProject& project) {
        // The counts are summed anew before each round, so work that one step adds to another
        // queue keeps the loop going. A queue that never empties would keep it from ending.
        while (project.ReadQueue().Count() + project.ParseFileQueue().Count() + project.AnalyseQueue().Count() > 0) {
            project.ReadQueue().NextAsync();
            project.ParseFileQueue().NextAsync();
            project.AnalyseQueue().NextAsync();
        }
    }
    void DrainQueues() { DrainQueues(server.RootProject()); }

    /// The bodies written since the last call.
    std::vector<std::string> Take() {
        // The output keeps every body, and taken_ says how many were already handed out. With
        // three bodies and taken_ at 1, the last two are returned and taken_ becomes 3.
        std::vector<std::string> all = output.Bodies();
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(taken_), all.end());
        taken_ = all.size();
        return fresh;
    }
    /// The bodies since the last call that contain `text`.
    std::vector<std::string> Take(const std::string& text) {
        std::vector<std::string> matching;
        // This consumes all new bodies, also those that do not match. A test that needs two checks
        // on the same output has to call Take() once and search the result.
        for (std::string& body : Take())
            if (body.find(text) != std::string::npos)
                matching.push_back(std::move(body));
        return matching;
    }

    // Escapes quotes, backslashes and newlines only, so the text must hold no other control
    // characters to stay valid JSON.
    static std::string Quote(const std::string& text) {
        std::string quoted = "\"";
        for (char c : text) {
            if (c == '"' || c == '\\')
                quoted += '\\';
            if (c == '\n') {
                quoted += "\\n";
                continue;
            }
            quoted += c;
        }
        return quoted + "\"";
    }
    /// The caret ("|") taken out of the text, as a position.
    static quorvale::languageserver::protocol::Position TakeCaret(std::string& text) {
        const std::size_t at = text.find('|');
        EXPECT_NE(at, std::string::npos);
        text.erase(at, 1);
        quorvale::languageserver::protocol::Position position;
        // After the erase `at` is at most the size of the text, so each index below it is valid.
        for (std::size_t i = 0; i < at; ++i) {
            if (text[i] == '\n') {
                ++position.Line;
                position.Character = 0;
            } else {
                ++position.Character;
            }
        }
        return position;
    }
    // The text goes through Quote but the uri does not, so it must need no escaping. The default
    // version 1 leaves 2 for the first change.
    void Open(const std::string& uri, const std::string& text, int version = 1) {
        Send(R"({"method":"textDocument/didOpen","params":{"textDocument":{"uri":")" + uri +
             R"(","languageId":"php","version":)" + std::to_string(version) + R"(,"text":)" + Quote(text) + "}}}");
    }
    void Close(const std::string& uri) {
        Send(R"({"method":"textDocument/didClose","params":{"textDocument":{"uri":")" + uri + R"("}}})");
    }
    // A change without a range replaces the whole document.
    void ReplaceText(const std::string& uri, int version, const std::string& text) {
        Send(R"({"method":"textDocument/didChange","params":{"textDocument":{"uri":")" + uri + R"(","version":)" +
             std::to_string(version) + R"(},"contentChanges":[{"text":)" + Quote(text) + "}]}}");
    }

private:
    // Number of bodies in the output that Take has already returned; it only grows.
    std::size_t taken_ = 0;
};

} // namespace quorvale::php::languageserver::testing
