#include "protocol/custom/QuorvaleNotifications.h"

#include "protocol/CommonLanguageServer.h"
#include "protocol/RpcContext.h"

namespace quorvale::php::languageserver::protocol::custom {

namespace lsp = ::quorvale::languageserver;
using Writing = RpcContext::WriteInstance;

void QuorvaleNotifications::SendPeekLocations(lsp::jsonrpc::CommonMessageWriter& writer,
                                              std::optional<std::u16string> uri, lsp::protocol::Position position,
                                              std::optional<std::vector<lsp::protocol::Location>> locations) {
    peekLocationsData data{std::move(uri), position, std::move(locations)};
    writer.WriteNotification<Writing>(u"quorvale/peekLocations", &data);
}

void QuorvaleNotifications::SendLoadStatus(lsp::jsonrpc::CommonMessageWriter& writer,
                                           const lsp::protocol::custom::LoadStatusParams& params) {
    writer.WriteNotification<Writing>(u"quorvale/loadStatus", &params);
}

void QuorvaleNotifications::SendTriggerSuggestion(lsp::CommonLanguageServer& server) {
    static constexpr std::u16string_view method = u"quorvale/triggerSuggestion";
    if (!server.HasClientFeature(method))
        return;
    server.MessageWriter().WriteNotification<Writing, lsp::jsonrpc::RawJson>(method, nullptr);
}

} // namespace quorvale::php::languageserver::protocol::custom
