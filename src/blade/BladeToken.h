// One Blade construct delimiter: a directive, a bound attribute, an echo or
// comment delimiter, or a PHP open/close tag. Spans are template positions.
#pragma once

#include "blade/BladeTokenType.h"
#include "text/Span.h"

#include <string>

namespace quorvale::php::blade {

struct BladeToken {
    BladeTokenType Type = BladeTokenType::EOL;
    /// The delimiter; for `Tag` "@" and the name, for `Attribute` ":" and the name.
    syntax::Span Span;
    /// `Tag`: "(" through ")"; `Attribute`: the quoted value; else invalid.
    syntax::Span Argument = syntax::Span::Invalid();

    /// "[" + type name + "] (" + span + ")", for diagnostics.
    std::u16string ToString() const;

    friend bool operator==(const BladeToken&, const BladeToken&) = default;
};

} // namespace quorvale::php::blade
