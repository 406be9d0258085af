// One token of the HTML scanner: a span and a category, no text.
#pragma once

#include "blade/HtmlTokenCategory.h"
#include "text/Span.h"

namespace quorvale::php::blade {

struct HtmlToken {
    syntax::Span Span;
    HtmlTokenCategory Category = HtmlTokenCategory::Text;

    friend bool operator==(const HtmlToken&, const HtmlToken&) = default;
};

} // namespace quorvale::php::blade
