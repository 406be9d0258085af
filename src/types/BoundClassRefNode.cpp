/*
 * Binds a generic class to type arguments and answers type questions with those bindings. The
 * constructor copies the argument masks into a table the node owns, and every mask handed out is
 * first translated into the caller's table. Base types are resolved separately by
 * `ResolveBaseTypes`, which creates the base nodes in the graph with this node as their binding
 * context.
 */
#include "types/BoundClassRefNode.h"

#include "text/Exceptions.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefGraphExtensions.h"
#include "types/MergedClass.h"
#include "types/TypeHelpers.h"

#include <unordered_set>

namespace quorvale::php::controlflow {

using nodes::typeref::TypeAliasRef;
using nodes::typeref::TypeRefMask;

namespace {

ClassRefGraph* RequireGraph(ClassRefGraph* graph) {
    if (!graph)
        throw ArgumentNullException("graph");
    return graph;
}

// An alias without a type reference counts as a template parameter as well.
bool IsTemplateParameter(const TypeAliasRef& alias) {
    const TypeAliasRef::TypeRef* typed = alias.AsTypeRef();
    return !typed || typed->IsTemplate();
}

// More base types than any real class has: a bound node stops collecting there.
constexpr std::size_t MaxBoundBaseTypes = 64;

} // namespace

BoundClassRefNode::BoundClassRefNode(ClassRefGraph* graph, ClassRefNode& unbound, const TypeRefContext* table,
                                     std::span<const TypeRefMask> typeArguments)
    : ClassRefNode(unbound.QualifiedName(), unbound, unbound.Declaration()), graph_(RequireGraph(graph)),
      context_(std::make_unique<TypeRefContext>()) {
    // Without type arguments a null table is accepted, because the loop below then never reads it.
    if (!typeArguments.empty() && !table)
        throw ArgumentNullException("ctx");
    typeArguments_.reserve(typeArguments.size());
    for (TypeRefMask mask : typeArguments)
        typeArguments_.push_back(context_->AddToContext(*table, mask));
}

TypeRefMask BoundClassRefNode::GetTypeRefMask(TypeRefContext& table, std::span<const TypeRefMask> typeArguments) const {
    // Arguments passed by the caller take precedence over the node's own.
    if (!typeArguments.empty() || typeArguments_.empty())
        return ClassRefNode::GetTypeRefMask(table, typeArguments);
    // The stored masks have meaning just in `context_`, so the mask is built there first and then
    // translated into `table`.
    const TypeRefMask own = ClassRefNode::GetTypeRefMask(*context_, typeArguments_).WithSubclasses(false);
    return table.AddToContext(*context_, own);
}

bool BoundClassRefNode::TryBindTemplateType(const syntax::Name& templateName, TypeRefContext& table,
                                            TypeRefMask& mask) const {
    // Cleared up front, so a failed binding leaves the default mask and not the caller's old
    // value.
    mask = TypeRefMask();
    if (!Declaration() || typeArguments_.empty())
        return false;
    // Counts template parameters alone, as arguments are matched by position: with T, a
    // non-template alias and U, the name U takes argument 1.
    std::size_t position = 0;
    for (const auto& alias : Declaration()->TypeArguments()) {
        if (!alias || !IsTemplateParameter(*alias))
            continue;
        if (alias->Name() == templateName) {
            // Fewer arguments than parameters leaves the later parameters unbound.
            if (position >= typeArguments_.size())
                return false;
            mask = table.AddToContext(*context_, typeArguments_[position]);
            return true;
        }
        ++position;
    }
    return false;
}

void BoundClassRefNode::ResolveBaseTypes() {
    ClassRefNode& unbound = Unbound();
    if (!Declaration()) {
        SetBaseTypes(unbound.BaseTypes());
        return;
    }
    // Mark as resolved first: a base that names this node back finds the
    // (still empty) list instead of recursing.
    SetBaseTypes(graph_->RootList());
    std::vector<ClassRefNode*> list;
    std::unordered_set<ClassRefNode*> seen;
    std::unique_ptr<TypeRefContext> refContext;
    auto add = [&](const nodes::tables::ITableType& part) {
        // The size is tested before each addition, so a list of 64 still takes one more and stops
        // at 65. The list is shared by all parts of a merged class, and so is the limit.
        for (typeref::helpers::TypeHelpers::ExtendsEnumerator e(part);
             e.MoveNext() && list.size() <= MaxBoundBaseTypes;) {
            ClassRefNode* node = ClassRefGraphExtensions::Create(*graph_, part, refContext, e.Current(), *this);
            // Skips the class itself, other bindings of the same class and repeats, so a class
            // that names itself as a base does not become its own base type.
            if (!node || node == &unbound || &node->Unbound() == &unbound || !seen.insert(node).second)
                continue;
            list.push_back(node);
        }
    };
    std::span<const std::shared_ptr<const nodes::tables::ITableType>> parts;
    // A merged class stands for several declarations, so the bases of each part are gathered into
    // one list in part order.
    if (analysis::tables::MergedClass::IsMerged(Declaration().get(), parts)) {
        for (const auto& part : parts)
            add(*part);
    } else {
        add(*Declaration());
    }
    SetBaseTypes(graph_->StoreNodeList(list));
}

} // namespace quorvale::php::controlflow
