/*
 * Builds, joins and measures gaps between text spans, answering impossible bounds with the invalid
 * span instead of failing. Most operations compute 64-bit ends and narrow them through FromBounds,
 * while SafeSpan checks a start and length directly. The array item functions take spans from
 * syntax nodes and join them with SafeCombineSpan.
 */
#include "formatter/helpers/SpanUtils.h"

#include "syntax/ast/CallSignature.h"
#include "syntax/ast/Expression.h"

namespace quorvale::php::formatter::helpers {

using syntax::Span;

Span SpanUtils::FromBounds(int64_t start, int64_t end) noexcept {
    // Only the start and the length must fit 32 bits; the end may exceed them. Bounds INT32_MAX
    // and INT32_MAX + 1 give a valid span of length 1, which SafeSpan refuses.
    if (start < 0 || end < start || start > INT32_MAX || end - start > INT32_MAX)
        return Span::Invalid();
    return Span(static_cast<int32_t>(start), static_cast<int32_t>(end - start));
}

Span SpanUtils::SafeSpan(int64_t start, int64_t length) noexcept {
    if (start < 0 || length < 0 || start + length > INT32_MAX)
        return Span::Invalid();
    return Span(static_cast<int32_t>(start), static_cast<int32_t>(length));
}

Span SpanUtils::SafeCombineSpan(Span a, Span b) noexcept {
    if (!a.IsValid())
        return b;
    if (!b.IsValid())
        return a;
    // The result runs from a's start to b's end, gap included: (5,3) and (10,2) give (5,7). Order
    // matters, so a b that ends before a starts is invalid.
    if (End(b) < a.Start())
        return Span::Invalid();
    return FromBounds(a.Start(), End(b));
}

Span SpanUtils::CombineValid(Span a, Span b, Span c) noexcept {
    Span result = a;
    for (Span next : {b, c}) {
        // Empty and invalid followers are skipped, but an empty first span still fixes the start:
        // (4,0) with (6,2) gives (4,4).
        if (next.Length() <= 0)
            continue;
        result = result.IsValid() ? FromBounds(result.Start(), End(next)) : next;
    }
    return result;
}

Span SpanUtils::SpanIntermission(Span a, Span b) noexcept {
    // Touching spans give a valid empty gap: (2,3) and (5,1) give (5,0). Overlapping spans give
    // the invalid one.
    if (!a.IsValid() || !b.IsValid() || b.Start() < End(a))
        return Span::Invalid();
    return FromBounds(End(a), b.Start());
}

Span SpanUtils::SpanIntermission(int64_t start, Span b) noexcept {
    if (start < 0 || !b.IsValid() || b.Start() < start)
        return Span::Invalid();
    return FromBounds(start, b.Start());
}

Span SpanUtils::SpanIntermission(Span a, int64_t end) noexcept {
    if (!a.IsValid() || end < 0 || end < End(a))
        return Span::Invalid();
    return FromBounds(End(a), end);
}

Span SpanUtils::ItemSpan(const syntax::ast::ArrayItem& item) {
    Span value = item.Value() ? item.Value()->Span() : Span::Invalid();
    if (!item.Index())
        return value;
    return SafeCombineSpan(item.Index()->Span(), value);
}

Span SpanUtils::ItemsSpan(std::span<const syntax::ast::ArrayItem> items) {
    const syntax::ast::ArrayItem* first = nullptr;
    const syntax::ast::ArrayItem* last = nullptr;
    // Items without a value are passed over, so the span runs from the first item with a value to
    // the last; none at all gives the invalid span.
    for (const auto& item : items)
        if (item.Value()) {
            if (!first)
                first = &item;
            last = &item;
        }
    if (!first)
        return Span::Invalid();
    return SafeCombineSpan(ItemSpan(*first), ItemSpan(*last));
}

} // namespace quorvale::php::formatter::helpers
