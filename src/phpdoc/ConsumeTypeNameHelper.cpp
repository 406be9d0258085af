#include "phpdoc/ConsumeTypeNameHelper.h"

#include "phpdoc/TypeNameParserMethods.h"

#include <algorithm>

namespace quorvale::php::doccomments {

using syntax::Span;

const ConsumeTypeNameHelper& ConsumeTypeNameHelper::Instance() noexcept {
    static const ConsumeTypeNameHelper instance;
    return instance;
}

std::optional<Span> ConsumeTypeNameHelper::Measure(std::u16string_view text) {
    Span extent;
    if (!TypeNameParserMethods<Span, int32_t>::Parse(text, &Instance(), 0, extent))
        return std::nullopt;
    return extent;
}

Span ConsumeTypeNameHelper::Callable(int32_t, Span span, std::u16string_view,
                                     TypeNameArray<NameElementPair<Span>> parameters, Span returnType) const {
    if (returnType.Length() > 0)
        return Cover(span, returnType);
    // Without a return type the list's own closing bracket ends the callable, so
    // that a tag's variable name after «callable(int)» is not taken for the type.
    if (!parameters.IsNull() && parameters.ListSpan().IsValid())
        return Cover(span, parameters.ListSpan());
    return span;
}

Span ConsumeTypeNameHelper::Array(int32_t, Span span, Span elementType) const {
    if (elementType.Length() <= 0)
        return span;
    return Cover(span, elementType);
}

Span ConsumeTypeNameHelper::Cover(Span a, Span b) {
    if (!a.IsValid())
        return b;
    if (!b.IsValid())
        return a;
    return Span::FromBounds(std::min(a.Start(), b.Start()), std::max(a.End(), b.End()));
}

} // namespace quorvale::php::doccomments
