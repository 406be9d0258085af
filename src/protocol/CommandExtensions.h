// Merging of commands, so that two code actions formatting adjacent or
// overlapping regions of one document become one.
#pragma once

#include "protocol/Command.h"

#include <optional>

namespace quorvale::languageserver::protocol {

struct CommandExtensions {
    /// Missing commands are null pointers. On success `combined` holds the
    /// merged command (missing only when both were missing).
    static bool TryCombine(const Command* a, const Command* b, std::optional<Command>& combined);
};

} // namespace quorvale::languageserver::protocol
