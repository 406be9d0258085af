/*
 * Answers questions about type masks, such as whether a value can be assigned, called, indexed or
 * iterated, along with member visibility and the text form of type hints. The mask predicates
 * settle what the bits and the table decide first, then look up class entries in the class graph,
 * where one matching class of a union is enough. Several of them answer yes when the type or the
 * graph is unknown, so a no carries more weight than a yes. For text, ToString and ReduceTypeSpec
 * give TypeNameReduce a callback that rewrites one name at a time.
 */
#include "types/TypeHelpers.h"

#include "phpdoc/TypeAliasTag.h"
#include "syntax/NamingContext.h"
#include "syntax/ast/NodeCast.h"
#include "text/Unicode.h"
#include "types/ClassRefGraph.h"
#include "types/IRoutine.h"
#include "types/NameUtils.h"
#include "types/PHPDoc.h"
#include "types/PendingGuard.h"
#include "types/RoutineHelpers.h"
#include "types/TemplateTypeHelpers.h"
#include "types/TypeContextExtensions.h"
#include "types/TypeNameReduce.h"
#include "types/TypeRefHelpers.h"
#include "types/TypeRefMaskParser.h"
#include "types/nodes/TypeHintValue.h"

#include <unicode/uchar.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace quorvale::php::controlflow::typeref::helpers {

