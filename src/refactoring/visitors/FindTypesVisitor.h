// The finder of class-like types, primitive type keywords, and PHPDoc
// templates and type aliases, in code and in doc comments.
#pragma once

#include "refactoring/visitors/FindReferenceVisitor.h"

namespace quorvale::php::syntax {
class PHPDocBlock;
}
namespace quorvale::php::doccomments {
class TypeAliasTag;
}

namespace quorvale::php::refactoring::visitors {

class FindTypesVisitor final : public FindAliasedReferenceVisitor {
public:
    FindTypesVisitor(const codesense::parser::INodeInfo* info, const ITypeProvider* typeProvider);
    static std::vector<NodeReference> FindReferences(FileSequence files, const ITypeProvider* typeProvider,
                                                     const codesense::parser::INodeInfo* info);

    /// The references of a type alias in the declarations that import it
    /// (or that define it, when the search started at an import).
    void FindTemplateTypes(const doccomments::TypeAliasTag& tag, const syntax::ast::LangElement* owner,
                           FileSequence files);

    void VisitTypeDecl(syntax::ast::TypeDecl& x) override;
    void VisitTraitsUse(syntax::ast::TraitsUse& x) override;
    void VisitDirectFcnCall(syntax::ast::DirectFcnCall& x) override;
    void VisitStringLiteral(syntax::ast::StringLiteral& x) override;
    void VisitPrimitiveTypeRef(syntax::ast::PrimitiveTypeRef& x) override;
    void VisitClassTypeRef(syntax::ast::ClassTypeRef& x) override;
    void VisitTranslatedTypeRef(syntax::ast::TranslatedTypeRef& x) override;
    void VisitPHPDocBlock(syntax::PHPDocBlock& x) override;

private:
    class DocFactory;

    bool VisitNamedTypeRef(const syntax::ast::TypeRef& reference);
    /// A name read from PHPDoc, at its span in the file.
    void VisitTypeName(const QualifiedName& name, syntax::Span span);
    /// The doc-comment form of a reference: the element is a class type
    /// reference made for the name, below the doc block.
    void AddDocReference(syntax::Span span, const syntax::ast::LangElement* docBlock, const QualifiedName& name,
                         MatchKind match, bool isWrittenDifferently = false);
    bool NamesVisibleTemplate(std::u16string_view name) const;

    const syntax::PHPDocBlock* currentDocBlock_ = nullptr;
};

} // namespace quorvale::php::refactoring::visitors
