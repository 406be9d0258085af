// What a successful parse leaves: the capture tables and the final options.
#pragma once

#include "pcre/RegexNode.h"
#include "pcre/RegexOptions.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ferntide::library::regularexpressions {

struct RegexTree {
    /// The root: capture 0 around the whole pattern (under "A", a concatenation of "\\G" and it).
    /// Present in the result of a parse; the cache keeps the tables only.
    std::shared_ptr<const RegexNode> Root;
    /// Capture number to the position of its "(" in the body (0, the whole pattern, at 0).
    std::map<int, int> Caps;
    /// The sorted capture numbers, present only when the numbers are not dense.
    std::optional<std::vector<int>> CapNumList;
    /// One more than the highest capture number.
    int CapTop = 1;
    /// Group name to capture number; numbers without a name carry their decimal text.
    std::unordered_map<std::u16string, int> CapNames;
    /// Group names in number order.
    std::vector<std::u16string> CapsList;
    RegexOptions Options = RegexOptions::None;

    int CapCount() const { return static_cast<int>(Caps.size()); }
};

} // namespace ferntide::library::regularexpressions
