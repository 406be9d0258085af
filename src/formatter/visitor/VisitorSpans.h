// Span arithmetic of the token visitor: positions and gaps between elements,
// in 64-bit so that the end token's position and a run's end fit.
#pragma once

#include "formatter/helpers/SpanUtils.h"
#include "syntax/ast/LangElement.h"

#include <cstdint>

namespace quorvale::php::formatter::visitor::spans {

using helpers::SpanUtils;
using syntax::Span;

// Accepts null, so the span of an optional child can be asked for without a check; AtStart takes a
// reference and needs an element.
inline Span SpanOf(const syntax::ast::LangElement* element) {
    return element ? element->Span() : Span::Invalid();
}
inline Span At(int64_t p, int64_t n) {
    return SpanUtils::At(p, n);
}
inline Span AtStart(const syntax::ast::LangElement& element, int64_t n) {
    Span span = element.Span();
    return span.IsValid() ? At(span.Start(), n) : Span::Invalid();
}
inline Span First(Span s) {
    return SpanUtils::First(s);
}
inline Span Last(Span s) {
    return SpanUtils::Last(s);
}
// The -1 means "no position". The Gap overloads that take a position turn it back into an invalid
// span, so a missing element passes through a chain of calls unchecked.
inline int64_t EndOf(Span s) {
    return s.IsValid() ? SpanUtils::End(s) : -1;
}
inline int64_t StartOf(Span s) {
    return s.IsValid() ? s.Start() : -1;
}
inline Span Gap(Span a, Span b) {
    return SpanUtils::SpanIntermission(a, b);
}
inline Span Gap(int64_t a, Span b) {
    return a < 0 ? Span::Invalid() : SpanUtils::SpanIntermission(a, b);
}
inline Span Gap(Span a, int64_t b) {
    return b < 0 ? Span::Invalid() : SpanUtils::SpanIntermission(a, b);
}
// Zero is a real position and only negatives are refused: Gap(0, 4) reaches FromBounds, while
// Gap(-1, 4) is invalid.
inline Span Gap(int64_t a, int64_t b) {
    return a < 0 || b < 0 ? Span::Invalid() : SpanUtils::FromBounds(a, b);
}

} // namespace quorvale::php::formatter::visitor::spans
