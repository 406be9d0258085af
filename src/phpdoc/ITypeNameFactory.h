// The operations through which the one PHPDoc type-expression parser builds
// each consumer's own result. `T` is the result, `TArg` a value handed
// unchanged to every operation. Spans count from the start of the parsed text;
// texts are views valid during the call only.
#pragma once

#include "phpdoc/ConditionOperation.h"
#include "phpdoc/NameElementPair.h"
#include "phpdoc/TypeNameArray.h"
#include "text/Span.h"

#include <optional>
#include <string_view>

namespace quorvale::php::doccomments {

template <class T, class TArg>
class ITypeNameFactory {
public:
    virtual ~ITypeNameFactory() = default;

    /// A named type; also "$this" (name "static"), a "*" type argument (name
    /// "mixed") and a "$this" callable parameter (name "self").
    virtual T Type(TArg arg, syntax::Span span, std::u16string_view name, TypeNameArray<T> typeArguments) const = 0;
    /// "callable", "Closure" and their variants; parameters absent without a list.
    virtual T Callable(TArg arg, syntax::Span span, std::u16string_view name,
                       TypeNameArray<NameElementPair<T>> parameters, T returnType) const = 0;
    /// "array" or "list" without a shape, a "[]" suffix, or a "[]" that starts a type.
    virtual T Array(TArg arg, syntax::Span span, T elementType) const = 0;
    /// A shape with at least one entry.
    virtual T StructuredArray(TArg arg, syntax::Span span, TypeNameArray<NameElementPair<T>> entries) const = 0;
    /// "object", entries absent when there is no shape or it is empty.
    virtual T Object(TArg arg, syntax::Span span, TypeNameArray<NameElementPair<T>> entries) const = 0;
    /// Whether the condition of a conditional return type is known to hold.
    virtual std::optional<bool> EvaluateCondition(TArg arg, const ConditionOperation<T>& condition) const = 0;
    virtual T ConditionalReturn(TArg arg, syntax::Span span, const ConditionOperation<T>& condition,
                                std::optional<bool> evaluated, T ifTrue, T ifFalse) const = 0;
    virtual T Nullable(TArg arg, syntax::Span span, T type) const = 0;
    virtual T Union(TArg arg, T left, T right) const = 0;
    virtual T Intersection(TArg arg, T left, T right) const = 0;
    /// Parenthesised, or (not parenthesised) the full extent of a name with
    /// type arguments or a shape.
    virtual T Enclosed(TArg arg, syntax::Span span, T inner, bool parenthesized) const = 0;
    virtual T Negation(TArg arg, syntax::Span span, T type) const = 0;
    /// String and number literals, "min", "max", class-constant and wildcard forms.
    virtual T Literal(TArg arg, syntax::Span span, std::u16string_view text) const = 0;
    virtual T TemplateType(TArg arg, syntax::Span span, T objectType, T classType, std::u16string_view templateName,
                           syntax::Span templateNameSpan) const = 0;
};

} // namespace quorvale::php::doccomments
