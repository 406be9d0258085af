// A checked pattern of PHP's preg functions. Constructing one either succeeds
// (the pattern is one PHP accepts) or throws `RegexParseException` with PHP's
// reason and the offset of the fault. Nothing is ever matched.
#pragma once

#include "pcre/RegexOptions.h"
#include "pcre/RegexTree.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace ferntide::library::regularexpressions {

class Regex {
public:
    static constexpr std::chrono::milliseconds InfiniteMatchTimeout{-1};

    /// The form the analysis uses: culture-invariant, no time-out, cached.
    explicit Regex(std::u16string_view pattern);
    Regex(std::u16string_view pattern, RegexOptions options, std::chrono::milliseconds matchTimeout, bool useCache);

    const std::u16string& Pattern() const noexcept { return pattern_; }
    RegexOptions Options() const noexcept { return options_; }
    std::chrono::milliseconds MatchTimeout() const noexcept { return matchTimeout_; }
    /// The capture tables of the parse (without the tree, which only `RegexParser::Parse` hands out).
    const RegexTree& Tree() const noexcept { return *tree_; }

private:
    static void ValidateMatchTimeout(std::chrono::milliseconds matchTimeout);

    std::u16string pattern_;
    RegexOptions options_;
    std::chrono::milliseconds matchTimeout_;
    std::shared_ptr<const RegexTree> tree_;
};

} // namespace ferntide::library::regularexpressions
