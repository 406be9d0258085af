/*
 * Finds the uses of one PHP variable or parameter, together with the named arguments that address
 * a parameter. FindReferences searches all given files for a global; for other kinds with a scope
 * it joins the hits in that scope with those of FindNamedArgumentVisitor, which compares the
 * called function, method or constructor with the parameter's owner. Code uses mostly pass through
 * IsMatch, which weighs global against local before it compares names. The doc comment of a
 * function or method is read by VisitOwnDocComment, other doc comments by VisitPHPDocBlock, so
 * that no comment is counted twice.
 */
#include "refactoring/visitors/FindVariablesVisitor.h"

#include "nodes/AstHelpers.h"
#include "phpdoc/CommonTag.h"
#include "phpdoc/TypeAliasTag.h"
#include "phpdoc/TypeVarDescTag.h"
#include "refactoring/helpers/AstUtils.h"
#include "refactoring/helpers/DocTypeCallbacks.h"
#include "refactoring/helpers/NameUtils.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/PHPDocBlockHelper.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/NameUtils.h"
#include "types/nodes/ProjectInterfaces.h"
#include "types/nodes/TableInterfaces.h"

namespace quorvale::php::refactoring::visitors {

using namespace syntax::ast;
using helpers::AstUtils;
using helpers::NameUtils;
using syntax::QualifiedName;
using syntax::Span;
using syntax::VariableName;
using NodeKind = ::quorvale::languageserver::protocol::NodeKind;

namespace {

// Masks the kind so that bits outside the mask do not disturb the equality tests against the local
// and global variable kinds.
NodeKind SearchKind(const codesense::parser::INodeInfo& info) {
    return info.NodeKind() & static_cast<NodeKind>(959);
}

bool IsArrowFunction(const LangElement* element) {
    return NodeCast<ArrowFunctionExpr>(element) != nullptr;
}

// Closures and arrow functions do not count, so their parameters get no search for named
// arguments.
bool IsNamedRoutine(const LangElement* element) {
    return NodeCast<FunctionDecl>(element) || NodeCast<MethodDecl>(element);
}

} // namespace

/// Only the identifiers of conditional return types act.
class FindVariablesVisitor::DocFactory final : public helpers::DocTypeCallbacks {
public:
    explicit DocFactory(FindVariablesVisitor& owner) noexcept : owner_(&owner) {}
    std::optional<bool> EvaluateCondition(int32_t offset, const Condition& condition) const override {
        const std::u16string_view subject = condition.Subject;
        // Variable names are kept without the dollar sign, so for ($flag is true ? A : B) the
        // subject $flag is compared as flag. A lone dollar sign is too short to pass.
        if (subject.size() > 1 && subject.front() == u'$' && owner_->NameEquals(subject.substr(1)))
            owner_->AddReference(Shift(condition.SubjectSpan, offset), owner_->info_->Scope(), MatchKind::Definite,
                                 false, true);
        // The condition is left undecided; the callback is used only to see its subject.
        return std::nullopt;
    }

private:
    FindVariablesVisitor* owner_;
};

// Checks what the other methods rely on: info_ is read without null tests, and a local variable
// must come with the scope that bounds it. If the element has no name, name_ stays empty.
FindVariablesVisitor::FindVariablesVisitor(const codesense::parser::INodeInfo* info, const ITypeProvider* typeProvider)
    : FindReferenceVisitor(typeProvider), info_(info) {
    if (!info)
        throw ArgumentNullException("INodeInfo");
    if (SearchKind(*info) == NodeKind::LocalVariable && !info->Scope())
        throw ArgumentException("INodeInfo", "A local variable is searched within its scope");
    if (const auto& name = info->ElementName())
        name_ = *name;
}

bool FindVariablesVisitor::IsGlobalElement() const noexcept {
    return SearchKind(*info_) == NodeKind::GlobalVariable;
}
bool FindVariablesVisitor::IsLocalElement() const noexcept {
    return SearchKind(*info_) == NodeKind::LocalVariable;
}

std::vector<NodeReference> FindVariablesVisitor::FindReferences(FileSequence files, const ITypeProvider* typeProvider,
                                                                const codesense::parser::INodeInfo* info) {
    FindVariablesVisitor visitor(info, typeProvider);
    if (visitor.IsGlobalElement()) {
        // Any file may use a global, so the scope of the element plays no part.
        for (const auto& file : files)
            visitor.VisitFileInfo(file);
        return visitor.AsList();
    }
    if (info->Scope()) {
        // Hits inside the scope come first, followed by the named arguments of callers, which lie
        // outside that scope.
        std::vector<NodeReference> found = FindInScope(typeProvider, info);
        std::vector<NodeReference> named = FindNamedArguments(files, typeProvider, info);
        found.insert(found.end(), named.begin(), named.end());
        return found;
    }
    // A local variable without a scope does not get this far, because the constructor has thrown.
    // Other kinds are searched in their own file only.
    if (std::shared_ptr<const nodes::GlobalCodeNode> file = FileOf(*info))
        visitor.VisitFileInfo(file);
    return visitor.AsList();
}

std::vector<NodeReference> FindVariablesVisitor::FindInScope(const ITypeProvider* typeProvider,
                                                             const codesense::parser::INodeInfo* info) {
    FindVariablesVisitor visitor(info, typeProvider);
    if (const LangElement* scope = info->Scope())
        visitor.VisitScope(scope, FileOf(*info));
    return visitor.AsList();
}

std::vector<NodeReference> FindVariablesVisitor::FindNamedArguments(FileSequence files,
                                                                    const ITypeProvider* typeProvider,
                                                                    const codesense::parser::INodeInfo* info) {
    FindVariablesVisitor visitor(info, typeProvider);
    const LangElement* scope = info->Scope();
    // Callers can name only parameters. For a plain local such as a loop counter the index is
    // below zero, and the result is empty without visiting any file.
    if (!visitor.IsLocalElement() || !IsNamedRoutine(scope) ||
        AstUtils::FindIndexOfParameter(AstUtils::ParametersOf(scope), visitor.name_) < 0)
        return {};
    FindNamedArgumentVisitor named(scope, visitor.name_, typeProvider);
    for (const auto& file : files)
        named.VisitFileInfo(file);
    return named.AsList();
}

bool FindVariablesVisitor::IsMatch(const VariableName& name) const {
    // An arrow function sees the variables of its outer scope.
    if (!IsArrowFunction(CurrentRoutine()) && IsGlobalVariable(name) != IsGlobalElement())
        return false;
    return NameEquals(name.View());
}

void FindVariablesVisitor::VisitDirectVarUse(DirectVarUse& x) {
    // As a member, the name is a property and not a variable. In $name->name only the object on
    // the left can match.
    if (Expression* object = x.IsMemberOf()) {
        VisitElement(object);
        return;
    }
    if (IsMatch(x.Variable()))
        AddReference(x.NameSpan(), &x, MatchKind::Definite, false, true);
}

void FindVariablesVisitor::VisitIndirectVarUse(IndirectVarUse& x) {
    Expression* nameExpression = x.NameExpression();
    // Wrapping expressions are peeled off so that a literal name inside them is still recognised.
    while (auto* enclosed = NodeCast<EncapsedExpression>(nameExpression))
        nameExpression = enclosed->Expression();
    if (!x.IsMemberOf())
        if (auto* literal = NodeCast<StringLiteral>(nameExpression)) {
            // A literal name, as in ${'total'}, is as good as $total, and the whole expression
            // becomes the span. A name that is computed goes to the ordinary walk, which can find
            // variables used in the computation.
            if (IsMatch(VariableName(literal->ToString())))
                AddReference(x.Span(), &x, MatchKind::Definite, false, true);
            return;
        }
    TreeVisitor::VisitIndirectVarUse(x);
}

void FindVariablesVisitor::VisitStaticVarDecl(StaticVarDecl& x) {
    if (IsMatch(x.Name()))
        AddReference(x.NameSpan(), &x, MatchKind::Definite, true, true);
    TreeVisitor::VisitStaticVarDecl(x);
}

void FindVariablesVisitor::VisitFormalParam(FormalParam& x) {
    // A parameter is local by nature, so the kind of the search is tested here directly and
    // IsMatch is not needed.
    if (IsLocalElement() && NameEquals(x.Name().View()))
        AddReference(x.NameSpan(), &x, MatchKind::Definite, true, true);
    ContextVisitor::VisitFormalParam(x);
}

void FindVariablesVisitor::VisitItemUse(ItemUse& x) {
    // Handles $GLOBALS['name'], which reaches a global from any scope. The index must be a literal
    // and the array the variable itself, not a property called GLOBALS. The reference covers the
    // literal, not the whole expression.
    if (IsGlobalElement() && !x.IsMemberOf())
        if (auto* literal = NodeCast<StringLiteral>(x.Index()))
            if (auto* array = NodeCast<DirectVarUse>(x.Array()); array && !array->IsMemberOf() &&
                                                                 array->Variable().View() == u"GLOBALS") {
                std::u16string holder;
                if (NameEquals(AstUtils::TextOf(*literal, holder)))
                    AddReference(literal->Span(), literal, MatchKind::Definite);
            }
    TreeVisitor::VisitItemUse(x);
}

void FindVariablesVisitor::VisitLambdaFunctionExpr(LambdaFunctionExpr& x) {
    bool captured = false;
    // Captured names are variables of the outer routine, so they are matched before the walk
    // enters the closure.
    for (FormalParam* variable : x.UseVariables())
        if (variable && IsMatch(variable->Name())) {
            captured = true;
            const Span name = variable->NameSpan();
            // One is added for the dollar sign that name_ lacks: for total the span is 6
            // characters long and covers $total.
            AddReference(Span(name.Start(), static_cast<int32_t>(name_.size()) + 1), variable, MatchKind::Definite,
                         true, true);
        }
    // The scope of the search is entered in any case, even when it is itself a closure, and so is
    // a closure that captures the variable.
    if (&x != info_->Scope() && !captured) {
        // A closure sees only what it captures; an arrow function sees the
        // outer scope, except where a parameter of the same name hides it.
        if (!IsArrowFunction(&x) && IsLocalElement())
            return;
        if (IsArrowFunction(&x) && AstUtils::FindIndexOfParameter(x.Signature().Parameters, name_) >= 0)
            return;
    }
    ContextVisitor::VisitLambdaFunctionExpr(x);
}

void FindVariablesVisitor::VisitFunctionDecl(FunctionDecl& x) {
    // A parameter tag in another routine's comment describes another variable, even under the same
    // name, so a local search reads only the comment of its own scope. A global may be mentioned
    // by any routine.
    if ((IsLocalElement() && info_->Scope() == &x) || IsGlobalElement())
        VisitOwnDocComment(x);
    ContextVisitor::VisitFunctionDecl(x);
}

void FindVariablesVisitor::VisitMethodDecl(MethodDecl& x) {
    // Methods follow the same rule as functions.
    if ((IsLocalElement() && info_->Scope() == &x) || IsGlobalElement())
        VisitOwnDocComment(x);
    ContextVisitor::VisitMethodDecl(x);
}

// Reads the tags that can speak of the searched variable. The references point at the doc block,
// since the names in its tags have no variable node.
void FindVariablesVisitor::VisitOwnDocComment(const LangElement& routine) {
    auto* doc = dynamic_cast<syntax::PHPDocBlock*>(syntax::PHPDocBlockHelper::GetPHPDoc(&routine));
    if (!doc)
        return;
    DocFactory factory(*this);
    for (const auto* entry = doc->GetEntries(); entry; entry = entry->Next()) {
        auto* typed = dynamic_cast<const doccomments::TypeVarDescTag*>(entry);
        if (!typed)
            continue;
        // In a global search only global tags count; a parameter of the same name is a local of
        // the routine.
        if (IsGlobalElement()) {
            if (dynamic_cast<const doccomments::GlobalTag*>(typed) && typed->HasVariable() &&
                NameEquals(typed->VariableName().View()))
                AddReference(typed->VariableNameSpan(), doc, MatchKind::Definite, false, true);
            continue;
        }
        if ((dynamic_cast<const doccomments::ParamTag*>(typed) || dynamic_cast<const doccomments::AssertTag*>(typed)) &&
            typed->HasVariable() && NameEquals(typed->VariableName().View())) {
            AddReference(typed->VariableNameSpan(), doc, MatchKind::Definite, false, true);
            continue;
        }
        // A return type can mention a parameter only as the subject of a condition, which is why
        // it is parsed with DocFactory and not compared as a name.
        if (dynamic_cast<const doccomments::ReturnTag*>(typed) && !typed->TypeName().View().empty())
            factory.Parse(typed->TypeName().View(), typed->TypeNameSpan().Start());
    }
}

void FindVariablesVisitor::VisitPHPDocBlock(syntax::PHPDocBlock& x) {
    // A routine's own comment is read by the routine's rule.
    if (const LangElement* owner = x.ContainingElement();
        IsNamedRoutine(owner) && syntax::PHPDocBlockHelper::GetPHPDoc(owner) == &x)
        return;
    for (const auto* entry = x.GetEntries(); entry; entry = entry->Next()) {
        if (auto* trace = dynamic_cast<const doccomments::TraceTag*>(entry)) {
            if (Expression* expression = trace->Expression()) {
                // The expression must be attached to the doc block before the visit, so that
                // lookups that climb from a match reach the surrounding code.
                expression->SetContainingElement(&x);
                VisitElement(expression);
            }
            continue;
        }
        auto* typed = dynamic_cast<const doccomments::TypeVarDescTag*>(entry);
        if (!typed || !typed->HasVariable() || typed->VariableName().IsNull())
            continue;
        // A var tag may describe a local or a global, and IsMatch decides which it is here. A
        // global tag counts only when a global is searched.
        const bool isVar = dynamic_cast<const doccomments::VarTag*>(typed) != nullptr;
        const bool isGlobal = IsGlobalElement() && dynamic_cast<const doccomments::GlobalTag*>(typed) != nullptr;
        if ((isVar || isGlobal) && IsMatch(VariableName(typed->VariableName().View())))
            AddReference(typed->VariableNameSpan(), &x, MatchKind::Definite, false, true);
    }
}

// Named arguments.

FindNamedArgumentVisitor::FindNamedArgumentVisitor(const LangElement* targetFn, std::u16string parameterName,
                                                   const ITypeProvider* typeProvider)
    : FindReferenceVisitor(typeProvider), target_(targetFn), parameter_(std::move(parameterName)) {
    // The target is dereferenced for each candidate call, so null is refused at once.
    if (!targetFn)
        throw ArgumentNullException("targetFn");
}

// Decides whether the new expression runs the constructor declared in the given class.
MatchKind FindNamedArgumentVisitor::MatchesConstructor(const NewEx& created, const QualifiedName& declaring) const {
    const NameList classes = ToFullName(created.ClassNameRef());
    const GlobalCode* root = CurrentRoot();
    const nodes::project::IProject* project = root ? nodes::AstHelpers::GetProject(root->ContainingSourceUnit()) : nullptr;
    std::shared_ptr<const nodes::tables::ITables> tables = project ? project->Tables() : nullptr;
    // Without class names or project tables inheritance cannot be followed, so the decision falls
    // back to comparing type names.
    if (classes.empty() || !tables)
        return TypeNameMatches(declaring, classes, true);
    // The constructor `new` runs is the class's own or the nearest inherited one.
    auto graph = controlflow::ClassRefGraph::Get(tables);
    // If B extends A and has no constructor, new B resolves to the one in A and matches when A is
    // the declaring class. Once B declares its own, the result names B and A no longer matches.
    // One fitting class among several is enough.
    for (const QualifiedName& className : classes) {
        auto found = (*graph)[className].ResolveConstructor(*graph);
        if (found && found.Node && NameUtils::NamesEqual(found.Node->QualifiedName(), declaring))
            return MatchKind::Definite;
    }
    return MatchKind::None;
}

// The kind of the target decides which calls can qualify: a function only through a plain call, a
// method through an object call, a static call or, for a constructor, a new expression.
MatchKind FindNamedArgumentVisitor::IsMatch(const LangElement& call, const LangElement& targetFn) const {
    if (auto* function = NodeCast<FunctionDecl>(&targetFn)) {
        auto* direct = NodeCast<DirectFcnCall>(&call);
        if (!direct || direct->IsMemberOf() || NodeCast<DirectFcnCall::CloneFcnCall>(direct))
            return MatchKind::None;
        const QualifiedName name = controlflow::NameUtils::MakeQualifiedName(
            function->Name().Name(), LookupContainingElement<NamespaceDecl>(function));
        const syntax::TranslatedQualifiedName full = direct->FullName();
        // In namespace App an unqualified call to run may mean App\run or the global run, because
        // PHP falls back to the global function. Either name may therefore match.
        if (NameUtils::NamesEqual(full.Name().QualifiedName(), name) ||
            (full.FallbackName() && NameUtils::NamesEqual(*full.FallbackName(), name)))
            return MatchKind::Definite;
        return MatchKind::None;
    }
    auto* method = NodeCast<MethodDecl>(&targetFn);
    if (!method)
        return MatchKind::None;
    const TypeDecl* type = LookupContainingElement<TypeDecl>(method);
    const QualifiedName declaring = type ? type->QualifiedName() : QualifiedName();
    const std::u16string_view methodName = method->Name().View();
    if (auto* direct = NodeCast<DirectFcnCall>(&call)) {
        // A call without an object runs a function, so it cannot reach a method. The method name
        // is compared without regard to case, as PHP does.
        if (Expression* object = direct->IsMemberOf();
            object && NameUtils::EqualsIgnoringCase(direct->SimpleName().View(), methodName)) {
            const NameList classes = ToFullName(object);
            return TypeNameMatches(declaring, classes, false);
        }
        return MatchKind::None;
    }
    if (auto* staticCall = NodeCast<DirectStMtdCall>(&call)) {
        if (!NameUtils::EqualsIgnoringCase(staticCall->MethodName().Name().View(), methodName))
            return MatchKind::None;
        const NameList classes = ToFullName(staticCall->TargetType());
        return TypeNameMatches(declaring, classes, false);
    }
    if (auto* created = NodeCast<NewEx>(&call))
        if (NameUtils::EqualsIgnoringCase(methodName, u"__construct"))
            return MatchesConstructor(*created, declaring);
    return MatchKind::None;
}

void FindNamedArgumentVisitor::VisitActualParam(ActualParam& x) {
    // Parameter names are case-sensitive in PHP, so the label is compared exactly.
    if (std::optional<syntax::VariableNameRef> name = x.Name(); name && name->Name().View() == parameter_) {
        const LangElement* call = x.Expression() ? x.Expression()->ContainingElement() : nullptr;
        // Climbs to the nearest enclosing call, which owns the argument: in f(g(count: 3)) the
        // label belongs to g, and f is not considered.
        while (call && !NodeCast<FunctionCall>(call) && !NodeCast<NewEx>(call))
            call = call->ContainingElement();
        if (call)
            if (const MatchKind match = IsMatch(*call, *target_); match != MatchKind::None)
                AddReference(Span(name->Span().Start(), static_cast<int32_t>(parameter_.size())), call, match);
    }
    // The value may hold further calls with labels of their own, so the walk goes on whether or
    // not this one matched.
    TreeVisitor::VisitActualParam(x);
}

} // namespace quorvale::php::refactoring::visitors
