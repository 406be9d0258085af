// A converter to one value type; the boxed form is derived from the typed one.
#pragma once

#include "nodes/IValueConverter.h"

#include <any>
#include <optional>
#include <string_view>
#include <type_traits>

namespace php::kestrune::language::nodes {

template <class T>
class ValueConverterBase : public IValueConverter {
public:
    virtual T FromString(std::u16string_view text) const = 0;

    /// An optional without a value boxes to "no value"; one with a value boxes
    /// to the plain value, so readers need not know which converter ran.
    std::any ObjectFromString(std::u16string_view text) const final { return Box(FromString(text)); }

private:
    template <class U>
    static std::any Box(std::optional<U>&& value) {
        return value ? std::any(std::move(*value)) : std::any();
    }
    template <class U>
    static std::any Box(U&& value) {
        return std::any(std::forward<U>(value));
    }
};

} // namespace php::kestrune::language::nodes
