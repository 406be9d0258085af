/*
 * Turns the text of a PHPDoc type expression into a tree of type nodes held in the caller's arena.
 * The parser drives the work: FromString hands it the factory instance, and it calls back for the
 * pieces it recognises, from single names up to unions and conditionals. What a node cannot
 * express, such as type arguments, array shapes or callable signatures, is dropped and the nearest
 * plain type is kept. A null pointer means that there is no type to report, so the callbacks that
 * combine operands accept null ones. The position offset, naming context and arena travel in the
 * argument, not in the factory.
 */
#include "phpdoc/TypeRefFactory.h"

#include "phpdoc/DocParser.h"
#include "phpdoc/DocTextHelpers.h"
#include "phpdoc/TypeNameParserMethods.h"
#include "syntax/ast/TypeRefs.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quorvale::php::doccomments {

using syntax::Span;
using syntax::ast::ClassTypeRef;
using syntax::ast::IntersectionTypeRef;
using syntax::ast::MultipleTypeRef;
using syntax::ast::NullableTypeRef;
using syntax::ast::PrimitiveTypeRef;
using syntax::ast::ReservedTypeRef;
using syntax::ast::TranslatedTypeRef;
using syntax::ast::TypeRef;
using Primitive = PrimitiveTypeRef::PrimitiveType;

