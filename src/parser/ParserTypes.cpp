// Declared types: reserved, primitive and class names.
#include "parser/Parser.h"

#include "syntax/Errors.h"

#include <typeinfo>

namespace quorvale::php::syntax {

// Turns written type names into type nodes. A simple name is tried as a reserved word first, then
// as a primitive type if the caller allows it, and whatever is left becomes a class reference,
// wrapped as an alias when name translation applies. A type used where a class is required is
// forced into one of the class forms.
ast::TypeRef* Parser::CreateTypeRef(const QualifiedNameRef& name, bool allowPrimitive) {
    const QualifiedName& written = name.QualifiedName();
    if (written.IsSimpleName() && !written.IsFullyQualifiedName()) {
        if (std::optional<ast::ReservedTypeRef::ReservedType> reserved = ast::ReservedTypeRef::Lookup(written.Name())) {
            // Inside a class body self and parent name the enclosing declaration's classes.
            if (IsInClassContext())
                return ResolveReservedTypeRef(name.Span(), *reserved);
            return factory_->ReservedTypeReference(name.Span(), *reserved);
        }
        if (allowPrimitive) {
            const PrimitiveTypeMap& primitives = PrimitiveTypes();
            auto found = primitives.find(written);
            if (found != primitives.end())
                return factory_->PrimitiveTypeReference(name.Span(), found->second);
        }
    }
    return CreateNamedTypeRef(name.Span(), written);
}

ast::TypeRef* Parser::CreateNamedTypeRef(Span span, const QualifiedName& name) {
    QualifiedName translated;
    if (TryTranslateAny(name, translated))
        return factory_->AliasedTypeReference(span, translated, factory_->TypeReference(span, name));
    // Without a translation the name stays as written, and no alias wrapper is added.
    return factory_->TypeReference(span, name);
}

ast::TypeRef* Parser::ConvertToNamedTypeRef(ast::TypeRef* type) {
    if (!type)
        return nullptr;
    // typeid compares the exact dynamic type, so classes derived from these two do not pass.
    if (typeid(*type) == typeid(ast::TranslatedTypeRef) || typeid(*type) == typeid(ast::ClassTypeRef))
        return type;
    QualifiedName name = type->QualifiedName().value_or(QualifiedName());
    std::u16string text = name.ToString();
    std::u16string_view args[] = {text};
    errors_->Error(type->Span(), Errors::non_class_extended, args);
    // After the error is reported, the node is rebuilt from its name, or from an empty name if it
    // has none.
    ast::TypeRef* named = CreateNamedTypeRef(type->Span(), name);
    if (typeid(*named) != typeid(ast::TranslatedTypeRef) && typeid(*named) != typeid(ast::ClassTypeRef))
        throw std::bad_cast();
    return named;
}

} // namespace quorvale::php::syntax
