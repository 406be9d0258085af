#include "codesense/completion/NodeCompletion.h"

#include "text/Exceptions.h"

namespace quorvale::php::codesense::completion {

NodeSequence NodeCompletion::CompleteNodes(const Tables&, const NodeInfo& info) {
    if (!info)
        throw ArgumentNullException("info");
    return {};
}

std::vector<NodeCompletion::Node> NodeCompletion::CollectExpectedNodes(const NodeInfo&, bool& onlyExpected) {
    onlyExpected = false;
    return {};
}

NodeSequence NodeCompletion::GetLocals(const Tables&, const NodeInfo&) { return {}; }

NodeSequence NodeCompletion::GetLocalVariables(const Tables&, const NodeInfo&) { return {}; }

} // namespace quorvale::php::codesense::completion
