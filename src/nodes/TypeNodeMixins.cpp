/*
 * Adds the implicit links between Eloquent models, their builder and the query builder to a walk
 * over mixin classes. CollectWellKnownMixins compares the type's name with the known framework
 * names and appends graph nodes, bound to a model where one is known. AppendClassNodes does the
 * same for the classes of a type mask, and MixinCallSite answers type questions during such a
 * walk. Masks have meaning only together with the context they were made in, so the two are passed
 * on as a pair.
 */
#include "nodes/TypeNodeMixins.h"

#include "types/BoundClassRefNode.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/LaravelNames.h"
#include "types/NameUtils.h"
#include "types/TypeRefContext.h"

namespace quorvale::php::nodes {

namespace {

using controlflow::ClassRefGraph;
using controlflow::ClassRefNode;
using controlflow::LaravelNames;
using controlflow::NameUtils;

ClassRefNode& NodeOf(ClassRefGraph& graph, const syntax::QualifiedName& name) {
    if (ClassRefNode* node = graph.TryGetNode(name))
        return *node;
    return graph.AddNodeInternal(name, graph.Tables().GetClass(name));
}

bool IsModelName(const syntax::QualifiedName& name) {
    return NameUtils::StartsWith(name, LaravelNames::ModelsNamespace());
}

} // namespace

// The calling type comes from the start, not the visited class: when a walk from a model reaches
// its builder, the caller is still the model, while template names are bound by the builder.
typeref::TypeRefMask MixinCallSite::GetCallingTypeRef(typeref::TypeRefContext& table,
                                                      std::span<const typeref::TypeRefMask> typeArguments) const {
    return start_.GetCallingTypeRef(table, typeArguments);
}

bool MixinCallSite::TryBindTemplateType(const syntax::Name& templateName, typeref::TypeRefContext& table,
                                        typeref::TypeRefMask& mask) const {
    return visited_.TryBindTemplateType(templateName, table, mask);
}

bool MixinCallSite::IsEmptyBinding() const {
    return visited_.IsEmptyBinding();
}

std::optional<syntax::QualifiedName> MixinCallSite::GetCallingTypeName() const {
    return start_.GetCallingTypeName();
}

void TypeNodeMixins::AppendClassNodes(typeref::TypeRefContext& table, typeref::TypeRefMask mask, ClassRefGraph& graph,
                                      int32_t flags, std::vector<controlflow::MixinClassRefNode>& result) {
    // Keeps object types that are not primitives, so a mask of `int|User` appends only User.
    const typeref::TypeRefMask classes = table.ObjectsMask() & ~table.PrimitivesMask();
    for (const auto& type : table.GetTypes(mask, classes)) {
        const syntax::QualifiedName& name = type.QualifiedName();
        if (name.Name().Value().IsEmpty())
            continue;
        ClassRefNode& node = NodeOf(graph, name);
        const auto arguments = type.TypeArguments();
        result.push_back({&node.Bind(graph, table, arguments), flags});
    }
}

void TypeNodeMixins::CollectWellKnownMixins(const tables::ITableType& type,
                                            std::vector<controlflow::MixinClassRefNode>& result, ClassRefGraph& graph,
                                            const ClassRefNode& visited, const ClassRefNode* start) {
    const syntax::QualifiedName& name = type.QualifiedName();
    if (name == LaravelNames::EloquentModel()) {
        ClassRefNode& builder = NodeOf(graph, LaravelNames::EloquentBuilder());
        // A start that is null or outside the models namespace gets the unbound builder, since
        // there is no application model to bind.
        if (start && IsModelName(start->QualifiedName())) {
            // The application's model: its builder is bound to the model.
            typeref::TypeRefContext table;
            const typeref::TypeRefMask model = start->GetTypeRefMask(table);
            result.push_back({&builder.Bind(graph, table, std::span<const typeref::TypeRefMask>(&model, 1)), 14});
        } else {
            result.push_back({&builder, 10});
        }
        result.push_back({&NodeOf(graph, LaravelNames::QueryBuilder()), 10});
    } else if (name == LaravelNames::EloquentBuilder()) {
        result.push_back({&NodeOf(graph, LaravelNames::QueryBuilder()), 10});
        // With no binding the models are unknown, so the query builder added above is the only
        // mixin.
        if (visited.IsEmptyBinding())
            return;
        typeref::TypeRefContext own;
        typeref::TypeRefContext* table = &own;
        typeref::TypeRefMask model = typeref::TypeRefMask::Void();
        const auto* bound = dynamic_cast<const controlflow::BoundClassRefNode*>(&visited);
        // A single bound argument is taken as the model and must be read in the bound node's own
        // context, so `table` switches with it. Otherwise TModel is resolved into `own`, and a
        // failed attempt resets the mask to void.
        if (bound && bound->TypeArgumentMasks().size() == 1) {
            table = &bound->Context();
            model = bound->TypeArgumentMasks()[0];
        } else if (!visited.TryBindTemplateType(syntax::Name(u"TModel"), own, model)) {
            model = typeref::TypeRefMask::Void();
        }
        // Neither void nor mixed names a class, so no model can be added.
        if (model.IsVoid() || model.IsMixed())
            return;
        const typeref::TypeRefMask classes = table->ObjectsMask() & ~table->PrimitivesMask();
        std::vector<syntax::QualifiedName> models;
        // Only classes in the models namespace count: a builder bound to a union of two such
        // models appends both, in the order GetTypes gives them.
        for (const auto& entry : table->GetTypes(model, classes))
            if (IsModelName(entry.QualifiedName()))
                models.push_back(entry.QualifiedName());
        for (const syntax::QualifiedName& modelName : models)
            result.push_back({&NodeOf(graph, modelName), 6});
    }
}

} // namespace quorvale::php::nodes
