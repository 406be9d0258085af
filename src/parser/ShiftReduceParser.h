// The table-driven LALR(1) engine: state stack, value stack, shifts, reductions and the first syntax error.
#pragma once

#include "parser/ITokenProvider.h"
#include "parser/PackedTables.h"
#include "parser/ParserStack.h"
#include "parser/Rule.h"
#include "parser/State.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace quorvale::php::syntax {

/// What a reduction builds is the derived parser's business (`DoAction`); the
/// engine only prepares each rule's default value and position. There is no
/// error recovery: the first syntax error is reported through the token
/// provider and ends the parse.
///
/// `TProvider` is the token provider's type: a final adapter class given here
/// is called directly, not through the interface. `TDerived`, when given, is
/// the derived parser (final), whose action and position rule are then
/// called directly too.
template <class TValue, class TPosition, class TProvider = ITokenProvider<TValue, TPosition>, class TDerived = void>
class ShiftReduceParser {
    /// What a reduction needs of its rule, with the gotos of its left side
    /// looked up once (every left side was checked against the tables).
    struct RuleStep {
        int32_t GotoBase;
        int16_t GotoDefault;
        int16_t Length;
    };

public:
    using TokenProvider = ITokenProvider<TValue, TPosition>;
    using Stack = ParserStack<TValue, TPosition>;
    using Item = typename Stack::Item;

    virtual ~ShiftReduceParser() = default;
    ShiftReduceParser(const ShiftReduceParser&) = delete;
    ShiftReduceParser& operator=(const ShiftReduceParser&) = delete;

    /// Runs the engine to the end: true on accept, false after a syntax error.
    bool Parse() {
        // A parser used again without being cleared would otherwise start on
        // top of the previous parse's states.
        if (valueStack_.Count > 0)
            ResetStacks();
        nextToken_ = 0;
        valueStack_.Push(currentValue_, currentPosition_, currentHasPosition_, currentState_);
        // The tables, the stack's base and count, the state and the look-ahead
        // live in locals: the provider's calls and the actions are opaque, and
        // members read through `this` would be loaded again after each. The
        // count goes back to the stack before an action (which reads its
        // symbols there) and everything on the way out.
        const PackedTables& tables = *packedTables_;
        const RuleStep* steps = ruleSteps_.data();
        const std::atomic<uint8_t>* actionless = actionlessRules_;
        TProvider* const provider = tokenProvider_;
        Item* items = valueStack_.Items.data();
        int32_t count = valueStack_.Count;
        int32_t state = currentState_;
        int32_t token = 0;
        uint32_t terminal = 0; // the look-ahead's index in the tables
        const auto leave = [&] {
            valueStack_.Count = count;
            currentState_ = state;
            nextToken_ = token;
        };
        try {
            for (;;) {
                const PackedTables::StateRow& row = tables.Row(state);
                int32_t action = row.DefaultAction;
                if (PackedTables::HasActionTable(row)) {
                    if (token == 0) {
                        token = provider->GetNextToken();
                        terminal = tables.TerminalOf(token);
                    }
                    action = tables.ActionOn(row, terminal);
                }
                if (action > 0) {
                    MakeRoom(items, count);
                    Item& item = items[count++];
                    item.Value = provider->TokenValue();
                    item.Position = provider->TokenPosition();
                    item.HasPosition = true;
                    item.State = state = action;
                    token = 0;
                } else if (action < 0) {
                    const int32_t ruleNumber = -action;
                    const RuleStep rule = steps[ruleNumber];
                    const bool hasAction = actionless[ruleNumber].load(std::memory_order_relaxed) == 0;
                    if (!hasAction && rule.Length == 1) {
                        // A unit rule without an action passes its symbol on as
                        // it is: only the state changes.
                        state = items[count - 1].State = GotoFrom(tables, rule, items[count - 2].State);
                    } else {
                        Reduce(tables, ruleNumber, rule, hasAction, items, count, state);
                    }
                    if (action == -1) {
                        leave();
                        return true;
                    }
                } else {
                    leave();
                    ReportError();
                    return false;
                }
            }
        } catch (...) {
            leave();
            throw;
        }
    }

    /// The display form of a character terminal: "'\n'" for the control
    /// characters with an escape, otherwise the character in apostrophes.
    static std::string CharToString(char16_t c) {
        switch (c) {
        case 0:
            return "'\\0'";
        case 7:
            return "'\\a'";
        case 8:
            return "'\\b'";
        case 9:
            return "'\\t'";
        case 10:
            return "'\\n'";
        case 11:
            return "'\\v'";
        case 12:
            return "'\\f'";
        case 13:
            return "'\\r'";
        default:
            return "'" + text::Utf16ToUtf8(std::u16string_view(&c, 1)) + "'";
        }
    }

