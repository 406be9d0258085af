#include "codesense/completion/NodeCompletion.h"

namespace quorvale::php::codesense::completion {

NodeSequence NodeCompletion::GetTypeMembers(const Tables&, const NodeInfo&) { return {}; }

NodeSequence NodeCompletion::GetArrayIndexes(const Tables& tables, const NodeInfo& info) {
    return GetLocals(tables, info);
}

NodeSequence NodeCompletion::GetMethods(const Tables&, const NodeInfo&) { return {}; }

NodeSequence NodeCompletion::GetPossibleOverrides(const Tables&, const NodeInfo&) { return {}; }

NodeSequence NodeCompletion::TraitAdaptationNames(const syntax::ast::TraitsUse&, const Tables&, const NodeInfo&) {
    return {};
}

} // namespace quorvale::php::codesense::completion
