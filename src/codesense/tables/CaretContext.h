// The caret's surroundings as a synthetic node keeps them: a copy of the
// context record and an owner that keeps alive what it points into.
#pragma once

#include "codesense/parser/CodeSenseContext.h"

#include <memory>

namespace quorvale::php::codesense::tables {

/// `Owner` holds the recognition result (or the file's unit) whose tree,
/// routines, naming context and token buffer `Context` points into, so a node
/// made for a request stays valid however long the request holds it. A
/// recognition result can be its own owner: `{info->Context(), info}`.
struct CaretContext {
    parser::CodeSenseContext Context;
    std::shared_ptr<const void> Owner;
};

} // namespace quorvale::php::codesense::tables