namespace {

// Pairs a spelling with the primitive type that stands for it. Several spellings may share one
// type, so the mapping cannot be reversed: both "boolean" and "bool" give Bool.
struct Keyword {
    std::u16string_view name;
    Primitive type;
};

// Names that are primitive types in their own right. Type searches this table first, before it
// looks at dashes or pseudo-types.
constexpr std::array<Keyword, 14> PrimitiveNames{{
    {u"int", Primitive::Int},
    {u"float", Primitive::Float},
    {u"string", Primitive::String},
    {u"bool", Primitive::Bool},
    {u"array", Primitive::Array},
    {u"callable", Primitive::Callable},
    {u"void", Primitive::Void},
    {u"iterable", Primitive::Iterable},
    {u"object", Primitive::Object},
    {u"mixed", Primitive::Mixed},
    {u"never", Primitive::Never},
    {u"true", Primitive::True},
    {u"false", Primitive::False},
    {u"null", Primitive::Null},
}};

// Pseudo-types written without a dash that name no class.
constexpr std::array<Keyword, 12> PseudoNames{{
    {u"boolean", Primitive::Bool},
    {u"integer", Primitive::Int},
    {u"double", Primitive::Float},
    {u"list", Primitive::Array},
    {u"scalar", Primitive::Mixed},
    {u"numeric", Primitive::Mixed},
    {u"number", Primitive::Mixed},
    {u"resource", Primitive::Mixed},
    {u"empty", Primitive::Mixed},
    {u"noreturn", Primitive::Never},
    {u"array-key", Primitive::Mixed}, // answered as int|string below
    {u"this", Primitive::Mixed},      // only reached as a bare word
}};

// The dashed keyword families, by their whole name. Each is a kind of one of
// the primitive types; any other dashed name is unknown and reads as mixed,
// never as a class named after its last part.
constexpr std::array<Keyword, 33> DashedNames{{
    {u"class-string", Primitive::String},
    {u"interface-string", Primitive::String},
    {u"trait-string", Primitive::String},
    {u"enum-string", Primitive::String},
    {u"callable-string", Primitive::String},
    {u"numeric-string", Primitive::String},
    {u"literal-string", Primitive::String},
    {u"non-empty-string", Primitive::String},
    {u"non-empty-literal-string", Primitive::String},
    {u"non-falsy-string", Primitive::String},
    {u"truthy-string", Primitive::String},
    {u"lowercase-string", Primitive::String},
    {u"non-empty-lowercase-string", Primitive::String},
    {u"uppercase-string", Primitive::String},
    {u"non-empty-uppercase-string", Primitive::String},
    {u"positive-int", Primitive::Int},
    {u"negative-int", Primitive::Int},
    {u"non-positive-int", Primitive::Int},
    {u"non-negative-int", Primitive::Int},
    {u"non-zero-int", Primitive::Int},
    {u"int-mask", Primitive::Int},
    {u"int-mask-of", Primitive::Int},
    {u"non-empty-array", Primitive::Array},
    {u"non-empty-list", Primitive::Array},
    {u"callable-array", Primitive::Array},
    {u"callable-object", Primitive::Object},
    {u"no-return", Primitive::Never},
    {u"never-return", Primitive::Never},
    {u"never-returns", Primitive::Never},
    {u"key-of", Primitive::Mixed},
    {u"value-of", Primitive::Mixed},
    {u"closed-resource", Primitive::Mixed},
    {u"open-resource", Primitive::Mixed},
}};

// Linear search that ignores ASCII case, so "INT" finds "int" and the order of entries does not
// matter. The whole name must match, not a prefix. The result points into the table, which for the
// constants above lives as long as the program.
template <size_t N>
const Keyword* Find(const std::array<Keyword, N>& table, std::u16string_view name) {
    for (const auto& k : table)
        if (EqualsIgnoreAsciiCase(name, k.name))
            return &k;
    return nullptr;
}

// Smallest span that holds both operands: 3 to 6 and 9 to 12 give 3 to 12. A null operand counts
// as having an invalid span, and an invalid span yields to the other one, so the result is invalid
// only when both are.
Span Cover(const TypeRef* a, const TypeRef* b) {
    const Span sa = a ? a->Span() : Span::Invalid();
    const Span sb = b ? b->Span() : Span::Invalid();
    if (!sa.IsValid())
        return sb;
    if (!sb.IsValid())
        return sa;
    return Span::FromBounds(std::min(sa.Start(), sb.Start()), std::max(sa.End(), sb.End()));
}

// Shared by Union and Intersection, with TResult as the node kind to build. If both operands are
// null, the result is null too.
template <class TResult>
TypeRef* Join(const TypeRefFactoryArgument& arg, TypeRef* left, TypeRef* right) {
    // A template-type member has no node: the other operand stands alone.
    if (!left)
        return right;
    if (!right)
        return left;
    std::vector<TypeRef*> members;
    // A left operand that already has several members is opened up instead of nested: joining C to
    // the union A|B builds a new node with the three members A, B and C. The old node is left
    // unchanged. Only the left side is treated this way; the right one is appended as a single
    // member.
    if (auto* multiple = dynamic_cast<MultipleTypeRef*>(left)) {
        auto existing = multiple->MultipleTypes();
        members.assign(existing.begin(), existing.end());
    } else {
        members.push_back(left);
    }
    members.push_back(right);
    // The vector dies when this function returns, so the node gets the array obtained from the
    // arena, not a view of the vector.
    auto array = arg.Arena->NewArray(std::span<TypeRef* const>(members));
    return arg.Arena->New<TResult>(Cover(left, right), array);
}

} // namespace

// A function-local static is built on the first call, and the language makes that safe when
// several threads arrive at once. One instance can serve every parse because the callbacks work
// from their arguments alone.
const TypeRefFactory& TypeRefFactory::Instance() noexcept {
    static const TypeRefFactory instance;
    return instance;
}

// Returns null for empty text, for text the parser rejects, and for an expression that yields no
// node, such as a lone template type. Callers must therefore check the result even when the text
// is well formed.
TypeRef* TypeRefFactory::FromString(syntax::ast::NodeArena& arena, Span span, std::u16string_view text,
                                    const syntax::NamingContext* context) {
    if (text.empty())
        return nullptr;
    // The parser sees only the text, so the start of the span goes along as the offset for
    // arg.Resolve, which callbacks apply to a span before storing it in a node.
    TypeRefFactoryArgument arg{context, span.Start(), &arena};
    TypeRef* result = nullptr;
    if (!TypeNameParserMethods<TypeRef*, const TypeRefFactoryArgument&>::Parse(text, &Instance(), arg, result))
        return nullptr;
    return result;
}

