#include "types/ITypeRef.h"

#include "text/Exceptions.h"
#include "types/ArrayTypeRefWithKeys.h"
#include "types/EmptyStringTypeRef.h"
#include "types/GenericClassTypeRef.h"
#include "types/LambdaTypeRef.h"
#include "types/PrimitiveTypeRef.h"
#include "types/StringTypeRef.h"
#include "types/StructuredObjectTypeRef.h"
#include "types/TemplateArgumentTypeRef.h"
#include "types/TypeRefContext.h"

namespace quorvale::php::nodes::typeref {

namespace ct = controlflow::typeref;

const syntax::QualifiedName& ITypeRef::QualifiedName() const {
    switch (kind_) {
    case TypeRefKind::Class:
    case TypeRefKind::GenericClass:
    case TypeRefKind::StructuredObject:
        return static_cast<const ct::ClassTypeRef&>(*this).Name();
    case TypeRefKind::Array:
    case TypeRefKind::ArrayWithKeys:
        return syntax::QualifiedName::Array();
    case TypeRefKind::Primitive:
        return ct::PrimitiveTypeRef::NameOf(code_);
    case TypeRefKind::Lambda:
        return ct::LambdaTypeRef::ClosureName();
    case TypeRefKind::TemplateArgument:
        return static_cast<const ct::TemplateArgumentTypeRef&>(*this).QualifiedTemplateName();
    default:
        return syntax::QualifiedName::String();
    }
}

const std::vector<TypeRefItem>* ITypeRef::Keys() const noexcept {
    return kind_ == TypeRefKind::ArrayWithKeys ? &static_cast<const ct::ArrayTypeRefWithKeys&>(*this).Items() : nullptr;
}

TypeRefMask ITypeRef::ElementType() const {
    switch (kind_) {
    case TypeRefKind::Array:
    case TypeRefKind::ArrayWithKeys:
        return static_cast<const ct::ArrayTypeRef&>(*this).Element();
    case TypeRefKind::Lambda:
        throw InvalidOperationException();
    case TypeRefKind::Class:
    case TypeRefKind::GenericClass:
    case TypeRefKind::StructuredObject:
    case TypeRefKind::TemplateArgument:
        return TypeRefMask::Void();
    default:
        return TypeRefMask::Mixed();
    }
}

std::span<const TypeRefMask> ITypeRef::TypeArguments() const noexcept {
    if (kind_ == TypeRefKind::GenericClass)
        return static_cast<const ct::GenericClassTypeRef&>(*this).Arguments();
    return {};
}

TypeRefMask ITypeRef::LambdaReturnType() const {
    switch (kind_) {
    case TypeRefKind::Lambda:
        return static_cast<const ct::LambdaTypeRef&>(*this).ReturnType();
    case TypeRefKind::Primitive:
    case TypeRefKind::EmptyString:
    case TypeRefKind::ClassString:
    case TypeRefKind::InterfaceString:
    case TypeRefKind::TraitString:
    case TypeRefKind::EnumString:
    case TypeRefKind::CallableString:
        return TypeRefMask::Mixed();
    default:
        throw InvalidOperationException();
    }
}

ITypeRefPtr ITypeRef::Transfer(const ct::TypeRefContext& source, ct::TypeRefContext& target, int32_t depth) const {
    switch (kind_) {
    case TypeRefKind::GenericClass:
        return static_cast<const ct::GenericClassTypeRef&>(*this).TransferTyped(source, target, depth);
    case TypeRefKind::StructuredObject:
        return static_cast<const ct::StructuredObjectTypeRef&>(*this).TransferTyped(source, target, depth);
    case TypeRefKind::Array:
        return static_cast<const ct::ArrayTypeRef&>(*this).TransferTyped(source, target, depth);
    case TypeRefKind::ArrayWithKeys:
        return static_cast<const ct::ArrayTypeRefWithKeys&>(*this).TransferTyped(source, target, depth);
    case TypeRefKind::Lambda:
        return static_cast<const ct::LambdaTypeRef&>(*this).TransferTyped(source, target, depth);
    case TypeRefKind::TemplateArgument: {
        const auto& t = static_cast<const ct::TemplateArgumentTypeRef&>(*this);
        return t.WithOfType(target.AddToContext(source, t.Bound(), depth + 1));
    }
    case TypeRefKind::ClassString:
    case TypeRefKind::InterfaceString:
    case TypeRefKind::TraitString:
    case TypeRefKind::EnumString:
    case TypeRefKind::CallableString:
        return static_cast<const ct::StringTypeRef&>(*this).TransferTyped(source, target, depth);
    case TypeRefKind::Class:
    case TypeRefKind::Primitive:
    case TypeRefKind::EmptyString:
        break;
    }
    return Self();
}

bool ITypeRef::Equals(const ITypeRef& other) const {
    if (this == &other)
        return true;
    switch (kind_) {
    case TypeRefKind::Class:
        return static_cast<const ct::ClassTypeRef&>(*this).EqualsTyped(other);
    case TypeRefKind::GenericClass:
        return static_cast<const ct::GenericClassTypeRef&>(*this).EqualsTyped(other);
    case TypeRefKind::StructuredObject:
        return static_cast<const ct::StructuredObjectTypeRef&>(*this).EqualsTyped(other);
    case TypeRefKind::Array:
    case TypeRefKind::ArrayWithKeys:
        return static_cast<const ct::ArrayTypeRef&>(*this).EqualsTyped(other);
    case TypeRefKind::Primitive:
        return static_cast<const ct::PrimitiveTypeRef&>(*this).EqualsTyped(other);
    case TypeRefKind::EmptyString:
        return other.kind_ == TypeRefKind::EmptyString;
    case TypeRefKind::Lambda:
        return static_cast<const ct::LambdaTypeRef&>(*this).EqualsTyped(other);
    case TypeRefKind::TemplateArgument:
        return static_cast<const ct::TemplateArgumentTypeRef&>(*this).EqualsTyped(other);
    default:
        return static_cast<const ct::StringTypeRef&>(*this).EqualsTyped(other);
    }
}

int32_t ITypeRef::GetHashCode() const {
    switch (kind_) {
    case TypeRefKind::Class:
    case TypeRefKind::GenericClass:
    case TypeRefKind::StructuredObject:
        return static_cast<const ct::ClassTypeRef&>(*this).HashTyped();
    case TypeRefKind::Array:
    case TypeRefKind::ArrayWithKeys:
        return static_cast<const ct::ArrayTypeRef&>(*this).HashTyped();
    case TypeRefKind::Primitive:
        return static_cast<const ct::PrimitiveTypeRef&>(*this).HashTyped();
    case TypeRefKind::EmptyString:
        return ct::EmptyStringTypeRef::HashTyped();
    case TypeRefKind::Lambda:
        return static_cast<const ct::LambdaTypeRef&>(*this).HashTyped();
    case TypeRefKind::TemplateArgument:
        return static_cast<const ct::TemplateArgumentTypeRef&>(*this).HashTyped();
    default:
        return static_cast<const ct::StringTypeRef&>(*this).HashTyped();
    }
}

} // namespace quorvale::php::nodes::typeref
