// Folding code actions together when the collector meets two actions of
// one refactoring.
#pragma once

#include "protocol/CodeAction.h"

namespace quorvale::languageserver::protocol {

struct CodeActionExtensions {
    /// Folds `source` into `target` when both are enabled, come from the
    /// same refactoring (equal `Info.Id`) and their commands combine: the
    /// target takes the combined command, both diagnostics lists in order and
    /// the source's edit (itself when the target had none, else added to the
    /// target's). Otherwise false, and neither action changes. A missing
    /// diagnostics list counts as empty.
    static bool TryMerge(CodeAction* target, const CodeAction* source);
};

} // namespace quorvale::languageserver::protocol
