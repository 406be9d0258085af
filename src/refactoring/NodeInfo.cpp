/*
 * Builds the record of an element found in a file. One constructor takes the facts ready-made; the
 * other derives them from a type declaration and delegates to the first, so both go through the
 * same null check.
 */
#include "refactoring/NodeInfo.h"

#include "nodes/GlobalCodeNode.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeCast.h"
#include "text/Exceptions.h"

namespace quorvale::php::refactoring::implementation {

namespace {

// A declaration that is not a `NamedTypeDecl` has no name to point at and gets the invalid span.
syntax::Span TypeNameSpan(const syntax::ast::TypeDecl& type) {
    if (auto* named = syntax::ast::NodeCast<syntax::ast::NamedTypeDecl>(&type))
        return named->Name().Span();
    return syntax::Span::Invalid();
}

} // namespace

NodeInfo::NodeInfo(std::shared_ptr<const nodes::GlobalCodeNode> file, const syntax::ast::LangElement* scope,
                   std::u16string elementName, std::vector<syntax::QualifiedName> typeNames,
                   ::quorvale::languageserver::protocol::NodeKind kind, syntax::Span span)
    : file_(std::move(file)), scope_(scope), elementName_(std::move(elementName)), typeNames_(std::move(typeNames)),
      kind_(kind), span_(span) {
    // The member is tested, not the parameter, which is already empty after the move.
    if (!file_)
        throw ArgumentNullException("GlobalCodeNode");
}

NodeInfo::NodeInfo(std::shared_ptr<const nodes::GlobalCodeNode> file, const syntax::ast::TypeDecl& type)
    : NodeInfo(std::move(file), nullptr, type.QualifiedName().ToString(), {},
               ::quorvale::languageserver::protocol::NodeKind::Type, TypeNameSpan(type)) {}

const void* NodeInfo::File() const {
    return file_.get();
}

} // namespace quorvale::php::refactoring::implementation
