// One grammar rule as the shift-reduce engine sees it.
#pragma once

#include <cstdint>
#include <vector>

namespace quorvale::php::syntax {

/// Symbol codes: terminals are their non-negative token codes, nonterminal
/// -k is the k-th entry of the nonterminal name table.
class Rule {
public:
    Rule() = default;
    Rule(int32_t lhs, std::vector<int32_t> rhs) : lhs_(lhs), rhs_(std::move(rhs)) {}

    int32_t Lhs() const noexcept { return lhs_; }
    const std::vector<int32_t>& Rhs() const noexcept { return rhs_; }

private:
    int32_t lhs_ = 0;
    std::vector<int32_t> rhs_;
};

/// All a reduction needs of a rule: its left side and its length. A flat
/// table of these stays in cache where the rules themselves would not.
struct RuleShape {
    int32_t Lhs;
    int32_t Length;

    static std::vector<RuleShape> Of(const std::vector<Rule>& rules) {
        std::vector<RuleShape> shapes;
        shapes.reserve(rules.size());
        for (const Rule& rule : rules)
            shapes.push_back({rule.Lhs(), static_cast<int32_t>(rule.Rhs().size())});
        return shapes;
    }
};

} // namespace quorvale::php::syntax
