// The kinds of refactoring action the engine produces.
#pragma once

#include <cstdint>

namespace quorvale::languageserver::protocol {

enum class CodeActionType : int32_t {
    Unknown = 0,
    QuickFix = 1,
    OrganizeUses = 2,
    Refactor = 3,
    RefactorExtract = 4,
    RefactorInline = 5,
};

} // namespace quorvale::languageserver::protocol
