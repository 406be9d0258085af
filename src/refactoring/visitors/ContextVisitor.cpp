/*
 * Walks a PHP syntax tree while tracking the enclosing namespace, type and routine and the
 * variables that are global there, and answers naming questions about the point reached. A walk
 * enters through VisitGlobalCode or VisitSubtree, which claim the busy flag, set the starting
 * context and hand over to the base visitor; the declaration visits then update that context and
 * put it back. Name resolution and global-variable checks read the same fields, so their answers
 * change as the walk moves. Matching grades missing type information as Possible and an
 * established class relation as Definite.
 */
#include "refactoring/visitors/ContextVisitor.h"

#include "flow/PhpMemberResolution.h"
#include "nodes/AstHelpers.h"
#include "nodes/GlobalCodeNode.h"
#include "refactoring/RefactoringTypeProvider.h"
#include "refactoring/helpers/NameUtils.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/PHPDocBlockHelper.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"
#include "text/doccomments/HashSetPool.h"
#include "types/ITypeRef.h"
#include "types/NameUtils.h"
#include "types/SemanticUtils.h"
#include "types/StringTypeRef.h"
#include "types/TypeRefContext.h"
#include "types/nodes/ProjectInterfaces.h"
#include "types/nodes/TableInterfaces.h"

#include <typeinfo>

