// The editor's kind texts of code actions.
#pragma once

#include "protocol/CodeActionType.h"

#include <string_view>

namespace quorvale::languageserver::protocol {

struct CodeActionKind {
    /// "refactor", "refactor.extract" or "refactor.inline" for the refactoring
    /// types; "quickfix" for every other value.
    static std::u16string_view From(CodeActionType type) noexcept;
};

} // namespace quorvale::languageserver::protocol
