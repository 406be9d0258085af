/*
 * Ordering and both equality tests are handed to `NodeComparer`, so their rules live there, while
 * the summary getter turns a try-style lookup into a plain value.
 */
#include "nodes/BaseNode.h"

#include "nodes/NodeComparer.h"

namespace quorvale::php::nodes {

text::SharedString BaseNode::Summary() const {
    text::SharedString summary;
    if (TryGetSummary(summary))
        return summary;
    // Anything a failed lookup wrote into `summary` is dropped.
    return {};
}

int32_t BaseNode::CompareTo(const BaseNode* other) const {
    return NodeComparer::CompareImpl(this, other);
}

bool BaseNode::Equals(const BaseNode* other) const {
    return NodeComparer::EqualsImpl(this, other);
}

bool BaseNode::Equals(std::u16string_view name) const {
    return NodeComparer::EqualsImpl(Name().View(), name);
}

} // namespace quorvale::php::nodes
