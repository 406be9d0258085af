/*
 * Answers two questions about a type text by running the same parser with two different factories.
 * For Split, the factory callbacks return spans: a single construct gives one span, a union
 * gathers its members in a list, and the texts are cut out once the parse is done. For Contains,
 * the sought name travels through the parse as the factory argument and comes back as a Boolean
 * answer. Both factories add no fields of their own, so one shared instance of each serves all
 * calls.
 */
#include "phpdoc/TypeNameParser.h"

#include "phpdoc/TypeNameParserMethods.h"

#include <algorithm>

namespace quorvale::php::doccomments {

using syntax::Span;
using Result = SplitResult;

namespace {

Result Single(Span span) {
    Result r;
    r.SingleSpan = span;
    return r;
}

// The member's extent: a sign or suffix covers its operand as well.
Span Cover(Span a, Span b) {
    // An empty span stands for "nothing there" and must not pull the extent to its start: covering
    // (0, 0) with a span from 8 to 11 gives 8 to 11, not 0 to 11.
    if (!a.IsValid() || a.Length() == 0)
        return b;
    if (!b.IsValid() || b.Length() == 0)
        return a;
    return Span::FromBounds(std::min(a.Start(), b.Start()), std::max(a.End(), b.End()));
}

Span Extent(const Result& r) {
    // The members are stored in text order, so the first start and the last end bound them all.
    if (r.Spans.empty())
        return r.SingleSpan;
    return Span::FromBounds(r.Spans.front().Start(), r.Spans.back().End());
}

} // namespace

const TypeNameParser::SplitHelper& TypeNameParser::SplitHelper::Instance() noexcept {
    static const SplitHelper instance;
    return instance;
}

const TypeNameParser::TypeNameContainsHelper& TypeNameParser::TypeNameContainsHelper::Instance() noexcept {
    static const TypeNameContainsHelper instance;
    return instance;
}

Result TypeNameParser::SplitHelper::Type(int32_t, Span span, std::u16string_view, TypeNameArray<Result>) const {
    return Single(span);
}
// A callable member reaches the end of its parameter list or return type, so
// that the member's whole text is yielded.
Result TypeNameParser::SplitHelper::Callable(int32_t, Span span, std::u16string_view,
                                             TypeNameArray<NameElementPair<Result>> parameters,
                                             Result returnType) const {
    // For «callable(int): string» the name ends at 8, the list at 13 and the return type at 21, so
    // the member runs from 0 to 21. A missing list or return type adds nothing.
    Span extent = span;
    if (!parameters.IsNull() && parameters.ListSpan().IsValid())
        extent = Cover(extent, parameters.ListSpan());
    return Single(Cover(extent, Extent(returnType)));
}
// «T[]» covers its element type.
Result TypeNameParser::SplitHelper::Array(int32_t, Span span, Result element) const {
    // For «int[][]» the first call joins 3 to 5 with «int» into 0 to 5, and the second joins 5 to
    // 7 into 0 to 7.
    return Single(Cover(span, Extent(element)));
}
Result TypeNameParser::SplitHelper::StructuredArray(int32_t, Span span, TypeNameArray<NameElementPair<Result>>) const {
    return Single(span);
}
Result TypeNameParser::SplitHelper::Object(int32_t, Span span, TypeNameArray<NameElementPair<Result>>) const {
    return Single(span);
}
Result TypeNameParser::SplitHelper::ConditionalReturn(int32_t, Span span, const ConditionOperation<Result>&,
                                                      std::optional<bool>, Result, Result) const {
    return Single(span);
}
// «?T» and «!T» cover the sign and the operand.
Result TypeNameParser::SplitHelper::Nullable(int32_t, Span span, Result type) const {
    return Single(Cover(span, Extent(type)));
}
Result TypeNameParser::SplitHelper::Negation(int32_t, Span span, Result type) const {
    return Single(Cover(span, Extent(type)));
}
// The parser folds from the left, so «A|B|C» arrives as A with B, then that list with C, and ends
// as three spans. The right side is reduced to one extent, since it may itself be a union when the
// arguments of an array are joined.
Result TypeNameParser::SplitHelper::Union(int32_t, Result left, Result right) const {
    Result r;
    if (left.Spans.empty())
        r.Spans.push_back(left.SingleSpan);
    else
        r.Spans = std::move(left.Spans);
    r.Spans.push_back(Extent(right));
    r.SingleSpan = Span(0, 0);
    return r;
}
Result TypeNameParser::SplitHelper::Intersection(int32_t arg, Result left, Result right) const {
    // Both separators add to one list, so «A&B|C» yields three members.
    return Union(arg, std::move(left), std::move(right));
}
Result TypeNameParser::SplitHelper::Enclosed(int32_t, Span span, Result, bool) const {
    // The inner result is dropped on purpose: «(A|B)» becomes one member with its brackets and is
    // not split further.
    return Single(span);
}
Result TypeNameParser::SplitHelper::Literal(int32_t, Span span, std::u16string_view) const {
    return Single(span);
}
Result TypeNameParser::SplitHelper::TemplateType(int32_t, Span span, Result, Result, std::u16string_view, Span) const {
    return Single(span);
}

std::vector<std::u16string> TypeNameParser::Split(std::u16string_view text) {
    std::vector<std::u16string> parts;
    if (text.empty())
        return parts;
    Result result;
    // Parse succeeds once a type was read, whatever follows, so «int $x» yields just «int».
    if (!TypeNameParserMethods<Result, int32_t>::Parse(text, &SplitHelper::Instance(), 0, result))
        return parts;
    auto add = [&](Span span) {
        if (span.IsValid() && span.Start() >= 0 && span.End() <= static_cast<int32_t>(text.size()))
            parts.emplace_back(text.substr(span.Start(), span.Length()));
    };
    if (!result.Spans.empty()) {
        for (Span span : result.Spans)
            add(span);
    } else if (result.SingleSpan.Length() >= 0) {
        add(result.SingleSpan);
    }
    return parts;
}

bool TypeNameParser::Contains(std::u16string_view text, std::u16string_view name) {
    Found result;
    // The answer is what the helper returns for the outer constructs: «Foo|null» names Foo, while
    // «Foo[]» answers only to "array" because the helper ignores the element.
    if (!TypeNameParserMethods<Found, std::u16string_view>::Parse(text, &TypeNameContainsHelper::Instance(), name,
                                                                  result))
        return false;
    return result.Value;
}

} // namespace quorvale::php::doccomments
