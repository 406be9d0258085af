// A generic class bound to type arguments (`Base<int>` in an extends tag).
#pragma once

#include "types/ClassRefNode.h"

#include <memory>
#include <vector>

namespace quorvale::php::controlflow {

/// A bound node keeps its own copy of the argument masks in a table it owns:
/// the table the caller bound them in may be gone long before the graph.
/// The node lives in its graph's store and goes with the graph; it points
/// back to that graph alone, to resolve its base types there.
class BoundClassRefNode final : public ClassRefNode {
public:
    /// A null `graph` fails with an argument-null error naming "graph"; type
    /// arguments without `table` fail naming "ctx".
    BoundClassRefNode(ClassRefGraph* graph, ClassRefNode& unbound, const TypeRefContext* table,
                      std::span<const TypeRefMask> typeArguments);

    /// The argument masks, valid in `Context()`.
    std::span<const TypeRefMask> TypeArgumentMasks() const noexcept { return typeArguments_; }
    TypeRefContext& Context() const noexcept { return *context_; }

    bool IsEmptyBinding() const override { return typeArguments_.empty(); }
    using ClassRefNode::GetTypeRefMask;
    TypeRefMask GetTypeRefMask(TypeRefContext& table, std::span<const TypeRefMask> typeArguments) const override;
    bool TryBindTemplateType(const syntax::Name& templateName, TypeRefContext& table, TypeRefMask& mask) const override;

    /// Resolves the base types against the bindings; at most 65 are kept.
    void ResolveBaseTypes();

private:
    ClassRefGraph* graph_;
    std::unique_ptr<TypeRefContext> context_;
    std::vector<TypeRefMask> typeArguments_;
};

} // namespace quorvale::php::controlflow
