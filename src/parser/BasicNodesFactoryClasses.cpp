// The node creators of class-like declarations and their members.
#include "parser/BasicNodesFactory.h"

#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Declarations.h"
#include "text/Exceptions.h"

namespace quorvale::php::syntax {

using namespace ast;

// Both child arguments are narrowed before the node exists: an empty hook list becomes an empty
// array, a null initial value stays null, and a node of another class throws std::bad_cast.
LangElement* BasicNodesFactory::PropertyDecl(Span span, PhpMemberAttributes attributes, TypeRef* type,
                                             const VariableNameRef& name, NodeList hooks, LangElement* initialValue) {
    return New<ast::PropertyDecl>(span, attributes, type, name, ToArray<PropertyHookDecl>(hooks),
                                  As<Expression>(initialValue));
}

LangElement* BasicNodesFactory::PropertyHook(Span span, bool byReference, PhpMemberAttributes attributes, Name name,
                                             Span nameSpan, std::optional<NodeList> formalParameters,
                                             Span parametersSpan, LangElement* body) {
    // A hook written without parentheses has no parameter list at all.
    NodeArray<FormalParam> parameters;
    // An absent list and an empty one both leave the array empty, so the span alone keeps them
    // apart: `()` keeps the caller's span, while no parentheses forces an invalid one whatever the
    // caller passed.
    if (formalParameters)
        parameters = ToArray<FormalParam>(*formalParameters);
    else
        parametersSpan = Span::Invalid();
    // The body goes in uncast, unlike a method's, so it need not be a BlockStmt.
    return New<PropertyHookDecl>(span, byReference, attributes, NameRef(nameSpan, std::move(name)), parameters,
                                 parametersSpan, body);
}

LangElement* BasicNodesFactory::Type(Span span, Span headingSpan, bool conditional, PhpMemberAttributes attributes,
                                     Name name, Span nameSpan, NodeList typeParameters, TypeRef* baseClass,
                                     TypeRefList implements, NodeList members, Span bodySpan) {
    // ToArray copies both lists into the arena, so the node does not depend on the caller's
    // buffers, and New then makes the declaration the parent of the base class, interfaces and
    // members.
    auto* type =
        New<NamedTypeDecl>(span, headingSpan, conditional, attributes, false, NameRef(nameSpan, std::move(name)),
                           baseClass, ToArray<TypeRef>(implements), ToArray<TypeMemberDecl>(members), bodySpan);
    SetTypeParameters(*type, typeParameters);
    return type;
}

// The unnamed span is the header's returnTypeSpan; it is not stored in the node.
LangElement* BasicNodesFactory::Method(Span span, bool byReference, PhpMemberAttributes attributes, TypeRef* returnType,
                                       Span, std::u16string_view name, Span nameSpan, NodeList typeParameters,
                                       NodeList formalParameters, Span parametersSpan,
                                       std::span<const ActualParam> baseCtorParams, LangElement* body) {
    MethodDecl::BaseCtorParamsHolder* baseCtor = nullptr;
    // Without base constructor arguments the holder stays null instead of being an empty object.
    if (!baseCtorParams.empty())
        baseCtor = New<MethodDecl::BaseCtorParamsHolder>(Arena().NewArray(baseCtorParams));
    // A null body passes the cast and stays null; any statement other than a BlockStmt throws
    // std::bad_cast.
    auto* method = New<MethodDecl>(span, NameRef(nameSpan, name), byReference, ToArray<FormalParam>(formalParameters),
                                   parametersSpan, returnType, attributes, baseCtor, As<BlockStmt>(body));
    SetTypeParameters(*method, typeParameters);
    return method;
}

LangElement* BasicNodesFactory::TraitAdaptationAlias(Span span, TraitsUse::TraitMethodRef* method,
                                                     const NameRef& newName,
                                                     std::optional<PhpMemberAttributes> newAttributes) {
    // Must precede the dereference below; the error names "oldname", not the C++ parameter.
    if (!method)
        throw ArgumentNullException("oldname");
    return New<TraitsUse::TraitAdaptationAlias>(span, *method, newName, newAttributes);
}

// The first declaration alone picks the list class, and ToArray then holds the rest to it: a field
// followed by a class constant enters the field branch and throws std::bad_cast at index 1.
LangElement* BasicNodesFactory::DeclList(Span span, PhpMemberAttributes attributes, NodeList declarations,
                                         TypeRef* type) {
    // front() on an empty span is undefined, so this check has to come first.
    if (declarations.empty())
        throw ArgumentOutOfRangeException("index");
    LangElement* first = declarations.front();
    if (NodeCast<ast::FieldDecl>(first))
        return New<FieldDeclList>(span, attributes, ToArray<ast::FieldDecl>(declarations), type);
    if (NodeCast<ClassConstantDecl>(first))
        return New<ConstDeclList>(span, attributes, ToArray<ClassConstantDecl>(declarations), type);
    // Global constants take neither attributes nor a type, so both arguments are dropped here.
    if (NodeCast<GlobalConstantDecl>(first))
        return New<GlobalConstDeclList>(span, ToArray<GlobalConstantDecl>(declarations));
    throw ArgumentException("declarations", "a declaration list holds fields or constants");
}

LangElement* BasicNodesFactory::ClassConstDecl(Span span, std::u16string_view name, Span nameSpan, LangElement* value) {
    return New<ClassConstantDecl>(span, VariableName(name), nameSpan, As<Expression>(value));
}

// Builds two nodes with the same span and returns the reference, not the declaration. Members have
// the declaration as parent.
TypeRef* BasicNodesFactory::AnonymousTypeReference(Span span, Span headingSpan, bool conditional,
                                                   PhpMemberAttributes attributes, NodeList typeParameters,
                                                   TypeRef* baseClass, TypeRefList implements, NodeList members,
                                                   Span bodySpan) {
    auto* declaration =
        New<AnonymousTypeDecl>(span, headingSpan, conditional, attributes, false, baseClass,
                               ToArray<TypeRef>(implements), ToArray<TypeMemberDecl>(members), bodySpan);
    SetTypeParameters(*declaration, typeParameters);
    // Made last because New links the finished declaration under the reference.
    return New<AnonymousTypeRef>(span, declaration);
}

} // namespace quorvale::php::syntax
