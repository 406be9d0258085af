// A callable parameter or a shape entry, as the type-expression parser hands it
// to a factory.
#pragma once

#include "text/Span.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvale::php::doccomments {

template <class T>
struct NameElementPair {
    static constexpr uint8_t ByReference = 1;
    static constexpr uint8_t Variadic = 4;

    /// A parameter's name without "$", a shape key without quotes, or the
    /// position of an unnamed shape entry ("0", "1", ...); absent for a
    /// parameter without a name. A view valid during the factory call only.
    std::optional<std::u16string_view> ElementName;
    /// The type; the empty value for a parameter written without one.
    T Element{};
    /// ByReference and Variadic for parameters; 0 for shape entries.
    uint8_t Flags = 0;
    /// The name's span without "$"; the invalid span when there is no name.
    syntax::Span NameSpan = syntax::Span::Invalid();
};

} // namespace quorvale::php::doccomments
