// The params of "workspace/didChangeWorkspaceFolders". Editors send the two
// lists inside "event"; some clients put them at the top level, which is
// read as well and used for a list that "event" does not hold.
#pragma once

#include "protocol/WorkspaceFoldersChangeEvent.h"

#include <optional>

namespace quorvale::languageserver::protocol {

struct DidChangeWorkspaceFoldersParams : WorkspaceFoldersChangeEvent {
    std::optional<WorkspaceFoldersChangeEvent> event;

    /// The lists to apply: each from "event" when it holds it, else from the
    /// top level; an absent list is skipped by the caller.
    WorkspaceFoldersChangeEvent Effective() const {
        WorkspaceFoldersChangeEvent result;
        result.added = event && event->added ? event->added : added;
        result.removed = event && event->removed ? event->removed : removed;
        return result;
    }

    static constexpr auto JsonMembers() {
        return jsonrpc::Derived<WorkspaceFoldersChangeEvent>(
            jsonrpc::Member("event", &DidChangeWorkspaceFoldersParams::event));
    }
};

} // namespace quorvale::languageserver::protocol