// An empty token or a parser without a node arena gives null. Span and source text are both taken
// from the same token span, so that positions found in the text match the document.
TypeRef* TypeRefFactory::FromToken(DocParser& parser, const DocToken& token) {
    if (token.Span.Length() <= 0 || !parser.Nodes)
        return nullptr;
    return FromString(*parser.Nodes, parser.GetSpan(token.Span), parser.GetSource(token.Span), parser.NamingContext);
}

// Resolves a single name. The order of the tests matters: primitives, array-key, other dashed
// names, pseudo-types, then class names. Type arguments are ignored, so list<Foo> becomes a plain
// Array.
TypeRef* TypeRefFactory::Type(const TArgument& arg, Span span, std::u16string_view name,
                              TypeNameArray<TypeRef*>) const {
    const Span at = arg.Resolve(span);
    auto& arena = *arg.Arena;
    // A backslash rules out every keyword: "\int" skips the tables and is handled as a class name.
    const bool hasBackslash = name.find(u'\\') != std::u16string_view::npos;
    if (!hasBackslash) {
        if (const auto* k = Find(PrimitiveNames, name))
            return arena.New<PrimitiveTypeRef>(at, k->type);
        // This must come before the dash test below, which would not find the name in DashedNames
        // and would answer Mixed. Both members carry the span of the whole word.
        if (EqualsIgnoreAsciiCase(name, u"array-key")) {
            std::array<TypeRef*, 2> members{arena.New<PrimitiveTypeRef>(at, Primitive::Int),
                                            arena.New<PrimitiveTypeRef>(at, Primitive::String)};
            return arena.New<MultipleTypeRef>(at, arena.NewArray(std::span<TypeRef* const>(members)));
        }
        if (name.find(u'-') != std::u16string_view::npos) {
            const auto* k = Find(DashedNames, name);
            return arena.New<PrimitiveTypeRef>(at, k ? k->type : Primitive::Mixed);
        }
        if (const auto* k = Find(PseudoNames, name))
            return arena.New<PrimitiveTypeRef>(at, k->type);
    }
    auto qualified = syntax::QualifiedName::Parse(name, false);
    // Only a bare name can be self, parent or static; a qualified name with such a last part stays
    // a class reference.
    if (!qualified.IsFullyQualifiedName() && qualified.IsSimpleName()) {
        if (qualified.IsSelfClassName())
            return arena.New<ReservedTypeRef>(at, ReservedTypeRef::ReservedType::Self);
        if (qualified.IsParentClassName())
            return arena.New<ReservedTypeRef>(at, ReservedTypeRef::ReservedType::Parent);
        if (qualified.IsStaticClassName())
            return arena.New<ReservedTypeRef>(at, ReservedTypeRef::ReservedType::Static);
    }
    auto* classRef = arena.New<ClassTypeRef>(at, qualified);
    // If an alias or the namespace changes the name, the result wraps the class reference, so the
    // name as written is kept beside the translated one. Without a context, or when nothing is
    // translated, the plain reference is returned.
    if (arg.Context) {
        syntax::QualifiedName translated;
        if (syntax::QualifiedName::TryTranslateAlias(qualified, syntax::AliasKind::Type, arg.Context->Aliases(),
                                                     arg.Context->CurrentNamespace(), translated))
            return arena.New<TranslatedTypeRef>(translated, classRef);
    }
    return classRef;
}

// Parameters and return type are dropped: callable(int): string is just Callable.
TypeRef* TypeRefFactory::Callable(const TArgument& arg, Span span, std::u16string_view,
                                  TypeNameArray<NameElementPair<TypeRef*>>, TypeRef*) const {
    return arg.Arena->New<PrimitiveTypeRef>(arg.Resolve(span), Primitive::Callable);
}

// The element type is not read, so int[] gives Array, and so does an array of a template type,
// whose element is null.
TypeRef* TypeRefFactory::Array(const TArgument& arg, Span span, TypeRef*) const {
    return arg.Arena->New<PrimitiveTypeRef>(arg.Resolve(span), Primitive::Array);
}

