// The inheritance view of symbol tables: who extends, implements or uses a
// named type.
#pragma once

#include "syntax/QualifiedName.h"

#include <memory>
#include <vector>

namespace quorvale::php::nodes::tables {

class ITableType;

using TableTypeList = std::vector<std::shared_ptr<const ITableType>>;

class ITypeInheritanceGraph {
public:
    virtual ~ITypeInheritanceGraph() = default;
    /// The declarations that directly extend or implement `name`; empty when none.
    virtual TableTypeList GetSubTypes(const syntax::QualifiedName& name) const = 0;
    /// The declarations that use the trait `name`; empty when none.
    virtual TableTypeList GetTraitUsers(const syntax::QualifiedName& name) const = 0;
};

/// The view of tables that keep no inheritance index: nothing extends anything.
class EmptyTypeInheritanceGraph final : public ITypeInheritanceGraph {
public:
    static const EmptyTypeInheritanceGraph& Instance() noexcept {
        static const EmptyTypeInheritanceGraph instance;
        return instance;
    }
    TableTypeList GetSubTypes(const syntax::QualifiedName&) const override { return {}; }
    TableTypeList GetTraitUsers(const syntax::QualifiedName&) const override { return {}; }
};

} // namespace quorvale::php::nodes::tables
