// The params of "initialize"; other members of the message are skipped.
#pragma once

#include "protocol/ClientCapabilities.h"
#include "protocol/WorkspaceFolder.h"
#include "support/JsonMember.h"
#include "support/RawJson.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::protocol {

struct InitializeParams {
    std::optional<int32_t> ProcessId;
    std::optional<std::u16string> RootPath;
    std::optional<std::u16string> RootUri;
    /// The editor's settings object.
    jsonrpc::RawJson InitializationOptions;
    std::optional<ClientCapabilities> Capabilities;
    std::optional<std::u16string> Trace;
    std::optional<std::vector<WorkspaceFolder>> WorkspaceFolders;

    static constexpr auto JsonMembers() {
        using jsonrpc::Member;
        return std::tuple{
            Member("processId", &InitializeParams::ProcessId),
            Member("rootPath", &InitializeParams::RootPath),
            Member("rootUri", &InitializeParams::RootUri),
            Member("initializationOptions", &InitializeParams::InitializationOptions, jsonrpc::Omit::WhenDefault),
            Member("capabilities", &InitializeParams::Capabilities),
            Member("trace", &InitializeParams::Trace),
            Member("workspaceFolders", &InitializeParams::WorkspaceFolders)};
    }
};

} // namespace quorvale::languageserver::protocol
