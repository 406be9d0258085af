// Predicates that completion asks of the caret's surroundings.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace quorvale::php::nodes {
class IKeywordNode;
}
namespace quorvale::php::nodes::environments {
class IPhpEnvironment;
}

namespace quorvale::php::codesense::parser {

struct CodeSenseContext;
class ICodeSenseNodeInfo;

class CodeSenseExtensions {
public:
    CodeSenseExtensions() = delete;
    /// Whether the environment's PHP major version is 7; none without a
    /// version or with major 0.
    static std::optional<bool> IsPhp70(const nodes::environments::IPhpEnvironment* environment);
    /// The keyword node accepts the caret's routine and type, or the
    /// situation expects the keyword by name (ignoring case).
    static bool IsApplicableIn(const nodes::IKeywordNode& keyword, const CodeSenseContext& context,
                               std::span<const std::u16string> expected);
    /// The same with the record's context and expected keywords.
    static bool IsApplicableIn(const nodes::IKeywordNode& keyword, const ICodeSenseNodeInfo& info);
};

} // namespace quorvale::php::codesense::parser
