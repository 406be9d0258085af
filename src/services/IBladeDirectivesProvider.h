// What a framework object of a project (or the server, until the framework
// model exists) offers the template features when it knows Blade directives.
#pragma once

#include "blade/keywords/BladeKeywordMeta.h"

#include <vector>

namespace quorvale::php::nodes::project {
class IProject;
}

namespace quorvale::languageserver::utils {

/// Offered by a framework object (or the server) that knows directives.
class IBladeDirectivesProvider {
public:
    virtual ~IBladeDirectivesProvider() = default;
    /// Appends the directives of `project` in the provider's order; each
    /// stays valid while the provider and the project do.
    virtual void Directives(const php::nodes::project::IProject* project,
                            std::vector<const php::blade::keywords::BladeKeywordMeta*>& into) const = 0;
};

} // namespace quorvale::languageserver::utils
