/*
 * Builds a variable node from its name, an optional type text and a summary callback. The type is
 * kept as text and parsed anew on each GetExpectedType call, against the caller's table.
 */
#include "library/nodes/LibraryVariableNode.h"

#include "text/Exceptions.h"
#include "types/TypeContextExtensions.h"
#include "types/TypeRefMaskParser.h"

namespace quorvale::php::library {

LibraryVariableNode::LibraryVariableNode(std::u16string_view name, std::optional<std::u16string> type,
                                         std::function<text::SharedString()> summary, const nodes::BaseNode* parent,
                                         std::optional<std::u16string> availableRange,
                                         std::optional<std::u16string> deprecatedFrom)
    : BaseLibraryNode(parent), name_(Intern(name)) {
    // With no type given, type_ stays empty, and GetExpectedType tests for exactly that.
    if (type)
        type_ = text::SharedString::Make(*type);
    compatibility_ = MakeCompatibility(availableRange, deprecatedFrom);
    // An empty callback is not stored, so rows without a summary function register nothing.
    if (summary)
        StoreSummaryFunc(std::move(summary));
}

nodes::BaseNode::TypeRefMask LibraryVariableNode::GetExpectedType(TypeRefContext& table,
                                                                  const nodes::typeref::ICallSiteContext* callSite,
                                                                  int32_t) const {
    // An untyped variable gives a default mask rather than a failure, and still carries the hint
    // bit like a parsed one.
    if (type_.IsEmpty())
        return TypeRefMask().WithHint(true);
    return controlflow::typeref::TypeRefMaskParser::GetTypeMask(
               table, type_.View(), nullptr, &controlflow::typeref::TypeContextExtensions::EmptyGlobal(), callSite)
        .WithHint(true);
}

void LibraryVariableNode::GenerateCode(std::vector<std::u16string>&, const nodes::INode*, int32_t&) const {
    throw NotSupportedException("A variable has no generated source.");
}

} // namespace quorvale::php::library
