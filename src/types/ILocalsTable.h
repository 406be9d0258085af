// What the flow analysis leaves of a routine for the layers below it: the
// type context of its masks, its locals and its result type. Read-only: the
// analysis publishes a table once it no longer changes.
#pragma once

#include "types/TypeRefMask.h"

#include <cstdint>
#include <string_view>

namespace quorvale::php::controlflow::typeref {
class TypeRefContext;
}

namespace quorvale::php::controlflow::analysis {

class ILocalsTable {
public:
    virtual ~ILocalsTable() = default;
    /// The table every mask of the routine's analysis indexes. Readers only
    /// render and compare masks in it; they never add types.
    virtual typeref::TypeRefContext& Context() const noexcept = 0;
    /// The union of the returned types.
    virtual nodes::typeref::TypeRefMask ResultType() const noexcept = 0;
    /// What a call gets: the returned types, or a generator's type.
    virtual nodes::typeref::TypeRefMask GetResolvedResultType() const { return ResultType(); }
    virtual int32_t VarCount() const noexcept = 0;
    virtual std::u16string_view VarName(int32_t index) const noexcept = 0;
    /// The union of the types assigned to the local; 0 for no local.
    virtual nodes::typeref::TypeRefMask GetVarType(std::u16string_view name) const noexcept = 0;
};

} // namespace quorvale::php::controlflow::analysis
