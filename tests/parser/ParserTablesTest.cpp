// The shape of the generated tables and of their state records.
#include "parser/LexerTokenProvider.h"
#include "parser/PackedTables.h"
#include "parser/Parser.h"
#include "parser/State.h"
#include "syntax/Tokens.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace quorvale::php::syntax {
namespace {

// Pins the generated tables to exact sizes and to a few sample rules, so a changed grammar needs
// new figures here. Positive actions are shifts to a state, negative ones reductions by the rule
// of that number, and 0 is an error.
TEST(ParserTablesTest, TablesHaveTheGrammarsFigures) {
    const auto& states = Parser::StateTable();
    const auto& rules = Parser::RuleTable();
    const auto& names = Parser::NonterminalNameTable();
    ASSERT_EQ(states.size(), 1224u);
    ASSERT_EQ(rules.size(), 631u);
    ASSERT_EQ(names.size(), 191u);
    int32_t withDefault = 0, withTable = 0, accepting = 0, endShifts = 0;
    for (std::size_t i = 0; i < states.size(); ++i) {
        const State& s = states[i];
        EXPECT_EQ(s.Number(), static_cast<int32_t>(i));
        // A state has either a table or a default action, never both.
        EXPECT_NE(s.HasActionTable(), s.DefaultAction() != 0) << i;
        // The comparisons add 0 or 1 to each count. Since a state falls on exactly one side, the
        // two totals must add up to the table size: 514 + 710 = 1224.
        withDefault += s.DefaultAction() != 0;
        withTable += s.HasActionTable();
        accepting += s.DefaultAction() == -1;
        for (int32_t token : s.ActionTokens()) {
            // Accepting is the reduction by rule 1, and it may only be a state's default. The
            // parser therefore shifts the end token first and accepts in the state it reaches,
            // without looking at another token.
            EXPECT_NE(s.Action(token), -1) << "accept only as a default, state " << i;
            if (token == 0 && s.Action(token) > 0)
                ++endShifts;
        }
    }
    EXPECT_EQ(withDefault, 514);
    EXPECT_EQ(withTable, 710);
    EXPECT_EQ(accepting, 1);
    EXPECT_EQ(endShifts, 1);
    // Together with the count of one, this shows that state 1 is the only place where the end
    // token is shifted.
    EXPECT_GT(states[1].Action(0), 0);

    // Nonterminals are negative numbers, and their negation indexes the name table: -178 is
    // names[178]. Tokens on a right-hand side are 0 or positive, so {-177, 0} is a nonterminal
    // followed by the end token.
    EXPECT_EQ(rules[1].Lhs(), -178);
    EXPECT_EQ(names[178], "$accept");
    EXPECT_EQ(rules[1].Rhs(), (std::vector<int32_t>{-177, 0}));
    EXPECT_EQ(names[static_cast<std::size_t>(-rules[92].Lhs())], "name");
    EXPECT_EQ(rules[92].Rhs(), (std::vector<int32_t>{static_cast<int32_t>(Tokens::T_NAMESPACE),
                                                     static_cast<int32_t>(Tokens::T_NS_SEPARATOR), -143}));
    EXPECT_EQ(names[static_cast<std::size_t>(-rules[111].Lhs())], "@2");
    EXPECT_TRUE(rules[111].Rhs().empty());
    EXPECT_EQ(names[static_cast<std::size_t>(-rules[624].Lhs())], "isset_variable");
    EXPECT_EQ(names[static_cast<std::size_t>(-rules[625].Lhs())], "encaps_var_offset");
    EXPECT_EQ(rules[625].Rhs(), (std::vector<int32_t>{static_cast<int32_t>(Tokens::T_MINUS),
                                                      static_cast<int32_t>(Tokens::T_NUM_STRING)}));
}

// The arrays are flat lists of key and value, so {59, 7, 40, -12, 0, 3} holds three actions. A
// missing action reads as 0 and a missing goto as -1, and ActionTokens keeps the order given
// instead of sorting.
TEST(ParserTablesTest, StateRecords) {
    const int32_t pairs[] = {59, 7, 40, -12, 0, 3};
    const int32_t gotos[] = {-54, 9};
    State s(5, pairs, gotos);
    EXPECT_TRUE(s.HasActionTable());
    EXPECT_EQ(s.DefaultAction(), 0);
    EXPECT_EQ(s.Action(40), -12);
    EXPECT_EQ(s.Action(0), 3);
    EXPECT_EQ(s.Action(41), 0);
    EXPECT_EQ(s.Goto(-54), 9);
    EXPECT_EQ(s.Goto(-55), -1);
    EXPECT_EQ(s.ActionTokens(), (std::vector<int32_t>{59, 40, 0}));

    // Passing a number instead of a list makes a state that acts without looking at the next
    // token.
    State d(6, -7);
    EXPECT_FALSE(d.HasActionTable());
    EXPECT_EQ(d.DefaultAction(), -7);
    EXPECT_FALSE(d.HasGotoTable());

    // Token 59 has two different actions here, and the constructor refuses the table instead of
    // choosing one of them.
    const int32_t duplicate[] = {59, 7, 59, 8};
    EXPECT_THROW(State(7, duplicate), ArgumentException);
}

TEST(ParserTablesTest, StateLookupsAtTheEdgesOfTheirKeys) {
    // Dense keys with values at the ends of a small cell, keys spread too far
    // for a row, values too large for one, and keys far outside a row.
    struct Case {
        std::vector<int32_t> Pairs;
        std::vector<std::pair<int32_t, int32_t>> Probes; // key, expected action
    };
    // The INT32_MIN probe and the last case guard the key arithmetic: INT32_MIN - 5 does not fit
    // in 32 bits, nor does the distance between INT32_MAX and INT32_MIN. Keys just outside a dense
    // group, such as 4 and 8 around 5 to 7, must read as absent.
    const Case cases[] = {
        {{5, 32767, 7, -32767, 6, -1}, {{5, 32767}, {7, -32767}, {6, -1}, {4, 0}, {8, 0}, {INT32_MIN, 0}}},
        {{0, 3, 100000, 4, -100000, 5}, {{0, 3}, {100000, 4}, {-100000, 5}, {1, 0}, {99999, 0}}},
        {{10, 40000, 11, -32768, 12, 2}, {{10, 40000}, {11, -32768}, {12, 2}, {13, 0}, {9, 0}}},
        {{INT32_MAX, 1, INT32_MIN, 2}, {{INT32_MAX, 1}, {INT32_MIN, 2}, {0, 0}, {-1, 0}}},
    };
    for (const Case& c : cases) {
        // The same pairs serve as actions and as gotos, so each probe tests both lookups.
        State s(1, c.Pairs, c.Pairs);
        for (auto [key, expected] : c.Probes) {
            EXPECT_EQ(s.Action(key), expected) << key;
            // An expected 0 stands for an absent key, which a goto reports as -1. This works
            // because no case stores the value 0.
            EXPECT_EQ(s.Goto(key), expected == 0 ? -1 : expected) << key;
        }
    }
    State noTable(2, -3);
    EXPECT_EQ(noTable.Action(0), 0);
    EXPECT_EQ(noTable.Goto(0), -1);
    EXPECT_TRUE(noTable.ActionTokens().empty());
    // An empty list still counts as a table, unlike a state built from a default action, so its
    // lookups answer with an error.
    State emptyTable(3, std::span<const int32_t>{});
    EXPECT_TRUE(emptyTable.HasActionTable());
    EXPECT_EQ(emptyTable.Action(0), 0);
}

TEST(ParserTablesTest, PackedLookupsAgreeWithTheStates) {
    const auto& states = Parser::StateTable();
    const PackedTables& packed = Parser::PackedTable();
    const int32_t nonterminals = static_cast<int32_t>(Parser::NonterminalNameTable().size());
    // Every token code the lexer has, and codes beyond any table.
    std::vector<int32_t> tokens = {-1, 402, 403, 1000, 65535, INT32_MIN, INT32_MAX};
    for (int32_t t = 0; t <= 401; ++t)
        tokens.push_back(t);
    for (std::size_t i = 0; i < states.size(); ++i) {
        const State& s = states[i];
        const auto number = static_cast<int32_t>(i);
        const PackedTables::StateRow& row = packed.Row(number);
        ASSERT_EQ(PackedTables::HasActionTable(row), s.HasActionTable()) << i;
        // A state with a table reports 0 as its default, so the row's default is compared only for
        // states without one.
        if (!s.HasActionTable()) {
            EXPECT_EQ(row.DefaultAction, s.DefaultAction()) << i;
        }
        // An ASSERT ends the test at the first mismatch. With 409 token codes for each of 1224
        // states, one broken table could otherwise print about half a million failures.
        for (int32_t token : tokens)
            ASSERT_EQ(packed.Action(number, token), s.Action(token)) << "state " << i << ", token " << token;
        // Index 0 of the name table is skipped, so the loop runs from -1 to -190. Gotos the state
        // lacks are not compared, because an LR parser looks up a goto only after a reduction,
        // where the entry exists.
        for (int32_t nt = -1; nt > -nonterminals; --nt) {
            // Where the state has no goto, the packed form gives the nonterminal's default.
            if (s.Goto(nt) != -1) {
                ASSERT_EQ(packed.Goto(number, nt), s.Goto(nt)) << "state " << i << ", nonterminal " << nt;
            }
        }
    }
    // Both keys lie just outside the nonterminals, 0 above them and -191 below, and must not read
    // a neighbouring entry.
    EXPECT_EQ(packed.Goto(0, 0), -1);
    EXPECT_EQ(packed.Goto(0, -nonterminals), -1);
    // The point of the packed form: a small fraction of the states' own rows.
    EXPECT_LT(packed.ByteSize(), 80u * 1024);
}

TEST(ParserTablesTest, PackedTablesOfHandMadeStates) {
    // A default reduction shared by most lookaheads, an explicit error entry,
    // a shift-only state, a default-only state, and gotos with one exception.
    const int32_t reducing[] = {59, -4, 41, -4, 44, -4, 40, 2, 300, 0};
    const int32_t shifting[] = {40, 3, 301, 1};
    const int32_t gotos0[] = {-1, 2, -2, 3};
    const int32_t gotos1[] = {-1, 2};
    // States 0 and 1 go to 2 on nonterminal -1, and state 3 goes to 1: this is the exception to
    // the common answer.
    const int32_t gotos3[] = {-1, 1};
    std::vector<State> states;
    states.emplace_back(0, reducing, gotos0);
    states.emplace_back(1, shifting, gotos1);
    states.emplace_back(2, -5);
    states.emplace_back(3, -6, gotos3);
    // The 3 is a table size, one more than the highest nonterminal number in use, which is 2.
    const PackedTables packed(states, 3);
    for (int32_t s = 0; s < 4; ++s) {
        // The range covers each listed token and the gaps between them. In state 0, token 42 is
        // unlisted and 300 is an explicit error, so both must give 0 and not the shared reduction
        // -4.
        for (int32_t token = -1; token <= 310; ++token)
            EXPECT_EQ(packed.Action(s, token), states[static_cast<std::size_t>(s)].Action(token)) << s << " " << token;
    }
    EXPECT_EQ(packed.Row(2).DefaultAction, -5);
    EXPECT_FALSE(PackedTables::HasActionTable(packed.Row(3)));
    EXPECT_EQ(packed.Goto(0, -1), 2);
    EXPECT_EQ(packed.Goto(1, -1), 2);
    EXPECT_EQ(packed.Goto(3, -1), 1);
    EXPECT_EQ(packed.Goto(0, -2), 3);

    // State itself takes negative keys and an action of 40000, as the edge cases above show; it is
    // packing that refuses them.
    const int32_t negativeToken[] = {-3, 1};
    std::vector<State> bad;
    bad.emplace_back(0, negativeToken);
    EXPECT_THROW(PackedTables(bad, 1), ArgumentException);
    const int32_t wideAction[] = {5, 40000};
    // Without the clear, the negative token would still be in the list and cause the throw, and
    // the wide action would go untested.
    bad.clear();
    bad.emplace_back(0, wideAction);
    EXPECT_THROW(PackedTables(bad, 1), ArgumentException);
}

} // namespace
} // namespace quorvale::php::syntax

