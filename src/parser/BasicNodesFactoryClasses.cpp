// The node creators of class-like declarations and their members.
#include "parser/BasicNodesFactory.h"

#include "syntax/ast/Declarations.h"
#include "text/Exceptions.h"

namespace quorvale::php::syntax {

using namespace ast;

namespace {
[[noreturn]] void NotBuilt(const char* operation) {
    throw NotSupportedException(std::string(operation) + " is not supported by this factory yet");
}
} // namespace

LangElement* BasicNodesFactory::PropertyDecl(Span, PhpMemberAttributes, TypeRef*, const VariableNameRef&, NodeList,
                                             LangElement*) {
    NotBuilt("PropertyDecl");
}
LangElement* BasicNodesFactory::PropertyHook(Span, bool, PhpMemberAttributes, Name, Span, std::optional<NodeList>, Span,
                                             LangElement*) {
    NotBuilt("PropertyHook");
}
LangElement* BasicNodesFactory::Type(Span, Span, bool, PhpMemberAttributes, Name, Span, NodeList, TypeRef*, TypeRefList,
                                     NodeList, Span) {
    NotBuilt("Type");
}
LangElement* BasicNodesFactory::Method(Span, bool, PhpMemberAttributes, TypeRef*, Span, std::u16string_view, Span,
                                       NodeList, NodeList, Span, std::span<const ActualParam>, LangElement*) {
    NotBuilt("Method");
}
LangElement* BasicNodesFactory::TraitAdaptationAlias(Span, TraitsUse::TraitMethodRef* method, const NameRef&,
                                                     std::optional<PhpMemberAttributes>) {
    if (!method)
        throw ArgumentNullException("oldname");
    NotBuilt("TraitAdaptationAlias");
}
LangElement* BasicNodesFactory::DeclList(Span, PhpMemberAttributes, NodeList, TypeRef*) {
    NotBuilt("DeclList");
}
LangElement* BasicNodesFactory::ClassConstDecl(Span, std::u16string_view, Span, LangElement*) {
    NotBuilt("ClassConstDecl");
}
TypeRef* BasicNodesFactory::AnonymousTypeReference(Span, Span, bool, PhpMemberAttributes, NodeList, TypeRef*,
                                                   TypeRefList, NodeList, Span) {
    NotBuilt("AnonymousTypeReference");
}

} // namespace quorvale::php::syntax
