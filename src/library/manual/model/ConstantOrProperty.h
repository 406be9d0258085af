// A global constant ("c" of a book), or a class constant, enum case or property ("p" of a type).
#pragma once

#include "library/manual/model/Member.h"

#include <optional>
#include <string>

namespace quorvale::php::manual::model {

struct ConstantOrProperty : Member {
    /// "v": value or default as PHP source text.
    std::optional<std::u16string> Value;
    /// "t"
    std::optional<std::u16string> Type;
    /// "e"
    std::optional<std::u16string> Extension;

    bool IsConstant() const { return HasAny(Attributes, MemberAttributes::IsConstant); }
    bool IsProperty() const { return HasAny(Attributes, MemberAttributes::IsProperty); }

    friend bool operator==(const ConstantOrProperty&, const ConstantOrProperty&) = default;
};

} // namespace quorvale::php::manual::model
