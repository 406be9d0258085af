/*
 * Turns a rule text into symbols once and then matches them from right to left. The constructor
 * strips the markers and interns the alternatives; TryParse asks the parser for each symbol,
 * gathers the values and passes them to the action. The action runs only when every symbol that is
 * not optional has matched, and it can still refuse the match by giving no value.
 */
#include "codesense/parser/rules/SymbolsRule.h"

#include "codesense/parser/Parser.h"
#include "text/Exceptions.h"

#include <algorithm>
#include <array>

namespace quorvale::php::codesense::parser::rules {

namespace {

bool IsBlank(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

SymbolsRule::SymbolsRule(std::string_view symbols, Action action) : text_(symbols), action_(std::move(action)) {
    std::string_view rest = symbols;
    while (!rest.empty() && IsBlank(rest.front()))
        rest.remove_prefix(1);
    while (!rest.empty() && IsBlank(rest.back()))
        rest.remove_suffix(1);
    if (rest.empty())
        throw ArgumentException("symbols");
    while (!rest.empty()) {
        std::size_t end = 0;
        while (end < rest.size() && !IsBlank(rest[end]))
            ++end;
        std::string_view word = rest.substr(0, end);
        rest.remove_prefix(end);
        while (!rest.empty() && IsBlank(rest.front()))
            rest.remove_prefix(1);
        Symbol symbol;
        // "?" is stripped before "@", so an optional capture has to be written "name@?". In
        // "name?@" the question mark would stay part of the name.
        if (!word.empty() && word.back() == '?') {
            symbol.Optional = true;
            word.remove_suffix(1);
        }
        if (!word.empty() && word.back() == '@') {
            symbol.Capture = true;
            word.remove_suffix(1);
        }
        while (!word.empty()) {
            std::size_t bar = word.find('|');
            std::string_view alternative = word.substr(0, bar);
            // Empty alternatives are dropped, so "A||B" reads as "A|B".
            if (!alternative.empty())
                symbol.Alternatives.push_back(SymbolTable::Intern(alternative));
            word = bar == std::string_view::npos ? std::string_view() : word.substr(bar + 1);
        }
        // A capture needs a second slot for its span: "A B@ C?" takes 4 values.
        valueCount_ += symbol.Capture ? 2 : 1;
        symbols_.push_back(std::move(symbol));
    }
}

bool SymbolsRule::TryParse(Parser& parser, int32_t& index, RuleValue& value) const {
    value = std::monostate{};
    // Rule texts are short; a long one made by hand falls back to the heap.
    constexpr std::size_t Inline = 12;
    std::array<RuleValue, Inline> inlineValues;
    std::vector<RuleValue> heapValues;
    if (valueCount_ > Inline)
        heapValues.resize(valueCount_);
    RuleValue* values = valueCount_ > Inline ? heapValues.data() : inlineValues.data();
    // Filled from the right end, so that the values stand in source order.
    std::size_t slot = valueCount_;
    int32_t position = index;
    for (auto symbol = symbols_.rbegin(); symbol != symbols_.rend(); ++symbol) {
        RuleValue matched;
        syntax::Span span = syntax::Span::Invalid();
        bool found = false;
        // The first alternative that matches is final. If a symbol further left then fails, the
        // rule fails without trying the others, so their order in the text matters.
        for (const SymbolRef& alternative : symbol->Alternatives) {
            // Each attempt works on a copy, so a failed alternative cannot move the position for
            // the next one.
            int32_t copy = position;
            if (parser.TryParse(alternative, copy, matched, span)) {
                position = copy;
                found = true;
                break;
            }
        }
        if (!found) {
            if (!symbol->Optional)
                return false;
            // A skipped optional symbol still fills its slots, with a null value and an invalid
            // span, so the action can rely on fixed argument positions. The reset also drops what
            // a failed alternative may have left behind.
            matched = std::monostate{};
            span = syntax::Span::Invalid();
        }
        // The slots fill from the right, so the span goes in first to end up after its value. For
        // "A B@" the span of B takes slot 2, its value slot 1, and A slot 0.
        if (symbol->Capture)
            values[--slot] = span;
        values[--slot] = std::move(matched);
    }
    // The index has moved even if the action then refuses, so a caller with other rules to try
    // should pass a copy, as the loop above does.
    index = position;
    std::span<const RuleValue> arguments(values, valueCount_);
    std::optional<RuleValue> result;
    try {
        result = action_(parser, arguments);
    } catch (const std::exception& error) {
        // The error is thrown again with the rule text and the arguments, because the action's own
        // message cannot tell which rule was running.
        std::string message = "Error ";
        message += error.what();
        message += " invoking rule '" + text_ + "' with arguments: (";
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            if (i > 0)
                message += ",";
            message += ToDisplayString(arguments[i]);
        }
        message += ")";
        throw InvalidOperationException(message);
    }
    if (!result || IsNull(*result))
        return false;
    value = std::move(*result);
    return true;
}

} // namespace quorvale::php::codesense::parser::rules
