// Builds the parser's shared tables from the generated constant arrays.
#include "parser/Parser.h"

#include "parser/ParserTables.g.h"

#include <span>

namespace quorvale::php::syntax {

// Turns the generated constant arrays into the tables the parser runs on, each held in a
// function-local static that is built on the first call and then shared by reference. The derived
// tables ask for their sources themselves: rule shapes come from the rules, and the packed tables
// from the states and the number of nonterminals, so callers need no particular order.
const std::vector<State>& Parser::StateTable() {
    static const std::vector<State> states = [] {
        std::vector<State> result;
        result.reserve(std::size(tables::States));
        const std::span<const int32_t> actions(tables::ActionPairs);
        const std::span<const int32_t> gotos(tables::GotoPairs);
        int32_t number = 0;
        for (const tables::StateData& s : tables::States) {
            // FirstGoto and GotoCount count pairs while the span counts single integers: a first
            // pair of 3 and a count of 2 select elements 6 to 9.
            auto gotoPairs =
                gotos.subspan(static_cast<std::size_t>(s.FirstGoto) * 2, static_cast<std::size_t>(s.GotoCount) * 2);
            // A nonzero default action replaces the action list, so FirstAction and ActionCount
            // are not read for such a state.
            if (s.DefaultAction != 0)
                result.emplace_back(number, s.DefaultAction, gotoPairs);
            else
                result.emplace_back(number,
                                    actions.subspan(static_cast<std::size_t>(s.FirstAction) * 2,
                                                    static_cast<std::size_t>(s.ActionCount) * 2),
                                    gotoPairs);
            // Keeps each state's number equal to its index in the result.
            ++number;
        }
        return result;
    }();
    return states;
}

const std::vector<Rule>& Parser::RuleTable() {
    static const std::vector<Rule> rules = [] {
        std::vector<Rule> result;
        result.reserve(std::size(tables::Rules));
        for (const tables::RuleData& r : tables::Rules) {
            const int32_t* first = tables::RuleSymbols + r.FirstRhs;
            result.emplace_back(r.Lhs, std::vector<int32_t>(first, first + r.RhsLength));
        }
        return result;
    }();
    return rules;
}

const std::vector<RuleShape>& Parser::RuleShapeTable() {
    static const std::vector<RuleShape> shapes = RuleShape::Of(RuleTable());
    return shapes;
}

const PackedTables& Parser::PackedTable() {
    static const PackedTables packed(StateTable(), NonterminalNameTable().size());
    return packed;
}

const std::vector<std::string>& Parser::NonterminalNameTable() {
    static const std::vector<std::string> names(std::begin(tables::NonterminalNames),
                                                std::end(tables::NonterminalNames));
    return names;
}

} // namespace quorvale::php::syntax