    int32_t ErrorToken() const noexcept { return errorToken_; }
    int32_t EndOfFileToken() const noexcept { return endOfFileToken_; }

protected:
    /// Fails with an invalid-operation error when a table is missing.
    ShiftReduceParser(const std::vector<std::string>* nonterminalNames, const std::vector<State>* states,
                      const std::vector<Rule>* rules, TPosition invalidPosition)
        : ShiftReduceParser(nonterminalNames, states, rules, nullptr, invalidPosition) {}
    /// The same with the rules' shapes (`RuleShape::Of(*rules)`) and the
    /// packed tables of the states (`PackedTables(*states, nonterminalNames->size())`)
    /// made once and shared, so that making a parser copies nothing; without
    /// them the parser makes its own. `actionlessRules` (one entry per rule)
    /// marks the rules whose action the derived parser knows to do nothing:
    /// the engine then keeps its default value and position without calling
    /// `DoAction`. Without it every reduction calls `DoAction`.
    ShiftReduceParser(const std::vector<std::string>* nonterminalNames, const std::vector<State>* states,
                      const std::vector<Rule>* rules, const std::vector<RuleShape>* ruleShapes,
                      TPosition invalidPosition, const PackedTables* packedTables = nullptr,
                      const std::atomic<uint8_t>* actionlessRules = nullptr)
        : valueStack_(4), nonterminalNames_(nonterminalNames), states_(states), rules_(rules), ruleShapes_(ruleShapes),
          packedTables_(packedTables), actionlessRules_(actionlessRules), invalidPosition_(invalidPosition) {
        if (!nonterminalNames_ || !states_ || !rules_)
            throw InvalidOperationException("");
        if (!ruleShapes_) {
            ownRuleShapes_ = RuleShape::Of(*rules_);
            ruleShapes_ = &ownRuleShapes_;
        }
        if (!packedTables_) {
            ownPackedTables_ = std::make_unique<PackedTables>(*states_, nonterminalNames_->size());
            packedTables_ = ownPackedTables_.get();
        }
        ruleSteps_.reserve(ruleShapes_->size());
        for (const RuleShape& shape : *ruleShapes_) {
            if (!packedTables_->HasNonterminal(shape.Lhs))
                throw ArgumentException("rules", "A rule's left side is no nonterminal of the tables.");
            const PackedTables::GotoRow& gotos = packedTables_->GotoRowOf(shape.Lhs);
            if (gotos.DefaultTarget < INT16_MIN || gotos.DefaultTarget > INT16_MAX || shape.Length > INT16_MAX)
                throw ArgumentException("rules", "A rule does not fit the engine's steps.");
            ruleSteps_.push_back(
                {gotos.Base, static_cast<int16_t>(gotos.DefaultTarget), static_cast<int16_t>(shape.Length)});
        }
        if (!actionlessRules_) {
            ownActionlessRules_ = std::make_unique<std::atomic<uint8_t>[]>(rules_->size());
            actionlessRules_ = ownActionlessRules_.get();
        }
        Initialize();
    }

    void Initialize() {
        tokenProvider_ = nullptr;
        ResetStacks();
    }

    // Inlined into the engine loop, its one caller: most steps are reductions.
    // `items`, `count` and `state` are the loop's copies of the stack's base,
    // its count and the current state.
    [[gnu::always_inline]] void Reduce(const PackedTables& tables, int32_t ruleNumber, RuleStep rule, bool hasAction,
                                       Item*& items, int32_t& count, int32_t& state) {
        const int32_t n = rule.Length;
        if (n == 0) {
            currentValue_ = TValue{};
            currentPosition_ = invalidPosition_;
            currentHasPosition_ = false;
        } else if (n == 1) {
            const Item& top = items[count - 1];
            currentValue_ = top.Value;
            currentPosition_ = top.Position;
            currentHasPosition_ = top.HasPosition;
        } else {
            currentValue_ = TValue{};
            // The rule's symbols, the first deepest.
            const Item* symbols = items + (count - n);
            int32_t first = 0;
            while (first < n && !symbols[first].HasPosition)
                ++first;
            if (first < n - 1) {
                int32_t last = n - 1;
                while (!symbols[last].HasPosition)
                    --last;
                currentPosition_ = Combine(symbols[first].Position, symbols[last].Position);
                currentHasPosition_ = true;
            } else {
                // No symbol has a position, or only the last one does.
                currentPosition_ = invalidPosition_;
                currentHasPosition_ = false;
            }
        }
        if (hasAction) {
            valueStack_.Count = count;
            CallAction(ruleNumber);
            items = valueStack_.Items.data(); // no action pushes, but the base is cheap to read again
        }
        // The rule's symbols leave the stack and its result takes their place,
        // in the state the goto table gives from the state below them.
        state = GotoFrom(tables, rule, items[count - 1 - n].State);
        if (n == 0) {
            MakeRoom(items, count);
            ++count;
        } else {
            Stack::ClearValues(items + (count - n + 1), n - 1);
            count -= n - 1;
        }
        Stack::Set(items[count - 1], currentValue_, currentPosition_, currentHasPosition_, state);
    }

