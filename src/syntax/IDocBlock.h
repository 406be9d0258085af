// The doc block held by a node.
#pragma once

#include "syntax/IDocEntry.h"

#include <string>

namespace quorvale::php::ast::docblock {

class IDocBlock {
public:
    virtual ~IDocBlock() = default;
    /// True when the block has a non-empty summary; `summary` receives it.
    virtual bool HasSummary(std::u16string& summary) const = 0;
    /// Parses the block when it is not parsed yet and gives its first entry
    /// (null when there is none).
    virtual const IDocEntry* GetEntries() const = 0;
};

} // namespace quorvale::php::ast::docblock
