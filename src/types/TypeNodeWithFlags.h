// A type declaration together with the flags of the walk that found it.
#pragma once

#include "types/nodes/NodeInterfaces.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quorvale::php::controlflow {

struct TypeNodeWithFlags {
    std::shared_ptr<const nodes::ITypeNode> Node;
    int32_t Flags = 0;

    /// The declaration's qualified name, or "" without one.
    std::u16string ToString() const { return Node ? Node->QualifiedName().ToString() : std::u16string(); }
};

} // namespace quorvale::php::controlflow
