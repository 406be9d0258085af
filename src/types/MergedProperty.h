// A property declared by several declarations of one class, answering as one
// property node.
#pragma once

#include "types/MergedTableNode.h"
#include "types/TypeRefContextExtensions.h"
#include "types/nodes/NodeInterfaces.h"

namespace quorvale::php::controlflow::analysis::tables {

/// The expected type merges the parts' types (mixed-aware); the first part
/// answers the member questions; summary and initial value come from the
/// first part that has one.
class MergedProperty final : public MergedTableNode<MergedProperty, nodes::IFieldNode>,
                             public virtual nodes::IFieldNode {
public:
    explicit MergedProperty(std::vector<Part> parts) noexcept : MergedTableNode(std::move(parts)) {}

    nodes::typeref::TypeRefMask GetExpectedType(nodes::typeref::TypeRefContext& table,
                                                const nodes::typeref::ICallSiteContext* callSite,
                                                int32_t flags) const override {
        nodes::typeref::TypeRefMask mask;
        for (const Part& part : Parts())
            mask = typeref::TypeRefContextExtensions::MergeMixedAware(table, mask,
                                                                      part->GetExpectedType(table, callSite, flags));
        return mask;
    }
    syntax::PhpMemberAttributes MemberAttributes() const override { return Parts()[0]->MemberAttributes(); }
    const syntax::Name& MemberName() const override { return Parts()[0]->MemberName(); }
    const nodes::tables::ITableType* MemberOf() const override { return Parts()[0]->MemberOf(); }
    text::SharedString Name() const override { return Parts()[0]->Name(); }
    text::SharedString VariableKeyword() const override { return Parts()[0]->VariableKeyword(); }
    nodes::NodeKind Kind() const override { return Parts()[0]->Kind(); }

    text::SharedString Summary() const override {
        for (const Part& part : Parts())
            if (text::SharedString summary = part->Summary(); !summary.View().empty())
                return summary;
        return text::SharedString();
    }
    text::SharedString InitialValue() const override {
        for (const Part& part : Parts())
            if (text::SharedString value = part->InitialValue(); !value.IsNull())
                return value;
        return text::SharedString();
    }
};

} // namespace quorvale::php::controlflow::analysis::tables
