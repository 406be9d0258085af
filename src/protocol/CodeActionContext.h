// What the editor knows at the place where it asks for code actions.
#pragma once

#include "protocol/CodeActionTriggerKind.h"
#include "protocol/Diagnostic.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::protocol {

struct CodeActionContext {
    std::optional<std::vector<Diagnostic>> diagnostics;
    /// The requested kinds.
    std::optional<std::vector<std::u16string>> only;
    CodeActionTriggerKind TriggerKind{};

    /// The same requested kinds (exact texts) and the same diagnostics (by
    /// diagnostic equality); a missing list equals only a missing one. The
    /// trigger kind does not count.
    bool Equals(const CodeActionContext* other) const;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("diagnostics", &CodeActionContext::diagnostics),
                          jsonrpc::Member("only", &CodeActionContext::only),
                          jsonrpc::Member("triggerKind", &CodeActionContext::TriggerKind)};
    }
};

} // namespace quorvale::languageserver::protocol
