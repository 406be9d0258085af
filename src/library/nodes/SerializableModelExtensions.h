// Conversions between the manual model's flags and the syntax model's.
#pragma once

#include "library/manual/model/MemberAttributes.h"
#include "syntax/PhpMemberAttributes.h"

#include <cstdint>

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

    /// The kind (interface, trait, enum: the first that is set; a class has
    /// no kind bit), the visibility and the modifiers of a member flag word
    /// as book bits.
    static constexpr manual::model::MemberAttributes
    AsMemberAttributes(syntax::PhpMemberAttributes attributes) noexcept {
        using M = manual::model::MemberAttributes;
        const auto bits = static_cast<int32_t>(attributes);
        M result = M::None;
        if (bits & 0x80)
            result |= M::IsInterface;
        else if (bits & 0x100)
            result |= M::IsTrait;
        else if (bits & 0x400)
            result |= M::IsEnum;
        if ((bits & 3) == 1)
            result |= M::Private;
        else if ((bits & 3) == 2)
            result |= M::Protected;
        if (bits & 4)
            result |= M::IsReadOnly;
        if (bits & 8)
            result |= M::Static;
        if (bits & 0x20)
            result |= M::Abstract;
        if (bits & 0x40)
            result |= M::Final;
        return result;
    }
};

} // namespace quorvale::php::library
