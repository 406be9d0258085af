// Turns a parsed composer package into the content of its package stub.
#pragma once

#include "library/manual/model/Function.h"
#include "library/stubs/LibraryNodeContent.h"

namespace quorvale::php::nodes::project::containers {
class ProjectContainer;
}

namespace quorvale::php::nodes::project::serialization {

class ProjectContainerSerializer {
public:
    /// The project's own declarations as a stub: source functions (trimmed by
    /// `Cleanup`), named types and global constants, each list sorted by name
    /// (then by address) so that a package always gives the same stub
    /// whatever order its files were parsed in. The framework sections stay
    /// empty: no framework writes stub sections yet. Reads the live
    /// collections without a lock; call it once parsing has finished. A null
    /// project fails with an argument-null error naming "project".
    static library::LibraryNodeContent Serialize(const containers::ProjectContainer* project);

    /// Trims what a stub need not store of a function entry: a return type that is empty, "mixed"
    /// or equal to the return type hint; parameter types that are "mixed" or equal to their hint;
    /// an empty parameter list.
    static manual::model::Function Cleanup(manual::model::Function entry);
};

} // namespace quorvale::php::nodes::project::serialization
