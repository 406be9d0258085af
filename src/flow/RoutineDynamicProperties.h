// The properties one routine creates by assigning them (or reads without a
// declaration), collected during a pass and published to the project's store
// at its end so that other routines, and this one's next pass, see them.
#pragma once

#include "types/TypeRefMask.h"
#include "types/nodes/DynamicTablesInterfaces.h"

#include <memory>
#include <unordered_map>

namespace quorvale::php::controlflow::typeref {
class TypeRefContext;
}

namespace quorvale::php::controlflow::analysis {

class IRoutine;

class RoutineDynamicProperties {
public:
    using DynamicPropertyKey = nodes::tables::DynamicPropertyKey;
    using TypeRefMask = nodes::typeref::TypeRefMask;

    /// A null `typeCtx` or `routine` fails with an argument-null error naming it.
    RoutineDynamicProperties(typeref::TypeRefContext* typeCtx, std::shared_ptr<const IRoutine> routine);

    /// A key names a class (a non-empty simple name) and a property.
    static bool IsValid(const DynamicPropertyKey& key) noexcept;

    /// The recorded mask, or void when there is none.
    TypeRefMask GetPropertyType(const DynamicPropertyKey& key) const;
    /// Merges `mask` into the key's record; a mask without type bits is ignored.
    void SetPropertyType(const DynamicPropertyKey& key, TypeRefMask mask);
    bool Empty() const noexcept { return !map_ || map_->empty(); }
    /// Forgets every record (a pass starts).
    void Clear() noexcept;
    /// Hands every record to `tables`, owned by the routine's file and name;
    /// nothing when none was recorded or the routine has no file.
    void WriteProperties(const nodes::tables::IDynamicTables& tables) const;

private:
    typeref::TypeRefContext* typeCtx_;
    std::shared_ptr<const IRoutine> routine_;
    std::unique_ptr<std::unordered_map<DynamicPropertyKey, TypeRefMask>> map_;
};

} // namespace quorvale::php::controlflow::analysis
