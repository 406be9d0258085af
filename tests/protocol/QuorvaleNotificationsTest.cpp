// The server's own notifications and edit requests as they reach the editor.
#include "protocol/custom/QuorvaleNotifications.h"
#include "DispatchFixture.h"
#include "protocol/custom/MessageWriterExtensions.h"

namespace quorvale::languageserver::testing {
namespace {

using php::languageserver::protocol::MessageWriterExtensions;
using php::languageserver::protocol::custom::QuorvaleNotifications;
using protocol::Location;
using protocol::Position;
using protocol::Range;
using protocol::TextEdit;

const std::string kRange = R"({"start":{"line":1,"character":2},"end":{"line":1,"character":4}})";

using QuorvaleNotificationsTest = Fixture;

TEST_F(QuorvaleNotificationsTest, TriggerSuggestionOnlyForAClientThatDeclaredIt) {
    QuorvaleNotifications::SendTriggerSuggestion(server);
    server.ProcessOptions(*RawJson::Parse(R"({"clientFeatures":["quorvale/loadStatus"]})"));
    QuorvaleNotifications::SendTriggerSuggestion(server);
    EXPECT_TRUE(Bodies().empty());
    // Feature names match ignoring letter case.
    server.ProcessOptions(*RawJson::Parse(R"({"clientFeatures":["Quorvale/TriggerSuggestion"]})"));
    QuorvaleNotifications::SendTriggerSuggestion(server);
    EXPECT_EQ(Bodies(),
              std::vector<std::string>{R"({"jsonrpc":"2.0","method":"quorvale/triggerSuggestion","params":null})"});
}

TEST_F(QuorvaleNotificationsTest, EditRequestsTakeTheNextRequestIds) {
    TextEdit edit(Range(Position(1, 2), Position(1, 4)), u"/** $0 */");
    EXPECT_EQ(MessageWriterExtensions::SendApplySnippet(server.MessageWriter(), u"file:///a.php", edit), 4097);
    protocol::ApplyWorkspaceEditParams params;
    params.label = u"Extract";
    params.edit = std::make_shared<protocol::WorkspaceEdit>();
    EXPECT_EQ(MessageWriterExtensions::SendApplyExtractMethod(server.MessageWriter(), params), 4098);
    EXPECT_EQ(MessageWriterExtensions::SendApplyEdit(server.MessageWriter(), params), 4099);
    EXPECT_EQ(MessageWriterExtensions::SendApplySnippet(server.MessageWriter(), params), 4100);
    const std::string extract = R"("params":{"label":"Extract","edit":{}}})";
    EXPECT_EQ(Bodies(), (std::vector<std::string>{
                            R"({"jsonrpc":"2.0","id":4097,"method":"workspace/applySnippet",)"
                            R"("params":{"edit":{"changes":{"file:///a.php":[{"range":)" +
                                kRange + R"(,"newText":"/** $0 */"}]}}}})",
                            R"({"jsonrpc":"2.0","id":4098,"method":"workspace/applyExtractMethod",)" + extract,
                            R"({"jsonrpc":"2.0","id":4099,"method":"workspace/applyEdit",)" + extract,
                            R"({"jsonrpc":"2.0","id":4100,"method":"workspace/applySnippet",)" + extract}));
}

TEST_F(QuorvaleNotificationsTest, NotificationPayloads) {
    protocol::custom::LoadStatusParams status;
    QuorvaleNotifications::SendLoadStatus(server.MessageWriter(), status);
    // The live object is written with the values it holds when sent.
    status.TotalFiles = 10;
    status.IsLoadPending = true;
    QuorvaleNotifications::SendLoadStatus(server.MessageWriter(), status);
    QuorvaleNotifications::SendPeekLocations(server.MessageWriter(), u"file:///a.php", Position(3, 1),
                                             std::vector<Location>{Location{u"file:///b.php", Range()}});
    QuorvaleNotifications::SendPeekLocations(server.MessageWriter(), std::nullopt, Position(), std::nullopt);
    const std::string zero = R"({"start":{"line":0,"character":0},"end":{"line":0,"character":0}})";
    EXPECT_EQ(
        Bodies(),
        (std::vector<std::string>{
            R"({"jsonrpc":"2.0","method":"quorvale/loadStatus",)"
            R"("params":{"totalFiles":0,"pendingParse":0,"pendingAnalysis":0,"isLoadPending":false}})",
            R"({"jsonrpc":"2.0","method":"quorvale/loadStatus",)"
            R"("params":{"totalFiles":10,"pendingParse":0,"pendingAnalysis":0,"isLoadPending":true}})",
            R"({"jsonrpc":"2.0","method":"quorvale/peekLocations","params":{"uri":"file:///a.php",)"
            R"("position":{"line":3,"character":1},"locations":[{"uri":"file:///b.php","range":)" +
                zero + "}]}}",
            R"({"jsonrpc":"2.0","method":"quorvale/peekLocations","params":{"position":{"line":0,"character":0}}})"}));
}

} // namespace
} // namespace quorvale::languageserver::testing
