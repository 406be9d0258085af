/*
 * Links the graph to what is written in source: it turns an extends entry into a base node, bound
 * to type arguments where they are known, finds an undeclared class among a node and its base
 * types, and expands a set of classes into the type nodes of their declarations. Create is called
 * by the graph while a node's bases are being resolved and looks names up in that same graph, so
 * it can re-enter the resolution. CollectTypeNodesTree lets the graph gather the assignable nodes
 * and passes them through SplitToList.
 */
#include "types/ClassRefGraphExtensions.h"

#include "text/Exceptions.h"
#include "types/MergedClass.h"
#include "types/NameUtils.h"
#include "types/TemplateArgumentTypeRef.h"
#include "types/TypeRefHelpers.h"
#include "types/TypeRefMaskParser.h"
#include "types/nodes/NodeInterfaces.h"

namespace quorvale::php::controlflow {

using nodes::typeref::QualifiedNameSpec;
using nodes::typeref::TypeAliasRef;
using nodes::typeref::TypeRefMask;

namespace {

// The angle brackets of an extends tag: `Base<int>`.
bool HasGenericArguments(const QualifiedNameSpec& nameSpec) {
    return nameSpec.Written().Text().find(u'<') != std::u16string_view::npos;
}

bool IsTemplateParameter(const TypeAliasRef& alias) {
    const TypeAliasRef::TypeRef* typed = alias.AsTypeRef();
    // An alias without a type reference counts as a parameter, as does one whose type is a
    // template; other aliases do not.
    return !typed || typed->IsTemplate();
}

} // namespace

ClassRefNode* ClassRefGraphExtensions::Create(ClassRefGraph& graph, const nodes::tables::ITableType& declaration,
                                              std::unique_ptr<TypeRefContext>& refContext,
                                              const QualifiedNameSpec& nameSpec, ClassRefNode& node) {
    // This is the one case that yields null, and ResolveBaseTypes skips it.
    if (!nameSpec.HasValue())
        return nullptr;
    if (HasGenericArguments(nameSpec)) {
        // «@extends Base<int>»: the base bound to the written arguments. A
        // bound node being built answers its own template parameters.
        if (!refContext)
            refContext = std::make_unique<TypeRefContext>();
        const std::shared_ptr<const syntax::NamingContext> naming =
            NameUtils::CreateNamingContext(declaration.AsTypeNode());
        const TypeRefMask mask =
            typeref::TypeRefMaskParser::GetTypeMask(*refContext, nameSpec.Written().Text(), naming.get(), &declaration, &node);
        const TypeRefMask classes = typeref::TypeRefHelpers::ClassEntries(*refContext, mask);
        if (classes.HasTypeBits()) {
            // The lowest set bit picks the class: type bits 0b100 give index 2. The test above is
            // needed because countr_zero of zero gives 64, which is past the type bits.
            const nodes::typeref::ITypeRefPtr& reference = refContext->GetType(std::countr_zero(classes.TypeBits()));
            const std::vector<TypeRefMask> arguments(reference->TypeArguments().begin(),
                                                     reference->TypeArguments().end());
            return &graph[reference->QualifiedName()].Bind(graph, *refContext, arguments);
        }
        // The written type gave no class entry, so the base is taken by name without arguments.
        return &graph[nameSpec.QualifiedName()];
    }
    ClassRefNode& found = graph[nameSpec.QualifiedName()];
    // Without written brackets, arguments reach the base only if the node being built is itself
    // bound. The base's declaration is needed for its parameter list.
    const BoundClassRefNode* bound = node.AsBound();
    if (!bound || !found.Declaration())
        return &found;
    std::vector<std::shared_ptr<const TypeAliasRef>> parameters;
    for (const auto& alias : found.Declaration()->TypeArguments())
        if (alias && IsTemplateParameter(*alias))
            parameters.push_back(alias);
    if (parameters.empty())
        return &found;

    TypeRefContext& context = bound->Context();
    // Runs parallel to parameters, not to the declaration's alias list, from which other aliases
    // were left out.
    std::vector<TypeRefMask> arguments(parameters.size());
    bool anyBound = false;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        TypeRefMask mask;
        // Parameters are matched by name first: if the node binds T to int and the base also
        // declares T, the base gets int.
        if (bound->TryBindTemplateType(parameters[i]->Name(), context, mask)) {
            arguments[i] = mask;
            anyBound = true;
            continue;
        }
        // An unbound parameter stands for itself, with its bound.
        auto reference = typeref::TemplateArgumentTypeRef::Create(context, *parameters[i], nullptr);
        int32_t index = context.GetTypeIndex(*reference);
        // Type bits run from 0 to 61, so an entry is added only while there is room; a parameter
        // without an index in that range becomes mixed.
        if (index < 0 && context.Count() < TypeRefMask::MaxTypes)
            index = context.AddToContext(reference);
        arguments[i] = index >= 0 && index <= 61 ? TypeRefMask::FromIndex(index) : TypeRefMask::Mixed();
    }
    // One match by name is enough to use this list, with the unmatched parameters standing for
    // themselves.
    if (anyBound)
        return &found.Bind(graph, context, arguments);
    // Without a match by name, arguments pass by position if the counts agree: a node bound to int
    // whose base declares one parameter U gives a base bound to int. Different counts leave the
    // base unbound.
    if (parameters.size() == bound->TypeArgumentMasks().size())
        return &found.Bind(graph, context, bound->TypeArgumentMasks());
    return &found;
}

