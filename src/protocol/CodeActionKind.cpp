/*
 * Maps an action type to its kind text. Unknown, QuickFix and OrganizeUses take the default
 * branch, and the returned views refer to string literals, so they stay valid.
 */
#include "protocol/CodeActionKind.h"

namespace quorvale::languageserver::protocol {

std::u16string_view CodeActionKind::From(CodeActionType type) noexcept {
    switch (type) {
    case CodeActionType::Refactor:
        return u"refactor";
    case CodeActionType::RefactorExtract:
        return u"refactor.extract";
    case CodeActionType::RefactorInline:
        return u"refactor.inline";
    default:
        return u"quickfix";
    }
}

} // namespace quorvale::languageserver::protocol
