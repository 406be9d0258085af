/*
 * Stores the value and its details, and rejects null code by testing the member, as the parameter
 * was already moved from; empty code and a null location are accepted.
 */
#include "codesense/tables/ExpectedArgumentNode.h"

#include "text/Exceptions.h"

namespace quorvale::php::codesense::tables {

ExpectedArgumentNode::ExpectedArgumentNode(text::SharedString code, std::shared_ptr<const nodes::INodeSpan> location,
                                           text::SharedString summary, bool isConstantUse)
    : code_(std::move(code)), location_(std::move(location)), summary_(std::move(summary)),
      isConstantUse_(isConstantUse) {
    if (code_.IsNull())
        throw ArgumentNullException("code");
}

} // namespace quorvale::php::codesense::tables
