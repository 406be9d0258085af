/*
 * Drives a language server entirely in memory: JSON text becomes a request, is queued on the
 * reader, and a single NextAsync step handles it, so a test decides when each message is
 * processed. Whatever the server writes is captured and compared as text. The cases check which
 * workspace folders an initialize request leaves behind and what makes the steps end.
 */
#include "app/FrameLanguageServer.h"
#include "jsonrpc/ChannelStreams.h"

#include <gtest/gtest.h>

using namespace quorvale::php::languageserver;
using namespace quorvale::languageserver::jsonrpc;
using namespace quorvale::languageserver::jsonrpc::testing;

namespace {

// Members are built in declaration order, and each one that refers to another must stay below it:
// the writer points at the output, the reader at the input and the writer, and the server at both
// ends.
struct Server {
    StringInput in{""};
    CaptureOutput output;
    MessageStreamWriter writer{&output};
    MessageStreamReader reader{&in, writer, false};
    ServiceContainer services;
    FrameLanguageServer server{ServerOptions{u"42", ClientIDE::Unknown}, &reader, &writer, services};

    void Send(const std::string& json) {
        RpcRequest request;
        // A failed ASSERT returns from Send only, so the calling test continues with its own
        // checks.
        ASSERT_TRUE(JsonSerializer<GeneratedSerializerOptions>::TryDeserialize(json, request)) << json;
        reader.Enqueue(request);
        ASSERT_TRUE(server.NextAsync());
    }
};

TEST(FrameLanguageServerTest, WorkspaceFoldersFromInitialize) {
    using Folders = std::vector<std::pair<std::u16string, std::u16string>>;
    for (const auto& [params, folders] : std::vector<std::pair<std::string, Folders>>{
             {R"({"workspaceFolders":[],"rootUri":"file:///w/app"})", {{u"file:///w/app", u"app"}}},
             {R"({"rootUri":"file:///w/a","rootPath":"/w/b"})", {{u"file:///w/a", u"a"}}},
             {R"({"rootUri":null,"rootPath":"C:\\w\\b"})", {{u"C:\\w\\b", u"b"}}},
             {R"({"rootUri":"file:///w/"})", {{u"file:///w/", u""}}},
             {R"({"workspaceFolders":[{"uri":"file:///x","name":"X"}],"rootUri":"file:///w"})", {{u"file:///x", u"X"}}},
             {R"({"unknown":{"deep":[1,2]}})", {}},
         }) {
        Server s;
        s.Send(R"({"id":1,"method":"initialize","params":)" + params + "}");
        Folders got;
        for (const auto& folder : s.server.WorkspaceFolders())
            got.emplace_back(folder.uri.value_or(u"?"), folder.name.value_or(u"?"));
        EXPECT_EQ(got, folders) << params;
        std::vector<std::string> bodies = s.output.Bodies();
        ASSERT_EQ(bodies.size(), 3u) << params;
        // The PID in the second message is the text passed in ServerOptions, not the id of the
        // test process.
        EXPECT_EQ(bodies[1],
                  R"({"jsonrpc":"2.0","method":"window/logMessage","params":{"type":3,"message":"PID: 42"}})");
    }
}

TEST(FrameLanguageServerTest, DisposalIsRepeatableAndEndsTheSteps) {
    Server s;
    s.Send(R"({"method":"exit"})");
    EXPECT_FALSE(s.server.NextAsync());
    EXPECT_FALSE(s.server.WaitForWorkAsync({}));
    s.server.Dispose();
    s.server.Dispose();
    EXPECT_FALSE(s.server.NextAsync());
}

TEST(FrameLanguageServerTest, ClosedReaderEndsTheSteps) {
    Server s;
    s.reader.Dispose();
    EXPECT_FALSE(s.server.NextAsync());
    EXPECT_EQ(s.output.Text(), "");
}

} // namespace
