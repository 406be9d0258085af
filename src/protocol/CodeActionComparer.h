// The order in which code actions are offered, and which of them count as
// one: equal titles, ignoring white space at the ends. No state; one shared
// instance serves every thread. Missing actions are null pointers.
#pragma once

#include "protocol/CodeAction.h"

#include <cstddef>

namespace quorvale::languageserver::protocol {

class CodeActionComparer {
public:
    static const CodeActionComparer& Instance() noexcept;

    /// By sort key, then by the number of backslashes in the title (fewer
    /// namespace levels first), then by title (ordinal), then by the number of
    /// diagnostics (more first); missing actions last. A missing diagnostics
    /// list counts as empty.
    int Compare(const CodeAction* x, const CodeAction* y) const noexcept;
    bool Equals(const CodeAction* x, const CodeAction* y) const noexcept;
    /// 0 for a missing action; equal actions hash alike.
    std::size_t GetHashCode(const CodeAction* action) const noexcept;

    /// For std::sort and the like.
    bool operator()(const CodeAction& x, const CodeAction& y) const noexcept { return Compare(&x, &y) < 0; }
};

} // namespace quorvale::languageserver::protocol
