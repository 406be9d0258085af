// An array by its element type, `int[]`.
#pragma once

#include "types/ClassTypeRef.h"

namespace quorvale::php::controlflow::typeref {

class ArrayTypeRef : public ITypeRef {
public:
    explicit ArrayTypeRef(TypeRefMask elementType) : ArrayTypeRef(TypeRefKind::Array, elementType) {}

    static constexpr bool IsKind(TypeRefKind kind) noexcept {
        return kind == TypeRefKind::Array || kind == TypeRefKind::ArrayWithKeys;
    }

    TypeRefMask Element() const noexcept { return elementType_; }

    /// An array kind with the same element mask and equal items; a plain
    /// array never equals a keyed one.
    bool EqualsTyped(const ITypeRef& other) const noexcept;
    int32_t HashTyped() const noexcept {
        return ~static_cast<int32_t>(static_cast<uint32_t>(elementType_.Value) ^
                                     static_cast<uint32_t>(elementType_.Value >> 32));
    }
    ITypeRefPtr TransferTyped(const TypeRefContext& source, TypeRefContext& target, int32_t depth) const;

protected:
    ArrayTypeRef(TypeRefKind kind, TypeRefMask elementType)
        : ITypeRef(kind, ArrayFlag | PrimitiveFlag, PhpTypeCode::Array), elementType_(elementType) {}

private:
    TypeRefMask elementType_;
};

} // namespace quorvale::php::controlflow::typeref
