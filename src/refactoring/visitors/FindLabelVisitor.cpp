/*
 * Finds a label and the `goto` statements that jump to it by comparing names during one walk.
 * FindReferences checks the element and its file first, then walks either the routine that is the
 * scope or the file's global code.
 */
#include "refactoring/visitors/FindLabelVisitor.h"

#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"

namespace quorvale::php::refactoring::visitors {

using namespace syntax::ast;
using syntax::Span;

FindLabelVisitor::FindLabelVisitor(const codesense::parser::INodeInfo& element, const ITypeProvider* typeProvider)
    : RoutineScopedVisitor(typeProvider), scope_(element.Scope()),
      name_(element.ElementName() ? *element.ElementName() : std::u16string()) {}

std::vector<NodeReference> FindLabelVisitor::FindReferences(FileSequence, const ITypeProvider* typeProvider,
                                                            const codesense::parser::INodeInfo* element) {
    if (!element)
        throw ArgumentNullException("INodeInfo");
    std::shared_ptr<const nodes::GlobalCodeNode> file = FileOf(*element);
    if (!file)
        throw ArgumentException("element", "The element has no file.");
    FindLabelVisitor visitor(*element, typeProvider);
    // With global code or nothing as the scope, SkipsRoutine turns away each routine met in the
    // file, so a label of the same name inside a function is not mixed in.
    if (visitor.scope_ && !NodeCast<GlobalCode>(visitor.scope_))
        visitor.VisitScope(visitor.scope_, file);
    else
        visitor.VisitFileInfo(file);
    return visitor.AsList();
}

void FindLabelVisitor::VisitLabelStmt(LabelStmt& x) {
    // Names are compared with their case, and the label is the declaration among the results.
    if (x.Name() == name_ && x.LabelSpan().IsValid())
        AddReference(x.LabelSpan(), &x, MatchKind::Definite, true);
}

void FindLabelVisitor::VisitGotoStmt(GotoStmt& x) {
    if (x.LabelName() == name_ && x.LabelStart() >= 0)
        AddReference(Span(x.LabelStart(), static_cast<int32_t>(x.LabelName().size())), &x, MatchKind::Definite);
}

} // namespace quorvale::php::refactoring::visitors
