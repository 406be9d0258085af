/*
 * Builds quick fixes from an edit or a command and renders an action for logs. Both constructors
 * start with an empty diagnostics list, not a missing one.
 */
#include "protocol/CodeAction.h"

namespace quorvale::languageserver::protocol {

CodeAction::CodeAction(std::optional<std::u16string> title, std::shared_ptr<WorkspaceEdit> edit)
    : title(std::move(title)), kind(u"quickfix"), diagnostics(std::in_place), edit(std::move(edit)) {}

// Members initialise in declaration order, so the title is copied before the command is moved
// from.
CodeAction::CodeAction(Command command)
    : title(command.title), kind(u"quickfix"), diagnostics(std::in_place), command(std::move(command)) {}

std::u16string CodeAction::ToString() const {
    return u"[" + kind.value_or(u"") + u"] " + title.value_or(u"");
}

} // namespace quorvale::languageserver::protocol
