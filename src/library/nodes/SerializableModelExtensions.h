// Conversions between the manual model's flags and the syntax model's.
#pragma once

#include "library/manual/model/MemberAttributes.h"
#include "syntax/PhpMemberAttributes.h"

namespace quorvale::php::library {

struct SerializableModelExtensions {
    /// Each modifier and kind bit of the book becomes the member flag of the
    /// same meaning; the other bits are dropped.
    static constexpr syntax::PhpMemberAttributes
    AsPhpMemberAttributes(manual::model::MemberAttributes attributes) noexcept {
        using manual::model::HasAny;
        using M = manual::model::MemberAttributes;
        using P = syntax::PhpMemberAttributes;
        P result = P::Public;
        if (HasAny(attributes, M::Private))
            result |= P::Private;
        if (HasAny(attributes, M::Protected))
            result |= P::Protected;
        if (HasAny(attributes, M::Final))
            result |= P::Final;
        if (HasAny(attributes, M::Abstract))
            result |= P::Abstract;
        if (HasAny(attributes, M::Static))
            result |= P::Static;
        if (HasAny(attributes, M::IsReadOnly))
            result |= P::ReadOnly;
        if (HasAny(attributes, M::IsInterface))
            result |= P::Interface;
        if (HasAny(attributes, M::IsTrait))
            result |= P::Trait;
        if (HasAny(attributes, M::IsEnum))
            result |= P::Enum;
        return result;
    }
};

} // namespace quorvale::php::library
