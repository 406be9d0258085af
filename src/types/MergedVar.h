// A property declared more than once: the union of the expected types.
#pragma once

#include "types/MergedTableNode.h"
#include "types/TypeRefContext.h"
#include "types/nodes/TableInterfaces.h"

namespace quorvale::php::controlflow::analysis::tables {

/// The parts are the fields a merged class finds for one name; the first
/// part answers the member questions.
class MergedVar final : public MergedTableNode<MergedVar, nodes::tables::ITableField>,
                        public virtual nodes::tables::ITableField {
public:
    explicit MergedVar(std::vector<Part> parts) noexcept : MergedTableNode(std::move(parts)) {}

    /// Stops asking once the union is mixed.
    nodes::typeref::TypeRefMask GetExpectedType(nodes::typeref::TypeRefContext& table,
                                                const nodes::typeref::ICallSiteContext* callSite,
                                                int32_t flags) const override {
        nodes::typeref::TypeRefMask mask;
        for (const Part& part : Parts()) {
            mask |= part->GetExpectedType(table, callSite, flags);
            if (mask.IsMixed())
                break;
        }
        return mask;
    }
    syntax::PhpMemberAttributes MemberAttributes() const override { return Parts()[0]->MemberAttributes(); }
    const syntax::Name& MemberName() const override { return Parts()[0]->MemberName(); }
    const nodes::tables::ITableType* MemberOf() const override { return Parts()[0]->MemberOf(); }
};

} // namespace quorvale::php::controlflow::analysis::tables
