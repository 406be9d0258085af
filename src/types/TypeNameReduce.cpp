/*
 * Renders a PHP type as display text, starting either from a syntax tree or from PHPDoc text. Both
 * `Reduce` overloads put the name reducer and the display flags into a local argument; one walks
 * the tree with `ReduceSyntax`, the other lets the PHPDoc parser drive, and both build their
 * result through the same factory methods, so the notation agrees. Text grows from the inside out:
 * a factory method gets its operands as finished strings, which is why some of them search those
 * strings for `|`, `&` or `[` to choose a notation. Class names reach the reducer only in `Type`.
 */
#include "types/TypeNameReduce.h"

#include "phpdoc/TypeNameParserMethods.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/TypeRefs.h"
#include "types/PHPDoc.h"

namespace quorvale::php::controlflow::typeref {

namespace {

std::u16string Join(std::span<const std::u16string> items, std::u16string_view separator) {
    std::u16string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += separator;
        text += items[i];
    }
    return text;
}

// These names depend on the enclosing class, so `Type` must keep them away from the reducer, which
// would treat them as ordinary class names.
bool IsReserved(std::u16string_view name) {
    return name == u"self" || name == u"static" || name == u"parent";
}

TypeNameReduceArgument MakeArgument(TypeNameReduce::NameReducer reducer, bool collapseArrays, bool detailed) {
    TypeNameReduceArgument argument;
    argument.Reducer = std::move(reducer);
    argument.CollapseArrays = collapseArrays;
    argument.Detailed = detailed;
    return argument;
}

// Declared types nest only a few levels; types built from PHPDoc text are
// bounded by the text parser's own limit, which this matches.
constexpr int MaxSyntaxDepth = doccomments::TypeNameParserMethods<std::u16string, TypeNameReduce::Arg>::MaxNestingDepth;

std::u16string ReduceSyntax(const TypeNameReduce& factory, TypeNameReduce::Arg arg, const syntax::ast::TypeRef* type,
                            int depth) {
    namespace ast = syntax::ast;
    using List = TypeNameReduce::List<std::u16string>;
    if (!type)
        return {};
    // The root has depth 0 and each nullable or group adds one. Past the limit the subtree is cut
    // to "mixed", which ends the recursion and still leaves a valid type name in the surrounding
    // text.
    if (depth > MaxSyntaxDepth)
        return u"mixed";
    const syntax::Span span = type->Span();
    if (const auto* primitive = ast::NodeCast<ast::PrimitiveTypeRef>(type))
        return factory.Type(arg, span, primitive->SimpleName().View(), List());
    if (const auto* reserved = ast::NodeCast<ast::ReservedTypeRef>(type))
        return factory.Type(arg, span, reserved->Name().View(), List());
    // The leading backslash marks the name as absolute, so the reducer can tell it from one that
    // still has to be resolved.
    if (const auto* translated = ast::NodeCast<ast::TranslatedTypeRef>(type))
        return factory.Type(arg, span, u"\\" + translated->ClassName().ToString(), List());
    if (const auto* named = ast::NodeCast<ast::ClassTypeRef>(type)) {
        const syntax::QualifiedName& name = named->ClassName();
        // Only a fully qualified name gets the backslash; any other is passed on as a relative
        // name. Syntax names carry no type arguments here, hence the empty list.
        return factory.Type(arg, span, name.IsFullyQualifiedName() ? u"\\" + name.ToString() : name.ToString(), List());
    }
    if (const auto* nullable = ast::NodeCast<ast::NullableTypeRef>(type))
        return factory.Nullable(arg, span, ReduceSyntax(factory, arg, nullable->TargetType(), depth + 1));
    // Covers every kind of group; one that is not an intersection is joined as a union.
    if (const auto* multiple = dynamic_cast<const ast::MultipleTypeRef*>(type)) {
        const bool intersection = ast::NodeCast<ast::IntersectionTypeRef>(type) != nullptr;
        std::u16string text;
        bool first = true;
        for (const ast::TypeRef* member : multiple->MultipleTypes()) {
            // A null member gives empty text, and the cast below then yields null too, so its span
            // is never read. For (A&B)|null the first member comes back as "A&B", is wrapped to
            // "(A&B)" and becomes the left operand of the union.
            std::u16string part = ReduceSyntax(factory, arg, member, depth + 1);
            // (A&B)|null: a group inside a group keeps its parentheses.
            if (dynamic_cast<const ast::MultipleTypeRef*>(member))
                part = factory.Enclosed(arg, member->Span(), std::move(part), true);
            if (first)
                text = std::move(part);
            else
                text = intersection ? factory.Intersection(arg, std::move(text), std::move(part))
                                    : factory.Union(arg, std::move(text), std::move(part));
            first = false;
        }
        return text;
    }
    // A node of no kind handled above gives empty text, the same result as a null type.
    return {};
}

} // namespace

