// Turning the text of a setting into a typed value.
#pragma once

#include <any>
#include <string_view>

namespace php::kestrune::language::nodes {

class IValueConverter {
public:
    virtual ~IValueConverter() = default;
    /// The value of `text`, or an empty `std::any` for "no value". An absent
    /// text reads as the empty text.
    virtual std::any ObjectFromString(std::u16string_view text) const = 0;
};

} // namespace php::kestrune::language::nodes
