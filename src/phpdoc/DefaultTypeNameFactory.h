// A factory that answers every operation with the empty result; factories that
// care about a few constructs derive from it.
#pragma once

#include "phpdoc/ITypeNameFactory.h"

namespace quorvale::php::doccomments {

// Gives each operation a body that ignores its arguments and returns a value-initialized T, so T
// must be default-constructible; a pointer type comes out null. A derived factory overrides the
// constructs it needs, and results passed into the others are dropped.
template <class T, class TArg>
class DefaultTypeNameFactory : public ITypeNameFactory<T, TArg> {
public:
    T Type(TArg, syntax::Span, std::u16string_view, TypeNameArray<T>) const override { return T{}; }
    T Callable(TArg, syntax::Span, std::u16string_view, TypeNameArray<NameElementPair<T>>, T) const override {
        return T{};
    }
    T Array(TArg, syntax::Span, T) const override { return T{}; }
    T StructuredArray(TArg, syntax::Span, TypeNameArray<NameElementPair<T>>) const override { return T{}; }
    T Object(TArg, syntax::Span, TypeNameArray<NameElementPair<T>>) const override { return T{}; }
    // No value rather than false: the condition counts as undecided, and ConditionalReturn takes
    // its outcome in the same three-way form.
    std::optional<bool> EvaluateCondition(TArg, const ConditionOperation<T>&) const override { return std::nullopt; }
    T ConditionalReturn(TArg, syntax::Span, const ConditionOperation<T>&, std::optional<bool>, T, T) const override {
        return T{};
    }
    T Nullable(TArg, syntax::Span, T) const override { return T{}; }
    // Neither operand is passed on, so a factory that needs the parts of a union must override
    // this even when it handles those parts itself.
    T Union(TArg, T, T) const override { return T{}; }
    T Intersection(TArg, T, T) const override { return T{}; }
    T Enclosed(TArg, syntax::Span, T, bool) const override { return T{}; }
    T Negation(TArg, syntax::Span, T) const override { return T{}; }
    T Literal(TArg, syntax::Span, std::u16string_view) const override { return T{}; }
    T TemplateType(TArg, syntax::Span, T, T, std::u16string_view, syntax::Span) const override { return T{}; }
};

} // namespace quorvale::php::doccomments
