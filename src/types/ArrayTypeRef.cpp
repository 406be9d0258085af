/*
 * Compares array types and carries them from one type table to another, where the element mask has
 * to be translated.
 */
#include "types/ArrayTypeRef.h"

#include "types/ArrayTypeRefWithKeys.h"
#include "types/PrimitiveTypeRef.h"
#include "types/TypeRefContext.h"

namespace quorvale::php::controlflow::typeref {

bool ArrayTypeRef::EqualsTyped(const ITypeRef& other) const noexcept {
    const ArrayTypeRef* a = other.As<ArrayTypeRef>();
    if (!a || a->elementType_ != elementType_)
        return false;
    const std::vector<TypeRefItem>* mine = Keys();
    const std::vector<TypeRefItem>* theirs = a->Keys();
    // With a key list missing on either side, the arrays are equal just when both lack one.
    if (!mine || !theirs)
        return !mine && !theirs;
    return *mine == *theirs;
}

ITypeRefPtr ArrayTypeRef::TransferTyped(const TypeRefContext& source, TypeRefContext& target, int32_t depth) const {
    if (&source == &target || elementType_.IsVoid() || elementType_.IsMixed())
        return Self();
    const TypeRefMask element = target.AddToContext(source, elementType_, depth + 1);
    // An element that turns mixed in the target yields the primitive array type, not a new array
    // of mixed.
    if (element.IsMixed())
        return PrimitiveTypeRef::ArrayTypeRef();
    return std::make_shared<ArrayTypeRef>(element);
}

} // namespace quorvale::php::controlflow::typeref
