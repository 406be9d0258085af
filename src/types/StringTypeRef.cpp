/*
 * Maps the kind of a class-string type to its written name, to what its names resolve to and to
 * its concrete class, and carries such a type from one context to another. A transfer never alters
 * the object: it returns the same one or builds another of the same kind around the translated
 * mask.
 */
#include "types/StringTypeRef.h"

#include "text/Exceptions.h"
#include "types/TypeRefContext.h"

namespace quorvale::php::controlflow::typeref {

std::u16string_view StringTypeRef::SpecialName() const noexcept {
    switch (Kind()) {
    case TypeRefKind::InterfaceString:
        return u"interface-string";
    case TypeRefKind::TraitString:
        return u"trait-string";
    case TypeRefKind::EnumString:
        return u"enum-string";
    case TypeRefKind::CallableString:
        return u"callable-string";
    default:
        return u"class-string";
    }
}

nodes::NodeKind StringTypeRef::NodeKind() const noexcept {
    return Kind() == TypeRefKind::CallableString ? nodes::NodeKind::Function : nodes::NodeKind::Type;
}

ITypeRefPtr StringTypeRef::Create(TypeRefMask classMask) const {
    return Create(Kind(), classMask);
}

ITypeRefPtr StringTypeRef::Create(TypeRefKind kind, TypeRefMask classMask) {
    switch (kind) {
    case TypeRefKind::ClassString:
        return std::make_shared<ClassStringTypeRef>(classMask);
    case TypeRefKind::InterfaceString:
        return std::make_shared<InterfaceStringTypeRef>(classMask);
    case TypeRefKind::TraitString:
        return std::make_shared<TraitStringTypeRef>(classMask);
    case TypeRefKind::EnumString:
        return std::make_shared<EnumStringTypeRef>(classMask);
    case TypeRefKind::CallableString:
        return std::make_shared<CallableStringTypeRef>(classMask);
    // SpecialName falls back to `class-string` for an unlisted kind, but here it is an error. A
    // new string kind needs a case in both.
    default:
        throw ArgumentException("kind");
    }
}

ITypeRefPtr StringTypeRef::TransferTyped(const TypeRefContext& source, TypeRefContext& target, int32_t depth) const {
    // Within one context there is nothing to translate, and a void or mixed mask is kept as it is,
    // so the same object can serve both sides.
    if (&source == &target || classMask_.IsVoid() || classMask_.IsMixed())
        return Self();
    return Create(target.AddToContext(source, classMask_, depth + 1));
}

} // namespace quorvale::php::controlflow::typeref
