/*
 * Finds what lies at one position of a PHP file: a keyword, label, type, function, member,
 * variable or constant, described by a NodeInfo with its span, name, kind, owning class names and
 * scope element. FindNodeAt starts the walk at the file's root, and the visit overrides test their
 * own name or keyword spans before they let a base visitor descend. They share result_, which is
 * checked on entry and again between steps, so the first hit ends the search. Names are written in
 * the form a reference search can compare, with a declaration and its uses giving the same name
 * and scope wherever possible.
 */
#include "refactoring/visitors/FindNodeVisitor.h"

#include "flow/PhpMemberResolution.h"
#include "nodes/AstHelpers.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/ProjectExtension.h"
#include "parser/CodeSourceUnit.h"
#include "refactoring/RefactoringFacts.h"
#include "refactoring/helpers/AstUtils.h"
#include "refactoring/helpers/NameUtils.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/PHPDocBlockHelper.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"
#include "types/CacheValue.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/MergedFunction.h"
#include "types/NameUtils.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/ProjectInterfaces.h"
#include "types/nodes/TableInterfaces.h"

namespace quorvale::php::refactoring::visitors {

using namespace syntax::ast;
using helpers::AstUtils;
using helpers::NameUtils;
using syntax::QualifiedName;
using syntax::Span;
using syntax::Tokens;
using syntax::VariableName;
using NodeKind = ::quorvale::languageserver::protocol::NodeKind;

namespace {

// The auto deduction needs AstUtils::IsPrivate and IsPrivateParameter to have a single overload
// each; a second one would make these lines ambiguous. Do not confuse them with the flag
// NodeKind::IsPrivate, which the callers combine with Field.
constexpr auto IsPrivate = &AstUtils::IsPrivate;
constexpr auto IsPrivateParameter = &AstUtils::IsPrivateParameter;

std::u16string Text(const syntax::Name& name) {
    return std::u16string(name.View());
}

// A do loop counts too, because it is a WhileStmt of another LoopKind. A switch counts only with
// withSwitch, which VisitJumpStmt sets for break and clears for continue.
bool IsLoop(const LangElement* element, bool withSwitch) {
    return NodeCast<ForStmt>(element) || NodeCast<WhileStmt>(element) || NodeCast<ForeachStmt>(element) ||
           (withSwitch && NodeCast<SwitchStmt>(element));
}

/// The source function-like element behind a table function, or null.
const LangElement* SourceDeclaration(const nodes::tables::ITableFunction& function) {
    // Each step passes null on, so a function that has no node or no element ends as null. The
    // last test keeps out elements that are not function-like, since the caller goes on to read
    // parameters from the result.
    const nodes::IFunctionNode* node = function.AsFunctionNode();
    const nodes::INodeWithElement* withElement = node ? node->AsNodeWithElement() : nullptr;
    const LangElement* element = withElement ? withElement->Element() : nullptr;
    return AstUtils::IsFunctionLike(element) ? element : nullptr;
}

} // namespace

// Returns null when nothing nameable is at the position. With resolveAliases an imported alias is
// reported as the name it stands for; without it the alias itself is the result, flagged IsAlias.
std::shared_ptr<const implementation::NodeInfo>
FindNodeVisitor::FindNodeAt(const std::shared_ptr<const nodes::GlobalCodeNode>& file, int32_t position,
                            const ITypeProvider* typeProvider, bool resolveAliases) {
    if (!file)
        throw ArgumentNullException("GlobalCodeNode");
    FindNodeVisitor visitor(file, position, typeProvider, resolveAliases);
    // The qualified call picks the ContextVisitor version directly, without virtual dispatch. The
    // visitors take mutable nodes, hence the const_cast; an override that wrote to a node would
    // change the tree that the file node owns.
    visitor.ContextVisitor::VisitGlobalCode(const_cast<GlobalCode&>(file->Root()), file.get());
    return std::move(visitor.result_);
}

// Null when the root or its project is missing. TestNamedArgument then gives up, as it cannot look
// up a declaration without tables.
std::shared_ptr<const nodes::tables::ITables> FindNodeVisitor::Tables() const {
    const GlobalCode* root = Root();
    const nodes::project::IProject* project =
        root ? nodes::AstHelpers::GetProject(root->ContainingSourceUnit()) : nullptr;
    return project ? project->Tables() : nullptr;
}

std::shared_ptr<const nodes::project::IProjectLogger> FindNodeVisitor::Logger() const {
    const GlobalCode* root = Root();
    return nodes::ProjectExtension::TryGetProjectLogger(
        root ? nodes::AstHelpers::GetProject(root->ContainingSourceUnit()) : nullptr);
}

// Replaces whatever was found before without a check, so callers test result_ first.
// VisitUseStatement relies on the replacement for its alias.
void FindNodeVisitor::SetResult(Span span, std::u16string name, NodeKind kind, NameList typeNames,
                                const LangElement* scope) {
    result_ = std::make_shared<const NodeInfo>(file_, scope, std::move(name), std::move(typeNames), kind, span);
}

// An import holds for its namespace, or for the whole file when the code is in none. Two aliases
// of one name in different namespaces therefore get different scopes.
const LangElement* FindNodeVisitor::AliasScope() const {
    if (CurrentNamespace())
        return CurrentNamespace();
    return Root();
}

// Outside a class the list is empty; a list with one empty name would look like an owner.
ContextVisitor::NameList FindNodeVisitor::OwnClass() const {
    QualifiedName name = CurrentTypeName();
    if (name.Name().View().empty() && name.Namespaces().empty())
        return {};
    return {std::move(name)};
}

// True means that the caller should stop, either because this keyword was hit or because a result
// already existed. The existing result is tested before the start, so a negative start throws only
// while the search is still open. Only the keyword's length matters, not its spelling in the
// source: `while` at 40 is tested as Span(40, 5).
bool FindNodeVisitor::TestKeyword(int32_t start, std::u16string_view keyword, const LangElement* scope) {
    if (result_)
        return true;
    if (start < 0)
        throw ArgumentOutOfRangeException("start");
    const Span span(start, static_cast<int32_t>(keyword.size()));
    if (!IsIn(span))
        return false;
    SetResult(span, std::u16string(keyword), NodeKind::Keyword, {}, scope);
    return true;
}

// Handles the closing word of the alternative syntax, such as `endwhile` in `while ($a): ...
// endwhile;`. IsColonBlock fills the span, so it has to stand before IsIn in the condition.
void FindNodeVisitor::TestColonKeyword(const Statement* body, Tokens closing, const LangElement* scope) {
    Span span;
    if (!result_ && RefactoringFacts::IsColonBlock(body, closing, span) && IsIn(span))
        SetResult(span, std::u16string(syntax::SyntaxFacts::GetTokenText(closing)), NodeKind::Keyword, {}, scope);
}

// Statements with keywords.

void FindNodeVisitor::VisitTryStmt(TryStmt& x) {
    if (result_ || !IsIn(x.Span()))
        return;
    if (!TestKeyword(x.Span().Start(), u"try", &x))
        TreeVisitor::VisitTryStmt(x);
}

void FindNodeVisitor::VisitCatchItem(CatchItem& x) {
    if (result_ || !IsIn(x.Span()))
        return;
    // The scope is the containing element and not the clause itself, so that the clause's keyword
    // is tied to the statement it belongs to. The finally clause, case and default do the same.
    if (!TestKeyword(x.Span().Start(), u"catch", x.ContainingElement()))
        TreeVisitor::VisitCatchItem(x);
}

void FindNodeVisitor::VisitFinallyItem(FinallyItem& x) {
    if (result_ || !IsIn(x.Span()))
        return;
    if (!TestKeyword(x.Span().Start(), u"finally", x.ContainingElement()))
        TreeVisitor::VisitFinallyItem(x);
}

// Tests the keywords of all branches, then the closing `endif`, and descends only if none was hit.
// They share the outermost `if` as scope: in `if ($a) {} else if ($b) {} else {}` the second `if`
// is a statement of its own inside the first one's else, yet its keywords get the first `if`.
void FindNodeVisitor::VisitIfStmt(IfStmt& x) {
    if (result_)
        return;
    // An `else if` belongs to the chain of the outermost `if`.
    const IfStmt* outermost = &x;
    for (;;) {
        auto* parent = NodeCast<IfStmt>(outermost->ContainingElement());
        if (!parent)
            break;
        const ConditionalStmt* last = parent->Conditions();
        while (last && last->Next())
            last = last->Next();
        // Climbs only when this `if` is directly the statement of the parent's final else. In `if
        // ($a) if ($b) {}` the parent's last branch has a condition, so the inner `if` starts its
        // own chain. In `else { if ($b) {} }` the direct container is a block and the cast above
        // has already ended the loop.
        if (!last || last->Condition() || last->Statement() != outermost)
            break;
        outermost = parent;
    }
    const ConditionalStmt* last = nullptr;
    for (ConditionalStmt* branch = x.Conditions(); branch; branch = branch->Next()) {
        // The first branch is always `if`, whatever its condition. After it, a missing condition
        // means `else`. The `if` of a spaced `else if` is not tested here but when the nested
        // statement is visited.
        const std::u16string_view keyword = branch == x.Conditions() ? u"if"
                                            : !branch->Condition()   ? u"else"
                                                                     : u"elseif";
        if (TestKeyword(branch->Span().Start(), keyword, outermost))
            return;
        last = branch;
    }
    // `endif` closes the whole chain once, after the body of its last branch, so only that branch
    // is tested.
    if (last)
        TestColonKeyword(last->Statement(), Tokens::T_ENDIF, outermost);
    if (!result_)
        TreeVisitor::VisitIfStmt(x);
}

void FindNodeVisitor::VisitSwitchStmt(SwitchStmt& x) {
    if (result_)
        return;
    if (TestKeyword(x.Span().Start(), u"switch", &x))
        return;
    // The switch is passed as its own body, because its items are not wrapped in one statement as
    // a loop's body is.
    TestColonKeyword(&x, Tokens::T_ENDSWITCH, &x);
    if (!result_)
        TreeVisitor::VisitSwitchStmt(x);
}

void FindNodeVisitor::VisitCaseItem(CaseItem& x) {
    if (result_ || TestKeyword(x.Span().Start(), u"case", x.ContainingElement()))
        return;
    TreeVisitor::VisitCaseItem(x);
}

void FindNodeVisitor::VisitDefaultItem(DefaultItem& x) {
    if (result_ || TestKeyword(x.Span().Start(), u"default", x.ContainingElement()))
        return;
    TreeVisitor::VisitDefaultItem(x);
}

// Ties return to its routine, or to the file in top-level code, and break or continue to the
// statement the jump leaves. A return whose keyword is not hit goes on to its expression.
void FindNodeVisitor::VisitJumpStmt(JumpStmt& x) {
    if (result_)
        return;
    const int32_t start = x.Span().Start();
    switch (x.Type()) {
    case JumpStmt::Types::Return:
        if (TestKeyword(start, u"return", CurrentRoutine() ? CurrentRoutine() : Root()))
            return;
        break;
    case JumpStmt::Types::Break:
    case JumpStmt::Types::Continue: {
        const bool isBreak = x.Type() == JumpStmt::Types::Break;
        const std::u16string_view keyword = isBreak ? u"break" : u"continue";
        if (start < 0)
            throw ArgumentOutOfRangeException("start");
        // Tested here before the target is worked out, because the climb is needed only for a hit
        // on the keyword. Otherwise the expression is visited below.
        if (!IsIn(Span(start, static_cast<int32_t>(keyword.size()))))
            break;
        int64_t level = 1;
        // `break 2;` gives level 2; without an integer literal the level stays 1. A level below 1
        // has no target and yields no result.
        if (auto* literal = NodeCast<LongIntLiteral>(x.Expression()))
            level = literal->Value();
        if (level < 1)
            return;
        // The element a jump of that level leaves; a function boundary ends the climb.
        const LangElement* target = &x;
        // Each round climbs to the next enclosing loop. For `break 2` in a switch inside a while,
        // the first round stops at the switch and the second at the while. If the nesting runs
        // out, target becomes null and the loop ends.
        for (int64_t i = 0; i < level && target; ++i) {
            const LangElement* at = target->ContainingElement();
            while (at && !IsLoop(at, isBreak) && !AstUtils::IsFunctionLike(at))
                at = at->ContainingElement();
            target = at;
            if (target && AstUtils::IsFunctionLike(target))
                break;
        }
        // Without an enclosing target there is no result. A break that meets a function boundary
        // first keeps that function as its scope, while a continue gives nothing.
        if (!target || (!isBreak && AstUtils::IsFunctionLike(target)))
            return;
        TestKeyword(start, keyword, target);
        return;
    }
    }
    TreeVisitor::VisitJumpStmt(x);
}

// Reports the same kind, name and routine as VisitLabelStmt, so a goto and its label can be
// matched. The routine is null in top-level code. A negative LabelStart gives no result.
void FindNodeVisitor::VisitGotoStmt(GotoStmt& x) {
    const Span span(x.LabelStart(), static_cast<int32_t>(x.LabelName().size()));
    if (!result_ && x.LabelStart() >= 0 && IsIn(span))
        SetResult(span, std::u16string(x.LabelName()), NodeKind::Label, {}, CurrentRoutine());
}

void FindNodeVisitor::VisitLabelStmt(LabelStmt& x) {
    const Span span = x.LabelSpan();
    if (!result_ && IsIn(span))
        SetResult(span, std::u16string(x.Name()), NodeKind::Label, {}, CurrentRoutine());
}

void FindNodeVisitor::VisitWhileStmt(WhileStmt& x) {
    if (result_)
        return;
    const int32_t start = x.Span().Start();
    // A do loop has two keywords, `do` at its start and `while` after the body, and both get the
    // loop as scope. The second is tested only if its span is valid.
    if (x.LoopKind() == WhileStmt::Type::Do) {
        if (TestKeyword(start, u"do", &x))
            return;
        const Span keyword = x.WhileKeywordSpan();
        if (keyword.IsValid() && TestKeyword(keyword.Start(), u"while", &x))
            return;
    } else if (TestKeyword(start, u"while", &x)) {
        return;
    }
    TestColonKeyword(x.Body(), Tokens::T_ENDWHILE, &x);
    if (!result_)
        TreeVisitor::VisitWhileStmt(x);
}

void FindNodeVisitor::VisitForStmt(ForStmt& x) {
    if (result_ || TestKeyword(x.Span().Start(), u"for", &x))
        return;
    TestColonKeyword(x.Body(), Tokens::T_ENDFOR, &x);
    if (!result_)
        TreeVisitor::VisitForStmt(x);
}

void FindNodeVisitor::VisitForeachStmt(ForeachStmt& x) {
    if (result_ || TestKeyword(x.Span().Start(), u"foreach", &x))
        return;
    TestColonKeyword(x.Body(), Tokens::T_ENDFOREACH, &x);
    if (!result_)
        TreeVisitor::VisitForeachStmt(x);
}

bool FindNodeVisitor::IsEchoKeyword(const EchoStmt& x) const {
    return AstUtils::IsEchoKeyword(x, Root());
}

void FindNodeVisitor::VisitEchoStmt(EchoStmt& x) {
    // Inline HTML is modelled as an echo statement but has no keyword or name to find.
    if (result_ || NodeCast<EchoStmt::HtmlCode>(&x))
        return;
    // An echo can also be written `<?=`, where the word is not in the source, so the helper has to
    // confirm it first. The keyword gets no scope.
    if (IsEchoKeyword(x) && TestKeyword(x.Span().Start(), u"echo", nullptr))
        return;
    TreeVisitor::VisitEchoStmt(x);
}

void FindNodeVisitor::VisitYieldEx(YieldEx& x) {
    if (result_ || TestKeyword(x.Span().Start(), u"yield", CurrentRoutine()))
        return;
    TreeVisitor::VisitYieldEx(x);
}

void FindNodeVisitor::VisitYieldFromEx(YieldFromEx& x) {
    // Only the word `yield` is tested, under the same name as a plain yield, so both forms count
    // as one keyword of the routine.
    if (result_ || TestKeyword(x.Span().Start(), u"yield", CurrentRoutine()))
        return;
    TreeVisitor::VisitYieldFromEx(x);
}

// Declarations.

void FindNodeVisitor::VisitGlobalConstDeclList(GlobalConstDeclList& x) {
    if (result_)
        return;
    VisitPHPDoc(syntax::PHPDocBlockHelper::GetPHPDoc(&x), &x);
    if (!result_)
        TreeVisitor::VisitGlobalConstDeclList(x);
}

void FindNodeVisitor::VisitGlobalConstantDecl(GlobalConstantDecl& x) {
    if (result_)
        return;
    const Span span = x.NameSpan();
    if (IsIn(span)) {
        // The declared name is given its namespace, so `const A = 1;` in namespace N is reported
        // as A of N. Uses are reported by their resolved name, and the two must agree.
        const QualifiedName name =
            controlflow::NameUtils::MakeQualifiedName(syntax::Name(x.Name().View()), CurrentNamespace());
        SetResult(span, name.ToString(), NodeKind::Constant);
        return;
    }
    TreeVisitor::VisitGlobalConstantDecl(x);
}

void FindNodeVisitor::VisitUseStatement(UseStatement& x) {
    if (result_ || !IsIn(x.Span()))
        return;
    // The kind is fixed once for the whole statement and applies to the names and aliases of all
    // its items. A kind outside the three throws.
    NodeKind kind;
    switch (x.Kind()) {
    case syntax::AliasKind::Type:
        kind = NodeKind::Type;
        break;
    case syntax::AliasKind::Function:
        kind = NodeKind::Function;
        break;
    case syntax::AliasKind::Constant:
        kind = NodeKind::Constant;
        break;
    default:
        throw ArgumentException("aliasKind");
    }
    const auto visitSimple = [&](const SimpleUse& use) {
        const Span nameSpan = use.Name().Span();
        if (IsIn(nameSpan))
            SetResult(nameSpan, use.Name().QualifiedName().ToString(), kind);
        // The alias test comes second and replaces what the name gave.
        const Span aliasSpan = use.Alias().Span();
        if (use.Alias().HasValue() && IsIn(aliasSpan)) {
            // For `use A\B as C;` with the position on C, the result is `A\B` when aliases are
            // resolved. Otherwise it is `C` with IsAlias, limited to the namespace or file where
            // the import holds.
            if (resolveAliases_)
                SetResult(aliasSpan, use.Name().QualifiedName().ToString(), kind);
            else
                SetResult(aliasSpan, Text(use.Alias().Name()), kind | NodeKind::IsAlias, {}, AliasScope());
        }
    };
    for (UseBase* use : x.Uses()) {
        if (auto* simple = dynamic_cast<SimpleUse*>(use))
            visitSimple(*simple);
        else if (auto* group = dynamic_cast<GroupUse*>(use))
            for (SimpleUse* item : group->Uses())
                if (item)
                    visitSimple(*item);
        if (result_)
            return;
    }
}

void FindNodeVisitor::VisitTypeDecl(TypeDecl& x) {
    // Only the end is checked. A position before the type's start must still get through, because
    // its doc comment stands there.
    if (result_ || position_ >= LangElement::ResolveEnd(&x))
        return;
    // A position inside the doc block is decided by the block alone. Even when nothing is found in
    // it, the declaration is not searched.
    if (auto* doc = syntax::PHPDocBlockHelper::GetPHPDoc(&x)) {
        auto* block = dynamic_cast<const LangElement*>(doc);
        if (block && IsIn(block->Span())) {
            VisitPHPDoc(doc, &x);
            return;
        }
    }
    // An anonymous class is not a NamedTypeDecl and so has no name to hit; its members are still
    // searched below.
    if (auto* named = NodeCast<NamedTypeDecl>(&x); named && IsIn(named->Name().Span())) {
        SetResult(named->Name().Span(), x.QualifiedName().ToString(), NodeKind::Type);
        return;
    }
    // The type after the colon in `enum Suit: string` is visited here by itself, before the base
    // visitor takes the members.
    if (TypeRef* backing = AstExtensions::GetEnumBackingType(x))
        VisitElement(backing);
    if (!result_)
        ContextVisitor::VisitTypeDecl(x);
}

void FindNodeVisitor::VisitMethodDecl(MethodDecl& x) {
    if (result_)
        return;
    const Span span = x.Span();
    // Attributes and the doc block stand before the method's span, so a position there is looked
    // for only in them, and the body is skipped.
    if (position_ < span.Start()) {
        VisitAttributes(x);
        if (!result_)
            VisitPHPDoc(syntax::PHPDocBlockHelper::GetPHPDoc(&x), &x);
        return;
    }
    const Span name = x.NameReference().Span();
    if (IsIn(name)) {
        // Unlike fields, methods carry no IsPrivate flag. Code that needs a method's visibility
        // has to find it elsewhere.
        SetResult(name, Text(x.Name()), NodeKind::Method, OwnClass());
        return;
    }
    if (IsIn(span))
        ContextVisitor::VisitMethodDecl(x);
}

void FindNodeVisitor::VisitFunctionDecl(FunctionDecl& x) {
    if (result_)
        return;
    // The doc block comes before the span test, because it lies outside the function's span and
    // would otherwise be cut off.
    VisitPHPDoc(syntax::PHPDocBlockHelper::GetPHPDoc(&x), &x);
    if (result_ || !IsIn(x.Span()))
        return;
    const Span name = x.Name().Span();
    if (IsIn(name)) {
        const QualifiedName qualified = controlflow::NameUtils::MakeQualifiedName(x.Name().Name(), CurrentNamespace());
        SetResult(name, qualified.ToString(), NodeKind::Function);
        return;
    }
    ContextVisitor::VisitFunctionDecl(x);
}

void FindNodeVisitor::VisitFormalParam(FormalParam& x) {
    if (result_)
        return;
    const Span name = x.NameSpan();
    if (IsIn(name)) {
        // A promoted constructor parameter is also a property. In `__construct(private int $id)`
        // the result for `id` is a private field of the class; in `f(int $id)` it is a local
        // variable of the routine.
        if (x.IsConstructorProperty())
            SetResult(name, std::u16string(x.Name().View()),
                      IsPrivateParameter(x) ? NodeKind::Field | NodeKind::IsPrivate : NodeKind::Field, OwnClass());
        else
            SetResult(name, std::u16string(x.Name().View()), NodeKind::LocalVariable, {}, CurrentRoutine());
        return;
    }
    ContextVisitor::VisitFormalParam(x);
}

void FindNodeVisitor::VisitPropertyDecl(PropertyDecl& x) {
    if (result_)
        return;
    const Span name = x.Name().Span();
    if (IsIn(name)) {
        SetResult(name, std::u16string(x.Name().Name().View()),
                  IsPrivate(x.Modifiers()) ? NodeKind::Field | NodeKind::IsPrivate : NodeKind::Field, OwnClass());
        return;
    }
    ContextVisitor::VisitPropertyDecl(x);
}

void FindNodeVisitor::VisitPropertyHookDecl(PropertyHookDecl& x) {
    if (result_)
        return;
    VisitPHPDoc(syntax::PHPDocBlockHelper::GetPHPDoc(&x), &x);
    if (!result_)
        ContextVisitor::VisitPropertyHookDecl(x);
}

void FindNodeVisitor::VisitFieldDeclList(FieldDeclList& x) {
    if (result_)
        return;
    VisitPHPDoc(syntax::PHPDocBlockHelper::GetPHPDoc(&x), &x);
    if (!result_)
        ContextVisitor::VisitFieldDeclList(x);
}

void FindNodeVisitor::VisitFieldDecl(FieldDecl& x) {
    if (result_)
        return;
    const Span name = x.NameSpan();
    if (IsIn(name)) {
        // In `private $a, $b;` the modifiers belong to the list and not to each field, so privacy
        // is read from the containing list. A field without such a list counts as not private.
        auto* list = NodeCast<FieldDeclList>(x.ContainingElement());
        const bool isPrivate = list && IsPrivate(list->Modifiers());
        SetResult(name, std::u16string(x.Name().View()),
                  isPrivate ? NodeKind::Field | NodeKind::IsPrivate : NodeKind::Field, OwnClass());
        return;
    }
    TreeVisitor::VisitFieldDecl(x);
}

void FindNodeVisitor::VisitConstDeclList(ConstDeclList& x) {
    if (result_)
        return;
    VisitPHPDoc(syntax::PHPDocBlockHelper::GetPHPDoc(&x), &x);
    if (!result_)
        ContextVisitor::VisitConstDeclList(x);
}

void FindNodeVisitor::VisitClassConstantDecl(ClassConstantDecl& x) {
    if (result_ || !IsIn(x.Span()))
        return;
    const Span name = x.NameSpan();
    if (IsIn(name)) {
        SetResult(name, std::u16string(x.Name().View()), NodeKind::ClassConstant, OwnClass());
        return;
    }
    TreeVisitor::VisitClassConstantDecl(x);
}

void FindNodeVisitor::VisitEnumCaseDecl(EnumCaseDecl& x) {
    if (result_)
        return;
    const Span name = x.Name().Span();
    if (IsIn(name)) {
        // Enum cases share the kind ClassConstant, because `Suit::Hearts` is written just like a
        // constant use and VisitDirectClassConstUse reports that kind.
        SetResult(name, Text(x.Name().Name()), NodeKind::ClassConstant, OwnClass());
        return;
    }
    TreeVisitor::VisitEnumCaseDecl(x);
}

// Tests the names inside the adaptation block first and leaves the trait names and the doc block
// for the end. A method name in an adaptation belongs to the trait, while a new name given by `as`
// belongs to the class that uses it.
void FindNodeVisitor::VisitTraitsUse(TraitsUse& x) {
    if (result_)
        return;
    const auto traits = x.TraitsList();
    if (TraitAdaptationBlock* block = x.TraitAdaptationBlock())
        for (TraitsUse::TraitAdaptation* adaptation : block->Adaptations()) {
            if (!adaptation)
                continue;
            const TraitsUse::TraitMethodRef& method = adaptation->TraitMethod();
            // A method written without its trait belongs to the only trait listed, as in `use T {
            // foo as bar; }`. With two or more traits the owner is open, so the trait stays null
            // and the name is not reported.
            const TypeRef* trait = method.Trait ? method.Trait : traits.size() == 1 ? traits.front() : nullptr;
            if (trait && IsIn(method.Name.Span())) {
                NameList owner;
                if (std::optional<QualifiedName> name = trait->QualifiedName())
                    owner.push_back(*name);
                SetResult(method.Name.Span(), Text(method.Name.Name()), NodeKind::Method, std::move(owner));
                return;
            }
            if (auto* precedence = dynamic_cast<TraitsUse::TraitAdaptationPrecedence*>(adaptation)) {
                for (TypeRef* instead : precedence->InsteadOf())
                    if (instead && IsIn(instead->Span()))
                        if (std::optional<QualifiedName> name = instead->QualifiedName()) {
                            SetResult(instead->Span(), name->ToString(), NodeKind::Type, OwnClass());
                            return;
                        }
            } else if (auto* alias = dynamic_cast<TraitsUse::TraitAdaptationAlias*>(adaptation)) {
                // `foo as protected;` changes only the visibility and has no new name, hence the
                // HasValue test.
                if (alias->NewName().HasValue() && IsIn(alias->NewName().Span())) {
                    SetResult(alias->NewName().Span(), Text(alias->NewName().Name()), NodeKind::Method, OwnClass());
                    return;
                }
            }
        }
    TreeVisitor::VisitTraitsUse(x);
    if (!result_)
        VisitPHPDoc(syntax::PHPDocBlockHelper::GetPHPDoc(&x), &x);
}

void FindNodeVisitor::VisitAttribute(AttributeElement& x) {
    if (result_)
        return;
    const StringLiteral* literal = nullptr;
    // The string names a method of the current class, so this applies only inside a type.
    // IsDataProviderAttribute sets the literal, which must not be read before that call has
    // returned true.
    if (CurrentType() && IsDataProviderAttribute(x, literal) && IsIn(literal->Span())) {
        SetResult(literal->Span(), literal->ToString(), NodeKind::Method, OwnClass());
        return;
    }
    TreeVisitor::VisitAttribute(x);
}

// Variables.

void FindNodeVisitor::FindVariableNode(const VariableName& name, Span span) {
    // Finds the scope a variable really lives in by climbing out of closures, then picks field,
    // local or global. The text is moved into the result, so the lookups below read name and not
    // text.
    std::u16string text(name.View());
    if (IsGlobalVariable(name)) {
        SetResult(span, std::move(text), NodeKind::GlobalVariable);
        return;
    }
    const LangElement* scope = CurrentRoutine();
    // In `fn($x) => $x + $y`, `$x` is a parameter and stays with the arrow function, while `$y`
    // climbs because an arrow function captures implicitly. An ordinary closure is left only for
    // names in its use list.
    while (auto* lambda = NodeCast<LambdaFunctionExpr>(scope)) {
        if (AstUtils::FindIndexOfParameter(lambda->Signature().Parameters, name.View()) >= 0) {
            SetResult(span, std::move(text), NodeKind::LocalVariable, {}, lambda);
            return;
        }
        const bool isArrow = NodeCast<ArrowFunctionExpr>(lambda) != nullptr;
        if (!isArrow && AstUtils::FindIndexOfParameter(lambda->UseVariables(), name.View()) < 0)
            break; // the variable lives in this closure
        scope = ParentScope(lambda);
        if (!scope) {
            SetResult(span, std::move(text), NodeKind::GlobalVariable);
            return;
        }
    }
    // Inside a constructor the variable of a promoted parameter is reported as the property. Since
    // captures have already been climbed, `$id` in `fn() => $id` within `__construct(private $id)`
    // is a private field too. If the climb stopped at a closure, the name is its own variable and
    // this test is skipped.
    if (CurrentType() && scope && !NodeCast<LambdaFunctionExpr>(scope)) {
        const int32_t index = AstUtils::IndexOfConstructorProperty(scope, name.View());
        if (index >= 0) {
            const FormalParam* parameter = AstUtils::ParametersOf(scope)[static_cast<std::size_t>(index)];
            SetResult(span, std::move(text),
                      IsPrivateParameter(*parameter) ? NodeKind::Field | NodeKind::IsPrivate : NodeKind::Field,
                      OwnClass());
            return;
        }
    }
    // A null scope here means top-level code, where variables are global.
    if (scope)
        SetResult(span, std::move(text), NodeKind::LocalVariable, {}, scope);
    else
        SetResult(span, std::move(text), NodeKind::GlobalVariable);
}

void FindNodeVisitor::VisitDirectVarUse(DirectVarUse& x) {
    if (result_)
        return;
    const Span name = x.NameSpan();
    // In `$a->b` the node's name is the property `b` and `$a` is its object. The owners are the
    // types inferred for the object, so there can be several or none.
    if (Expression* object = x.IsMemberOf()) {
        if (IsIn(name)) {
            SetResult(name, std::u16string(x.Variable().View()), NodeKind::Field, ToFullName(object));
            return;
        }
        VisitElement(object);
        return;
    }
    if (!IsIn(name))
        return;
    const std::u16string_view text = x.Variable().View();
    // Names are held without the dollar sign. `$this` is tied to the type and not to the routine,
    // and superglobals such as `$_GET` have no scope; both must be taken out before
    // FindVariableNode, which would search for a routine.
    if (text == u"this")
        SetResult(name, std::u16string(text), NodeKind::ThisVariable, {}, CurrentType());
    else if (VariableName::IsAutoGlobalVariableName(text))
        SetResult(name, std::u16string(text), NodeKind::GlobalVariable);
    else
        FindVariableNode(x.Variable(), name);
}

void FindNodeVisitor::VisitIndirectVarUse(IndirectVarUse& x) {
    if (result_)
        return;
    // Strips enclosing expressions, so that a literal name is recognised inside them as well.
    // `${'x'}` is then treated as the variable `$x`, with the whole expression as its span.
    Expression* nameExpression = x.NameExpression();
    while (auto* enclosed = NodeCast<EncapsedExpression>(nameExpression))
        nameExpression = enclosed->Expression();
    if (!x.IsMemberOf())
        if (auto* literal = NodeCast<StringLiteral>(nameExpression)) {
            if (IsIn(x.Span()))
                FindVariableNode(VariableName(literal->ToString()), x.Span());
            return;
        }
    TreeVisitor::VisitIndirectVarUse(x);
}

void FindNodeVisitor::VisitStaticVarDecl(StaticVarDecl& x) {
    if (result_)
        return;
    const Span name = x.NameSpan();
    if (IsIn(name)) {
        // Uses the same lookup as an ordinary use, so the `static` declaration and the later uses
        // get one scope.
        FindVariableNode(x.Name(), name);
        return;
    }
    TreeVisitor::VisitStaticVarDecl(x);
}

void FindNodeVisitor::VisitItemUse(ItemUse& x) {
    if (result_)
        return;
    // In `$GLOBALS['x']` the key names the global variable x, so the literal is reported instead
    // of being visited as a string.
    if (controlflow::NameUtils::IsGlobalVar(&x))
        if (auto* literal = NodeCast<StringLiteral>(x.Index()); literal && IsIn(literal->Span())) {
            SetResult(literal->Span(), literal->ToString(), NodeKind::GlobalVariable);
            return;
        }
    // `$a[]` has no index. A position that is not in the index goes to the array expression.
    if (x.Index() && IsIn(x.Index()->Span()))
        VisitElement(x.Index());
    else
        VisitElement(x.Array());
}

// Constants.

void FindNodeVisitor::VisitGlobalConstUse(GlobalConstUse& x) {
    if (result_ || !IsIn(x.Span()))
        return;
    const syntax::TranslatedQualifiedName& full = x.FullName();
    const QualifiedName& resolved = full.Name().QualifiedName();
    const QualifiedName& written = full.UntranslatedName();
    // Only a bare name can be an alias or fall back to the global namespace; a qualified one is
    // reported resolved.
    if (written.IsSimpleName() && !written.IsFullyQualifiedName()) {
        // A written name that differs from the last part of the resolved one came through an
        // import: `C` under `use const A\B as C;` resolves to `A\B`. The alias test must precede
        // the fallback test.
        if (!resolveAliases_ && !NameUtils::EqualsIgnoringCase(written.Name().View(), resolved.Name().View())) {
            SetResult(x.Span(), written.ToString(), NodeKind::Constant | NodeKind::IsAlias, {}, AliasScope());
            return;
        }
        // An unqualified constant in a namespace may mean the namespace's own or the global one.
        // The flag IsSimpleName keeps that open while the name is the namespaced one.
        if (full.FallbackName()) {
            SetResult(x.Span(), resolved.ToString(), NodeKind::Constant | NodeKind::IsSimpleName);
            return;
        }
    }
    SetResult(x.Span(), resolved.ToString(), NodeKind::Constant);
}

void FindNodeVisitor::VisitPseudoConstUse(PseudoConstUse& x) {
    // The name is the standard spelling for the type of constant and not the source text, so
    // `__line__` and `__LINE__` give the same result.
    if (!result_ && IsIn(x.Span()))
        SetResult(x.Span(), std::u16string(PseudoConstUse::TypeToDefaultString(x.Type())), NodeKind::Constant);
}

void FindNodeVisitor::VisitDirectClassConstUse(DirectClassConstUse& x) {
    if (result_)
        return;
    if (IsIn(x.NamePosition())) {
        SetResult(x.NamePosition(), std::u16string(x.Name().View()), NodeKind::ClassConstant,
                  ToFullName(x.TargetType()));
        return;
    }
    TreeVisitor::VisitDirectClassConstUse(x);
}

// Calls and members.

void FindNodeVisitor::TestCall(DirectFcnCall& call) {
    // Tests the call's own name first, then the constants and types that a call can name in its
    // arguments. It leaves result_ empty when neither matches, and VisitDirectFcnCall goes on to
    // the arguments.
    const Span name = call.NameSpan();
    // A clone expression is modelled as a function call, but its word is not the name of a
    // function to search for.
    if (!NodeCast<DirectFcnCall::CloneFcnCall>(&call) && IsIn(name)) {
        if (Expression* object = call.IsMemberOf()) {
            SetResult(name, Text(call.SimpleName()), NodeKind::Method, ToFullName(object));
            return;
        }
        // Kept as a local value because the two references below point into it.
        const syntax::TranslatedQualifiedName full = call.FullName();
        const QualifiedName& resolved = full.Name().QualifiedName();
        const QualifiedName& written = full.UntranslatedName();
        if (written.IsSimpleName() && !written.IsFullyQualifiedName()) {
            const bool differs = !NameUtils::EqualsIgnoringCase(written.Name().View(), resolved.Name().View());
            if (differs && !resolveAliases_) {
                SetResult(name, written.ToString(), NodeKind::Function | NodeKind::IsAlias, {}, AliasScope());
                return;
            }
            // `strlen()` in namespace N resolves to N's strlen but may run the global one, which
            // the flag IsSimpleName records. An imported name has a definite target, so a
            // differing name is excluded.
            if (!differs && full.FallbackName()) {
                SetResult(name, resolved.ToString(), NodeKind::Function | NodeKind::IsSimpleName);
                return;
            }
        }
        SetResult(name, resolved.ToString(), NodeKind::Function);
        return;
    }
    if (call.IsMemberOf() || !IsIn(call.Span()))
        return;
    // The kind and type names come from the helper, which decides what the call refers to. This
    // runs before the arguments are visited, or VisitStringLiteral could claim the same text
    // first.
    if (auto constant = AstUtils::GetConstInfo(&call); constant && IsIn(constant->Span)) {
        SetResult(constant->Span, constant->Name, constant->Kind, constant->TypeNames);
        return;
    }
    if (auto type = AstUtils::GetTypeInfo(&call); type && IsIn(type->Span))
        SetResult(type->Span, type->Name.ToString(), NodeKind::Type);
}

void FindNodeVisitor::VisitDirectFcnCall(DirectFcnCall& x) {
    // Fluent chains a()->b()->c() are walked in a loop, outermost call first.
    for (DirectFcnCall* call = &x; call && !result_;) {
        TestCall(*call);
        if (result_)
            return;
        for (const ActualParam& argument : call->CallSignature().Parameters()) {
            // The signature gives const parameters but VisitActualParam takes a mutable one, so a
            // copy is visited.
            ActualParam copy = argument;
            VisitActualParam(copy);
            if (result_)
                return;
        }
        // For `$q->a()->b()` the first round handles `b`, the second `a`, and then `$q` is visited
        // as the remaining object. Looping instead of recursing keeps the stack flat on long
        // chains.
        Expression* object = call->IsMemberOf();
        if (auto* inner = NodeCast<DirectFcnCall>(object)) {
            call = inner;
            continue;
        }
        VisitElement(object);
        return;
    }
}

void FindNodeVisitor::VisitDirectStMtdCall(DirectStMtdCall& x) {
    if (result_)
        return;
    const Span name = x.MethodName().Span();
    if (IsIn(name)) {
        SetResult(name, Text(x.MethodName().Name()), NodeKind::Method, ToFullName(x.TargetType()));
        return;
    }
    TreeVisitor::VisitDirectStMtdCall(x);
}

void FindNodeVisitor::VisitDirectStFldUse(DirectStFldUse& x) {
    if (result_)
        return;
    const Span name = x.NameSpan();
    if (IsIn(name)) {
        SetResult(name, std::u16string(x.PropertyName().View()), NodeKind::Field, ToFullName(x.TargetType()));
        return;
    }
    VisitElement(x.TargetType());
}

void FindNodeVisitor::VisitLambdaFunctionExpr(LambdaFunctionExpr& x) {
    if (result_)
        return;
    // A captured variable is the enclosing scope's.
    for (FormalParam* captured : x.UseVariables())
        if (captured && IsIn(captured->NameSpan())) {
            // This has to happen before the base call enters the lambda. The search then starts
            // from the enclosing routine, where the captured variable belongs, and not from the
            // closure.
            FindVariableNode(captured->Name(), captured->NameSpan());
            return;
        }
    ContextVisitor::VisitLambdaFunctionExpr(x);
}

// Turns a named argument into the parameter it names, so `limit` in `f(limit: 5)` gives the same
// result as the declaration of `$limit`. The argument must have a name, as it is read unchecked;
// VisitActualParam ensures that. ownerClass matters only for a promoted constructor parameter.
void FindNodeVisitor::TestParameterResult(const LangElement* routine, const ActualParam& argument,
                                          const NameList& ownerClass, bool isConstructor) {
    const std::optional<syntax::VariableNameRef> name = argument.Name();
    const auto parameters = AstUtils::ParametersOf(routine);
    const int32_t index = AstUtils::FindIndexOfParameter(parameters, name->Name().View());
    // The routine has no parameter of this name, so the argument stays without a result.
    if (index < 0)
        return;
    const FormalParam& parameter = *parameters[static_cast<std::size_t>(index)];
    std::u16string text(name->Name().View());
    // The argument's name without its colon.
    const Span span(name->Span().Start(), static_cast<int32_t>(text.size()));
    // `new P(id: 5)` with `__construct(private int $id)` reports a private field of the owner. The
    // span above is computed while text still holds the name, since the move here empties it.
    if (isConstructor && parameter.IsConstructorProperty())
        SetResult(span, std::move(text),
                  IsPrivateParameter(parameter) ? NodeKind::Field | NodeKind::IsPrivate : NodeKind::Field, ownerClass);
    else
        SetResult(span, std::move(text), NodeKind::LocalVariable, {}, routine);
}

// Finds the declaration the call would run and looks the argument's name up there. It covers
// function calls, method calls on an object, static calls and `new`; for other calls, or without
// tables, there is no result.
void FindNodeVisitor::TestNamedArgument(const ActualParam& argument) {
    std::shared_ptr<const nodes::tables::ITables> tables = Tables();
    // The call is reached through the argument's expression, whose container it is. This works for
    // the copies made in VisitDirectFcnCall too.
    const LangElement* call = argument.Expression() ? argument.Expression()->ContainingElement() : nullptr;
    if (!tables || !call)
        return;
    // Held in a local so that the reference on the next line stays valid.
    const std::optional<syntax::VariableNameRef> argumentName = argument.Name();
    const syntax::VariableName& parameterName = argumentName->Name();
    const auto tryFunction = [&](const std::shared_ptr<const nodes::tables::ITableFunction>& function,
                                 const NameList& owner, bool isConstructor) {
        if (!function || result_)
            return;
        // A name declared several times comes as one merged function. The first part with a source
        // declaration decides, even if it lacks the parameter; without a source declaration
        // nothing is reported.
        for (const auto& part : controlflow::analysis::tables::MergedFunction::Split(function))
            if (const LangElement* declaration = part ? SourceDeclaration(*part) : nullptr) {
                TestParameterResult(declaration, argument, owner, isConstructor);
                return;
            }
    };
    if (auto* direct = NodeCast<DirectFcnCall>(call)) {
        if (Expression* object = direct->IsMemberOf()) {
            if (!TypeProvider())
                return;
            auto graph = controlflow::ClassRefGraph::Get(tables);
            // The object may have several possible types. They are tried in order until one gives
            // a result.
            for (const QualifiedName& className : TypeProvider()->GetTypeOf(TypeScope(), object)) {
                auto method = (*graph)[className]
                                  .GetMethod(direct->SimpleName(), false, *graph)
                                  .ToMemberValue<nodes::tables::ITableFunction>();
                int32_t index = 0;
                // A method without this parameter is passed over so that the next type can be
                // tried. The index itself is not used.
                if (method && method.Member->TryGetParamByName(parameterName, index))
                    tryFunction(method.Member, {className}, false);
                if (result_)
                    return;
            }
            return;
        }
        bool found = false;
        tryFunction(controlflow::analysis::helpers::PhpMemberResolution::GetFunction(*tables, nullptr,
                                                                                     direct->FullName(), found),
                    {}, false);
        return;
    }
    // Tries the given classes in order until one gives a result. A null method stands for the
    // constructor that `new` runs.
    const auto fromClass = [&](const NameList& classes, const syntax::Name* method) {
        auto graph = controlflow::ClassRefGraph::Get(tables);
        for (const QualifiedName& className : classes) {
            controlflow::ClassRefNode& node = (*graph)[className];
            controlflow::MemberValue<nodes::tables::ITableFunction> found =
                method ? node.GetMethod(*method, false, *graph).ToMemberValue<nodes::tables::ITableFunction>()
                       : node.ResolveConstructor(*graph);
            // The owner is the class that declares the member. If A declares the promoting
            // constructor and B inherits it, `new B(id: 1)` gives a field of A. The requested
            // class is used only when no node is known.
            if (found)
                tryFunction(found.Member, {found.Node ? found.Node->QualifiedName() : className}, !method);
            if (result_)
                return;
        }
    };
    if (auto* staticCall = NodeCast<DirectStMtdCall>(call))
        fromClass(ToFullName(staticCall->TargetType()), &staticCall->MethodName().Name());
    else if (auto* created = NodeCast<NewEx>(call))
        fromClass(ToFullName(created->ClassNameRef()), nullptr);
}

void FindNodeVisitor::VisitActualParam(ActualParam& x) {
    if (result_)
        return;
    // A hit on the name ends the visit even if no parameter was found, so the value is searched
    // only for positions outside the name.
    if (std::optional<syntax::VariableNameRef> name = x.Name(); name && IsIn(name->Span())) {
        TestNamedArgument(x);
        return;
    }
    VisitElement(x.Expression());
}

void FindNodeVisitor::VisitStringLiteral(StringLiteral& x) {
    if (result_ || !IsIn(x.Span()))
        return;
    const std::u16string value = x.ToString();
    // An empty string cannot name a symbol.
    if (value.empty())
        return;
    NodeKind kind = NodeKind::Unknown;
    const LangElement* symbol = nullptr;
    // Most strings are plain text; only one that resolves to a symbol is reported, with the kind
    // found and the owners of that symbol, or an empty list when it has none.
    if (!TryResolveSymbol(x, kind, symbol, NodeKind::TypeMask))
        return;
    SetResult(x.Span(), value, kind, ToFullNameOf(symbol).value_or(NameList{}));
}

// Types written in code.

void FindNodeVisitor::VisitPrimitiveTypeRef(PrimitiveTypeRef& x) {
    if (!result_ && IsIn(x.Span()))
        SetResult(x.Span(), Text(x.SimpleName()), NodeKind::Type);
}

void FindNodeVisitor::VisitClassTypeRef(ClassTypeRef& x) {
    if (result_ || !IsIn(x.Span()))
        return;
    const QualifiedName& name = x.ClassName();
    // Words such as `self` and `parent` stand for a class that depends on the context and give no
    // result of their own.
    if (name.IsSimpleName() && name.IsReservedClassName())
        return;
    NodeKind kind = NodeKind::Type;
    const LangElement* scope = nullptr;
    // A simple name counts as an alias only if its translated parent ends in another name and the
    // alias table really maps it. Both must hold; otherwise the name is reported as a plain type
    // without a scope.
    if (name.IsSimpleName())
        if (auto* translated = NodeCast<TranslatedTypeRef>(x.ContainingElement());
            translated && !NameUtils::EqualsIgnoringCase(translated->ClassName().Name().View(), name.Name().View())) {
            const syntax::AliasTable* aliases = NamingContext().Aliases();
            QualifiedName target;
            if (aliases && NameUtils::TryTranslateAlias(&NamingContext(), name, syntax::AliasKind::Type, target)) {
                kind = kind | NodeKind::IsAlias;
                scope = AliasScope();
            }
        }
    SetResult(x.Span(), name.ToString(), kind, {}, scope);
}

// Decides which form of a class name is reported. For `use A\B as C; new C;` it gives `A\B` when
// aliases are resolved; otherwise it passes the written `C` on to VisitClassTypeRef, which flags
// it as an alias.
void FindNodeVisitor::VisitTranslatedTypeRef(TranslatedTypeRef& x) {
    if (result_ || !IsIn(x.Span()))
        return;
    TypeRef* written = x.AsWritten();
    if (NodeCast<ReservedTypeRef>(written))
        return;
    if (!resolveAliases_)
        if (auto* asWritten = NodeCast<ClassTypeRef>(written);
            asWritten && asWritten->ClassName().IsSimpleName() &&
            !NameUtils::EqualsIgnoringCase(asWritten->ClassName().Name().View(), x.ClassName().Name().View())) {
            // Returns whether or not the written name gave a result, so that the resolved name
            // does not take its place.
            VisitElement(written);
            return;
        }
    SetResult(x.Span(), x.ClassName().ToString(), NodeKind::Type);
}

} // namespace quorvale::php::refactoring::visitors
