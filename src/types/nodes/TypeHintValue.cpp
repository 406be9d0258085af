#include "types/nodes/TypeHintValue.h"

#include "syntax/ast/TypeRef.h"

namespace quorvale::php::nodes {

std::u16string TypeHintValue::ToString() const {
    if (!typeText_.IsNull())
        return typeText_.ToU16String();
    if (typeHint_)
        return typeHint_->ToString();
    return u"<default>";
}

TypeHintValue TypeHintValue::With(const typeref::ITypeContext* typeContext,
                                  std::optional<bool> isNullableByDefault) const {
    TypeHintValue copy = *this;
    if (typeContext)
        copy.typeContext_ = typeContext;
    if (isNullableByDefault)
        copy.isNullableByDefault_ = *isNullableByDefault;
    return copy;
}

bool operator==(const TypeHintValue& a, const TypeHintValue& b) noexcept {
    if (a.typeHint_ && b.typeHint_)
        return a.typeHint_ == b.typeHint_ && a.typeContext_ == b.typeContext_;
    if (!a.typeHint_ && !b.typeHint_)
        return !a.typeText_.IsNull() && !b.typeText_.IsNull() && a.typeText_.View() == b.typeText_.View() &&
               a.typeContext_ == b.typeContext_ && a.naming_ == b.naming_;
    return false;
}

} // namespace quorvale::php::nodes