namespace quorvale::php::refactoring::visitors {

using namespace syntax::ast;
using helpers::NameUtils;
using syntax::QualifiedName;
using syntax::VariableName;

namespace {

using VariablePool = doccomments::HashSetPool<VariableName>;
using NamePool = doccomments::HashSetPool<QualifiedName>;

// The comparison is case-sensitive, and a variable that is a member of another expression does not
// count as the object itself.
bool IsThisVariable(const Expression* expression) {
    auto* variable = NodeCast<DirectVarUse>(expression);
    return variable && !variable->IsMemberOf() && variable->Variable().View() == u"this";
}

// Both the base name and the namespace parts must be empty, whereas the helper NameUtils::IsEmpty
// looks at the base name alone.
bool IsEmptyName(const QualifiedName& name) {
    return name.Name().View().empty() && name.Namespaces().empty();
}

// Covers references that carry a class name in the tree. For any other kind, such as an indirect
// reference, nullopt tells the caller to find the name by other means.
std::optional<QualifiedName> ClassReferenceName(const TypeRef* type) {
    if (auto* translated = NodeCast<TranslatedTypeRef>(type))
        return translated->ClassName();
    if (auto* named = NodeCast<ClassTypeRef>(type))
        return named->ClassName();
    return std::nullopt;
}

bool Contains(std::span<const QualifiedName> names, const QualifiedName& name) {
    for (const QualifiedName& candidate : names)
        if (NameUtils::NamesEqual(candidate, name))
            return true;
    return false;
}

} // namespace

/// Clears the walk's state on every way out and releases the busy flag last.
class ContextVisitor::WalkGuard {
public:
    explicit WalkGuard(ContextVisitor& owner) noexcept : owner_(owner) {}
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;
    ~WalkGuard() {
        owner_.currentFile_ = nullptr;
        owner_.currentRoot_ = nullptr;
        owner_.currentRoutine_ = nullptr;
        owner_.currentNamespace_ = nullptr;
        owner_.currentType_ = nullptr;
        for (auto& set : owner_.globalScopes_)
            VariablePool::Free(std::move(set));
        owner_.globalScopes_.clear();
        // The release store pairs with the acquire exchange that starts a walk, so a thread that
        // wins the flag also sees the cleared fields. Storing it earlier would let a new walk
        // start while this one is still clearing.
        owner_.busy_.store(0, std::memory_order_release);
    }

private:
    ContextVisitor& owner_;
};

/// A routine's walk: a fresh set of global names and the routine as the
/// current one, both undone when the walk of the routine ends.
class ContextVisitor::RoutineScope {
public:
    // `depth_` records the stack size before the push, which is the size the destructor has to
    // return to.
    RoutineScope(ContextVisitor& owner, const LangElement& routine)
        : owner_(owner), outerRoutine_(owner.currentRoutine_), depth_(owner.globalScopes_.size()) {
        owner_.globalScopes_.push_back(VariablePool::Allocate());
        owner_.currentRoutine_ = &routine;
    }
    RoutineScope(const RoutineScope&) = delete;
    RoutineScope& operator=(const RoutineScope&) = delete;
    ~RoutineScope() {
        // The walk guard frees whatever is left when the stack was cleared under us.
        while (owner_.globalScopes_.size() > depth_) {
            VariablePool::Free(std::move(owner_.globalScopes_.back()));
            owner_.globalScopes_.pop_back();
        }
        owner_.currentRoutine_ = outerRoutine_;
    }
    // Gives the innermost set, which is this routine's own only while no nested routine scope is
    // open.
    VariableSet& Set() { return *owner_.globalScopes_.back(); }

private:
    ContextVisitor& owner_;
    const LangElement* outerRoutine_;
    std::size_t depth_;
};

// A finished walk has already emptied the list, so this loop only matters for sets that are still
// held.
ContextVisitor::~ContextVisitor() {
    for (auto& set : globalScopes_)
        VariablePool::Free(std::move(set));
}

void ContextVisitor::VisitGlobalCode(GlobalCode& root) {
    VisitGlobalCode(root, nullptr);
}

void ContextVisitor::VisitGlobalCode(GlobalCode& root, const nodes::GlobalCodeNode* file) {
    int expected = 0;
    // The flag is not reentrant: starting a second walk on this object from inside one of its own
    // visits throws too, even on the same thread.
    if (!busy_.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
        throw InvalidOperationException("Another thread is already using this object");
    // Created only after the flag is won. Built any earlier, it would wipe the context and release
    // the flag of the walk in progress when this call is rejected.
    WalkGuard guard(*this);
    // The caller's file node comes first, then one already attached to the root. GetNode is asked
    // only if the root has a source unit; without one, the walk runs with a null `currentFile_`.
    currentFile_ = file ? file : nodes::GlobalCodeNode::TryGetNode(root);
    if (!currentFile_ && root.ContainingSourceUnit())
        currentFile_ = &nodes::GlobalCodeNode::GetNode(root);
    currentRoot_ = &root;
    // The qualified call runs the base walk. An unqualified one would reach the one-argument
    // override above, which comes back here and finds the flag taken.
    TreeVisitor::VisitGlobalCode(root);
}

void ContextVisitor::VisitSubtree(LangElement& scope, const nodes::GlobalCodeNode* file) {
    // A whole file (the scope of an alias outside any namespace) is the
    // file's own walk, which would otherwise find this walk in progress.
    if (auto* root = NodeCast<GlobalCode>(&scope)) {
        VisitGlobalCode(*root, file);
        return;
    }
    int expected = 0;
    if (!busy_.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
        throw InvalidOperationException("Another thread is already using this object");
    WalkGuard guard(*this);
    currentFile_ = file;
    currentRoot_ = file ? &file->Root() : LookupContainingElement<GlobalCode>(&scope);
    // A walk that starts in the middle of a tree has passed no enclosing declarations, so they are
    // looked up here. When the scope is itself a namespace or a type, the field starts as null
    // because the scope's own visit sets it.
    currentNamespace_ = NodeCast<NamespaceDecl>(&scope) ? nullptr : LookupContainingElement<NamespaceDecl>(&scope);
    currentType_ = NodeCast<TypeDecl>(&scope) ? nullptr : LookupContainingElement<TypeDecl>(&scope);
    VisitElement(&scope);
}

void ContextVisitor::VisitNamespaceDecl(NamespaceDecl& x) {
    currentNamespace_ = &x;
    TreeVisitor::VisitNamespaceDecl(x);
    // Namespace declarations do not nest.
    currentNamespace_ = nullptr;
}

void ContextVisitor::VisitGlobalStmt(GlobalStmt& x) {
    // Outside any routine there is no set to fill, since IsGlobalVariable already treats variables
    // there as global. Inside one, names are added when the statement is reached, so an earlier
    // use in the same routine is not yet seen as global. Variable variables have no fixed name and
    // are skipped.
    if (!globalScopes_.empty())
        for (SimpleVarUse* variable : x.VarList())
            if (auto* direct = NodeCast<DirectVarUse>(variable); direct && !direct->IsMemberOf())
                globalScopes_.back()->insert(direct->Variable());
    TreeVisitor::VisitGlobalStmt(x);
}

void ContextVisitor::VisitTypeDecl(TypeDecl& x) {
    const TypeDecl* outer = currentType_;
    currentType_ = &x;
    // The destructor puts the outer type back even when a visit throws. This matters for an
    // anonymous class inside a method: after it, `self` must mean the outer class again.
    struct Restore {
        const TypeDecl*& field;
        const TypeDecl* value;
        ~Restore() { field = value; }
    } restore{currentType_, outer};
    TreeVisitor::VisitTypeDecl(x);
}

void ContextVisitor::VisitMethodDecl(MethodDecl& x) {
    // The scope lives until the visit returns, so the whole declaration is walked with an empty
    // set and names made global in an enclosing routine do not leak in.
    RoutineScope scope(*this, x);
    TreeVisitor::VisitMethodDecl(x);
}

void ContextVisitor::VisitPropertyHookDecl(PropertyHookDecl& x) {
    RoutineScope scope(*this, x);
    TreeVisitor::VisitPropertyHookDecl(x);
}

void ContextVisitor::VisitFunctionDecl(FunctionDecl& x) {
    RoutineScope scope(*this, x);
    TreeVisitor::VisitFunctionDecl(x);
}

void ContextVisitor::VisitLambdaFunctionExpr(LambdaFunctionExpr& x) {
    // Read before RoutineScope pushes the closure's own set, which would otherwise be the one
    // found here. If a function has `global $a` and a local `$b`, a closure with `use ($a, $b)`
    // starts with only `$a` as global. A null pointer means the closure sits in global code, where
    // each captured variable counts.
    const VariableSet* outer = globalScopes_.empty() ? nullptr : globalScopes_.back().get();
    RoutineScope scope(*this, x);
    // A variable captured from global code, or from a routine where it is
    // global, is global inside the closure too.
    for (FormalParam* captured : x.UseVariables())
        if (captured && (!outer || outer->contains(captured->Name())))
            scope.Set().insert(captured->Name());
    // Walked by hand once the captures are recorded, so default values and the body already see
    // them. The captured variables themselves are not visited as parameters.
    for (FormalParam* parameter : x.Signature().Parameters)
        VisitElement(parameter);
    VisitElement(x.Body());
}

void ContextVisitor::VisitFormalParam(FormalParam& x) {
    VisitDocComment(x);
    VisitAttributes(x);
    VisitElement(x.TypeHint());
    VisitElement(x.DefaultValue());
    // Only promoted constructor parameters have their hooks walked. Each hook opens its own
    // routine scope, nested in the constructor's.
    if (x.IsConstructorProperty())
        for (PropertyHookDecl* hook : x.PropertyHooks())
            VisitElement(hook);
}

void ContextVisitor::VisitDocComment(LangElement& element) {
    php::ast::docblock::IDocBlock* block = syntax::PHPDocBlockHelper::GetPHPDoc(&element);
    if (!block)
        return;
    // An exact type match permits the static cast. Any other class, subclasses of PHPDocBlock
    // included, takes the run-time cast from the doc block interface to LangElement.
    if (typeid(*block) == typeid(syntax::PHPDocBlock))
        VisitElement(static_cast<syntax::PHPDocBlock*>(block));
    else
        VisitElement(dynamic_cast<LangElement*>(block));
}

const syntax::NamingContext& ContextVisitor::NamingContext() const {
    // A namespace's own naming context wins; the root's serves code outside namespaces and a
    // namespace that has none.
    if (currentNamespace_ && currentNamespace_->Naming())
        return *currentNamespace_->Naming();
    return controlflow::NameUtils::GetNamingContext(currentRoot_);
}

bool ContextVisitor::IsGlobalVariable(const VariableName& name) const {
    const std::u16string_view text = name.View();
    if (text.empty())
        return false;
    // Tested before the scope sets, so a superglobal such as `$_GET` is global inside a routine
    // that never declares it.
    if (VariableName::IsAutoGlobalVariableName(text))
        return true;
    // Must come before the empty-stack test, which would otherwise report `$this` in global code
    // as a global variable.
    if (text == u"this")
        return false;
    // An empty stack means no routine is open, so the walk is in global code.
    if (globalScopes_.empty())
        return true;
    return globalScopes_.back()->contains(name);
}

// The search starts at the parent, so a routine is never its own scope. Types do not stop it: for
// a property default in an anonymous class written inside function f, the result is f.
const LangElement* ContextVisitor::ParentScope(const LangElement* element) {
    for (const LangElement* at = element ? element->ContainingElement() : nullptr; at; at = at->ContainingElement())
        if (NodeCast<FunctionDecl>(at) || NodeCast<MethodDecl>(at) || NodeCast<LambdaFunctionExpr>(at) ||
            NodeCast<PropertyHookDecl>(at))
            return at;
    return nullptr;
}

// This is the scope handed to the type provider: the innermost routine, or the whole file outside
// routines.
const LangElement* ContextVisitor::TypeScope() const {
    return currentRoutine_ ? currentRoutine_ : currentRoot_;
}

QualifiedName ContextVisitor::CurrentTypeName() const {
    return currentType_ ? currentType_->QualifiedName() : QualifiedName();
}

QualifiedName ContextVisitor::ToFullName(const QualifiedName& name) const {
    // The reserved class names are single words and mean something only inside a type, so
    // everything else is returned as written.
    if (!name.IsSimpleName() || !currentType_)
        return name;
    // Inside App\User both `self` and `static` give the fully qualified App\User. A subclass that
    // `static` might stand for at run time is not considered.
    if (name.IsSelfClassName() || name.IsStaticClassName())
        return currentType_->QualifiedName().WithFullyQualified(true);
    // In a type without a usable base class, `parent` falls through and comes back unchanged.
    if (name.IsParentClassName())
        if (auto* base = dynamic_cast<const TypeRef*>(currentType_->BaseClass()))
            if (std::optional<QualifiedName> baseName = base->QualifiedName())
                return baseName->WithFullyQualified(true);
    return name;
}

// An empty list means the class is not known. TypeNameMatches grades that as Possible, so a failed
// lookup never rules out a match.
ContextVisitor::NameList ContextVisitor::ToFullName(const TypeRef* type) const {
    NameList names;
    if (!type)
        return names;
    if (std::optional<QualifiedName> name = ClassReferenceName(type)) {
        names.push_back(ToFullName(*name));
        return names;
    }
    // Handles a class given through the object itself, as in `$this::LIMIT`. The enclosing type
    // answers this, so no type provider is needed.
    if (auto* indirect = NodeCast<IndirectTypeRef>(type);
        indirect && currentType_ && IsThisVariable(indirect->ClassNameExpression())) {
        names.push_back(currentType_->QualifiedName());
        return names;
    }
    if (typeProvider_) {
        QualifiedName name = typeProvider_->GetTypeOf(TypeScope(), type);
        // An empty name must stay out of the list: as a candidate it would make the list non-empty
        // and turn an unknown type into a mismatch.
        if (!IsEmptyName(name))
            names.push_back(std::move(name));
    }
    return names;
}

ContextVisitor::NameList ContextVisitor::ToFullName(const Expression* expression) const {
    if (!expression)
        return {};
    // Answered from the walk's context, so this works even when no type provider is set.
    if (currentType_ && IsThisVariable(expression))
        return {currentType_->QualifiedName()};
    if (typeProvider_)
        return typeProvider_->GetTypeOf(TypeScope(), expression);
    return {};
}

// The two failure results differ: nullopt means the element is null or of a kind that is not
// handled here, while an empty list means its type could not be determined.
std::optional<ContextVisitor::NameList> ContextVisitor::ToFullNameOf(const LangElement* element) const {
    if (!element)
        return std::nullopt;
    if (auto* type = NodeCast<TypeRef>(element))
        return ToFullName(type);
    // A string that is a valid identifier is read as a class name itself. Any other string falls
    // through and is treated as an ordinary expression.
    if (auto* literal = NodeCast<StringLiteral>(element)) {
        const std::u16string value = literal->ToString();
        if (syntax::SyntaxFacts::IsValidIdentifier(value, true))
            return NameList{QualifiedName::Parse(value, true)};
    }
    auto* expression = NodeCast<Expression>(element);
    if (!expression)
        return std::nullopt;
    TypeRef* classType = nullptr;
    // When the helper recognises the expression, the type it hands back is resolved, because the
    // type of the expression's value would not name the class meant.
    if (syntax::SyntaxFacts::IsClassConstUse(expression, classType))
        return ToFullName(classType);
    return ToFullName(expression);
}

MatchKind ContextVisitor::StringMatches(std::u16string_view text, const QualifiedName& name) {
    // The inexpensive checks come first and reject most text before anything is parsed. The suffix
    // test alone is not enough: MyUser ends with User but fails the full comparisons below.
    if (text.empty() || !NameUtils::EndsWithIgnoringCase(text, name.Name().View()) ||
        text.find(u' ') != std::u16string_view::npos)
        return MatchKind::None;
    if (text.find(u'\\') == std::u16string_view::npos)
        return name.IsSimpleName() && NameUtils::EqualsIgnoringCase(text, name.Name().View()) ? MatchKind::Possible
                                                                                              : MatchKind::None;
    return NameUtils::NamesEqual(QualifiedName::Parse(text, true), name) ? MatchKind::Possible : MatchKind::None;
}

MatchKind ContextVisitor::TypeNameMatches(const QualifiedName& target, std::span<const QualifiedName> candidates,
                                          bool exact) const {
    // With either side unknown there is nothing to refute the match, so it is kept as Possible
    // instead of dropped.
    if (IsEmptyName(target) || candidates.empty())
        return MatchKind::Possible;
    if (Contains(candidates, target))
        return MatchKind::Definite;
    auto* provider = dynamic_cast<const RefactoringTypeProvider*>(typeProvider_);
    // A null provider, or one of another class, also ends here, because the cast then gives null.
    // With `exact`, only the name equality tested above counts.
    if (!provider || exact)
        return MatchKind::None;
    // One assignable candidate is enough. If the candidate Dog is assignable to the target Animal,
    // the result is Definite, but with `exact` it would already have been None.
    for (const QualifiedName& candidate : candidates)
        if (provider->IsAssignable(target, candidate, true))
            return MatchKind::Definite;
    return MatchKind::None;
}

MatchKind ContextVisitor::TypeNameMatches(const NameSet& declaring, std::span<const QualifiedName> candidates,
                                          bool exact, const MemberDescriptor& member) const {
    if (declaring.empty() || candidates.empty())
        return MatchKind::Possible;
    // Direct membership is tested first, so the pooled set and the provider are used only when no
    // candidate is itself a declaring class.
    for (const QualifiedName& candidate : candidates)
        if (declaring.contains(candidate))
            return MatchKind::Definite;
    auto* provider = dynamic_cast<const RefactoringTypeProvider*>(typeProvider_);
    if (!provider)
        return MatchKind::None;
    // Each pair gets its own visited set: a declaring class examined (and
    // rejected) for one candidate must still be examined for the next one.
    auto visited = NamePool::Allocate();
    // Hands the pooled set back on the early return as well as at the end.
    struct Release {
        std::unique_ptr<NameSet>& set;
        ~Release() { NamePool::Free(std::move(set)); }
    } release{visited};
    for (const QualifiedName& declaringClass : declaring)
        for (const QualifiedName& candidate : candidates) {
            visited->clear();
            // Unlike the overload for a single target, `exact` does not stop the search here; it
            // is passed on inverted, and the provider decides. Two declaring classes and three
            // candidates take up to six checks, ending at the first hit.
            if (provider->IsSameMemberOf(*visited, declaringClass, candidate, member, !exact, true))
                return MatchKind::Definite;
        }
    return MatchKind::None;
}

bool ContextVisitor::IsDataProviderAttribute(const AttributeElement& attribute, const StringLiteral*& literal) {
    // Cleared first, so `literal` is null whenever the result is false.
    literal = nullptr;
    std::optional<QualifiedName> name = ClassReferenceName(attribute.ClassType());
    if (!name || !NameUtils::NamesEqual(*name, controlflow::NameUtils::SpecialNames::PhpUnitDataProvider()))
        return false;
    auto arguments = attribute.CallSignature().Parameters();
    // The argument is sought under the name `methodName` with position 0, and a negative index
    // means the attribute does not supply it.
    const int32_t index = syntax::SyntaxFacts::FindArgument(arguments, u"methodName", 0);
    if (index < 0)
        return false;
    // An argument that is not a plain string literal, such as a constant, gives null here and so a
    // false result.
    literal = NodeCast<StringLiteral>(arguments[static_cast<std::size_t>(index)].Expression());
    return literal != nullptr;
}

bool ContextVisitor::TryResolveSymbol(const StringLiteral& literal, NodeKind& kind, const LangElement*& symbol) const {
    // Callers that pass no mask are asking for types, so the parameter check accepts only kinds
    // that overlap TypeMask.
    return TryResolveSymbol(literal, kind, symbol, NodeKind::TypeMask);
}

bool ContextVisitor::TryResolveSymbol(const StringLiteral& literal, NodeKind& kind, const LangElement*& symbol,
                                      NodeKind mask) const {
    kind = NodeKind::Unknown;
    symbol = nullptr;
    if (literal.ToString().empty())
        return false;
    const nodes::project::IProject* project =
        currentRoot_ ? nodes::AstHelpers::GetProject(currentRoot_->ContainingSourceUnit()) : nullptr;
    // Frameworks are asked before anything else, and the first that recognises the literal ends
    // the search. Its `kind` is returned as it stands, without being compared with `mask`.
    if (project)
        if (const nodes::frameworks::IProjectFrameworks* frameworks = project->Frameworks())
            if (auto list = frameworks->Frameworks())
                for (const auto& framework : *list)
                    if (const auto* provider = framework ? framework->AsWellKnownSemanticProvider() : nullptr)
                        if (provider->TryResolveSymbol(literal, kind, symbol))
                            return true;
    // The rest works from the parameter the literal is passed to. It can tell what kind of symbol
    // is expected but does not look the symbol up, so it assigns `kind` alone.
    if ((mask & (NodeKind::Function | NodeKind::Type)) == NodeKind::Unknown || !project)
        return false;
    // The call must be the literal's immediate container, so a string nested in another expression
    // inside the argument is not considered.
    auto* call = NodeCast<DirectFcnCall>(literal.ContainingElement());
    std::shared_ptr<const nodes::tables::ITables> tables = project->Tables();
    if (!call || !tables)
        return false;
    ActualParam argument;
    int32_t index =
        controlflow::analysis::helpers::SemanticUtils::GetParamByExpression(call->CallSignature(), &literal, argument);
    if (index < 0)
        return false;
    // The name is looked up as a function even when the call is made on an object.
    bool found = false;
    auto function = controlflow::analysis::helpers::PhpMemberResolution::GetFunction(
        *tables, nullptr, syntax::TranslatedQualifiedName(call->FullName()), found);
    if (!function)
        return false;
    // A named argument may stand at another position than its parameter. For f($a, $b) called as
    // f(b: 'Foo'), the call gives index 0 and this lookup changes it to 1.
    if (std::optional<syntax::VariableNameRef> name = argument.Name())
        if (!function->TryGetParamByName(name->Name(), index))
            return false;
    controlflow::typeref::TypeRefContext context;
    nodes::typeref::TypeRefMask type = function->GetExpectedParamType(context, index, nullptr);
    // Constraints on type arguments are merged in, so a parameter typed through one is also judged
    // by what its constraint allows.
    type = nodes::typeref::TypeRefMask(type.Value | context.TypeArgumentsConstraints(type, true).Value);
    // A mixed parameter accepts every string and so says nothing about a symbol.
    if (type.IsMixed() || type.IsVoid())
        return false;
    // Callable is tested before the string types and settles the matter. `kind` is already
    // Function even when the mask refuses it and the result is false.
    if (context.IsLambda(type)) {
        kind = NodeKind::Function;
        return (mask & NodeKind::Function) != NodeKind::Unknown;
    }
    for (const nodes::typeref::ITypeRef& entry : context.GetTypes(type))
        if (auto* named = entry.As<controlflow::typeref::StringTypeRef>()) {
            const NodeKind symbolKind = static_cast<NodeKind>(named->NodeKind());
            // Any shared bit is enough, and the first overlapping entry wins. `kind` receives the
            // entry's whole value, not just the bits it shares with the mask.
            if ((mask & symbolKind) != NodeKind::Unknown) {
                kind = symbolKind;
                return true;
            }
        }
    return false;
}

} // namespace quorvale::php::refactoring::visitors
