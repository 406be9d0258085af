// One piece of a template's PHP projection: a fixed prefix, a piece of the
// template copied verbatim, and a fixed suffix, with the template ranges they
// stand for.
#pragma once

#include "blade/BladeBlockType.h"
#include "text/Span.h"

#include <string>

namespace quorvale::php::blade {

struct BladeBlock {
    std::u16string Prefix;
    std::u16string Suffix;
    BladeBlockType Type = BladeBlockType::PHP;
    /// The template range the block stands for.
    syntax::Span Span;
    /// The template range copied between prefix and suffix; invalid when none.
    syntax::Span ContentSpan = syntax::Span::Invalid();

    /// Type name, " (", span, ")", for diagnostics.
    std::u16string ToString() const;

    friend bool operator==(const BladeBlock&, const BladeBlock&) = default;
};

} // namespace quorvale::php::blade
