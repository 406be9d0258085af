// Tables that know the PHP environment of their project.
#pragma once

#include "types/nodes/PhpEnvironmentId.h"

namespace quorvale::php::controlflow::analysis::tables {

class IHasPhpEnvironment {
public:
    virtual ~IHasPhpEnvironment() = default;
    /// The id of the environment, or none without one. The id belongs to the
    /// environment object, valid while the project keeps that environment.
    virtual const nodes::environments::PhpEnvironmentId* PhpEnvironmentId() const = 0;
};

} // namespace quorvale::php::controlflow::analysis::tables
