// Mixins every project's framework classes have without declaring them: an
// Eloquent model answers the members of its query builders, and a builder
// those of the query builder and of the models it is bound to.
#pragma once

#include "types/MixinClassRefNode.h"
#include "types/TypeRefMask.h"
#include "types/nodes/TableInterfaces.h"
#include "types/nodes/TypeContextInterfaces.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quorvale::php::controlflow {
class ClassRefGraph;
class ClassRefNode;
} // namespace quorvale::php::controlflow

namespace quorvale::php::nodes {

/// The call site a mixin type is read with: the calling type of the start of
/// the mixin walk, template bindings of the class being visited.
class MixinCallSite final : public typeref::ICallSiteContext2 {
public:
    MixinCallSite(const controlflow::ClassRefNode& visited, const controlflow::ClassRefNode& start) noexcept
        : visited_(visited), start_(start) {}
    typeref::TypeRefMask GetCallingTypeRef(typeref::TypeRefContext& table,
                                           std::span<const typeref::TypeRefMask> typeArguments) const override;
    bool TryBindTemplateType(const syntax::Name& templateName, typeref::TypeRefContext& table,
                             typeref::TypeRefMask& mask) const override;
    bool IsEmptyBinding() const override;
    std::optional<syntax::QualifiedName> GetCallingTypeName() const override;

private:
    const controlflow::ClassRefNode& visited_;
    const controlflow::ClassRefNode& start_;
};

class TypeNodeMixins {
public:
    TypeNodeMixins() = delete;

    /// Appends the well-known mixins of `type`: `visited` is the class node
    /// whose declaration is asked (possibly bound), `start` the node the
    /// mixin walk started from.
    static void CollectWellKnownMixins(const tables::ITableType& type,
                                       std::vector<controlflow::MixinClassRefNode>& result,
                                       controlflow::ClassRefGraph& graph, const controlflow::ClassRefNode& visited,
                                       const controlflow::ClassRefNode* start);

    /// Appends, with `flags`, the class node of each class type of `mask` in
    /// `table`, bound to the type's arguments (a name the graph does not know
    /// yet is added with the tables' class of that name).
    static void AppendClassNodes(typeref::TypeRefContext& table, typeref::TypeRefMask mask,
                                 controlflow::ClassRefGraph& graph, int32_t flags,
                                 std::vector<controlflow::MixinClassRefNode>& result);
};

} // namespace quorvale::php::nodes
