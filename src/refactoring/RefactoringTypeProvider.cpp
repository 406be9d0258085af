/*
 * Answers which class an expression or type reference stands for, and how classes relate through
 * bases and traits. Type questions look at the syntax first (`$this`, a named class) and turn to
 * flow inference where that names nothing. Hierarchy questions run over the class graph given to
 * the constructor; IsSameMemberOf and SameThroughTraitUsers call each other to step from a trait
 * to the types that use it. That recursion shares one visited set, which has to be fresh for each
 * question. An empty name or list means there is no answer.
 */
#include "refactoring/RefactoringTypeProvider.h"

#include "nodes/AstExtension.h"
#include "nodes/NodeHelpers.h"
#include "nodes/TraitHelpers.h"
#include "nodes/TypeNode.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"
#include "text/doccomments/HashSetPool.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/ILocalsTable.h"
#include "types/TypeRefContext.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/TableInterfaces.h"

namespace quorvale::php::refactoring {

using namespace syntax::ast;
using syntax::QualifiedName;

namespace {

/// A pooled visited set, given back on every way out.
class PooledNameSet {
public:
    PooledNameSet() : set_(doccomments::HashSetPool<QualifiedName>::Allocate()) {}
    ~PooledNameSet() { doccomments::HashSetPool<QualifiedName>::Free(std::move(set_)); }
    PooledNameSet(const PooledNameSet&) = delete;
    PooledNameSet& operator=(const PooledNameSet&) = delete;
    RefactoringTypeProvider::NameSet& operator*() noexcept { return *set_; }

private:
    std::unique_ptr<RefactoringTypeProvider::NameSet> set_;
};

// The member check keeps `$a->this`, a property that happens to have that name, from counting as
// the current object. The comparison is exact because PHP variable names are case-sensitive.
bool IsThisVariable(const Expression* expression) {
    auto* variable = NodeCast<DirectVarUse>(expression);
    return variable && !variable->IsMemberOf() && variable->Variable().View() == u"this";
}

/// The class a class reference names, written or translated.
const QualifiedName* ClassReferenceName(const TypeRef* type) {
    if (auto* translated = NodeCast<TranslatedTypeRef>(type))
        return &translated->ClassName();
    if (auto* named = NodeCast<ClassTypeRef>(type))
        return &named->ClassName();
    return nullptr;
}

// Code with no type declaration around it gives the empty name, which stands for "no answer".
QualifiedName EnclosingTypeName(const LangElement* scope) {
    const TypeDecl* type = LookupContainingElement<TypeDecl>(scope);
    return type ? type->QualifiedName() : QualifiedName();
}

bool IsEmpty(const QualifiedName& name) {
    return name.Name().View().empty() && name.Namespaces().empty();
}

// Null for a type whose node is not a TypeNode; the alias check is then skipped.
const nodes::TypeNode* AsSourceType(const nodes::tables::ITableType& type) {
    return dynamic_cast<const nodes::TypeNode*>(type.AsTypeNode());
}

} // namespace

RefactoringTypeProvider::RefactoringTypeProvider(std::shared_ptr<controlflow::ClassRefGraph> graph)
    : graph_(std::move(graph)) {
    // The member is tested because the parameter has already been moved from.
    if (!graph_)
        throw ArgumentNullException("ClassRefGraph");
}

std::unique_ptr<RefactoringTypeProvider>
RefactoringTypeProvider::Create(const std::shared_ptr<const nodes::tables::ITables>& tables) {
    if (!tables)
        throw ArgumentNullException("ITables");
    return std::make_unique<RefactoringTypeProvider>(controlflow::ClassRefGraph::Get(tables));
}

std::vector<QualifiedName> RefactoringTypeProvider::GetTypeOf(const LangElement* scope,
                                                              const Expression* expression) const {
    std::vector<QualifiedName> names;
    if (!expression)
        return names;
    // `$this` is answered from the surrounding declaration alone; with no type around it the list
    // stays empty and inference is not tried.
    if (IsThisVariable(expression)) {
        QualifiedName type = EnclosingTypeName(scope ? scope : expression);
        if (!IsEmpty(type))
            names.push_back(std::move(type));
        return names;
    }
    // `new Foo` names its class exactly, while `new $name` yields no class name here and falls
    // through to inference.
    if (auto* created = NodeCast<NewEx>(expression))
        if (const QualifiedName* name = ClassReferenceName(created->ClassNameRef())) {
            names.push_back(*name);
            return names;
        }
    nodes::AstExtension::InferedType inferred;
    if (!nodes::AstExtension::TryInferType(expression, inferred, true) || !inferred.Context)
        return names;
    const nodes::typeref::TypeRefMask mask = inferred.Mask;
    if (mask.IsVoid() || mask.IsMixed())
        return names;
    // The mask is read through the context it came with. A union yields a name for each class in
    // it: `Foo|int|Bar` gives Foo and Bar, and int is dropped.
    for (const nodes::typeref::ITypeRef& type : inferred.Context->GetTypes(mask))
        if (type.Kind() == nodes::typeref::TypeRefKind::Class ||
            type.Kind() == nodes::typeref::TypeRefKind::GenericClass)
            names.push_back(type.QualifiedName());
    // The general object type is reported only when no class was found, so it never blurs a more
    // exact answer.
    if (names.empty() && inferred.Context->IsObject(mask))
        names.push_back(QualifiedName::Object());
    return names;
}

QualifiedName RefactoringTypeProvider::GetTypeOf(const LangElement* scope, const TypeRef* type) const {
    if (!type)
        return {};
    if (const QualifiedName* name = ClassReferenceName(type))
        return *name;
    // A dynamic class name counts only if inference comes down to a single type; otherwise the
    // name is empty, since this overload can return just one.
    if (auto* indirect = NodeCast<IndirectTypeRef>(type)) {
        nodes::AstExtension::InferedType inferred;
        QualifiedName name;
        if (nodes::AstExtension::TryInferType(indirect->ClassNameExpression(), inferred, true) &&
            nodes::AstExtension::InferedTypeProvider::TryGetSingleTypeName(inferred, name))
            return name;
        return {};
    }
    // `static` is taken as the enclosing type, though at run time it may be a subclass. Other
    // reserved types end in the empty name.
    if (auto* reserved = NodeCast<ReservedTypeRef>(type);
        reserved && reserved->Type() == ReservedTypeRef::ReservedType::Static)
        return EnclosingTypeName(scope ? scope : type);
    return {};
}

bool RefactoringTypeProvider::TryResolveLocalsTable(const LangElement* element,
                                                    std::shared_ptr<const controlflow::analysis::ILocalsTable>& table) {
    table = nullptr;
    if (!element)
        return false;
    auto routine = nodes::NodeHelpers::GetContainingRoutine(element);
    if (!routine)
        return false;
    table = nodes::NodeHelpers::EnsureRoutineAnalysed(routine);
    return table != nullptr;
}

// A trait's member becomes a member of the types that use it, so the question is repeated for
// those users. With trait T used by class A, T against A is true at the name comparison. With T
// declaring and `checkAssignable` set, a subclass of A is found by the recursive call.
bool RefactoringTypeProvider::SameThroughTraitUsers(NameSet& visited, const QualifiedName& trait,
                                                    const QualifiedName& other, const MemberDescriptor& member,
                                                    bool checkAssignable, bool traitIsDeclaring) const {
    controlflow::ClassRefNode& node = (*graph_)[trait];
    if (!node.IsTrait())
        return false;
    for (const std::shared_ptr<const nodes::tables::ITableType>& user : node.GetTraitUsers(*graph_)) {
        if (!user)
            continue;
        if (member.IsMethod) {
            // A method the class takes under another name is another member there.
            syntax::Name visible;
            if (const nodes::TypeNode* source = AsSourceType(*user);
                source && nodes::TraitHelpers::IsMethodAliased(*source, trait, member.Name, visible))
                continue;
        }
        const QualifiedName& userName = user->QualifiedName();
        if (userName == other)
            return true;
        if (traitIsDeclaring ? IsSameMemberOf(visited, userName, other, member, checkAssignable, true)
                             : IsSameMemberOf(visited, other, userName, member, checkAssignable, true))
            return true;
    }
    return false;
}

bool RefactoringTypeProvider::IsSameMemberOf(NameSet& visited, const QualifiedName& declaring,
                                             const QualifiedName& candidate, const MemberDescriptor& member,
                                             bool checkAssignable, bool followTraits) const {
    if (declaring == candidate)
        return true;
    // Only declaring names are recorded. One seen before answers false, which ends the recursion
    // when traits use one another in a circle. Equal names have already returned true above, even
    // if both are empty.
    if (IsEmpty(declaring) || IsEmpty(candidate) || !visited.insert(declaring).second)
        return false;
    if (checkAssignable && graph_->IsAssignableFrom(declaring, candidate))
        return true;
    if (!followTraits)
        return false;
    if (SameThroughTraitUsers(visited, declaring, candidate, member, checkAssignable, true))
        return true;
    return SameThroughTraitUsers(visited, candidate, declaring, member, checkAssignable, false);
}

bool RefactoringTypeProvider::IsAssignable(const QualifiedName& a, const QualifiedName& b, bool followTraits) const {
    // Names left from an earlier question would answer false at once, so each call takes its own
    // set.
    PooledNameSet visited;
    return IsSameMemberOf(*visited, a, b, MemberDescriptor{}, true, followTraits);
}

QualifiedName RefactoringTypeProvider::FindBase(const QualifiedName& name, const MemberSelector& select) const {
    if (!select)
        throw ArgumentNullException("predicate");
    if (IsEmpty(name))
        return name;
    controlflow::ClassRefNode& start = (*graph_)[name];
    const QualifiedName* pendingInterface = nullptr;
    const QualifiedName* lastClass = nullptr;
    controlflow::ClassRefGraph::BaseTypesEnumerator walk(*graph_, start);
    for (controlflow::ClassRefNode* node = walk.Current(); node; node = walk.MoveNext() ? walk.Current() : nullptr) {
        const auto& declaration = node->Declaration();
        if (!declaration)
            continue;
        const std::shared_ptr<const nodes::tables::ITableTypeMember> found = select(*declaration);
        if (!found)
            continue;
        if (declaration->IsInterface()) {
            pendingInterface = &node->QualifiedName();
            continue;
        }
        lastClass = &node->QualifiedName();
        pendingInterface = nullptr;
        // Masking to the low two bits leaves the visibility, so other attributes cannot upset the
        // comparison. The walk stops at a private member because PHP does not inherit it; one of
        // the same name further up is a different member.
        const auto visibility = static_cast<int32_t>(found->MemberAttributes()) & 3;
        if (visibility == static_cast<int32_t>(syntax::PhpMemberAttributes::Private))
            break;
    }
    if (pendingInterface)
        return *pendingInterface;
    return lastClass ? *lastClass : name;
}

QualifiedName RefactoringTypeProvider::FindBaseWithField(const QualifiedName& name,
                                                         const syntax::VariableName& field) const {
    return FindBase(name, [&](const nodes::tables::ITableType& type) {
        auto declared = type.GetField(field);
        // Shares ownership with the field while pointing at its member interface. A null field
        // gives a null pointer, which FindBase reads as not found.
        return std::shared_ptr<const nodes::tables::ITableTypeMember>(declared, declared.get());
    });
}

QualifiedName RefactoringTypeProvider::FindBaseWithConstant(const QualifiedName& name,
                                                            std::u16string_view constant) const {
    return FindBase(name, [&](const nodes::tables::ITableType& type) {
        auto declared = type.GetConstant(constant);
        const nodes::tables::ITableTypeMember* member = declared ? declared->AsTypeMember() : nullptr;
        return member ? std::shared_ptr<const nodes::tables::ITableTypeMember>(declared, member) : nullptr;
    });
}

} // namespace quorvale::php::refactoring
