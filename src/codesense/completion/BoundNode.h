// A declaration found at the caret together with the call site it was reached
// through, so that `static` return types and template arguments can later be
// bound to the accessed type.
#pragma once

#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/TypeContextInterfaces.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace quorvale::php::codesense::completion {

/// The call site of a node reached without one: binds nothing, names no type.
class EmptyCallSiteContext final : public nodes::typeref::ICallSiteContext2 {
public:
    /// The one shared instance.
    static const std::shared_ptr<const nodes::typeref::ICallSiteContext>& Instance();

    nodes::typeref::TypeRefMask GetCallingTypeRef(nodes::typeref::TypeRefContext&,
                                                  std::span<const nodes::typeref::TypeRefMask>) const override {
        return {};
    }
    bool TryBindTemplateType(const syntax::Name&, nodes::typeref::TypeRefContext&,
                             nodes::typeref::TypeRefMask&) const override {
        return false;
    }
    bool IsEmptyBinding() const override { return true; }
    std::optional<syntax::QualifiedName> GetCallingTypeName() const override { return std::nullopt; }
    std::size_t GetHashCode() const noexcept override { return 0; }
};

/// A value: the node and the call-site context (never null; the empty one
/// when there is none).
class BoundNode {
public:
    using CallSite = std::shared_ptr<const nodes::typeref::ICallSiteContext>;

    /// A null `context` stands for the empty call-site context.
    explicit BoundNode(std::shared_ptr<const nodes::INode> node, CallSite context = nullptr);

    const std::shared_ptr<const nodes::INode>& Node() const noexcept { return node_; }
    const CallSite& Context() const noexcept { return context_; }

    /// While the node is an alias whose target has the same kind bits under
    /// (type member, constant, function, local variable), the target; at most
    /// 8 steps, so a longer chain or a cycle stops at the node reached. The
    /// context stays. A null target fails naming "node".
    BoundNode Unalias() const;

    /// Both parts by identity.
    friend bool operator==(const BoundNode& a, const BoundNode& b) noexcept {
        return a.node_ == b.node_ && a.context_ == b.context_;
    }
    std::size_t GetHashCode() const noexcept;

    static constexpr int32_t MaxUnaliasSteps = 8;

private:
    std::shared_ptr<const nodes::INode> node_;
    CallSite context_;
};

/// Looks at the node alone: a declaration reached through two types is one.
struct BoundNodeComparerByOriginalNode {
    std::size_t operator()(const BoundNode& node) const noexcept {
        return node.Node() ? std::hash<const nodes::INode*>()(node.Node().get()) : 0;
    }
    bool operator()(const BoundNode& a, const BoundNode& b) const noexcept { return a.Node() == b.Node(); }
};

/// Bound nodes in arrival order, each node once: the first arrival keeps its
/// call-site context.
class BoundNodeSet {
public:
    /// False when the node is already there.
    bool Add(BoundNode node);
    const std::vector<BoundNode>& Items() const noexcept { return items_; }
    std::vector<BoundNode> Take() noexcept { return std::move(items_); }

private:
    std::vector<BoundNode> items_;
    std::unordered_set<const nodes::INode*> seen_;
};

} // namespace quorvale::php::codesense::completion