namespace {

using Special = NameUtils::SpecialNames;

// Calls `f(node)` for each class entry of `mask` until it answers true.
template <class F>
bool AnyClassNode(TypeRefMask mask, const TypeRefContext& table, ClassRefGraph& graph, F&& f) {
    // The mask is narrowed to class entries first, so every name used as a key into the graph
    // comes from a class entry.
    for (auto e = table.GetTypes(TypeRefHelpers::ClassEntries(table, mask)).GetEnumerator(); e.MoveNext();)
        if (f((graph)[e.Current()->QualifiedName()]))
            return true;
    return false;
}

// Interfaces, abstract classes and traits get their methods from the
// classes that implement or use them.
bool FindsMethod(ClassRefNode& node, const syntax::Name& name, ClassRefGraph& graph, bool allowSubTypes) {
    // A concrete class has to answer for itself; looking into its subclasses would credit it with
    // methods that its own instances lack.
    const bool searchSubTypes = allowSubTypes && (node.IsInterface() || node.IsAbstract() || node.IsTrait());
    return node.HasMethod(name, searchSubTypes, graph);
}

// A decimal digit, letter number or other number.
bool IsNumberCharacter(char16_t c) noexcept {
    const int8_t type = u_charType(c);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// The aliases whose text this thread is writing out.
thread_local std::vector<const doccomments::TypeAliasTag*> expandingAliases;

bool AssignableTo(ClassRefGraph& graph, const syntax::QualifiedName& target, ClassRefNode& node) {
    return graph.IsAssignableFrom(target, node);
}

} // namespace

// The index doubles as a state: -2 means the base class is still to be offered, -1 that it has
// been handled, and from 0 on it is the interface last visited. Names without a value are skipped,
// so a class with no base goes straight to its interfaces.
bool TypeHelpers::ExtendsEnumerator::MoveNext() {
    if (index_ == -2) {
        index_ = -1;
        if (const nodes::typeref::QualifiedNameSpec& base = declaration_->BaseClassName(); base.HasValue()) {
            current_ = &base;
            return true;
        }
    }
    const std::span<const nodes::typeref::QualifiedNameSpec> implements = declaration_->Implements();
    while (index_ + 1 < static_cast<std::ptrdiff_t>(implements.size())) {
        const nodes::typeref::QualifiedNameSpec& nameSpec = implements[static_cast<std::size_t>(++index_)];
        if (nameSpec.HasValue()) {
            current_ = &nameSpec;
            return true;
        }
    }
    current_ = nullptr;
    return false;
}

// Runs from cheap bit tests to the class graph, and the first test that succeeds ends it. A shared
// bit is enough: target `int` accepts source `int|string`, because the source may be an int.
bool TypeHelpers::IsAssignableFrom(TypeRefMask target, TypeRefMask source, TypeRefContext& table, ClassRefGraph* graph,
                                   bool strict) {
    if ((target.TypeBits() & source.TypeBits()) != 0)
        return true;
    // Asking about the union covers mixed on either side with one question.
    const TypeRefMask both = target | source;
    if (table.IsMixed(both))
        return true;
    // The union shows that the `object` keyword is present somewhere; the two further tests make
    // sure that both sides hold an object, so `object` against `int` does not pass.
    if (table.IsAnObject(both) && table.IsObject(target) && table.IsObject(source))
        return true;
    if (table.IsArray(target) && table.IsArray(source))
        return true;
    // This holds in one direction: a callable target takes strings, arrays and invokable objects,
    // but a callable source does not satisfy a string target here.
    if (table.IsLambda(target) && IsCallable(source, table, graph))
        return true;
    // Strict mode lets an int pass as a float, but not a float as an int. Coercive mode lets
    // numbers and bools stand for each other, and neither branch accepts a plain string for an
    // int.
    if (strict) {
        if (IsStrictNumericConversion(source, target, table) ||
            (table.IsString(target) && (table.IsString(source) || IsObjectConvertibleToString(source, table, graph))))
            return true;
    } else if ((table.IsNumberOrBool(target) && table.IsNumberOrBool(source)) ||
               // Coercive mode turns every string into a bool.
               (table.IsBoolean(target) && table.IsString(source)) ||
               (table.IsString(target) && IsImplicitConversionToString(source, table, graph))) {
        return true;
    }
    const TypeRefMask targetClasses = TypeRefHelpers::ClassEntries(table, target);
    const TypeRefMask sourceClasses = TypeRefHelpers::ClassEntries(table, source);
    if (targetClasses.HasTypeBits() && sourceClasses.HasTypeBits()) {
        // Without a graph the class relation cannot be checked and counts as assignable;
        // value_or(true) below reads an undecided answer from the graph the same way.
        if (!graph)
            return true;
        // A source that includes subclasses may be one of the target at run
        // time; an object of exactly its class is not.
        if (graph->IsAssignableFrom(targetClasses, sourceClasses, table, source.IncludesSubclasses()).value_or(true))
            return true;
    }
    // The selected mask is required by the call and not used here; a template argument on either
    // side may stand for a fitting type.
    TypeRefMask selected;
    return table.IsTypeArgument(both, selected);
}

// The float row names float on both sides, which is what keeps float to int out, while the int row
// accepts int or float as target.
bool TypeHelpers::IsStrictNumericConversion(TypeRefMask source, TypeRefMask target,
                                            const TypeRefContext& table) noexcept {
    return (table.IsInteger(source) && table.IsNumber(target)) || (table.IsDouble(source) && table.IsDouble(target)) ||
           (table.IsBoolean(source) && table.IsBoolean(target));
}

bool TypeHelpers::IsImplicitConversionToString(TypeRefMask mask, TypeRefContext& table, ClassRefGraph* graph) {
    // No type bits means that nothing is known about the value, so conversion is not ruled out.
    if (!mask.HasTypeBits())
        return true;
    // For a mask of arrays alone nothing remains once the array bits are removed, so the question
    // moves on to the object test, which arrays fail.
    if (table.IsPrimitiveType(mask) && (mask.TypeBits() & ~table.ArraysMask().Value) != 0)
        return true;
    return IsObjectConvertibleToString(mask, table, graph);
}

bool TypeHelpers::IsObjectConvertibleToString(TypeRefMask mask, TypeRefContext& table, ClassRefGraph* graph) {
    if (!table.IsObject(mask))
        return false;
    if (!graph)
        return true;
    // One class with the method is enough for a union. An interface, abstract class or trait may
    // also get it from the classes below it.
    return AnyClassNode(mask, table, *graph, [&](ClassRefNode& node) {
        return FindsMethod(node, syntax::Name::SpecialMethodNames::Tostring(), *graph, true);
    });
}

bool TypeHelpers::IsCallable(TypeRefMask mask, TypeRefContext& table, ClassRefGraph* graph) {
    // A string can name a function and an array can hold an object with a method name. The mask
    // does not show the contents, so the kind alone decides.
    if (table.IsLambda(mask) || table.IsString(mask) || table.IsArray(mask) || table.IsAnObject(mask))
        return true;
    // A declared Closure is recognised by name, which works without a graph and before any lookup.
    if (mask.IsHint() && table.GetTypes(TypeRefHelpers::ClassEntries(table, mask)).Any(Special::Closure()))
        return true;
    // With no graph any class entry might have an invoke method, so its presence is enough.
    if (!graph)
        return TypeRefHelpers::ClassEntries(table, mask).HasTypeBits();
    return AnyClassNode(mask, table, *graph, [&](ClassRefNode& node) {
        return AssignableTo(*graph, Special::Closure(), node) ||
               FindsMethod(node, syntax::Name::SpecialMethodNames::Invoke(), *graph, true);
    });
}

bool TypeHelpers::HasArrayAccess(TypeRefMask mask, TypeRefContext& table, ClassRefGraph* graph) {
    // Strings are included because they can be indexed by offset. Unknown and mixed values are
    // accepted as well.
    if (!mask.HasTypeBits() || table.IsArray(mask) || table.IsString(mask) || table.IsMixed(mask))
        return true;
    if (table.IsObject(mask)) {
        if (!graph)
            return true;
        if (AnyClassNode(mask, table, *graph, [&](ClassRefNode& node) {
                // An interface passes without further checks, since the object behind it may be of
                // a class that implements ArrayAccess. SimpleXMLElement is named on its own
                // because it supports indexing natively.
                return node.IsInterface() || AssignableTo(*graph, Special::ArrayAccess(), node) ||
                       AssignableTo(*graph, Special::SimpleXMLElement(), node);
            }))
            return true;
    }
    TypeRefMask selected;
    return table.IsTypeArgument(mask, selected);
}

bool TypeHelpers::HasDestructor(TypeRefMask mask, TypeRefContext& table, ClassRefGraph* graph) {
    // Unlike the tests above, a missing graph gives false here: a destructor is reported when it
    // is found, not when it is merely possible.
    if (!graph)
        return false;
    return AnyClassNode(mask, table, *graph, [&](ClassRefNode& node) {
        // Subclasses are not searched, even for an abstract class or an interface, so a destructor
        // that appears further down does not count.
        return FindsMethod(node, syntax::Name::SpecialMethodNames::Destruct(), *graph, false);
    });
}

bool TypeHelpers::IsStringOrMixed(TypeRefMask mask, const TypeRefContext& table) noexcept {
    return mask.IsMixed() || table.IsString(mask);
}

bool TypeHelpers::IsForeachable(TypeRefMask mask, const TypeRefContext& table) noexcept {
    // Any object passes here, because foreach can walk an object's visible properties.
    // IsTraversable is the narrower question and asks the graph for Traversable.
    if (!mask.HasTypeBits() || table.IsArray(mask) || table.IsObject(mask))
        return true;
    TypeRefMask selected;
    return table.IsTypeArgument(mask, selected) || table.IsMixed(mask);
}

bool TypeHelpers::IsTraversable(TypeRefMask mask, TypeRefContext& table, ClassRefGraph* graph) {
    // Mixed is tested before the object test, so an unknown type is accepted and does not depend
    // on class entries.
    if (mask.IsMixed() || !mask.HasTypeBits() || table.IsArray(mask))
        return true;
    if (!table.IsObject(mask))
        return false;
    if (!graph)
        return true;
    return AnyClassNode(mask, table, *graph,
                        [&](ClassRefNode& node) { return AssignableTo(*graph, Special::Traversable(), node); });
}

bool TypeHelpers::IsEmptyArray(TypeRefMask mask, const TypeRefContext& table) {
    // Every bit has to belong to an array entry, so `array|int` fails at once. The zero test is
    // needed because an empty mask has no stray bits and would otherwise pass as an empty array.
    if (mask.Value == 0 || (mask.Value & ~table.ArraysMask().Value) != 0)
        return false;
    // One entry with a known element type is enough to refuse the whole mask.
    for (const ITypeRef& entry : table.GetTypes(mask))
        if (entry.ElementType().HasTypeBits())
            return false;
    return true;
}

bool TypeHelpers::IsStringOnly(TypeRefMask mask, const TypeRefContext& table) noexcept {
    // The second test removes the string bits and requires that nothing remains: `string|null`
    // contains a string but is not string only.
    return table.IsString(mask) && (mask.TypeBits() & ~table.StringsMask().Value) == 0;
}

bool TypeHelpers::IsThrowableTypeOrUnknown(const syntax::QualifiedName& className, ClassRefGraph& graph) {
    ClassRefNode& node = graph[className];
    // Without a declaration the parents of the class cannot be followed, so it is taken as
    // throwable.
    if (!node.Declaration())
        return true;
    return graph.IsAssignableFrom(Special::Throwable(), node) || graph.IsAssignableFrom(Special::Exception(), node);
}

bool TypeHelpers::IsValidClassName(std::u16string_view text) noexcept {
    // PHP names cannot start with a digit. The backslash is absent from the characters refused
    // below, so `App\User` passes as a class name.
    if (text.empty() || IsNumberCharacter(text.front()))
        return false;
    for (char16_t c : text) {
        switch (c) {
        case u' ':
        case u'\t':
        case u'\r':
        case u'\n':
        case u',':
        case u'.':
        case u'/':
        case u'-':
        case u'<':
        case u'>':
        case u'(':
        case u')':
        case u'{':
        case u'}':
        case u'[':
        case u']':
            return false;
        default:
            break;
        }
    }
    return true;
}

// Reads text the way PHP reads a numeric string, with blanks allowed on both sides. Both outputs
// are zeroed first, so they hold 0 on failure. For ` +12 ` the results are 12.0 and 12; for `1.9`
// they are 1.9 and 1.
bool TypeHelpers::IsNumber(std::u16string_view text, double& number, int64_t& integer) noexcept {
    number = 0;
    integer = 0;
    std::string ascii;
    for (char16_t c : text) {
        // Refusing everything above ASCII first means that the narrowing to char below loses
        // nothing.
        if (c > 0x7f)
            return false;
        ascii += static_cast<char>(c);
    }
    const auto first = ascii.find_first_not_of(" \t\n\r\v\f");
    if (first == std::string::npos)
        return false;
    const auto last = ascii.find_last_not_of(" \t\n\r\v\f");
    std::string core = ascii.substr(first, last - first + 1);
    // from_chars does not accept a leading plus, so one is removed by hand. The check that follows
    // refuses a lone `+` and a doubled one such as `++5`.
    if (core[0] == '+')
        core.erase(0, 1);
    if (core.empty() || core[0] == '+')
        return false;
    const char* begin = core.data();
    const char* end = begin + core.size();
    int64_t i = 0;
    // The parse must reach the end: for `12abc` it stops at `a`, and for `1.5` at the point, which
    // leaves the second text to the floating-point attempt.
    if (auto [ptr, ec] = std::from_chars(begin, end, i); ec == std::errc() && ptr == end) {
        integer = i;
        number = static_cast<double>(i);
        return true;
    }
    double d = 0;
    // from_chars also understands `inf` and `nan`, which are not numeric strings in PHP; the
    // finite test keeps them out.
    if (auto [ptr, ec] = std::from_chars(begin, end, d, std::chars_format::general);
        ec == std::errc() && ptr == end && std::isfinite(d)) {
        number = d;
        integer = static_cast<int64_t>(std::trunc(d));
        return true;
    }
    return false;
}

// Merges the keys of all array shapes in the mask. `array{a: int}|array{a: string, b: bool}` gives
// a as `int|string` and b as `bool`. The map is not cleared, so a caller can gather several masks
// into it.
bool TypeHelpers::CollectArrayItems(const TypeRefContext& table, TypeRefMask mask,
                                    std::optional<std::map<std::u16string, TypeRefMask>>& items) {
    for (const ITypeRef& entry : table.GetTypes(table.GetArraysFromMask(mask))) {
        const std::vector<TypeRefItem>* keys = entry.Keys();
        if (!keys)
            continue;
        // The map comes into being with the first entry that has a key list, so a missing map
        // means that no shape was seen, while an empty one means shapes without keys. Both return
        // false.
        if (!items)
            items.emplace();
        for (const TypeRefItem& item : *keys)
            (*items)[item.Key] |= item.Value;
    }
    return items && !items->empty();
}

bool TypeHelpers::IsProtectedVisible(const nodes::tables::ITableTypeMember& member,
                                     const syntax::QualifiedName& declaringClass,
                                     const syntax::QualifiedName& contextClass, ClassRefGraph& graph) {
    // The relation is tested both ways: a subclass may use what it inherits, and a base class may
    // use a protected member that is declared in a class below it.
    if (graph.IsAssignableFrom(declaringClass, contextClass) || graph.IsAssignableFrom(contextClass, declaringClass))
        return true;
    // A protected method is also visible where a method it overrides or
    // implements is.
    if (!dynamic_cast<const nodes::tables::ITableFunction*>(&member))
        return false;
    const auto prototypes = ClassRefNode::TryFindPrototypes(graph, declaringClass, member.MemberName());
    if (!prototypes)
        return false;
    // Suppose A declares a protected method and both B and C extend A, with B overriding it. B and
    // C are unrelated, yet C may call B's method, because its prototype belongs to A and A is
    // assignable from C.
    for (const auto& prototype : *prototypes) {
        const nodes::tables::ITableTypeMember* asMember = prototype ? prototype->AsTypeMember() : nullptr;
        // The prototypes can include the member itself, which would merely repeat the test already
        // failed above.
        if (!asMember || asMember == &member || !asMember->MemberOf())
            continue;
        if (graph.IsAssignableFrom(asMember->MemberOf()->QualifiedName(), contextClass))
            return true;
    }
    return false;
}

bool TypeHelpers::IsVisible(const nodes::tables::ITableTypeMember& member, const syntax::QualifiedName& declaringClass,
                            const nodes::tables::ITableType* currentType, const syntax::QualifiedName* callingTypeName,
                            ClassRefGraph& graph) {
    using syntax::PhpMemberAttributes;
    const auto attributes = static_cast<uint32_t>(member.MemberAttributes());
    const bool isPrivate = (attributes & static_cast<uint32_t>(PhpMemberAttributes::Private)) != 0;
    const bool isProtected = (attributes & static_cast<uint32_t>(PhpMemberAttributes::Protected)) != 0;
    // A member with neither bit counts as public, so no calling context is needed for it.
    if (!isPrivate && !isProtected)
        return true;
    // A given calling type name takes precedence and the current type is then ignored. An empty
    // name stands for an unknown caller and lets the member through.
    if (callingTypeName) {
        if (callingTypeName->Name().Value().IsEmpty() && callingTypeName->IsSimpleName())
            return true;
        // Private access needs the very same class; inheritance does not help, so the graph is not
        // asked.
        if (isPrivate)
            return declaringClass == *callingTypeName;
        return IsProtectedVisible(member, declaringClass, *callingTypeName, graph);
    }
    // Code outside any class can reach public members alone, and those have been answered above.
    if (!currentType)
        return false;
    // Trait code runs inside the classes that use the trait.
    if (currentType->IsTrait())
        return true;
    if (isPrivate)
        return declaringClass == currentType->QualifiedName();
    return IsProtectedVisible(member, declaringClass, currentType->QualifiedName(), graph);
}

bool TypeHelpers::IsAnonymousType(const ITypeRef& type) noexcept {
    // The kind is tested first, so the name is read from class entries alone.
    if (!type.IsClassKind())
        return false;
    const syntax::QualifiedName& name = type.QualifiedName();
    return name.IsSimpleName() && name.Name().IsGenerated();
}

// Follows the order key, value, send, return. A single argument is the exception and names the
// value: `Generator<Foo>` yields Foo with int keys, while `Generator<string, Foo>` yields Foo with
// string keys. Positions that are left out stay mixed.
void TypeHelpers::ResolveGeneratorSignature(TypeRefContext& table, std::span<const TypeRefMask> typeArguments,
                                            TypeRefMask& key, TypeRefMask& value, TypeRefMask& send,
                                            TypeRefMask& result) {
    key = value = send = result = TypeRefMask::Mixed();
    if (typeArguments.size() == 1) {
        key = table.GetIntTypeMask();
        value = typeArguments[0];
        return;
    }
    auto at = [&](size_t i) { return i < typeArguments.size() ? typeArguments[i] : TypeRefMask::Mixed(); };
    key = at(0);
    value = at(1);
    send = at(2);
    result = at(3);
}

bool TypeHelpers::ResolveGeneratorSignature(TypeRefContext& table, TypeRefMask mask, TypeRefMask& key,
                                            TypeRefMask& value, TypeRefMask& send, TypeRefMask& result) {
    // The results start as void so that several generators can be joined by or; starting from
    // mixed would swallow what they contribute. Without a generator they stay void and the call
    // returns false.
    key = value = send = result = TypeRefMask::Void();
    // Class entries: objects that are not the `object` keyword or a shape.
    const TypeRefMask classes(table.GetObjectsFromMask(mask).Value & ~table.PrimitivesMask().Value);
    // Collected first: resolving may add `int` to the table.
    std::vector<std::vector<TypeRefMask>> found;
    for (const ITypeRef& entry : table.GetTypes(classes)) {
        const syntax::QualifiedName& name = entry.QualifiedName();
        // The name must be simple, so a class Generator inside a namespace is not mistaken for the
        // built-in one. Case is ignored, as PHP does for class names.
        if (name.IsSimpleName() && text::EqualsIgnoreCase(name.Name().View(), u"Generator")) {
            const auto arguments = entry.TypeArguments();
            found.emplace_back(arguments.begin(), arguments.end());
        }
    }
    // A union joins position by position: `Generator<A>|Generator<int, B>` gives key int and value
    // `A|B`.
    for (const auto& arguments : found) {
        TypeRefMask k, v, s, r;
        ResolveGeneratorSignature(table, arguments, k, v, s, r);
        key |= k;
        value |= v;
        send |= s;
        result |= r;
    }
    return !found.empty();
}

bool TypeHelpers::IsThisType(const analysis::IRoutine& routine, TypeRefMask mask, const TypeRefContext& table) {
    // Mixed and empty masks are refused, since neither shows that the value is this object, and a
    // routine without a this variable has nothing to compare with.
    if (mask.IsMixed() || !mask.HasTypeBits() || !analysis::RoutineHelpers::HasThisVariable(routine))
        return false;
    const nodes::tables::ITableType* type = routine.TypeCtx();
    // The class of the routine needs to be just one entry of the mask, so `Foo|Bar` inside Foo
    // also answers true.
    return type && table.GetTypes(TypeRefHelpers::ClassEntries(table, mask)).Any(type->QualifiedName());
}

// Recognises a pseudo type in two forms: as a primitive node, or as a class name that naming
// translation has already processed. In the second form the name as written is compared, because
// the translated one may carry a namespace.
bool TypeHelpers::IsPrimitiveType(const syntax::ast::TypeRef* type, syntax::ast::PrimitiveTypeRef::PrimitiveType kind,
                                  std::u16string_view keyword) {
    namespace ast = syntax::ast;
    if (const auto* primitive = type ? ast::NodeCast<ast::PrimitiveTypeRef>(type) : nullptr)
        return primitive->Type() == kind;
    if (const auto* translated = type ? ast::NodeCast<ast::TranslatedTypeRef>(type) : nullptr)
        if (const auto* written =
                translated->AsWritten() ? ast::NodeCast<ast::ClassTypeRef>(translated->AsWritten()) : nullptr)
            return written->ClassName().IsSimpleName() &&
                   text::EqualsIgnoreAsciiCase(written->ClassName().Name().View(), keyword);
    return false;
}

bool TypeHelpers::IsNullPseudoType(const syntax::ast::TypeRef* type) {
    return IsPrimitiveType(type, syntax::ast::PrimitiveTypeRef::PrimitiveType::Null, u"null");
}

bool TypeHelpers::IsFalsePseudoType(const syntax::ast::TypeRef* type) {
    return IsPrimitiveType(type, syntax::ast::PrimitiveTypeRef::PrimitiveType::False, u"false");
}

bool TypeHelpers::IsTruePseudoType(const syntax::ast::TypeRef* type) {
    return IsPrimitiveType(type, syntax::ast::PrimitiveTypeRef::PrimitiveType::True, u"true");
}

namespace {

// Stricter than the member of similar name: a keyword that was kept as a translated class name
// does not match.
bool IsPrimitiveKind(const syntax::ast::TypeRef* type, syntax::ast::PrimitiveTypeRef::PrimitiveType kind) {
    const auto* primitive = type ? syntax::ast::NodeCast<syntax::ast::PrimitiveTypeRef>(type) : nullptr;
    return primitive && primitive->Type() == kind;
}

} // namespace

bool TypeHelpers::IsNever(const nodes::TypeHintValue& hint) {
    // A syntax node settles the answer when there is one, even if the hint has text as well. The
    // text must equal the keyword exactly, so `Never` or `never|int` does not match.
    if (hint.TypeHint())
        return IsPrimitiveKind(hint.TypeHint(), syntax::ast::PrimitiveTypeRef::PrimitiveType::Never);
    return hint.TypeText().View() == u"never";
}

bool TypeHelpers::IsVoid(const nodes::TypeHintValue& hint) {
    if (hint.TypeHint())
        return IsPrimitiveKind(hint.TypeHint(), syntax::ast::PrimitiveTypeRef::PrimitiveType::Void);
    return hint.TypeText().View() == u"void";
}

TypeRefMask TypeHelpers::GetTypeMask(const nodes::TypeHintValue& hint, TypeRefContext& table,
                                     const nodes::typeref::ITypeContext* typeContext,
                                     const nodes::typeref::ICallSiteContext* callSite) {
    // A context passed by the caller replaces the hint's own, so an inherited hint can be read
    // from the point of view of another class.
    const nodes::typeref::ITypeContext* context = typeContext ? typeContext : hint.TypeContext();
    if (hint.TypeHint()) {
        TypeRefMask mask = table.GetTypeMask(hint.TypeHint(), context, callSite);
        // A parameter such as `int $x = null` accepts null although its hint does not say so, so
        // null is added to the mask.
        if (hint.IsNullableByDefault())
            mask |= table.GetNullTypeMask();
        return mask;
    }
    if (hint.TypeText().IsEmpty())
        return TypeRefMask::Mixed();
    // With no context from either source the shared empty one steps in, where self is mixed and no
    // template name is known.
    return TypeRefMaskParser::GetTypeMask(table, hint.TypeText().View(), hint.NamingContext(),
                                          context ? context : &TypeContextExtensions::EmptyGlobal(), callSite);
}

std::u16string TypeHelpers::ReduceTypeName(std::u16string_view name, const ReduceTypeNameState& state) {
    // Template names have to be recognised before the name is treated as a class, or T would be
    // translated like one. The table is a throwaway, because the question is whether the name is
    // bound and its mask is discarded.
    if (state.IsText && state.TypeContext && name.find(u'\\') == std::u16string_view::npos) {
        TypeRefContext scratch;
        TypeRefMask mask;
        if (state.TypeContext->TryGetTypeArgument(scratch, syntax::Name(name), nullptr, mask))
            return std::u16string(name);
    }
    syntax::QualifiedName qname = syntax::QualifiedName::Parse(name, false);
    // A fully qualified name already says which class it means, so aliases and the current
    // namespace must not touch it.
    if (state.HintNaming && !qname.IsFullyQualifiedName()) {
        syntax::QualifiedName translated;
        syntax::QualifiedName::TryTranslateAlias(qname, syntax::AliasKind::Type, state.HintNaming->Aliases(),
                                                 state.HintNaming->CurrentNamespace(), translated);
        qname = std::move(translated);
    }
    // For `App\Model\User` mode 1 keeps just `User` and mode 2 keeps the whole name. Other modes
    // shorten it as far as the output naming context allows.
    if (state.NameMode == 1)
        return qname.Name().Value().ToU16String();
    if (state.NameMode == 2)
        return qname.ToString();
    return NameUtils::ToShortString(qname, syntax::AliasKind::Type, state.OutputNaming);
}

std::optional<std::u16string> TypeHelpers::ToString(const nodes::TypeHintValue& hint,
                                                    const nodes::typeref::ITypeContext* typeContext,
                                                    const nodes::typeref::ICallSiteContext* callingContext,
                                                    bool collapseArrays, bool detailed,
                                                    const syntax::NamingContext* outputNaming, int32_t nameMode) {
    const bool isText = !hint.TypeText().IsEmpty();
    // A hint with neither text nor syntax has no type at all, and the missing value keeps that
    // apart from an empty string.
    if (!isText && !hint.TypeHint())
        return std::nullopt;
    const ReduceTypeNameState state{typeContext ? typeContext : hint.TypeContext(),
                                    callingContext,
                                    hint.NamingContext(),
                                    outputNaming,
                                    nameMode,
                                    isText};
    // The callback refers to the local state, so it must not be kept beyond this call.
    auto reducer = [&state](std::u16string_view name) { return ReduceTypeName(name, state); };
    if (isText)
        return TypeNameReduce::Reduce(hint.TypeText().View(), reducer, collapseArrays, detailed);
    return TypeNameReduce::Reduce(hint.TypeHint(), reducer, collapseArrays, detailed);
}

// Rewrites each name in the text to its full form and replaces local aliases by the text they
// stand for, calling itself for nested aliases. Without an element, names are neither looked up as
// aliases nor translated.
std::u16string TypeHelpers::ReduceTypeSpec(std::u16string_view text, const syntax::ast::LangElement* element) {
    if (text.empty())
        return {};
    const syntax::NamingContext* naming = element ? &NameUtils::GetNamingContext(element) : nullptr;
    auto reducer = [element, naming](std::u16string_view name) -> std::u16string {
        if (name.empty())
            return {};
        // A leading backslash marks a full name, so it is cut off and the rest is left as it is.
        if (name.front() == u'\\')
            return std::u16string(name.substr(1));
        // Keywords and known PHPDoc types come before aliases and namespaces, so `int` or `self`
        // is not turned into a class of the current namespace.
        if (PHPDoc::IsKnownType(name) || name == u"static" || name == u"self" || name == u"parent")
            return std::u16string(name);
        TemplateTypeHelpers::Entry entry;
        if (element && TemplateTypeHelpers::TryGetTemplateVar(element, name, entry)) {
            text::SharedString importedType, importedFrom;
            const bool imported = entry.Tag->IsImportType(importedType, importedFrom);
            // These have no local text to put in their place: a template depends on its use, an
            // import lives in another class, and an empty alias would erase the name.
            if (dynamic_cast<const doccomments::TemplateTag*>(entry.Tag) || imported || entry.Tag->TypeName().IsEmpty())
                return std::u16string(name);
            // An alias that needs itself («A = B», «B = A|int») stays as written.
            PendingGuard<const doccomments::TypeAliasTag*> guard(expandingAliases, entry.Tag);
            // For A = B and B = A|int, expanding A enters A and then B; the A inside B is found
            // pending and is written as is, which gives `A|int`. Without this the calls would not
            // end.
            if (!guard.Entered())
                return std::u16string(name);
            // The guard has to stay in scope during this call, since the nested expansion checks
            // the same per-thread list.
            return ReduceTypeSpec(entry.Tag->TypeName().View(), element);
        }
        // Without usable naming data there is no alias or namespace to apply, and the name is
        // kept.
        if (!naming || NameUtils::IsEmpty(naming))
            return std::u16string(name);
        syntax::QualifiedName translated;
        syntax::QualifiedName::TryTranslateAlias(syntax::QualifiedName::Parse(name, false), syntax::AliasKind::Type,
                                                 naming->Aliases(), naming->CurrentNamespace(), translated);
        return translated.ToString();
    };
    return TypeNameReduce::Reduce(text, reducer, false, true);
}

std::u16string TypeHelpers::ReduceTypeSpec(const nodes::typeref::QualifiedNameSpec& nameSpec,
                                           const syntax::ast::LangElement* element) {
    if (!nameSpec.HasValue())
        return {};
    // The written text is preferred because it can hold type arguments that the qualified name
    // lacks; that name serves when nothing was written.
    if (!nameSpec.Written().Text().empty())
        return ReduceTypeSpec(nameSpec.Written().Text(), element);
    return nameSpec.QualifiedName().ToString();
}

} // namespace quorvale::php::controlflow::typeref::helpers
