// Masks of the types written in the syntax tree.
#include "types/TypeRefContext.h"

#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "text/Exceptions.h"
#include "types/ExpressionValue.h"
#include "types/NameUtils.h"
#include "types/PrimitiveTypeRef.h"
#include "types/StringTypeRef.h"

#include "types/TypeRefContextExtensions.h"
#include <string>

namespace quorvale::php::controlflow::typeref {

namespace ast = syntax::ast;

// Turns a written type into a mask by trying the node classes in turn. A missing type and a node
// class not tested here both give mixed, which stands for «unknown». The contexts are handed on
// because self, parent, static and $this mean nothing without the surrounding class.
TypeRefMask TypeRefContext::GetTypeMask(const ast::TypeRef* type, const ITypeContext* typeContext,
                                        const ICallSiteContext* callSite) {
    if (!type)
        return TypeRefMask::Mixed();
    if (const auto* primitive = ast::NodeCast<ast::PrimitiveTypeRef>(type)) {
        using P = ast::PrimitiveTypeRef::PrimitiveType;
        switch (primitive->Type()) {
        case P::Int:
            return GetIntTypeMask();
        case P::Float:
            return GetDoubleTypeMask();
        case P::String:
            return GetStringTypeMask();
        // The literal types true and false have no mask of their own here: both widen to bool.
        case P::Bool:
        case P::True:
        case P::False:
            return GetBooleanTypeMask();
        case P::Array:
            return GetPrimitiveTypeMask(PhpTypeCode::Array);
        case P::Callable:
            return GetPrimitiveTypeMask(PhpTypeCode::Callable);
        // never shares the mask of void, so the two cannot be told apart afterwards.
        case P::Void:
        case P::Never:
            return TypeRefMask::Void();
        // PHP defines iterable as array|Traversable, so two entries stand for it.
        case P::Iterable:
            return GetPrimitiveTypeMask(PhpTypeCode::Array) |
                   GetNamedTypeMask(NameUtils::SpecialNames::Traversable(), typeContext);
        // The keyword admits an instance of any class, hence the subclasses flag.
        case P::Object:
            return GetPrimitiveTypeMask(PhpTypeCode::Object).WithSubclasses(true);
        case P::Mixed:
            return TypeRefMask::Mixed();
        case P::Null:
            return GetNullTypeMask();
        }
        // An unknown kind has no text of its own: its number stands for it.
        throw ArgumentException("type", "Unknown primitive type " +
                                            std::to_string(static_cast<int32_t>(primitive->Type())) + ".");
    }
    // Goes through GetNamedTypeMask, so that a reserved name arriving as an ordinary class name is
    // still resolved by context.
    if (const auto* named = ast::NodeCast<ast::ClassTypeRef>(type))
        return GetNamedTypeMask(named->ClassName(), typeContext);
    if (const auto* translated = ast::NodeCast<ast::TranslatedTypeRef>(type))
        return GetNamedTypeMask(translated->ClassName(), typeContext);
    if (const auto* anonymous = ast::NodeCast<ast::AnonymousTypeRef>(type)) {
        if (!anonymous->Declaration())
            return TypeRefMask::Mixed();
        return GetTypeMask(CreateClassTypeRef(anonymous->Declaration()->QualifiedName()));
    }
    if (const auto* reserved = ast::NodeCast<ast::ReservedTypeRef>(type)) {
        // An explicit call site wins. Otherwise the type context is asked whether it is a call
        // site as well; the cast gives null if it is not, and resolution goes on without one.
        if (!callSite && typeContext)
            callSite = dynamic_cast<const ICallSiteContext*>(typeContext);
        return GetTypeMaskOfReservedClassName(reserved->Type(), typeContext, callSite);
    }
    if (const auto* multiple = ast::NodeCast<ast::MultipleTypeRef>(type))
        return GetTypeMaskFromUnion(*multiple, typeContext, callSite);
    // ?Foo is read as Foo|null.
    if (const auto* nullable = ast::NodeCast<ast::NullableTypeRef>(type))
        return GetTypeMask(nullable->TargetType(), typeContext, callSite) | GetNullTypeMask();
    // Passing false leaves inferred types out: $this and constant strings can give a class here,
    // anything else is mixed.
    if (const auto* indirect = ast::NodeCast<ast::IndirectTypeRef>(type))
        return GetTypeMaskFromIndirectType(*indirect, typeContext, false);
    return TypeRefMask::Mixed();
}

// ORs the masks of the members, so order and repeats are lost: int|string|int gives the same mask
// as string|int. An empty member list gives a default mask.
TypeRefMask TypeRefContext::GetTypeMaskFromUnion(const ast::MultipleTypeRef& type, const ITypeContext* typeContext,
                                                 const ICallSiteContext* callSite) {
    TypeRefMask result;
    for (const ast::TypeRef* member : type.MultipleTypes())
        result |= GetTypeMask(member, typeContext, callSite);
    return result;
}

// Finds the class behind a dynamic name, as in new $x. It tries $this, then a constant string,
// then, if useInferredType allows, the type that analysis left on the expression.
TypeRefMask TypeRefContext::GetTypeMaskFromIndirectType(const ast::IndirectTypeRef& type,
                                                        const ITypeContext* typeContext, bool useInferredType) {
    const ast::Expression* expression = type.ClassNameExpression();
    if (!expression)
        return TypeRefMask::Mixed();
    // $this may hold an instance of a subclass, so the context's class is widened with the
    // subclasses flag. The IsMemberOf test keeps out a variable called this that is read from
    // another object.
    if (const auto* variable = ast::NodeCast<ast::DirectVarUse>(expression);
        variable && !variable->IsMemberOf() && variable->Variable().View() == u"this")
        return typeContext ? typeContext->GetSelfTypeRef(*this).WithSubclasses(true) : TypeRefMask::Mixed();
    analysis::ExpressionValue::Value value;
    if (analysis::ExpressionValue::TryGetValue(expression, value)) {
        // get_if gives null for a constant that is not a string; such a value, like an empty
        // string, names no class and falls through to the steps below.
        const auto* text = std::get_if<std::u16string>(&value);
        if (text && !text->empty())
            return GetNamedTypeMask(syntax::QualifiedName::Parse(*text, true), typeContext);
    }
    if (!useInferredType)
        return TypeRefMask::Mixed();
    // 0 means analysis stored nothing.
    TypeRefMask result(expression->TypeRefMask());
    if (result.Value == 0)
        return TypeRefMask::Mixed();
    if (!result.IsMixed()) {
        for (uint64_t bits = result.Value & strings_; bits != 0; bits &= bits - 1) {
            const int32_t index = 63 - std::countl_zero(bits);
            if (const auto* s = GetType(index)->As<StringTypeRef>()) {
                result = s->ClassMask();
                break;
            }
        }
    }
    // Without type bits no class was learned, and that is reported as mixed rather than void.
    return result.HasTypeBits() ? result : TypeRefMask::Mixed();
}

// Reserved names count only as simple names; a qualified name goes to the ordinary class path even
// if its last part is self. No call site is known here, so null is passed on.
TypeRefMask TypeRefContext::GetNamedTypeMask(const syntax::QualifiedName& name, const ITypeContext* typeContext) {
    if (name.IsSimpleName() && name.Name().IsReservedClassName())
        return GetTypeMaskOfReservedClassName(name.Name(), typeContext, nullptr);
    return GetTypeMask(CreateClassTypeRef(name));
}

// Shared by both overloads below for self. Without a context the class is unknown, so the answer
// is mixed.
TypeRefMask TypeRefContext::SelfTypeMask(const ITypeContext* typeContext, std::span<const TypeRefMask> typeArguments) {
    if (!typeContext)
        return TypeRefMask::Mixed();
    return TypeRefContextExtensions::WithTypeArgs(typeContext->GetSelfTypeRef(*this), *this, typeArguments);
}

// Resolves a reserved name given as text. Anything but self, parent or static throws, so test
// IsReservedClassName before calling, as GetNamedTypeMask does.
TypeRefMask TypeRefContext::GetTypeMaskOfReservedClassName(const syntax::Name& name, const ITypeContext* typeContext,
                                                           const ICallSiteContext* callSite,
                                                           std::span<const TypeRefMask> typeArguments) {
    if (name.IsSelfClassName()) {
        // A call site that is also a type context takes precedence for self. The cast gives null
        // both for a null call site and for one that is no type context, and typeContext is used
        // then.
        const auto* callSiteType = dynamic_cast<const ITypeContext*>(callSite);
        return SelfTypeMask(callSiteType ? callSiteType : typeContext, typeArguments);
    }
    if (name.IsParentClassName())
        return TypeRefContextExtensions::GetParentTypeMask(*this, typeContext, nullptr, typeArguments);
    // PHP binds static late, to the class the call was made on, so the call site is passed along.
    if (name.IsStaticClassName())
        return TypeRefContextExtensions::GetStaticTypeMask(*this, typeContext, callSite, typeArguments);
    throw ArgumentException("name", "Not a reserved class name.");
}

// The same choice for a parsed keyword. Here self is taken from typeContext alone, and callSite is
// used only for static.
TypeRefMask TypeRefContext::GetTypeMaskOfReservedClassName(ast::ReservedTypeRef::ReservedType kind,
                                                           const ITypeContext* typeContext,
                                                           const ICallSiteContext* callSite,
                                                           std::span<const TypeRefMask> typeArguments) {
    switch (kind) {
    case ast::ReservedTypeRef::ReservedType::Self:
        return SelfTypeMask(typeContext, typeArguments);
    case ast::ReservedTypeRef::ReservedType::Parent:
        return TypeRefContextExtensions::GetParentTypeMask(*this, typeContext, nullptr, typeArguments);
    case ast::ReservedTypeRef::ReservedType::Static:
        return TypeRefContextExtensions::GetStaticTypeMask(*this, typeContext, callSite, typeArguments);
    }
    // Reached only by a value outside the enumerators above. The switch has no default, so a
    // compiler can warn when an enumerator is added without a case.
    throw ArgumentException("kind", "Not a reserved class kind.");
}

} // namespace quorvale::php::controlflow::typeref
