// One entry of a doc block's entry list.
#pragma once

#include "text/Span.h"

#include <string>

namespace quorvale::php::ast::docblock {

/// The entries of a block form a singly linked list through `Next`.
class IDocEntry {
public:
    virtual ~IDocEntry() = default;
    virtual syntax::Span Span() const = 0;
    virtual std::u16string ToString() const = 0;
    /// The following entry, null after the last.
    virtual const IDocEntry* Next() const = 0;
};

} // namespace quorvale::php::ast::docblock
