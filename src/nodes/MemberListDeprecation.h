// The deprecation report of a member written in a declaration list
// («/** @deprecated */ const A = 1, B = 2;»): the list carries the doc
// comment and the attributes of all its members.
#pragma once

#include "nodes/BaseAstNode.h"
#include "types/SemanticUtils.h"

#include <optional>
#include <string>

namespace quorvale::php::nodes {

/// `Deprecated` with the version and message of the list's deprecation, or
/// `NoRestriction` with both outputs empty.
inline int32_t CheckListDeprecation(const syntax::ast::LangElement* list, std::u16string& version,
                                    std::u16string& message) {
    version.clear();
    message.clear();
    std::optional<std::u16string> reason;
    if (!list || !controlflow::analysis::helpers::SemanticUtils::IsDeprecated(list, reason))
        return INodePlatform::NoRestriction;
    if (reason)
        BaseAstNode::SplitDeprecationReason(*reason, version, message);
    return INodePlatform::Deprecated;
}

} // namespace quorvale::php::nodes
