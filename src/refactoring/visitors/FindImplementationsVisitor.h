// The search for implementations: the classes that extend, implement or use
// a type, and the methods of other classes that implement or override a method.
#pragma once

#include "refactoring/visitors/FindReferenceVisitor.h"

#include <memory>

namespace quorvale::php::refactoring {
class RefactoringTypeProvider;
}

namespace quorvale::php::refactoring::visitors {

class FindImplementationsVisitor final : public FindReferenceVisitor {
public:
    /// A null node info fails naming "INodeInfo".
    FindImplementationsVisitor(const codesense::parser::INodeInfo* info, const ITypeProvider* typeProvider);

    /// Without a provider of class-graph answers, one is made over the
    /// project of the element's file.
    static std::vector<NodeReference> FindImplementations(FileSequence files, const ITypeProvider* typeProvider,
                                                          const codesense::parser::INodeInfo* info);
    /// The span reported for a type: its name, an anonymous class's generated
    /// name, else five characters from its heading (the `class` keyword); a
    /// negative heading start fails naming "start".
    static syntax::Span TypeDeclNameSpan(const syntax::ast::TypeDecl& type);

    const codesense::parser::INodeInfo& ElementInfo() const noexcept { return *info_; }
    const QualifiedName& SearchedName() const noexcept { return searched_; }

    void VisitGlobalCode(syntax::ast::GlobalCode& x) override;
    void VisitTypeDecl(syntax::ast::TypeDecl& x) override;
    void VisitMethodDecl(syntax::ast::MethodDecl& x) override;
    void VisitTraitsUse(syntax::ast::TraitsUse& x) override;

private:
    const RefactoringTypeProvider* Provider() const;

    const codesense::parser::INodeInfo* info_;
    QualifiedName searched_;
    std::vector<QualifiedName> typeNames_;
};

} // namespace quorvale::php::refactoring::visitors
