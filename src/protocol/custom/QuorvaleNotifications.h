// The server's own notifications to the editor. None waits for anything; a
// failure to write reaches the caller.
#pragma once

#include "protocol/Location.h"
#include "protocol/Position.h"
#include "protocol/custom/LoadStatusParams.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver {
class CommonLanguageServer;
namespace jsonrpc {
class CommonMessageWriter;
}
} // namespace quorvale::languageserver

namespace quorvale::php::languageserver::protocol::custom {

class QuorvaleNotifications {
public:
    /// Where the client opens its peek view, and what it lists there.
    struct peekLocationsData {
        std::optional<std::u16string> uri;
        ::quorvale::languageserver::protocol::Position position;
        std::optional<std::vector<::quorvale::languageserver::protocol::Location>> locations;

        static constexpr auto JsonMembers() {
            namespace rpc = ::quorvale::languageserver::jsonrpc;
            return std::tuple{rpc::Member("uri", &peekLocationsData::uri),
                              rpc::Member("position", &peekLocationsData::position),
                              rpc::Member("locations", &peekLocationsData::locations)};
        }
    };

    /// "quorvale/peekLocations".
    static void SendPeekLocations(::quorvale::languageserver::jsonrpc::CommonMessageWriter& writer,
                                  std::optional<std::u16string> uri,
                                  ::quorvale::languageserver::protocol::Position position,
                                  std::optional<std::vector<::quorvale::languageserver::protocol::Location>> locations);

    /// "quorvale/loadStatus" with the values `params` holds now.
    static void SendLoadStatus(::quorvale::languageserver::jsonrpc::CommonMessageWriter& writer,
                               const ::quorvale::languageserver::protocol::custom::LoadStatusParams& params);

    /// "quorvale/triggerSuggestion" with "params": null, only to a client that
    /// declared the feature.
    static void SendTriggerSuggestion(::quorvale::languageserver::CommonLanguageServer& server);
};

} // namespace quorvale::php::languageserver::protocol::custom
