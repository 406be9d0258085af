// Members, constants and array items over the declarations: the member
// lookup's answers for properties, class constants, global constants and
// `X::class`.
#include "flow/TablesAnalysisVisitor.h"

#include "flow/LocalsTable.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"
#include "types/CallSiteContextExtensions.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/ExpressionValue.h"
#include "types/ITypeRef.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefContextExtensions.h"
#include "types/nodes/AnalysisExtensionInterfaces.h"
#include "types/nodes/DynamicTablesInterfaces.h"

#include <algorithm>

namespace quorvale::php::controlflow::analysis {

using namespace syntax::ast;
using nodes::tables::ITableConstant;
using nodes::tables::ITableField;
using nodes::tables::ITableType;
using nodes::typeref::ICallSiteContext;
using typeref::TypeRefContextExtensions;

namespace {

/// The class a type reference names as written (not `self`, `static` or
/// `parent`, which depend on where they stand).
const syntax::QualifiedName* NamedClass(const TypeRef* type) {
    if (const auto* named = type ? NodeCast<ClassTypeRef>(type) : nullptr)
        return &named->ClassName();
    if (const auto* translated = type ? NodeCast<TranslatedTypeRef>(type) : nullptr)
        if (!NodeCast<ReservedTypeRef>(translated->AsWritten()))
            return &translated->ClassName();
    return nullptr;
}

/// A node of the graph as a call site; the graph outlives every use here.
std::shared_ptr<const ICallSiteContext> Site(ClassRefNode* node) {
    return std::shared_ptr<const ICallSiteContext>(std::shared_ptr<void>(), node);
}

bool IsReal(nodes::typeref::TypeRefMask mask) noexcept {
    return mask.HasTypeBits() && !mask.IsMixed();
}

} // namespace

std::vector<ClassRefNode*> TablesAnalysisVisitor::ReceiverClasses(TypeRefMask mask, const TypeRef* type) {
    ClassRefGraph& graph = ClassGraph();
    std::vector<ClassRefNode*> receivers;
    if (!IsReal(mask)) {
        if (const syntax::QualifiedName* name = NamedClass(type)) {
            receivers.push_back(&graph[*name]);
            return receivers;
        }
        if (!type)
            return receivers;
        const auto routine = Table().Routine();
        mask = TypeRefContextExtensions::AsObjectTypeMask(Table().Context(), type, routine.get(), &graph, false);
    }
    auto& context = Table().Context();
    for (const auto& typeRef : context.GetTypes(mask, context.ObjectsMask())) {
        if (receivers.size() == MaxReceiverClasses)
            break;
        if (typeRef.IsObject())
            receivers.push_back(&graph[typeRef.QualifiedName()]);
    }
    return receivers;
}

template <class Member, class Getter>
std::vector<TablesAnalysisVisitor::FoundMember<Member>>
TablesAnalysisVisitor::FindMembers(std::span<ClassRefNode* const> receivers, Getter&& getter, bool& classFound) {
    ClassRefGraph& graph = ClassGraph();
    std::vector<FoundMember<Member>> found;
    classFound = false;
    ClassRefNode* single = receivers.size() == 1 ? receivers[0] : nullptr;
    const uint64_t colour = graph.NextColour();
    for (ClassRefNode* receiver : receivers) {
        if (!receiver->Declaration())
            continue;
        classFound = true;
        ClassRefGraph::BaseTypesEnumerator walk(graph, *receiver, colour);
        for (ClassRefNode* current = walk.Current(); current; current = walk.MoveNext() ? walk.Current() : nullptr) {
            const auto& declaration = current->Declaration();
            if (!declaration)
                continue;
            if (auto member = getter(*declaration)) {
                found.push_back({std::move(member), single ? single : receiver, current});
                break;
            }
        }
    }
    return found;
}

template <class Member, class TypeOf>
nodes::typeref::TypeRefMask TablesAnalysisVisitor::MergeTypes(const std::vector<FoundMember<Member>>& found,
                                                              TypeOf&& typeOf) {
    auto& context = Table().Context();
    TypeRefMask result;
    bool first = true;
    for (const FoundMember<Member>& member : found) {
        const auto site =
            nodes::typeref::CallSiteContextExtensions::With(Site(member.DeclaringClass), Site(member.Class), nullptr);
        const TypeRefMask type = typeOf(*member.Declaration, site.get());
        result = first ? type : TypeRefContextExtensions::MergeMixedAware(context, result, type);
        first = false;
    }
    return first ? TypeRefMask::Mixed() : result;
}

nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleGlobalConstant(GlobalConstUse& x) {
    const syntax::TranslatedQualifiedName& name = x.FullName();
    std::shared_ptr<const ITableConstant> constant = tables_->GetConstant(name.Name().QualifiedName());
    // An unqualified name inside a namespace falls back to the global one.
    if (!constant && name.FallbackName())
        constant = tables_->GetConstant(*name.FallbackName());
    if (!constant)
        return TypeRefMask::Mixed();
    if (ExpressionValue::Value value; constant->TryGetValue(value))
        ExpressionValue::SetValue(&x, value);
    const TypeRefMask type = constant->GetType(Table().Context(), nullptr);
    return type.HasTypeBits() ? type : TypeRefMask::Mixed();
}

nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleClassConstant(DirectClassConstUse& x) {
    const std::vector<ClassRefNode*> receivers = ReceiverClasses(TypeRefMask(), x.TargetType());
    bool classFound = false;
    const std::u16string_view name = x.Name().View();
    const auto found = FindMembers<ITableConstant>(
        receivers, [&](const ITableType& type) { return type.GetConstant(name); }, classFound);
    return MergeTypes(found, [&](const ITableConstant& constant, const ICallSiteContext* site) {
        return constant.GetType(Table().Context(), site);
    });
}

nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandlePseudoClassConstUse(PseudoClassConstUse& x) {
    if (x.Type() != PseudoClassConstUse::Types::Class)
        return TypeRefMask::Mixed();
    if (const syntax::QualifiedName* name = NamedClass(x.TargetType())) {
        // The node is made now so that later lookups of the class share it.
        ClassGraph()[*name];
        ExpressionValue::SetValue(&x, ExpressionValue::Value(name->ToString()));
    }
    return Table().Context().GetStringTypeMask();
}

nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleFieldUse(Expression& x, TypeRefMask objectMask) {
    const auto* use = NodeCast<DirectVarUse>(&x);
    if (!use)
        return ExpressionAnalysisVisitor::HandleFieldUse(x, objectMask);
    return PropertyType(ReceiverClasses(objectMask, nullptr), use->Variable());
}

nodes::typeref::TypeRefMask TablesAnalysisVisitor::HandleStaticFieldUse(DirectStFldUse& x) {
    return PropertyType(ReceiverClasses(TypeRefMask(), x.TargetType()), x.PropertyName());
}

nodes::typeref::TypeRefMask TablesAnalysisVisitor::PropertyType(std::span<ClassRefNode* const> receivers,
                                                                const syntax::VariableName& name) {
    bool classFound = false;
    const auto found = FindMembers<ITableField>(
        receivers, [&](const ITableType& type) { return type.GetField(name); }, classFound);
    const TypeRefMask type = MergeTypes(found, [&](const ITableField& field, const ICallSiteContext* site) {
        return field.GetExpectedType(Table().Context(), site, 0);
    });
    return type.HasTypeBits() ? type : TypeRefMask::Mixed();
}

// The existence checks of class references are not told anything yet.
nodes::typeref::TypeRefMask
TablesAnalysisVisitor::HandleMemberUseInternal(TypeRefMask receiver, syntax::Span, const TypeRef* type,
                                               const std::function<std::optional<TypeRefMask>(ClassRefNode&)>& handler,
                                               const std::function<void()>& fallback,
                                               const std::function<void()>& knownClass) {
    auto& context = Table().Context();
    TypeRefMask result;
    bool any = false;
    bool known = false;
    for (ClassRefNode* node : ReceiverClasses(receiver, type)) {
        if (!node->Declaration())
            continue;
        known = true;
        if (const std::optional<TypeRefMask> value = handler(*node)) {
            result = any ? TypeRefContextExtensions::MergeMixedAware(context, result, *value) : *value;
            any = true;
        }
    }
    if (any)
        return result;
    if (known && knownClass)
        knownClass();
    if (fallback)
        fallback();
    return TypeRefMask::Mixed();
}

ClassRefNode* TablesAnalysisVisitor::HandleTypeRef(ClassRefNode* node, const nodes::typeref::ITypeRef*, syntax::Span,
                                                   const TypeRef*) {
    return node && node->Declaration() ? node : nullptr;
}

void TablesAnalysisVisitor::CheckTypeRef(const TypeRef*) {}

} // namespace quorvale::php::controlflow::analysis