bool ClassRefGraphExtensions::AllExists(ClassRefGraph& graph, ClassRefNode& node, ClassRefNode*& missing) {
    missing = nullptr;
    ClassRefGraph::BaseTypesEnumerator walk(graph, node);
    if (!walk.Current())
        return true;
    do {
        if (!walk.Current()->Declaration()) {
            // The node itself is tested first and its bases follow breadth first, so this is a
            // nearest undeclared one.
            missing = walk.Current();
            return false;
        }
    } while (walk.MoveNext());
    return true;
}

void ClassRefGraphExtensions::SplitToList(const MixinClassRefNode& entry, std::vector<TypeNodeWithFlags>& list) {
    if (!entry.Node || !entry.Node->Declaration())
        return;
    const auto& declaration = entry.Node->Declaration();
    if (const nodes::ITypeNode* type = declaration->AsTypeNode()) {
        // The pointer shares ownership with the declaration while pointing at its type node, so a
        // list entry keeps the declaration alive.
        list.push_back({std::shared_ptr<const nodes::ITypeNode>(declaration, type), entry.Flags});
        return;
    }
    std::span<const std::shared_ptr<const nodes::tables::ITableType>> parts;
    // A merged class without a type node of its own is listed part by part with the flags of the
    // whole; null parts and parts without a type node are passed over.
    if (analysis::tables::MergedClass::IsMerged(declaration.get(), parts))
        for (const auto& part : parts)
            if (const nodes::ITypeNode* type = part ? part->AsTypeNode() : nullptr)
                list.push_back({std::shared_ptr<const nodes::ITypeNode>(part, type), entry.Flags});
}

int32_t ClassRefGraphExtensions::CollectTypeNodesTree(ClassRefGraph* graph, std::vector<TypeNodeWithFlags>& list,
                                                      std::span<const syntax::QualifiedName> names,
                                                      bool includeMixins) {
    if (!graph)
        throw ArgumentNullException("graph");
    // The list may already hold entries, so the growth is returned and not the size: going from 3
    // to 5 entries gives 2.
    const std::size_t before = list.size();
    for (const MixinClassRefNode& entry : graph->GetAssignableFrom(names, includeMixins))
        SplitToList(entry, list);
    return static_cast<int32_t>(list.size() - before);
}

} // namespace quorvale::php::controlflow
