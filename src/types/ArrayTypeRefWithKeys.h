// An array shape, `array{id: int, name: string}`.
#pragma once

#include "types/ArrayTypeRef.h"

#include <vector>

namespace quorvale::php::controlflow::typeref {

class ArrayTypeRefWithKeys final : public ArrayTypeRef {
public:
    /// The items are sorted by key (ordinal).
    ArrayTypeRefWithKeys(TypeRefMask elementType, std::vector<TypeRefItem> items);

    static constexpr bool IsKind(TypeRefKind kind) noexcept { return kind == TypeRefKind::ArrayWithKeys; }

    const std::vector<TypeRefItem>& Items() const noexcept { return items_; }

    ITypeRefPtr TransferTyped(const TypeRefContext& source, TypeRefContext& target, int32_t depth) const;

private:
    std::vector<TypeRefItem> items_;
};

} // namespace quorvale::php::controlflow::typeref
