// A PHPDoc type-name factory that builds nothing: the finders that read doc
// types override the callbacks they act on. The argument is the file offset
// of the type text, so spans shift into the file.
#pragma once

#include "phpdoc/ITypeNameFactory.h"
#include "phpdoc/TypeNameParserMethods.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvale::php::refactoring::helpers {

class DocTypeCallbacks : public doccomments::ITypeNameFactory<int, int32_t> {
public:
    using Pairs = doccomments::TypeNameArray<doccomments::NameElementPair<int>>;
    using Condition = doccomments::ConditionOperation<int>;

    static syntax::Span Shift(syntax::Span span, int32_t offset) {
        return span.IsValid() ? syntax::Span(span.Start() + offset, span.Length()) : span;
    }
    /// Parses `text`, which starts at file offset `start`, calling back this factory.
    void Parse(std::u16string_view text, int32_t start) const {
        int parsed = 0;
        doccomments::TypeNameParserMethods<int, int32_t>::Parse(text, this, start, parsed);
    }

    int Type(int32_t, syntax::Span, std::u16string_view, doccomments::TypeNameArray<int>) const override { return 0; }
    int Callable(int32_t, syntax::Span, std::u16string_view, Pairs, int) const override { return 0; }
    int Array(int32_t, syntax::Span, int) const override { return 0; }
    int StructuredArray(int32_t, syntax::Span, Pairs) const override { return 0; }
    int Object(int32_t, syntax::Span, Pairs) const override { return 0; }
    std::optional<bool> EvaluateCondition(int32_t, const Condition&) const override { return std::nullopt; }
    int ConditionalReturn(int32_t, syntax::Span, const Condition&, std::optional<bool>, int, int) const override {
        return 0;
    }
    int Nullable(int32_t, syntax::Span, int) const override { return 0; }
    int Union(int32_t, int, int) const override { return 0; }
    int Intersection(int32_t, int, int) const override { return 0; }
    int Enclosed(int32_t, syntax::Span, int, bool) const override { return 0; }
    int Negation(int32_t, syntax::Span, int) const override { return 0; }
    int Literal(int32_t, syntax::Span, std::u16string_view) const override { return 0; }
    int TemplateType(int32_t, syntax::Span, int, int, std::u16string_view, syntax::Span) const override { return 0; }
};

} // namespace quorvale::php::refactoring::helpers