std::u16string TypeNameReduce::Reduce(const syntax::ast::TypeRef* type, NameReducer reducer, bool collapseArrays,
                                      bool detailed) {
    const TypeNameReduceArgument argument = MakeArgument(std::move(reducer), collapseArrays, detailed);
    // The factory methods get a pointer to the local argument, which stays valid because the
    // result is a finished string by the time this returns.
    return ReduceSyntax(Instance(), &argument, type, 0);
}

const TypeNameReduce& TypeNameReduce::Instance() {
    // One instance serves all calls, since the options of a call travel in its argument and not in
    // the factory.
    static const TypeNameReduce instance;
    return instance;
}

std::u16string TypeNameReduce::Reduce(std::u16string_view text, NameReducer reducer, bool collapseArrays,
                                      bool detailed) {
    const TypeNameReduceArgument argument = MakeArgument(std::move(reducer), collapseArrays, detailed);
    std::u16string result;
    // When parsing fails, whatever was built so far is dropped and the caller gets empty text.
    if (!doccomments::TypeNameParserMethods<std::u16string, Arg>::Parse(text, &Instance(), &argument, result))
        return {};
    return result;
}

std::u16string TypeNameReduce::Type(Arg arg, syntax::Span, std::u16string_view name,
                                    List<std::u16string> typeArguments) const {
    // Known types and reserved names stay as written, and without a reducer so does every name;
    // the reducer is tested before it is called.
    std::u16string text =
        PHPDoc::IsKnownType(name) || IsReserved(name) || !arg->Reducer ? std::u16string(name) : arg->Reducer(name);
    // The arguments are already reduced: `Map` with "int" and "Foo" gives "Map<int, Foo>" when
    // detailed, otherwise just "Map".
    if (arg->Detailed && !typeArguments.empty())
        text += u"<" + Join(typeArguments.Items(), u", ") + u">";
    return text;
}

std::u16string TypeNameReduce::Callable(Arg arg, syntax::Span, std::u16string_view, List<Pair> parameters,
                                        std::u16string returnType) const {
    // A null list means no signature was given and shows as "callable"; an empty but non-null list
    // goes on and shows as "callable()".
    if (parameters.IsNull() || !arg->Detailed)
        return u"callable";
    std::u16string text = u"callable(";
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const Pair& parameter = parameters[i];
        if (i > 0)
            text += u", ";
        text += parameter.Element;
        // The dots follow the type and precede the name, as in "callable(int $a, string... $rest):
        // bool".
        if (parameter.Flags & Pair::Variadic)
            text += u"...";
        if (parameter.ElementName && !parameter.ElementName->empty()) {
            text += u' ';
            if (parameter.Flags & Pair::ByReference)
                text += u'&';
            text += u'$';
            text += *parameter.ElementName;
        }
    }
    text += u')';
    if (!returnType.empty())
        text += u": " + returnType;
    return text;
}

std::u16string TypeNameReduce::Array(Arg arg, syntax::Span, std::u16string elementType) const {
    if (elementType.empty() || arg->CollapseArrays)
        return u"array";
    // A suffix would bind only to the last part of a compound element, so "int" becomes "int[]"
    // but "int|string" becomes "array<int|string>". An element that is itself an array, "int[]",
    // becomes "array<int[]>".
    if (elementType.find_first_of(u"[|&") == std::u16string::npos)
        return elementType + u"[]";
    return u"array<" + elementType + u">";
}

