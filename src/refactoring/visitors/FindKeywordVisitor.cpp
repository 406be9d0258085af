/*
 * Collects the keywords that belong with a given one, such as a loop's `for` and `endfor` with the
 * `break` that leaves it. FindReferences builds the visitor from the element: its word picks a
 * group, and its scope is the construct or routine to search. It then walks that scope, one file
 * or all files. The Visit methods test the group, and many also the scope, before recording a
 * keyword, and mostly go on to the base class so that nested nodes are reached. Group and scope
 * are set in the constructor and only read during the walk.
 */
#include "refactoring/visitors/FindKeywordVisitor.h"

#include "refactoring/RefactoringFacts.h"
#include "refactoring/RefactoringFactory.h"
#include "refactoring/helpers/AstUtils.h"
#include "refactoring/helpers/NameUtils.h"
#include "refactoring/visitors/FindLabelVisitor.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"

namespace quorvale::php::refactoring::visitors {

using namespace syntax::ast;
using helpers::AstUtils;
using syntax::Span;
using syntax::Tokens;

FindKeywordVisitor::FindKeywordVisitor(const codesense::parser::INodeInfo& element, const ITypeProvider* typeProvider)
    : RoutineScopedVisitor(typeProvider), scope_(element.Scope()) {
    // An element without a name becomes the empty word, which fits no group below.
    const std::u16string_view word = element.ElementName() ? std::u16string_view(*element.ElementName()) : u"";
    // These words are compared exactly as spelled; only `echo` is matched in any letter case. A
    // word that matches nothing leaves the group at None.
    if (word == u"break" || word == u"continue")
        group_ = Group::Jump;
    else if (word == u"return")
        group_ = Group::Return;
    else if (word == u"case" || word == u"default")
        group_ = Group::Switch;
    else if (word == u"try" || word == u"catch" || word == u"finally")
        group_ = Group::Try;
    else if (word == u"if" || word == u"elseif" || word == u"else" || word == u"endif")
        group_ = Group::If;
    else if (word == u"yield")
        group_ = Group::Yield;
    else if (helpers::NameUtils::EqualsIgnoringCase(word, u"echo"))
        group_ = Group::Echo;
    // `break` and `continue` share the Jump group, but only `break` takes a switch as its target,
    // so VisitSwitchStmt needs to tell them apart.
    break_ = word == u"break";
}

std::vector<NodeReference> FindKeywordVisitor::FindReferences(FileSequence files, const ITypeProvider* typeProvider,
                                                              const codesense::parser::INodeInfo* element) {
    if (!element)
        throw ArgumentNullException("INodeInfo");
    FindKeywordVisitor visitor(*element, typeProvider);
    // Stops before any tree is walked, since no Visit method records anything for this group.
    if (visitor.group_ == Group::None)
        return {};
    if (NodeCast<GlobalCode>(visitor.scope_))
        // The `return`s of global code: the whole file, its routines skipped.
        visitor.VisitFileInfo(FileOf(*element));
    else if (visitor.scope_)
        visitor.VisitScope(visitor.scope_, FileOf(*element));
    else
        for (const auto& file : files)
            visitor.VisitFileInfo(file);
    return visitor.AsList();
}

void FindKeywordVisitor::AddKeyword(int32_t start, std::u16string_view keyword, const LangElement* element) {
    if (start < 0)
        throw ArgumentOutOfRangeException("start");
    // The length comes from the word and not from the node, whose span covers the whole construct:
    // `foreach` at 10 gives a span of start 10 and length 7.
    AddReference(Span(start, static_cast<int32_t>(keyword.size())), element, MatchKind::Definite);
}

void FindKeywordVisitor::AddClosingKeyword(const Statement* body, Tokens closing, const LangElement* element) {
    // The span is filled only for the colon form, as in `for (...): ... endfor;`. A body in braces
    // has no closing keyword, so nothing is added.
    Span span;
    if (RefactoringFacts::IsColonBlock(body, closing, span))
        AddReference(span, element, MatchKind::Definite);
}

// Loops and switches: the construct a `break` or `continue` leaves.

void FindKeywordVisitor::VisitForStmt(ForStmt& x) {
    if (SkipsLoop(x))
        return;
    // Once SkipsLoop has let the loop through, a jump search can only be at its own scope, so the
    // group alone decides. Other searches walk the loop without reporting it.
    const bool own = group_ == Group::Jump;
    if (own)
        AddKeyword(x.Span().Start(), u"for", &x);
    FindReferenceVisitor::VisitForStmt(x);
    // Comes after the walk, so the closing keyword is recorded behind the jumps found in the body.
    if (own)
        AddClosingKeyword(x.Body(), Tokens::T_ENDFOR, &x);
}

void FindKeywordVisitor::VisitForeachStmt(ForeachStmt& x) {
    if (SkipsLoop(x))
        return;
    const bool own = group_ == Group::Jump;
    if (own)
        AddKeyword(x.Span().Start(), u"foreach", &x);
    FindReferenceVisitor::VisitForeachStmt(x);
    if (own)
        AddClosingKeyword(x.Body(), Tokens::T_ENDFOREACH, &x);
}

void FindKeywordVisitor::VisitWhileStmt(WhileStmt& x) {
    if (SkipsLoop(x))
        return;
    const bool own = group_ == Group::Jump;
    const Span keyword = x.WhileKeywordSpan();
    if (own) {
        // A `do` loop begins with `do` and has its `while` after the body, so that `while` is
        // recorded only after the walk. In a plain loop `while` comes first; the start of the
        // statement serves when the keyword's own span is not valid.
        if (x.LoopKind() == WhileStmt::Type::Do)
            AddKeyword(x.Span().Start(), u"do", &x);
        else
            AddKeyword(keyword.IsValid() ? keyword.Start() : x.Span().Start(), u"while", &x);
    }
    FindReferenceVisitor::VisitWhileStmt(x);
    if (own) {
        if (x.LoopKind() == WhileStmt::Type::Do && keyword.IsValid())
            AddKeyword(keyword.Start(), u"while", &x);
        AddClosingKeyword(x.Body(), Tokens::T_ENDWHILE, &x);
    }
}

void FindKeywordVisitor::VisitSwitchStmt(SwitchStmt& x) {
    const bool own = break_ && IsScope(x);
    // A `break` inside another switch leaves that switch.
    if (break_ && !own)
        return;
    if (own)
        AddKeyword(x.Span().Start(), u"switch", &x);
    FindReferenceVisitor::VisitSwitchStmt(x);
    Span closing;
    if (own && RefactoringFacts::IsColonBlock(&x, closing))
        AddReference(closing, &x, MatchKind::Definite);
}

void FindKeywordVisitor::VisitCaseItem(CaseItem& x) {
    // Comparing the parent with the scope keeps out the items of a nested switch, which is still
    // walked.
    if (group_ == Group::Switch && x.ContainingElement() == scope_)
        AddKeyword(x.Span().Start(), u"case", &x);
    FindReferenceVisitor::VisitCaseItem(x);
}

void FindKeywordVisitor::VisitDefaultItem(DefaultItem& x) {
    if (group_ == Group::Switch && x.ContainingElement() == scope_)
        AddKeyword(x.Span().Start(), u"default", &x);
    FindReferenceVisitor::VisitDefaultItem(x);
}

void FindKeywordVisitor::VisitJumpStmt(JumpStmt& x) {
    switch (x.Type()) {
    case JumpStmt::Types::Return:
        if (group_ == Group::Return)
            AddKeyword(x.Span().Start(), u"return", &x);
        break;
    case JumpStmt::Types::Break:
    case JumpStmt::Types::Continue: {
        if (group_ != Group::Jump)
            break;
        // `break 2` leaves another construct than the one searched.
        const auto* level = NodeCast<LongIntLiteral>(x.Expression());
        // A plain `break` has no level and `break 1` means the same, so both count; `break 2`
        // gives a level of 2 and is passed over.
        if (!level || level->Value() == 1)
            AddKeyword(x.Span().Start(), x.Type() == JumpStmt::Types::Break ? u"break" : u"continue", &x);
        break;
    }
    }
    // The operand is walked whatever the kind of jump, so a yield search finds the `yield` in
    // `return yield $x;`.
    FindReferenceVisitor::VisitJumpStmt(x);
}

// Try statements.

void FindKeywordVisitor::VisitTryStmt(TryStmt& x) {
    // A nested `try` fails the scope test but is still walked; its `catch` and `finally` parts are
    // then refused because their parent is not the scope.
    if (group_ == Group::Try && IsScope(x))
        AddKeyword(x.Span().Start(), u"try", &x);
    FindReferenceVisitor::VisitTryStmt(x);
}

void FindKeywordVisitor::VisitCatchItem(CatchItem& x) {
    // Without the test for a null scope, an item that has no parent would equal a missing scope
    // and be reported.
    if (group_ == Group::Try && scope_ && x.ContainingElement() == scope_)
        AddKeyword(x.Span().Start(), u"catch", &x);
    FindReferenceVisitor::VisitCatchItem(x);
}

void FindKeywordVisitor::VisitFinallyItem(FinallyItem& x) {
    if (group_ == Group::Try && scope_ && x.ContainingElement() == scope_)
        AddKeyword(x.Span().Start(), u"finally", &x);
    FindReferenceVisitor::VisitFinallyItem(x);
}

// If chains.

void FindKeywordVisitor::AddBranchKeywords(const IfStmt& x) {
    // Goes along the linked branches: the first is `if`, a later one without a condition is
    // `else`, and the others are `elseif`. Each reference carries the statement it was found in as
    // its element.
    const ConditionalStmt* last = nullptr;
    for (const ConditionalStmt* branch = x.Conditions(); branch; branch = branch->Next()) {
        const std::u16string_view keyword = branch == x.Conditions() ? u"if"
                                            : !branch->Condition()   ? u"else"
                                                                     : u"elseif";
        AddKeyword(branch->Span().Start(), keyword, &x);
        last = branch;
    }
    if (!last)
        return;
    // `else if` continues the chain with the inner statement's branches.
    if (auto* inner = NodeCast<IfStmt>(last->Statement()); inner && !last->Condition() && last != x.Conditions()) {
        // For `if (a) {} else if (b) {}` the outer statement has recorded `if` and `else`, and
        // this call adds the second `if`. Returning afterwards leaves the closing keyword to the
        // innermost statement.
        AddBranchKeywords(*inner);
        return;
    }
    // `endif` ends the body of the last branch, so only that body is tested.
    AddClosingKeyword(last->Statement(), Tokens::T_ENDIF, &x);
}

void FindKeywordVisitor::VisitIfStmt(IfStmt& x) {
    if (group_ == Group::If && IsScope(x)) {
        AddBranchKeywords(x);
        // The chain is complete here, and the `if` statements nested in its bodies are not part of
        // it, so the bodies are not walked.
        return;
    }
    FindReferenceVisitor::VisitIfStmt(x);
}

// Expressions and echo.

void FindKeywordVisitor::VisitYieldEx(YieldEx& x) {
    if (group_ == Group::Yield)
        AddKeyword(x.Span().Start(), u"yield", &x);
    FindReferenceVisitor::VisitYieldEx(x);
}

void FindKeywordVisitor::VisitYieldFromEx(YieldFromEx& x) {
    // Only the word `yield` of `yield from` is marked, which gives the same length of 5 as a plain
    // `yield`.
    if (group_ == Group::Yield)
        AddKeyword(x.Span().Start(), u"yield", &x);
    FindReferenceVisitor::VisitYieldFromEx(x);
}

void FindKeywordVisitor::VisitEchoStmt(EchoStmt& x) {
    // Inline HTML is held as an echo node too, but has no keyword to report.
    if (NodeCast<EchoStmt::HtmlCode>(&x))
        return;
    // The root lets IsEchoKeyword tell a written `echo` from an echo node made by other syntax.
    if (group_ == Group::Echo && AstUtils::IsEchoKeyword(x, CurrentRoot()))
        AddKeyword(x.Span().Start(), u"echo", &x);
    FindReferenceVisitor::VisitEchoStmt(x);
}

void RegisterKeywordAndLabelSearches() {
    using NodeKind = ::quorvale::languageserver::protocol::NodeKind;
    RefactoringFactory::Register(NodeKind::Keyword, &FindKeywordVisitor::FindReferences);
    RefactoringFactory::Register(NodeKind::Label, &FindLabelVisitor::FindReferences);
}

} // namespace quorvale::php::refactoring::visitors
