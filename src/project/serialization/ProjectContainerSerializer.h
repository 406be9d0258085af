// Turns a parsed composer package into the content of its package stub.
#pragma once

#include "library/manual/model/Function.h"

namespace quorvale::php::nodes::project::serialization {

class ProjectContainerSerializer {
public:
    /// Trims what a stub need not store of a function entry: a return type that is empty, "mixed"
    /// or equal to the return type hint; parameter types that are "mixed" or equal to their hint;
    /// an empty parameter list.
    static manual::model::Function Cleanup(manual::model::Function entry);
};

} // namespace quorvale::php::nodes::project::serialization
