// An object shape, `object{id: int}`.
#pragma once

#include "types/ClassTypeRef.h"

#include <vector>

namespace quorvale::php::controlflow::typeref {

class StructuredObjectTypeRef final : public ClassTypeRef {
public:
    /// The items are sorted by key (ordinal).
    explicit StructuredObjectTypeRef(std::vector<TypeRefItem> items);

    static constexpr bool IsKind(TypeRefKind kind) noexcept { return kind == TypeRefKind::StructuredObject; }

    const std::vector<TypeRefItem>& Items() const noexcept { return items_; }

    /// The same keys with the same value masks. Keys alone are not enough:
    /// `object{id: string}` would take the entry of an earlier
    /// `object{id: int}` of the same table and get the wrong value type.
    bool EqualsTyped(const ITypeRef& other) const noexcept {
        const StructuredObjectTypeRef* s = other.As<StructuredObjectTypeRef>();
        return s && s->items_ == items_;
    }
    ITypeRefPtr TransferTyped(const TypeRefContext& source, TypeRefContext& target, int32_t depth) const;

private:
    std::vector<TypeRefItem> items_;
};

} // namespace quorvale::php::controlflow::typeref
