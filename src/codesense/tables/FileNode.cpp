/*
 * Checks and fills in two synthetic completion nodes, one for a path and one for a named argument.
 * Each constructor moves its argument into the member first and then tests the member, so a
 * finished node holds a usable path or function and its accessors need no null check.
 */
#include "codesense/tables/FileNode.h"

#include "text/Exceptions.h"

namespace quorvale::php::codesense::tables {

FileNode::FileNode(text::SharedString path, syntax::Span replacementSpan)
    : path_(std::move(path)), replacementSpan_(replacementSpan) {
    if (path_.IsNull())
        throw ArgumentNullException("path");
}

NamedArgNode::NamedArgNode(std::shared_ptr<const nodes::IFunctionNode> function, int32_t index)
    : function_(std::move(function)), index_(index) {
    if (!function_)
        throw ArgumentNullException("function");
}

text::SharedString NamedArgNode::VariableKeyword() const {
    // Built on the first call and shared by all nodes after that.
    static const text::SharedString keyword = text::SharedString::MakeImmortal(u"parameter");
    return keyword;
}

nodes::typeref::TypeRefMask NamedArgNode::GetExpectedType(nodes::typeref::TypeRefContext& table,
                                                          const nodes::typeref::ICallSiteContext* callSite,
                                                          int32_t) const {
    return function_->GetExpectedParamType(table, index_, callSite);
}

} // namespace quorvale::php::codesense::tables
