/*
 * Keeps the items of an object shape sorted by key and carries the shape between contexts by
 * translating the mask of each item, with a new object made only when some mask changed.
 */
#include "types/StructuredObjectTypeRef.h"

#include "types/TypeRefContext.h"

#include <algorithm>

namespace quorvale::php::controlflow::typeref {

StructuredObjectTypeRef::StructuredObjectTypeRef(std::vector<TypeRefItem> items)
    : ClassTypeRef(TypeRefKind::StructuredObject, syntax::QualifiedName::Object(), ObjectFlag | PrimitiveFlag),
      items_(std::move(items)) {
    // Shapes written as `b, a` and `a, b` end up in the same order; the stable sort leaves items
    // with equal keys as they were given.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const TypeRefItem& a, const TypeRefItem& b) { return a.Key < b.Key; });
}

ITypeRefPtr StructuredObjectTypeRef::TransferTyped(const TypeRefContext& source, TypeRefContext& target,
                                                   int32_t depth) const {
    if (&source == &target || items_.empty())
        return Self();
    std::vector<TypeRefItem> items = items_;
    bool changed = false;
    for (TypeRefItem& item : items) {
        const TypeRefMask value = target.AddToContext(source, item.Value, depth + 1);
        changed |= value != item.Value;
        item.Value = value;
    }
    return changed ? std::make_shared<StructuredObjectTypeRef>(std::move(items)) : Self();
}

} // namespace quorvale::php::controlflow::typeref
