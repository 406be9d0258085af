/*
 * Keeps the items of an array shape in key order and translates their masks when the shape moves
 * to another type table.
 */
#include "types/ArrayTypeRefWithKeys.h"

#include "types/TypeRefContext.h"
#include "types/TypeRefContextExtensions.h"

#include <algorithm>

namespace quorvale::php::controlflow::typeref {

ArrayTypeRefWithKeys::ArrayTypeRefWithKeys(TypeRefMask elementType, std::vector<TypeRefItem> items)
    : ArrayTypeRef(TypeRefKind::ArrayWithKeys, elementType), items_(std::move(items)) {
    // Sorting lets shapes that list the same distinct keys in different orders compare equal item
    // by item; equal keys keep their given order.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const TypeRefItem& a, const TypeRefItem& b) { return a.Key < b.Key; });
}

ITypeRefPtr ArrayTypeRefWithKeys::TransferTyped(const TypeRefContext& source, TypeRefContext& target,
                                                int32_t depth) const {
    if (&source == &target)
        return Self();
    // Void and mixed values are kept as they are; a shape without items passes this test too.
    if (std::all_of(items_.begin(), items_.end(),
                    [](const TypeRefItem& item) { return item.Value.IsVoid() || item.Value.IsMixed(); }))
        return Self();
    std::vector<TypeRefItem> items = items_;
    // The element mask is rebuilt from the translated values, since the old one belongs to the
    // source table.
    TypeRefMask element;
    for (TypeRefItem& item : items) {
        item.Value = target.AddToContext(source, item.Value, depth + 1);
        element = TypeRefContextExtensions::MergeMixedAware(target, element, item.Value);
    }
    return std::make_shared<ArrayTypeRefWithKeys>(element, std::move(items));
}

} // namespace quorvale::php::controlflow::typeref
