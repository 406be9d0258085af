// The client's capabilities, kept whole and never looked into.
#pragma once

#include "support/JsonMember.h"
#include "support/RawJson.h"

namespace quorvale::languageserver::protocol {

// Holds four sections of the client's capabilities as raw JSON, so settings nested inside them
// need no types here. JsonMembers ties each section to its wire name.
struct ClientCapabilities {
    jsonrpc::RawJson Workspace;
    jsonrpc::RawJson TextDocument;
    jsonrpc::RawJson Window;
    jsonrpc::RawJson General;

    static constexpr auto JsonMembers() {
        using jsonrpc::Member;
        using jsonrpc::Omit;
        // A section still at its default value is left out on writing, so it does not turn into an
        // empty entry.
        return std::tuple{Member("workspace", &ClientCapabilities::Workspace, Omit::WhenDefault),
                          Member("textDocument", &ClientCapabilities::TextDocument, Omit::WhenDefault),
                          Member("window", &ClientCapabilities::Window, Omit::WhenDefault),
                          Member("general", &ClientCapabilities::General, Omit::WhenDefault)};
    }
};

} // namespace quorvale::languageserver::protocol
