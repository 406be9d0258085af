// A class, interface, trait or enum of a book ("t").
#pragma once

#include "library/manual/model/ConstantOrProperty.h"
#include "library/manual/model/Function.h"
#include "library/manual/model/Member.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvale::php::manual::model {

struct Type : Member {
    /// "b": parent class name.
    std::optional<std::u16string> BaseClass;
    /// "i": implemented interfaces, or for an interface the interfaces it extends.
    std::optional<std::vector<std::u16string>> Interfaces;
    /// "m"
    std::optional<std::vector<Function>> Methods;
    /// "p": class constants, enum cases and properties, told apart by their attribute bits.
    std::optional<std::vector<ConstantOrProperty>> ConstantsAndProperties;
    /// "e"
    std::optional<std::u16string> Extension;
    /// "mx"
    std::optional<std::vector<std::u16string>> Mixins;
    /// "types": type alias name and PHPDoc type text, in book order.
    std::optional<std::vector<std::pair<std::u16string, std::optional<std::u16string>>>> TypeAliases;
    /// "td": PHP source of the type's trait-use statements.
    std::optional<std::u16string> TraitUses;
    /// "fa"
    std::optional<std::u16string> FacadeAccessor;

    bool IsInterface() const { return HasAny(Attributes, MemberAttributes::IsInterface); }

    friend bool operator==(const Type&, const Type&) = default;
};

} // namespace quorvale::php::manual::model
