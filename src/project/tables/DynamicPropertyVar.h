// The declaration given out for a property that code creates by assigning
// it: a field whose type is the union of every type assigned to it.
#pragma once

#include "syntax/Name.h"
#include "types/nodes/DynamicTablesInterfaces.h"
#include "types/nodes/NodeInterfaces.h"

#include <memory>
#include <shared_mutex>

namespace quorvale::php::nodes::project::containers {

/// Immutable. The mask is expressed in the class's own type context, which
/// the property store keeps growing under its lock; the node reads that
/// context under the same lock when it translates the mask.
class DynamicPropertyVar final : public virtual IFieldNode {
public:
    using TypeRefContext = controlflow::typeref::TypeRefContext;
    using TypeRefMask = typeref::TypeRefMask;

    DynamicPropertyVar(std::shared_ptr<const TypeRefContext> context, std::shared_ptr<std::shared_mutex> contextLock,
                       tables::DynamicPropertyKey key, TypeRefMask mask);

    const tables::DynamicPropertyKey& Key() const noexcept { return key_; }
    /// The union of the recorded masks, in the class's context.
    TypeRefMask Mask() const noexcept { return mask_; }

    text::SharedString Name() const override { return key_.Property.Value(); }
    text::SharedString Summary() const override { return {}; }
    NodeKind Kind() const override { return NodeKind::Field; }
    text::SharedString VariableKeyword() const override { return {}; }
    text::SharedString InitialValue() const override { return {}; }
    TypeRefMask GetExpectedType(TypeRefContext& table, const typeref::ICallSiteContext* callSite,
                                int32_t flags) const override;
    syntax::PhpMemberAttributes MemberAttributes() const override { return {}; }
    const syntax::Name& MemberName() const override { return memberName_; }
    /// The key names the class; no declaration stands behind it.
    const tables::ITableType* MemberOf() const override { return nullptr; }

private:
    std::shared_ptr<const TypeRefContext> context_;
    std::shared_ptr<std::shared_mutex> contextLock_;
    tables::DynamicPropertyKey key_;
    syntax::Name memberName_;
    TypeRefMask mask_;
};

} // namespace quorvale::php::nodes::project::containers
