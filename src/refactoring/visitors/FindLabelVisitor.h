// A label's declaration and its `goto`s, within one routine (or the file's
// global code).
#pragma once

#include "refactoring/visitors/RoutineScopedVisitor.h"

#include <string>

namespace quorvale::php::refactoring::visitors {

class FindLabelVisitor final : public RoutineScopedVisitor {
public:
    /// Walks the element's scope, or without one the tree of the element's
    /// file; `files` are not used. An element without a file fails with an
    /// argument error naming "element".
    static std::vector<NodeReference> FindReferences(FileSequence files, const ITypeProvider* typeProvider,
                                                     const codesense::parser::INodeInfo* element);

    void VisitLabelStmt(syntax::ast::LabelStmt& x) override;
    void VisitGotoStmt(syntax::ast::GotoStmt& x) override;

private:
    FindLabelVisitor(const codesense::parser::INodeInfo& element, const ITypeProvider* typeProvider);

    /// Labels are local to their routine: every other routine is skipped.
    bool SkipsRoutine(const syntax::ast::LangElement& routine) const noexcept override { return &routine != scope_; }

    const syntax::ast::LangElement* scope_;
    std::u16string name_;
};

} // namespace quorvale::php::refactoring::visitors
