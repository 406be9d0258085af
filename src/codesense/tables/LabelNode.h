// A goto label, and a property known only from a structured-object shape:
// the two synthetic nodes that stand for something of the file's code.
#pragma once

#include "types/nodes/NodeInterfaces.h"

#include <memory>

namespace quorvale::php::syntax::ast {
class LabelStmt;
}

namespace quorvale::php::codesense::tables {

class LabelNode final : public virtual nodes::INodeWithSpan {
public:
    /// `owner` keeps the label's tree alive (its unit or the recognition
    /// result); a null `label` fails naming "label".
    LabelNode(const syntax::ast::LabelStmt* label, std::shared_ptr<const void> owner);

    text::SharedString Name() const override { return name_; }
    text::SharedString Summary() const override { return {}; }
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Label; }
    /// The label statement in its file; none when the tree has no unit.
    std::shared_ptr<const nodes::INodeSpan> NodeSpan() const override;

private:
    const syntax::ast::LabelStmt* label_;
    std::shared_ptr<const void> owner_;
    text::SharedString name_;
};

class DynamicInstanceFieldNode final : public virtual nodes::IFieldNode {
public:
    /// `mask` belongs to `context`, which the node keeps.
    DynamicInstanceFieldNode(std::shared_ptr<nodes::typeref::TypeRefContext> context, nodes::typeref::TypeRefMask mask,
                             syntax::Name name);

    text::SharedString Name() const override { return name_.Value(); }
    text::SharedString Summary() const override { return {}; }
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Field; }
    text::SharedString VariableKeyword() const override;
    text::SharedString InitialValue() const override { return {}; }
    /// The stored mask, rebuilt in `table` when that is another table.
    nodes::typeref::TypeRefMask GetExpectedType(nodes::typeref::TypeRefContext& table,
                                                const nodes::typeref::ICallSiteContext* callSite,
                                                int32_t flags) const override;
    syntax::PhpMemberAttributes MemberAttributes() const override { return syntax::PhpMemberAttributes::Public; }
    const syntax::Name& MemberName() const override { return name_; }
    /// A shape belongs to no declared type: the owner is "object", `OwnerName`.
    const nodes::tables::ITableType* MemberOf() const override { return nullptr; }
    static const syntax::QualifiedName& OwnerName();

private:
    std::shared_ptr<nodes::typeref::TypeRefContext> context_;
    nodes::typeref::TypeRefMask mask_;
    syntax::Name name_;
};

} // namespace quorvale::php::codesense::tables
