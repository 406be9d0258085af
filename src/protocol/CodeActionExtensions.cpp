/*
 * Merges one code action into another in two stages: first the checks that can refuse, then the
 * changes to the target. Nothing in the target may be written before the last check has passed.
 */
#include "protocol/CodeActionExtensions.h"

#include "protocol/CommandExtensions.h"
#include "text/ArrayUtils.h"

namespace quorvale::languageserver::protocol {

bool CodeActionExtensions::TryMerge(CodeAction* target, const CodeAction* source) {
    if (!target || target->disabled || !source || source->disabled)
        return false;
    // Two missing ids also compare equal and pass this check.
    if (target->Info.Id != source->Info.Id)
        return false;
    // The result goes into a local first, so a failed combination leaves the target's command as
    // it was.
    std::optional<Command> combined;
    if (!CommandExtensions::TryCombine(target->command ? &*target->command : nullptr,
                                       source->command ? &*source->command : nullptr, combined))
        return false;
    target->command = std::move(combined);
    // An action whose list was cleared joins as one without diagnostics.
    static const std::vector<Diagnostic> kNone;
    target->diagnostics = php::syntax::ArrayUtils::Concat(target->diagnostics ? *target->diagnostics : kNone,
                                                          source->diagnostics ? *source->diagnostics : kNone);
    // With no edit of its own, the target shares the source's edit object. The pointer comparison
    // below keeps a shared edit from being added to itself.
    if (!target->edit)
        target->edit = source->edit;
    else if (source->edit != target->edit)
        target->edit->Add(source->edit.get());
    return true;
}

} // namespace quorvale::languageserver::protocol
