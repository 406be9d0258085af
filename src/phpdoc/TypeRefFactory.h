// Turns PHPDoc type text into syntax-model type references, resolving class
// names through a naming context.
#pragma once

#include "phpdoc/DocTokenizer.h"
#include "phpdoc/ITypeNameFactory.h"
#include "syntax/NamingContext.h"
#include "syntax/ast/NodeArena.h"
#include "syntax/ast/TypeRef.h"

namespace quorvale::php::doccomments {

class DocParser;

struct TypeRefFactoryArgument {
    /// Where class names are resolved; null translates nothing.
    const syntax::NamingContext* Context = nullptr;
    /// Document position of the parsed text's first character.
    int32_t Offset = 0;
    syntax::ast::NodeArena* Arena = nullptr;

    syntax::Span Resolve(syntax::Span span) const {
        return span.IsValid() ? syntax::Span(span.Start() + Offset, span.Length()) : span;
    }
};

/// Stateless; one shared instance. The nodes go into the argument's arena.
class TypeRefFactory final : public ITypeNameFactory<syntax::ast::TypeRef*, const TypeRefFactoryArgument&> {
public:
    using TypeRef = syntax::ast::TypeRef;
    using Span = syntax::Span;
    using TArgument = TypeRefFactoryArgument;

    static const TypeRefFactory& Instance() noexcept;

    /// Null when the text is empty or does not begin with a type. `span` is
    /// the document span of the text.
    static TypeRef* FromString(syntax::ast::NodeArena& arena, Span span, std::u16string_view text,
                               const syntax::NamingContext* context);
    /// The type measured as `token`, with the parser's naming context; null
    /// for an empty token or a parser without a node arena.
    static TypeRef* FromToken(DocParser& parser, const DocToken& token);

    TypeRef* Type(const TArgument& arg, Span span, std::u16string_view name,
                  TypeNameArray<TypeRef*> typeArguments) const override;
    TypeRef* Callable(const TArgument& arg, Span span, std::u16string_view name,
                      TypeNameArray<NameElementPair<TypeRef*>> parameters, TypeRef* returnType) const override;
    TypeRef* Array(const TArgument& arg, Span span, TypeRef* elementType) const override;
    TypeRef* StructuredArray(const TArgument& arg, Span span,
                             TypeNameArray<NameElementPair<TypeRef*>> entries) const override;
    TypeRef* Object(const TArgument& arg, Span span, TypeNameArray<NameElementPair<TypeRef*>> entries) const override;
    std::optional<bool> EvaluateCondition(const TArgument& arg,
                                          const ConditionOperation<TypeRef*>& condition) const override;
    TypeRef* ConditionalReturn(const TArgument& arg, Span span, const ConditionOperation<TypeRef*>& condition,
                               std::optional<bool> evaluated, TypeRef* ifTrue, TypeRef* ifFalse) const override;
    TypeRef* Nullable(const TArgument& arg, Span span, TypeRef* type) const override;
    TypeRef* Union(const TArgument& arg, TypeRef* left, TypeRef* right) const override;
    TypeRef* Intersection(const TArgument& arg, TypeRef* left, TypeRef* right) const override;
    TypeRef* Enclosed(const TArgument& arg, Span span, TypeRef* inner, bool parenthesized) const override;
    TypeRef* Negation(const TArgument& arg, Span span, TypeRef* type) const override;
    TypeRef* Literal(const TArgument& arg, Span span, std::u16string_view text) const override;
    TypeRef* TemplateType(const TArgument& arg, Span span, TypeRef* objectType, TypeRef* classType,
                          std::u16string_view templateName, Span templateNameSpan) const override;
};

} // namespace quorvale::php::doccomments
