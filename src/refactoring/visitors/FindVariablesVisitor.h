// The finders of variables (local, global, `$this`) and of the named
// arguments that pass a parameter.
#pragma once

#include "refactoring/visitors/FindReferenceVisitor.h"

namespace quorvale::php::syntax {
class PHPDocBlock;
}
namespace quorvale::php::ast::docblock {
class IDocBlock;
}

namespace quorvale::php::refactoring::visitors {

class FindVariablesVisitor final : public FindReferenceVisitor {
public:
    /// A null node info fails naming "INodeInfo"; a local variable without a
    /// scope fails with an argument error.
    FindVariablesVisitor(const codesense::parser::INodeInfo* info, const ITypeProvider* typeProvider);
    static std::vector<NodeReference> FindReferences(FileSequence files, const ITypeProvider* typeProvider,
                                                     const codesense::parser::INodeInfo* info);

    /// The two halves of a local search: the occurrences inside the scope,
    /// and the named arguments of the scope's parameter (none when the scope
    /// is no function or method, or the name is no parameter of it).
    static std::vector<NodeReference> FindInScope(const ITypeProvider* typeProvider,
                                                  const codesense::parser::INodeInfo* info);
    static std::vector<NodeReference> FindNamedArguments(FileSequence files, const ITypeProvider* typeProvider,
                                                         const codesense::parser::INodeInfo* info);

    /// Whether a variable of that name at the walk's point is the searched one.
    bool IsMatch(const syntax::VariableName& name) const;

    void VisitDirectVarUse(syntax::ast::DirectVarUse& x) override;
    void VisitIndirectVarUse(syntax::ast::IndirectVarUse& x) override;
    void VisitStaticVarDecl(syntax::ast::StaticVarDecl& x) override;
    void VisitFormalParam(syntax::ast::FormalParam& x) override;
    void VisitItemUse(syntax::ast::ItemUse& x) override;
    void VisitLambdaFunctionExpr(syntax::ast::LambdaFunctionExpr& x) override;
    void VisitFunctionDecl(syntax::ast::FunctionDecl& x) override;
    void VisitMethodDecl(syntax::ast::MethodDecl& x) override;
    void VisitPHPDocBlock(syntax::PHPDocBlock& x) override;

private:
    class DocFactory;
    bool IsGlobalElement() const noexcept;
    bool IsLocalElement() const noexcept;
    bool NameEquals(std::u16string_view name) const noexcept { return name == name_; }
    /// The routine's own doc comment: `@param`, `@assert`, `@global` and
    /// conditional return types.
    void VisitOwnDocComment(const syntax::ast::LangElement& routine);

    const codesense::parser::INodeInfo* info_;
    std::u16string name_;
};

/// The named arguments `f(name: ...)` that pass one parameter of a function
/// or method, in calls, static calls and `new`.
class FindNamedArgumentVisitor final : public FindReferenceVisitor {
public:
    /// A null routine fails naming "targetFn".
    FindNamedArgumentVisitor(const syntax::ast::LangElement* targetFn, std::u16string parameterName,
                             const ITypeProvider* typeProvider);

    MatchKind IsMatch(const syntax::ast::LangElement& call, const syntax::ast::LangElement& targetFn) const;

    void VisitActualParam(syntax::ast::ActualParam& x) override;

private:
    MatchKind MatchesConstructor(const syntax::ast::NewEx& created, const QualifiedName& declaring) const;

    const syntax::ast::LangElement* target_;
    std::u16string parameter_;
};

} // namespace quorvale::php::refactoring::visitors
