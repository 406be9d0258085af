// What a framework object of a project offers the template features when it
// knows the project's components.
#pragma once

#include "services/BladeComponentMeta.h"

namespace quorvale::languageserver::utils {

/// Offered by a framework object that knows components.
class IBladeComponentsProvider {
public:
    virtual ~IBladeComponentsProvider() = default;
    /// Appends the Blade components; false when the provider has none to give
    /// (no such collection).
    virtual bool Components(BladeComponentList& into) const = 0;
    /// Appends the Livewire components; false when there is no such collection.
    virtual bool LivewireViews(BladeComponentList& into) const = 0;
};

} // namespace quorvale::languageserver::utils
