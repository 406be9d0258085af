// The factory that builds no type: it answers how far the type expression at
// the start of a text runs, as a span. The doc-comment tokenizer uses it to cut
// a tag's type off the front of the tag's text.
#pragma once

#include "phpdoc/DefaultTypeNameFactory.h"
#include "text/Span.h"

#include <cstdint>

namespace quorvale::php::doccomments {

class ConsumeTypeNameHelper final : public ITypeNameFactory<syntax::Span, int32_t> {
public:
    using Span = syntax::Span;

    /// Stateless; one instance serves every thread.
    static const ConsumeTypeNameHelper& Instance() noexcept;

    /// The extent of the type at the start of `text`, or nothing when it does not begin with one.
    static std::optional<Span> Measure(std::u16string_view text);

    Span Type(int32_t, Span span, std::u16string_view, TypeNameArray<Span>) const override { return span; }
    /// A callable reaches the end of its return type, else the closing bracket of
    /// its parameter list, else it is just the keyword.
    Span Callable(int32_t, Span span, std::u16string_view, TypeNameArray<NameElementPair<Span>> parameters,
                  Span returnType) const override;
    Span Array(int32_t, Span span, Span elementType) const override;
    Span StructuredArray(int32_t, Span span, TypeNameArray<NameElementPair<Span>>) const override { return span; }
    Span Object(int32_t, Span span, TypeNameArray<NameElementPair<Span>>) const override {
        return Span(span.Start(), 6);
    }
    std::optional<bool> EvaluateCondition(int32_t, const ConditionOperation<Span>&) const override {
        return std::nullopt;
    }
    Span ConditionalReturn(int32_t, Span span, const ConditionOperation<Span>&, std::optional<bool>, Span,
                           Span) const override {
        return span;
    }
    Span Nullable(int32_t, Span span, Span type) const override { return Cover(span, type); }
    Span Union(int32_t, Span left, Span right) const override { return Cover(left, right); }
    Span Intersection(int32_t, Span left, Span right) const override { return Cover(left, right); }
    Span Enclosed(int32_t, Span span, Span, bool) const override { return span; }
    Span Negation(int32_t, Span span, Span type) const override { return Cover(span, type); }
    Span Literal(int32_t, Span span, std::u16string_view) const override { return span; }
    Span TemplateType(int32_t, Span span, Span, Span, std::u16string_view, Span) const override { return span; }

private:
    // The smallest span covering both; never fails, whatever order they come in.
    static Span Cover(Span a, Span b);
};

} // namespace quorvale::php::doccomments
