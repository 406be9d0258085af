// A constant declared more than once: the union of the types, no value.
#pragma once

#include "types/MergedTableNode.h"
#include "types/TypeRefContext.h"
#include "types/nodes/TableInterfaces.h"

namespace quorvale::php::controlflow::analysis::tables {

class MergedConstant final : public MergedTableNode<MergedConstant, nodes::tables::ITableConstant>,
                             public virtual nodes::tables::ITableConstant {
public:
    explicit MergedConstant(std::vector<Part> parts) noexcept : MergedTableNode(std::move(parts)) {}

    nodes::typeref::TypeRefMask GetType(nodes::typeref::TypeRefContext& table,
                                        const nodes::typeref::ICallSiteContext* callSite) const override {
        nodes::typeref::TypeRefMask mask;
        for (const Part& part : Parts())
            mask |= part->GetType(table, callSite);
        return mask;
    }
    /// The parts may disagree, so no value is known.
    bool TryGetValue(nodes::tables::ConstantValue& value) const override {
        value = {};
        return false;
    }
    const nodes::tables::ITableTypeMember* AsTypeMember() const override { return Parts()[0]->AsTypeMember(); }
};

} // namespace quorvale::php::controlflow::analysis::tables
