// The members a Livewire component class gets from the framework; the
// framework support fills it in, until then no type gets this extension.
#pragma once

#include "nodes/TypeNodeExtension.h"

#include <memory>

namespace quorvale::php::nodes {

class TypeNode;

class TypeNodeLivewireComponentExtension final : public TypeNodeExtension {
public:
    using TypeNodeExtension::TypeNodeExtension;

    /// Puts the extension in front of `chain` when `type` is a component;
    /// false when it does not apply.
    static bool CreateIfAppliable(const TypeNode&, const tables::ITables*, std::unique_ptr<const TypeNodeExtension>&) {
        return false;
    }
};

} // namespace quorvale::php::nodes
