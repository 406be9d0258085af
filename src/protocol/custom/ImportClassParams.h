// An open document and a range of it that the client asks about.
#pragma once

#include "protocol/Range.h"
#include "protocol/TextDocumentIdentifier.h"

namespace quorvale::php::languageserver::protocol::custom {

struct ImportClassParams {
    ::quorvale::languageserver::protocol::TextDocumentIdentifier document;
    ::quorvale::languageserver::protocol::Range range;

    static constexpr auto JsonMembers() {
        namespace rpc = ::quorvale::languageserver::jsonrpc;
        return std::tuple{rpc::Member("document", &ImportClassParams::document),
                          rpc::Member("range", &ImportClassParams::range)};
    }
};

} // namespace quorvale::php::languageserver::protocol::custom
