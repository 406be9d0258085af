// Helpers over PHPDoc type text: the top-level members of a union, and whether
// a type expression names a given type.
#pragma once

#include "phpdoc/ITypeNameFactory.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::doccomments {

class TypeNameParser {
public:
    /// Cuts a type into the texts of its top-level union (or intersection)
    /// members; the spans of the parts, or one span.
    class SplitHelper final : public ITypeNameFactory<struct SplitResult, int32_t> {
    public:
        using Result = SplitResult;
        static const SplitHelper& Instance() noexcept;
        Result Type(int32_t, syntax::Span span, std::u16string_view, TypeNameArray<Result>) const override;
        Result Callable(int32_t, syntax::Span span, std::u16string_view, TypeNameArray<NameElementPair<Result>>,
                        Result) const override;
        Result Array(int32_t, syntax::Span span, Result) const override;
        Result StructuredArray(int32_t, syntax::Span span, TypeNameArray<NameElementPair<Result>>) const override;
        Result Object(int32_t, syntax::Span span, TypeNameArray<NameElementPair<Result>>) const override;
        std::optional<bool> EvaluateCondition(int32_t, const ConditionOperation<Result>&) const override {
            return std::nullopt;
        }
        Result ConditionalReturn(int32_t, syntax::Span span, const ConditionOperation<Result>&, std::optional<bool>,
                                 Result, Result) const override;
        Result Nullable(int32_t, syntax::Span span, Result type) const override;
        Result Union(int32_t, Result left, Result right) const override;
        Result Intersection(int32_t, Result left, Result right) const override;
        Result Enclosed(int32_t, syntax::Span span, Result, bool) const override;
        Result Negation(int32_t, syntax::Span span, Result type) const override;
        Result Literal(int32_t, syntax::Span span, std::u16string_view) const override;
        Result TemplateType(int32_t, syntax::Span span, Result, Result, std::u16string_view,
                            syntax::Span) const override;
    };

    /// A Boolean answer (a plain bool cannot be held in the parser's lists).
    struct Found {
        bool Value = false;
    };

    /// Whether the type names the sought type (exact, case-sensitive).
    class TypeNameContainsHelper final : public ITypeNameFactory<Found, std::u16string_view> {
    public:
        static const TypeNameContainsHelper& Instance() noexcept;
        Found Type(std::u16string_view sought, syntax::Span, std::u16string_view name,
                   TypeNameArray<Found>) const override {
            return {name == sought};
        }
        Found Callable(std::u16string_view sought, syntax::Span, std::u16string_view,
                       TypeNameArray<NameElementPair<Found>>, Found) const override {
            return {sought == u"callable"};
        }
        Found Array(std::u16string_view sought, syntax::Span, Found) const override { return {sought == u"array"}; }
        Found StructuredArray(std::u16string_view sought, syntax::Span,
                              TypeNameArray<NameElementPair<Found>>) const override {
            return {sought == u"array"};
        }
        Found Object(std::u16string_view sought, syntax::Span, TypeNameArray<NameElementPair<Found>>) const override {
            return {sought == u"object"};
        }
        std::optional<bool> EvaluateCondition(std::u16string_view, const ConditionOperation<Found>&) const override {
            return std::nullopt;
        }
        Found ConditionalReturn(std::u16string_view, syntax::Span, const ConditionOperation<Found>& condition,
                                std::optional<bool>, Found ifTrue, Found ifFalse) const override {
            return {condition.TargetType.Value || ifTrue.Value || ifFalse.Value};
        }
        Found Nullable(std::u16string_view, syntax::Span, Found type) const override { return type; }
        Found Union(std::u16string_view, Found left, Found right) const override { return {left.Value || right.Value}; }
        Found Intersection(std::u16string_view, Found left, Found right) const override {
            return {left.Value || right.Value};
        }
        Found Enclosed(std::u16string_view, syntax::Span, Found inner, bool) const override { return inner; }
        Found Negation(std::u16string_view, syntax::Span, Found type) const override { return type; }
        Found Literal(std::u16string_view, syntax::Span, std::u16string_view) const override { return {false}; }
        Found TemplateType(std::u16string_view sought, syntax::Span, Found, Found, std::u16string_view,
                           syntax::Span) const override {
            return {sought == u"template-type"};
        }
    };

    /// The text of each top-level member, in order; nothing for an empty or
    /// unparsable text.
    static std::vector<std::u16string> Split(std::u16string_view text);
    /// Whether `text` names `name`; false when it does not parse.
    static bool Contains(std::u16string_view text, std::u16string_view name);
};

struct SplitResult {
    /// The members of a union or intersection; empty for a single member.
    std::vector<syntax::Span> Spans;
    /// The single member; (0, 0) when `Spans` is set.
    syntax::Span SingleSpan{};
};

} // namespace quorvale::php::doccomments