std::u16string TypeNameReduce::StructuredArray(Arg arg, syntax::Span, List<Pair> entries) const {
    // Shape entries are hidden by `CollapseArrays`, not by the lack of `Detailed` as for object
    // shapes.
    if (entries.empty() || arg->CollapseArrays)
        return u"array";
    std::vector<std::u16string> items;
    for (const Pair& entry : entries) {
        // An entry without a type shows as "mixed", for example "array{ 'id': int, 'name': mixed
        // }".
        const std::u16string type = entry.Element.empty() ? u"mixed" : entry.Element;
        // The parser names unnamed entries by their position.
        items.push_back(entry.ElementName ? u"'" + std::u16string(*entry.ElementName) + u"': " + type : type);
    }
    return u"array{ " + Join(items, u", ") + u" }";
}

std::u16string TypeNameReduce::Object(Arg arg, syntax::Span, List<Pair> entries) const {
    if (entries.empty() || !arg->Detailed)
        return u"object";
    std::vector<std::u16string> items;
    for (const Pair& entry : entries)
        items.push_back(std::u16string(entry.ElementName.value_or(u"")) + u": " + entry.Element);
    return u"object{ " + Join(items, u", ") + u" }";
}

std::optional<bool> TypeNameReduce::EvaluateCondition(Arg, const Condition&) const {
    // Conditions are left undecided; `ConditionalReturn` writes out both branches and ignores the
    // outcome.
    return std::nullopt;
}

std::u16string TypeNameReduce::ConditionalReturn(Arg, syntax::Span, const Condition& condition, std::optional<bool>,
                                                 std::u16string ifTrue, std::u16string ifFalse) const {
    // An instance test shows its target type; other conditions, or a test whose target is empty,
    // show the value text instead.
    const std::u16string operand = condition.IsInstanceOf() && !condition.TargetType.empty()
                                       ? condition.TargetType
                                       : std::u16string(condition.Value);
    return std::u16string(condition.Subject) + u" " + std::u16string(condition.Operator) + u" " + operand + u" ? " +
           ifTrue + u" : " + ifFalse;
}

std::u16string TypeNameReduce::Nullable(Arg, syntax::Span, std::u16string type) const {
    // The short form is kept for text without a separator: "Foo" gives "?Foo", while "A|B" gives
    // "A|B|null". A separator inside type arguments counts as well, so "Foo<A|B>" gives
    // "Foo<A|B>|null".
    if (type.find_first_of(u"|&") == std::u16string::npos)
        return u"?" + type;
    return type + u"|null";
}

std::u16string TypeNameReduce::Union(Arg, std::u16string left, std::u16string right) const {
    return left + u"|" + right;
}

std::u16string TypeNameReduce::Intersection(Arg, std::u16string left, std::u16string right) const {
    return left + u"&" + right;
}

std::u16string TypeNameReduce::Enclosed(Arg, syntax::Span, std::u16string inner, bool parenthesized) const {
    return parenthesized ? u"(" + inner + u")" : inner;
}

std::u16string TypeNameReduce::Negation(Arg, syntax::Span, std::u16string type) const {
    return u"!" + type;
}

std::u16string TypeNameReduce::Literal(Arg, syntax::Span, std::u16string_view text) const {
    return std::u16string(text);
}

std::u16string TypeNameReduce::TemplateType(Arg, syntax::Span, std::u16string objectType, std::u16string classType,
                                            std::u16string_view templateName, syntax::Span) const {
    // All three parts are needed for the argument list; if one is empty, only the bare keyword is
    // shown.
    if (objectType.empty() || classType.empty() || templateName.empty())
        return u"template-type";
    return u"template-type<" + objectType + u", " + classType + u", \"" + std::u16string(templateName) + u"\">";
}

} // namespace quorvale::php::controlflow::typeref
