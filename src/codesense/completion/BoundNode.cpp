/*
 * Follows alias nodes to the declarations they stand for and gathers bound nodes without repeats.
 * The call site travels with the node through both, and an absent one is replaced by a shared
 * empty context, so the hash can read it without a null test.
 */
#include "codesense/completion/BoundNode.h"

#include "text/Exceptions.h"

namespace quorvale::php::codesense::completion {

const std::shared_ptr<const nodes::typeref::ICallSiteContext>& EmptyCallSiteContext::Instance() {
    static const std::shared_ptr<const nodes::typeref::ICallSiteContext> instance =
        std::make_shared<const EmptyCallSiteContext>();
    return instance;
}

BoundNode::BoundNode(std::shared_ptr<const nodes::INode> node, CallSite context)
    : node_(std::move(node)), context_(context ? std::move(context) : EmptyCallSiteContext::Instance()) {}

namespace {

// Type member, constant, function and local variable.
constexpr int32_t UnaliasKindMask = 0x22A;

int32_t KindBits(const nodes::INode& node) {
    return static_cast<int32_t>(node.Kind()) & UnaliasKindMask;
}

} // namespace

BoundNode BoundNode::Unalias() const {
    std::shared_ptr<const nodes::INode> node = node_;
    for (int32_t step = 0; node && step < MaxUnaliasSteps; ++step) {
        const nodes::IAliasedNode* aliased = node->AsAliased();
        if (!aliased)
            break;
        std::shared_ptr<const nodes::INode> target = aliased->TargetNode();
        if (!target)
            throw ArgumentNullException("node");
        // Kinds outside the mask all give 0, so two such nodes count as equal and the alias is
        // followed.
        if (KindBits(*target) != KindBits(*node))
            break;
        node = std::move(target);
    }
    return BoundNode(std::move(node), context_);
}

std::size_t BoundNode::GetHashCode() const noexcept {
    return std::hash<const nodes::INode*>()(node_.get()) ^ context_->GetHashCode();
}

bool BoundNodeSet::Add(BoundNode node) {
    // The raw pointer is taken before the move below; the stored node keeps its object alive while
    // the pointer serves as key.
    if (!seen_.insert(node.Node().get()).second)
        return false;
    items_.push_back(std::move(node));
    return true;
}

} // namespace quorvale::php::codesense::completion
