// The finders of functions and of global (and magic) constants.
#pragma once

#include "refactoring/visitors/FindReferenceVisitor.h"

namespace quorvale::php::syntax {
class PHPDocBlock;
}

namespace quorvale::php::refactoring::visitors {

/// Walks `call` and the calls it is made on as a loop (fluent chains do not
/// deepen the recursion): `test` sees each call, outermost first, then its
/// arguments are walked.
template <class Visitor, class Test>
void WalkCallChain(Visitor& visitor, syntax::ast::DirectFcnCall& call, Test&& test);

class FindFunctionsVisitor final : public FindAliasedReferenceVisitor {
public:
    FindFunctionsVisitor(const codesense::parser::INodeInfo* info, const ITypeProvider* typeProvider);
    static std::vector<NodeReference> FindReferences(FileSequence files, const ITypeProvider* typeProvider,
                                                     const codesense::parser::INodeInfo* info);

    void VisitFunctionDecl(syntax::ast::FunctionDecl& x) override;
    void VisitDirectFcnCall(syntax::ast::DirectFcnCall& x) override;
    void VisitStringLiteral(syntax::ast::StringLiteral& x) override;
    void VisitPHPDocBlock(syntax::PHPDocBlock& x) override;

private:
    void TestCall(const syntax::ast::DirectFcnCall& call);
};

class FindGlobalConstVisitor final : public FindAliasedReferenceVisitor {
public:
    FindGlobalConstVisitor(const codesense::parser::INodeInfo* info, const ITypeProvider* typeProvider);
    static std::vector<NodeReference> FindReferences(FileSequence files, const ITypeProvider* typeProvider,
                                                     const codesense::parser::INodeInfo* info);

    void VisitGlobalConstUse(syntax::ast::GlobalConstUse& x) override;
    void VisitGlobalConstantDecl(syntax::ast::GlobalConstantDecl& x) override;
    void VisitDirectFcnCall(syntax::ast::DirectFcnCall& x) override;
    void VisitPseudoConstUse(syntax::ast::PseudoConstUse& x) override;
    void VisitPrimitiveTypeRef(syntax::ast::PrimitiveTypeRef& x) override;
    void VisitPHPDocBlock(syntax::PHPDocBlock& x) override;

private:
    class DocFactory;
    void TestConstantCall(syntax::ast::DirectFcnCall& call);
    /// "null" or "false" as the searched name.
    bool IsSearchedKeyword(std::u16string_view name) const;
    void VisitDocIdentifier(std::u16string_view text, syntax::Span span);

    const syntax::PHPDocBlock* currentDocBlock_ = nullptr;
};

} // namespace quorvale::php::refactoring::visitors

#include "refactoring/visitors/WalkCallChain.inl"