    // Grows the stack when the loop's copy of the count has reached its
    // capacity, and gives the loop the new base.
    [[gnu::always_inline]] void MakeRoom(Item*& items, int32_t count) {
        if (static_cast<std::size_t>(count) == valueStack_.Capacity()) [[unlikely]] {
            valueStack_.Count = count;
            valueStack_.Grow();
            items = valueStack_.Items.data();
        }
    }

    // With the derived parser's type known the action and the position rule
    // are direct calls (the derived class is final), the latter inlined.
    void CallAction(int32_t rule) {
        if constexpr (std::is_void_v<TDerived>)
            DoAction(rule);
        else
            static_cast<TDerived*>(this)->TDerived::DoAction(rule);
    }
    TPosition Combine(const TPosition& first, const TPosition& last) const {
        if constexpr (std::is_void_v<TDerived>)
            return CombinePositions(first, last);
        else
            return static_cast<const TDerived*>(this)->TDerived::CombinePositions(first, last);
    }

    static int32_t GotoFrom(const PackedTables& tables, RuleStep rule, int32_t below) noexcept {
        const int32_t target = tables.GotoIn({rule.GotoBase, rule.GotoDefault}, below);
        return target >= 0 ? target : below;
    }

    void ReportError() {
        const State& state = (*states_)[static_cast<std::size_t>(currentState_)];
        if (state.HasActionTable()) {
            std::vector<std::string> expected;
            expected.reserve(state.ActionTokens().size());
            for (int32_t token : state.ActionTokens())
                expected.push_back(TerminalToString(token));
            tokenProvider_->ReportError(&expected);
        } else {
            tokenProvider_->ReportError(nullptr);
        }
    }

    /// The semantic action of a rule. It reads the rule's symbols from the
    /// top `Rhs().size()` items of the value stack (the first symbol deepest),
    /// may read and overwrite the current position, and leaves the rule's
    /// result in the current value.
    virtual void DoAction(int32_t rule) = 0;
    virtual std::string TerminalToString(int32_t token) const = 0;
    virtual TPosition CombinePositions(const TPosition& first, const TPosition& last) const = 0;

    /// The value-stack item of the k-th (1-based) of a rule's n symbols.
    typename Stack::Item& Symbol(int32_t k, int32_t n) { return valueStack_.FromTop(n - k); }

    const std::vector<std::string>& NonterminalNames() const noexcept { return *nonterminalNames_; }
    const std::vector<State>& States() const noexcept { return *states_; }
    const std::vector<Rule>& Rules() const noexcept { return *rules_; }

    TProvider* tokenProvider_ = nullptr;
    Stack valueStack_; // with the state stack in its entries
    TValue currentValue_{};
    TPosition currentPosition_{};
    bool currentHasPosition_ = false;
    int32_t currentState_ = 0;
    int32_t nextToken_ = 0;

private:
    void ResetStacks() {
        currentValue_ = TValue{};
        currentPosition_ = invalidPosition_;
        currentHasPosition_ = false;
        currentState_ = 0;
        while (valueStack_.Count > 0)
            valueStack_.Pop();
    }

    const std::vector<std::string>* nonterminalNames_;
    const std::vector<State>* states_;
    const std::vector<Rule>* rules_;
    const std::vector<RuleShape>* ruleShapes_;
    const PackedTables* packedTables_; // the engine's lookups; the states serve syntax errors
    const std::atomic<uint8_t>* actionlessRules_;
    TPosition invalidPosition_;
    std::vector<RuleShape> ownRuleShapes_;                       // empty when the shapes are shared
    std::vector<RuleStep> ruleSteps_;                            // by rule number
    std::unique_ptr<PackedTables> ownPackedTables_;              // null when the tables are shared
    std::unique_ptr<std::atomic<uint8_t>[]> ownActionlessRules_; // all clear; null when the marks are shared
    int32_t errorToken_ = 257;
    int32_t endOfFileToken_ = 0;
};

} // namespace quorvale::php::syntax
