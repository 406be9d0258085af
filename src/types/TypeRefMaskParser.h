// PHPDoc type text («int|null», «array<string, Foo>», «class-string<T>»,
// «($x is int ? A : B)») read into a mask of a type table.
#pragma once

#include "phpdoc/ITypeNameFactory.h"
#include "types/TypeRefContext.h"

#include <optional>
#include <string_view>

namespace quorvale::php::syntax {
class NamingContext;
}

namespace quorvale::php::controlflow::typeref {

/// What one reading needs besides the text.
struct TypeNameParserData {
    /// Receives the types.
    TypeRefContext* Context = nullptr;
    /// The declaration the text belongs to.
    const nodes::typeref::ITypeContext* TypeContext = nullptr;
    /// The call being analysed, or null.
    const nodes::typeref::ICallSiteContext* CallSite = nullptr;
    /// The namespace and use aliases of the text, or null.
    const syntax::NamingContext* NamingContext = nullptr;
    /// Class names are read as fully qualified.
    bool FullyQualified = false;
};

/// One shared, stateless factory over the PHPDoc type-expression parser. The
/// set of template names being resolved is per thread, so concurrent
/// analyses never see each other's pending names.
class TypeRefMaskParser final : public doccomments::ITypeNameFactory<TypeRefMask, const TypeNameParserData*> {
public:
    using Arg = const TypeNameParserData*;
    template <class E>
    using List = doccomments::TypeNameArray<E>;
    using Pair = doccomments::NameElementPair<TypeRefMask>;
    using Condition = doccomments::ConditionOperation<TypeRefMask>;

    static const TypeRefMaskParser& Instance();

    /// The mask of `text`; void for an empty text or one that does not
    /// parse. A null `typeContext` fails with an argument-null error naming
    /// "types".
    static TypeRefMask GetTypeMask(TypeRefContext& context, std::u16string_view text,
                                   const syntax::NamingContext* naming, const nodes::typeref::ITypeContext* typeContext,
                                   const nodes::typeref::ICallSiteContext* callSite = nullptr,
                                   bool fullyQualified = false);

    TypeRefMask Type(Arg arg, syntax::Span span, std::u16string_view name,
                     List<TypeRefMask> typeArguments) const override;
    TypeRefMask Callable(Arg arg, syntax::Span span, std::u16string_view name, List<Pair> parameters,
                         TypeRefMask returnType) const override;
    TypeRefMask Array(Arg arg, syntax::Span span, TypeRefMask elementType) const override;
    TypeRefMask StructuredArray(Arg arg, syntax::Span span, List<Pair> entries) const override;
    TypeRefMask Object(Arg arg, syntax::Span span, List<Pair> entries) const override;
    std::optional<bool> EvaluateCondition(Arg arg, const Condition& condition) const override;
    TypeRefMask ConditionalReturn(Arg arg, syntax::Span span, const Condition& condition, std::optional<bool> evaluated,
                                  TypeRefMask ifTrue, TypeRefMask ifFalse) const override;
    TypeRefMask Nullable(Arg arg, syntax::Span span, TypeRefMask type) const override;
    TypeRefMask Union(Arg arg, TypeRefMask left, TypeRefMask right) const override;
    TypeRefMask Intersection(Arg arg, TypeRefMask left, TypeRefMask right) const override;
    TypeRefMask Enclosed(Arg arg, syntax::Span span, TypeRefMask inner, bool parenthesized) const override;
    TypeRefMask Negation(Arg arg, syntax::Span span, TypeRefMask type) const override;
    TypeRefMask Literal(Arg arg, syntax::Span span, std::u16string_view text) const override;
    TypeRefMask TemplateType(Arg arg, syntax::Span span, TypeRefMask objectType, TypeRefMask classType,
                             std::u16string_view templateName, syntax::Span templateNameSpan) const override;

    /// A name that may be a template parameter: fully qualified only with a
    /// base name starting with "T"; otherwise a name without namespace that
    /// is not self, static or parent.
    static bool CanBeTemplateTypeName(const syntax::QualifiedName& name) noexcept;
    /// The comparison `c` (negative, 0, positive) read through `op`; none
    /// for an unknown operator.
    static std::optional<bool> ResolveOperation(std::u16string_view op, int32_t c) noexcept;
    /// "null", "true", "false" (any case), an integer, or text of 2 or more
    /// characters between single quotes.
    static bool TryParseValue(std::u16string_view text, nodes::tables::ConstantValue& value);
};

} // namespace quorvale::php::controlflow::typeref
