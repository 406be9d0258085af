// The params of "workspace/didChangeConfiguration": a flat settings object.
#pragma once

#include "support/JsonMember.h"
#include "support/RawJson.h"

namespace quorvale::languageserver::protocol {

struct DidChangeConfigurationParams {
    /// Undefined when absent, which differs from JSON null.
    jsonrpc::RawJson settings;

    static constexpr auto JsonMembers() {
        return std::tuple{
            jsonrpc::Member("settings", &DidChangeConfigurationParams::settings, jsonrpc::Omit::WhenDefault)};
    }
};

} // namespace quorvale::languageserver::protocol
