// A short display text of a PHPDoc type (for hover and signatures): class
// names go through a caller's reducer, the structure is kept or collapsed.
#pragma once

#include "phpdoc/ITypeNameFactory.h"

#include <functional>
#include <string>
#include <string_view>

namespace quorvale::php::syntax::ast {
class TypeRef;
}

namespace quorvale::php::controlflow::typeref {

/// Stateless; one shared instance.
class TypeNameReduce final
    : public doccomments::ITypeNameFactory<std::u16string, const struct TypeNameReduceArgument*> {
public:
    /// The display form of a class name.
    using NameReducer = std::function<std::u16string(std::u16string_view name)>;

    struct TArgument {
        NameReducer Reducer;
        /// Arrays and shapes show as "array".
        bool CollapseArrays = false;
        /// Type arguments, callable signatures and object shapes are shown.
        bool Detailed = false;
    };

    static const TypeNameReduce& Instance();

    /// The display text of `text`; "" when it does not parse.
    static std::u16string Reduce(std::u16string_view text, NameReducer reducer, bool collapseArrays, bool detailed);
    /// The display text of a type the PHP parser read (a declared type): the
    /// same forms as for text, the class names as the tree resolved them,
    /// with a leading "\"; "" for null and for the types named by an
    /// expression or an anonymous class.
    static std::u16string Reduce(const syntax::ast::TypeRef* type, NameReducer reducer, bool collapseArrays,
                                 bool detailed);

    using Arg = const TypeNameReduceArgument*;
    template <class E>
    using List = doccomments::TypeNameArray<E>;
    using Pair = doccomments::NameElementPair<std::u16string>;
    using Condition = doccomments::ConditionOperation<std::u16string>;

    std::u16string Type(Arg arg, syntax::Span span, std::u16string_view name,
                        List<std::u16string> typeArguments) const override;
    std::u16string Callable(Arg arg, syntax::Span span, std::u16string_view name, List<Pair> parameters,
                            std::u16string returnType) const override;
    std::u16string Array(Arg arg, syntax::Span span, std::u16string elementType) const override;
    std::u16string StructuredArray(Arg arg, syntax::Span span, List<Pair> entries) const override;
    std::u16string Object(Arg arg, syntax::Span span, List<Pair> entries) const override;
    std::optional<bool> EvaluateCondition(Arg arg, const Condition& condition) const override;
    std::u16string ConditionalReturn(Arg arg, syntax::Span span, const Condition& condition,
                                     std::optional<bool> evaluated, std::u16string ifTrue,
                                     std::u16string ifFalse) const override;
    std::u16string Nullable(Arg arg, syntax::Span span, std::u16string type) const override;
    std::u16string Union(Arg arg, std::u16string left, std::u16string right) const override;
    std::u16string Intersection(Arg arg, std::u16string left, std::u16string right) const override;
    std::u16string Enclosed(Arg arg, syntax::Span span, std::u16string inner, bool parenthesized) const override;
    std::u16string Negation(Arg arg, syntax::Span span, std::u16string type) const override;
    std::u16string Literal(Arg arg, syntax::Span span, std::u16string_view text) const override;
    std::u16string TemplateType(Arg arg, syntax::Span span, std::u16string objectType, std::u16string classType,
                                std::u16string_view templateName, syntax::Span templateNameSpan) const override;
};

struct TypeNameReduceArgument : TypeNameReduce::TArgument {};

} // namespace quorvale::php::controlflow::typeref
