// A rule written as text: symbols separated by blanks, each a list of
// alternatives separated by "|", with the markers "@" (capture) and "?"
// (optional) at its end; matched from the last symbol to the first.
#pragma once

#include "codesense/parser/SymbolTable.h"
#include "codesense/parser/rules/BaseRule.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::codesense::parser::rules {

class SymbolsRule final : public BaseRule {
public:
    /// Gets the matched values in source order, a captured symbol's span
    /// directly after its value; no value (or null) is no match.
    using Action = std::function<std::optional<RuleValue>(Parser&, std::span<const RuleValue>)>;

    struct Symbol {
        std::vector<SymbolRef> Alternatives;
        bool Optional = false;
        bool Capture = false;
    };

    /// The text is split into symbols here, once; a null, empty or blank text
    /// fails naming "symbols".
    SymbolsRule(std::string_view symbols, Action action);

    bool TryParse(Parser& parser, int32_t& index, RuleValue& value) const override;

    /// The rule text as written.
    const std::string& Symbols() const noexcept { return text_; }
    /// The symbols in source order.
    std::span<const Symbol> Parsed() const noexcept { return symbols_; }

private:
    std::string text_;
    std::vector<Symbol> symbols_;
    std::size_t valueCount_ = 0;
    Action action_;
};

} // namespace quorvale::php::codesense::parser::rules