namespace quorvale::php::syntax {
namespace {

TEST(ParserTablesTest, PrimitiveTypeNamesFollowTheLevel) {
    using P = Parser::PrimitiveType;
    struct Case {
        LanguageFeatures Level;
        const char16_t* Name;
        std::optional<P> Type;
    } cases[] = {
        {LanguageFeatures::PhpLevel54, u"array", std::nullopt},
        {LanguageFeatures::PhpLevel56, u"Callable", P::Callable},
        {LanguageFeatures::PhpLevel74, u"INT", P::Int},
        {LanguageFeatures::PhpLevel74, u"mixed", std::nullopt},
        {LanguageFeatures::PhpLevel80, u"mixed", P::Mixed},
        {LanguageFeatures::PhpLevel81, u"null", std::nullopt},
        {LanguageFeatures::PhpLevel82, u"null", P::Null},
        {LanguageFeatures::PhpLevel85, u"never", P::Never},
        {LanguageFeatures::PhpLevel85, u"integer", std::nullopt},
        {LanguageFeatures::PhpLevel85, u"resource", std::nullopt},
    };
    // Each case gets a new parser, so no type names carry over from another level. The source is
    // only an open tag, since the table is read after Parse has been given the level.
    for (const Case& c : cases) {
        Parser parser;
        std::u16string source = u"<?php";
        LexerTokenProvider lexer(source, c.Level);
        parser.Parse(&lexer, c.Level);
        const auto& types = parser.PrimitiveTypes();
        // The mixed-case names in the cases, such as "INT" and "Callable", check that the lookup
        // ignores case.
        auto it = types.find(QualifiedName::Parse(c.Name, false));
        std::optional<P> found = it == types.end() ? std::nullopt : std::optional<P>(it->second);
        EXPECT_EQ(found, c.Type) << static_cast<int>(c.Level);
    }
    EXPECT_EQ(Parser::PrimitiveTypeLevels().size(), 7u);
}

} // namespace
} // namespace quorvale::php::syntax
