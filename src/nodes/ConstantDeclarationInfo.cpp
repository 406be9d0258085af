/*
 * Reads the parts of a constant out of its declaration element, trying a file-level constant first
 * and a `define` call second. In both forms a doc block on the element itself wins over one on the
 * element around it.
 */
#include "nodes/ConstantDeclarationInfo.h"

#include "nodes/AstHelpers.h"
#include "phpdoc/DocCommentExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "types/NameUtils.h"

namespace quorvale::php::nodes {

using namespace syntax::ast;

bool ConstantDeclarationInfo::TryResolveConstant(const syntax::NamingContext*, syntax::QualifiedName& name,
                                                 syntax::Span& nameSpan, Expression*& value,
                                                 php::ast::docblock::IDocBlock*& docBlock) const {
    using doccomments::DocCommentExtensions;
    if (auto* constant = NodeCast<GlobalConstantDecl>(element_)) {
        // The enclosing namespace is part of the name: `const A = 1;` inside `namespace N`
        // resolves to `N\A`.
        name = controlflow::NameUtils::MakeQualifiedName(syntax::Name(constant->Name().View()),
                                                         LookupContainingElement<NamespaceDecl>(constant));
        nameSpan = constant->NameSpan();
        value = constant->Initializer();
        docBlock = DocCommentExtensions::GetPHPDoc(constant);
        // One statement may declare several constants, as in `const A = 1, B = 2;`, so a block
        // written once for them is looked up on the containing element.
        if (!docBlock)
            docBlock = DocCommentExtensions::GetPHPDoc(constant->ContainingElement());
        return true;
    }
    auto* call = NodeCast<Expression>(element_);
    // On this way out `docBlock` keeps whatever the caller put there.
    if (!call || !AstHelpers::IsDefineCall(call, name, nameSpan, value))
        return false;
    docBlock = DocCommentExtensions::GetPHPDoc(call);
    if (!docBlock)
        docBlock = DocCommentExtensions::GetPHPDoc(call->ContainingElement());
    return true;
}

} // namespace quorvale::php::nodes
