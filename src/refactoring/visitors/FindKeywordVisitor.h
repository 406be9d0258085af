// The keywords of one construct: the loop or switch a `break` leaves, the
// branches of an `if` chain, the parts of a `try`, a routine's `return`s and
// `yield`s, and every `echo` written with the keyword.
#pragma once

#include "refactoring/visitors/RoutineScopedVisitor.h"

#include <string>
#include <string_view>

namespace quorvale::php::refactoring::visitors {

class FindKeywordVisitor final : public RoutineScopedVisitor {
public:
    /// A null element fails naming "INodeInfo". With a scope only the scope
    /// is walked; without one, every file in order.
    static std::vector<NodeReference> FindReferences(FileSequence files, const ITypeProvider* typeProvider,
                                                     const codesense::parser::INodeInfo* element);

    void VisitForStmt(syntax::ast::ForStmt& x) override;
    void VisitForeachStmt(syntax::ast::ForeachStmt& x) override;
    void VisitWhileStmt(syntax::ast::WhileStmt& x) override;
    void VisitSwitchStmt(syntax::ast::SwitchStmt& x) override;
    void VisitCaseItem(syntax::ast::CaseItem& x) override;
    void VisitDefaultItem(syntax::ast::DefaultItem& x) override;
    void VisitJumpStmt(syntax::ast::JumpStmt& x) override;
    void VisitTryStmt(syntax::ast::TryStmt& x) override;
    void VisitCatchItem(syntax::ast::CatchItem& x) override;
    void VisitFinallyItem(syntax::ast::FinallyItem& x) override;
    void VisitIfStmt(syntax::ast::IfStmt& x) override;
    void VisitYieldEx(syntax::ast::YieldEx& x) override;
    void VisitYieldFromEx(syntax::ast::YieldFromEx& x) override;
    void VisitEchoStmt(syntax::ast::EchoStmt& x) override;

private:
    enum class Group { None, Jump, Return, Switch, Try, If, Yield, Echo };

    FindKeywordVisitor(const codesense::parser::INodeInfo& element, const ITypeProvider* typeProvider);

    bool IsScope(const syntax::ast::LangElement& element) const noexcept { return &element == scope_; }
    /// A routine other than the scope is skipped whole when the search has a scope.
    bool SkipsRoutine(const syntax::ast::LangElement& routine) const noexcept override {
        return scope_ && !IsScope(routine);
    }
    /// A loop other than the scope is skipped whole for `break`/`continue`.
    bool SkipsLoop(const syntax::ast::LangElement& loop) const noexcept {
        return group_ == Group::Jump && !IsScope(loop);
    }
    /// The keyword at `start`; a negative start fails naming "start".
    void AddKeyword(int32_t start, std::u16string_view keyword, const syntax::ast::LangElement* element);
    void AddClosingKeyword(const syntax::ast::Statement* body, syntax::Tokens closing,
                           const syntax::ast::LangElement* element);
    void AddBranchKeywords(const syntax::ast::IfStmt& x);

    const syntax::ast::LangElement* scope_;
    Group group_ = Group::None;
    bool break_ = false;
};

/// Registers the keyword and label searches with `RefactoringFactory`.
void RegisterKeywordAndLabelSearches();

} // namespace quorvale::php::refactoring::visitors
