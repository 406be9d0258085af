/*
 * Two small predicates for completion. One reads the PHP major version of an environment; the
 * other decides whether a keyword fits at the caret, asking the keyword's own rule first and then
 * the names the situation expects.
 */
#include "codesense/parser/CodeSenseExtensions.h"

#include "codesense/parser/CodeSenseContext.h"
#include "codesense/parser/INodeInfo.h"
#include "text/Unicode.h"
#include "types/nodes/EnvironmentInterfaces.h"
#include "types/nodes/NodeInterfaces.h"

namespace quorvale::php::codesense::parser {

std::optional<bool> CodeSenseExtensions::IsPhp70(const nodes::environments::IPhpEnvironment* environment) {
    if (!environment)
        return std::nullopt;
    const auto& version = environment->EnvironmentId().PhpVersion;
    if (!version || version->Major == 0)
        return std::nullopt;
    // 7.4 gives true and 8.1 gives false; an unknown version has already left as none, which
    // callers must not read as false.
    return version->Major == 7;
}

bool CodeSenseExtensions::IsApplicableIn(const nodes::IKeywordNode& keyword, const CodeSenseContext& context,
                                         std::span<const std::u16string> expected) {
    if (keyword.IsApplicableIn(context))
        return true;
    const text::SharedString name = keyword.Name();
    // An expected word overrides a refusal by the keyword's own rule; with an empty list that rule
    // alone decides.
    for (const std::u16string& word : expected)
        if (text::EqualsIgnoreCase(word, name.View()))
            return true;
    return false;
}

bool CodeSenseExtensions::IsApplicableIn(const nodes::IKeywordNode& keyword, const ICodeSenseNodeInfo& info) {
    return IsApplicableIn(keyword, info.Context(), info.Expected());
}

} // namespace quorvale::php::codesense::parser
