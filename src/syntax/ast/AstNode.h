// The base of every syntax-tree node: a property bag guarded by the node.
#pragma once

#include "syntax/PropertyCollectionClass.h"

namespace quorvale::php::syntax::ast {

/// A node keeps its ever-present parts in fields and everything that only some
/// nodes carry (doc comment, attributes, analysis flags, caches) in its bag,
/// which costs one word while empty. The bag is the node (`Properties`).
class AstNode : public PropertyCollectionClass {
public:
    AstNode() = default;

    PropertyCollectionClass& Properties() noexcept { return *this; }
    const PropertyCollectionClass& Properties() const noexcept { return *this; }
};

} // namespace quorvale::php::syntax::ast
