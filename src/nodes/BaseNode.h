// The root of every declaration node of the semantic model (source nodes and
// library nodes alike): a name, a kind, a summary and, optionally, a help
// address and a place.
#pragma once

#include "types/nodes/NodeInterfaces.h"

#include <memory>
#include <string_view>

namespace quorvale::php::nodes {

class BaseNode : public virtual INodeWithHelp, public virtual INodeWithSpan, public virtual IHasSummary {
public:
    using TypeRefMask = typeref::TypeRefMask;
    using TypeRefContext = typeref::TypeRefContext;

    ~BaseNode() override = default;

    /// What `TryGetSummary` gives, or missing when it gives false.
    text::SharedString Summary() const override;
    /// None in the base.
    text::SharedString F1HelpUrl() const override { return {}; }
    /// None in the base.
    std::shared_ptr<const INodeSpan> NodeSpan() const override { return nullptr; }

    const IHasSummary* AsHasSummary() const override { return this; }

    /// By kind, then by name ignoring case (`NodeComparer`).
    int32_t CompareTo(const BaseNode* other) const;
    bool Equals(const BaseNode* other) const;
    /// The name against `name`, ignoring case.
    bool Equals(std::u16string_view name) const;

protected:
    BaseNode() = default;
    BaseNode(const BaseNode&) = delete;
    BaseNode& operator=(const BaseNode&) = delete;
};

} // namespace quorvale::php::nodes