TypeRef* TypeRefFactory::StructuredArray(const TArgument& arg, Span span,
                                         TypeNameArray<NameElementPair<TypeRef*>>) const {
    return arg.Arena->New<PrimitiveTypeRef>(arg.Resolve(span), Primitive::Array);
}

TypeRef* TypeRefFactory::Object(const TArgument& arg, Span span, TypeNameArray<NameElementPair<TypeRef*>>) const {
    return arg.Arena->New<PrimitiveTypeRef>(arg.Resolve(span), Primitive::Object);
}

// An empty answer means undecided: conditions are not evaluated here, and ConditionalReturn keeps
// both branches.
std::optional<bool> TypeRefFactory::EvaluateCondition(const TArgument&, const ConditionOperation<TypeRef*>&) const {
    return std::nullopt;
}

// The type is either branch, so both become members of one multiple type: int and string yield
// int|string. If one branch is null the other stands alone, and if both are, the result is null.
// Unlike Join, a branch that is itself a union is kept as one nested member.
TypeRef* TypeRefFactory::ConditionalReturn(const TArgument& arg, Span, const ConditionOperation<TypeRef*>&,
                                           std::optional<bool>, TypeRef* ifTrue, TypeRef* ifFalse) const {
    if (!ifTrue || !ifFalse)
        return ifTrue ? ifTrue : ifFalse;
    std::array<TypeRef*, 2> members{ifTrue, ifFalse};
    return arg.Arena->New<MultipleTypeRef>(Cover(ifTrue, ifFalse),
                                           arg.Arena->NewArray(std::span<TypeRef* const>(members)));
}

// A null inner type stays null, because a nullable node around nothing would name no type.
TypeRef* TypeRefFactory::Nullable(const TArgument& arg, Span span, TypeRef* type) const {
    if (!type)
        return nullptr;
    return arg.Arena->New<NullableTypeRef>(arg.Resolve(span), type);
}

TypeRef* TypeRefFactory::Union(const TArgument& arg, TypeRef* left, TypeRef* right) const {
    return Join<MultipleTypeRef>(arg, left, right);
}

TypeRef* TypeRefFactory::Intersection(const TArgument& arg, TypeRef* left, TypeRef* right) const {
    return Join<IntersectionTypeRef>(arg, left, right);
}

// Parentheses leave no node of their own; the inner node is passed on with the span it already
// has.
TypeRef* TypeRefFactory::Enclosed(const TArgument&, Span, TypeRef* inner, bool) const {
    return inner;
}

// The operand is passed on unchanged, and a null one stays null.
TypeRef* TypeRefFactory::Negation(const TArgument&, Span, TypeRef* type) const {
    return type;
}

// Reduces a literal to the primitive type of its value, judged by its first characters: a quote
// gives String, a digit after an optional minus gives a number. So -5 is Int, 1.5 is Float because
// of the dot, and a lone minus stays Mixed. The words min and max, compared with case, count as
// Int.
TypeRef* TypeRefFactory::Literal(const TArgument& arg, Span span, std::u16string_view text) const {
    Primitive kind = Primitive::Mixed;
    if (!text.empty() && (text[0] == u'\'' || text[0] == u'"'))
        kind = Primitive::String;
    else if (const auto digits = text.starts_with(u'-') ? text.substr(1) : text;
             !digits.empty() && digits[0] >= u'0' && digits[0] <= u'9')
        kind = digits.find(u'.') != std::u16string_view::npos ? Primitive::Float : Primitive::Int;
    else if (text == u"min" || text == u"max")
        kind = Primitive::Int;
    return arg.Arena->New<PrimitiveTypeRef>(arg.Resolve(span), kind);
}

// A template type has no node. The null is absorbed by Join and ConditionalReturn, so T|int
// becomes int, while Nullable passes it on.
TypeRef* TypeRefFactory::TemplateType(const TArgument&, Span, TypeRef*, TypeRef*, std::u16string_view, Span) const {
    return nullptr;
}

} // namespace quorvale::php::doccomments
