// The params of the server's requests that ask the editor to apply an edit.
#pragma once

#include "protocol/WorkspaceEdit.h"

#include <memory>
#include <optional>
#include <string>

namespace quorvale::languageserver::protocol {

struct ApplyWorkspaceEditParams {
    std::optional<std::u16string> label;
    std::shared_ptr<WorkspaceEdit> edit;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("label", &ApplyWorkspaceEditParams::label),
                          jsonrpc::Member("edit", &ApplyWorkspaceEditParams::edit)};
    }
};

} // namespace quorvale::languageserver::protocol
