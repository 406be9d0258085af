// The identity of a refactoring action, kept with every code action made
// from it; never sent to the editor.
#pragma once

#include "protocol/CodeActionType.h"

#include <optional>
#include <string>

namespace quorvale::languageserver::protocol {

struct CodeActionInfo {
    std::optional<std::u16string> Id;
    std::optional<std::u16string> ConventionName;
    std::optional<std::u16string> Description;
    CodeActionType Type = CodeActionType::Unknown;
    bool IsPreferred = false;
};

} // namespace quorvale::languageserver::protocol
