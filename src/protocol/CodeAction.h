// A change the editor offers at a place: a fix or a refactoring, with the
// edit it makes or the command it runs.
#pragma once

#include "protocol/CodeActionDisabled.h"
#include "protocol/CodeActionInfo.h"
#include "protocol/Command.h"
#include "protocol/Diagnostic.h"
#include "protocol/WorkspaceEdit.h"
#include "support/AnyValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::protocol {

struct CodeAction {
    std::optional<std::u16string> title;
    /// Not an LSP member: a second line the server's client shows.
    std::optional<std::u16string> Detail;
    std::optional<std::u16string> kind;
    /// Written also when missing, as null.
    std::optional<std::vector<Diagnostic>> diagnostics;
    bool IsPreferred = false;
    std::optional<CodeActionDisabled> disabled;
    /// Shared: an action that absorbs another may take its edit itself.
    std::shared_ptr<WorkspaceEdit> edit;
    std::optional<Command> command;
    jsonrpc::AnyValue data;
    /// The first ordering key; lower values first. Never sent.
    int32_t SortKey = 0;
    /// The refactoring that made the action. Never sent.
    CodeActionInfo Info;

    CodeAction() = default;
    /// A quick fix that applies `edit`.
    CodeAction(std::optional<std::u16string> title, std::shared_ptr<WorkspaceEdit> edit);
    /// A quick fix that runs `command`, titled as the command.
    explicit CodeAction(Command command);

    /// "[kind] title", for logs.
    std::u16string ToString() const;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("title", &CodeAction::title),
                          jsonrpc::Member("detail", &CodeAction::Detail),
                          jsonrpc::Member("kind", &CodeAction::kind),
                          jsonrpc::Member("diagnostics", &CodeAction::diagnostics, jsonrpc::Omit::Never),
                          jsonrpc::Member("isPreferred", &CodeAction::IsPreferred),
                          jsonrpc::Member("disabled", &CodeAction::disabled),
                          jsonrpc::Member("edit", &CodeAction::edit),
                          jsonrpc::Member("command", &CodeAction::command),
                          jsonrpc::Member("data", &CodeAction::data)};
    }
};

} // namespace quorvale::languageserver::protocol
