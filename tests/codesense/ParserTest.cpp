// The backward matcher: symbol groups, terminals, blanks, captured and
// optional symbols, and the special rules (bracket groups, qualified names,
// parameters, global statements, lookup).
#include "CaretFixture.h"
#include "NodeNames.h"
#include "codesense/parser/rules/SymbolsRule.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quorvale::php::codesense::parser {
namespace {

using rules::SymbolsRule;
using syntax::Span;
using testing::Caret;
using testing::NodeName;

/// The built table plus rules of the test's own, so a rule text can be
/// matched alone.
class ExtraRules {
public:
    // The rule is held on the heap through owned_, so the raw pointer stored in its entry stays
    // good when either vector grows. Only rules added before Lookup() is called take part in the
    // lookup it returns.
    void Add(std::string_view symbol, std::string_view text, SymbolsRule::Action action) {
        owned_.push_back(std::make_unique<SymbolsRule>(text, std::move(action)));
        extra_.push_back(RuleEntry{SymbolTable::Intern(symbol), owned_.back().get(), 1000});
    }
    // Copies the shared table and appends the test's own entries, so the shared table itself is
    // left unchanged. The result lives in lookup_: a second call destroys the lookup returned
    // earlier, and any reference to it dangles.
    const RuleLookup& Lookup() {
        std::vector<RuleEntry> entries(Language::Table().begin(), Language::Table().end());
        entries.insert(entries.end(), extra_.begin(), extra_.end());
        lookup_.emplace(std::move(entries));
        return *lookup_;
    }

private:
    // Declared first so that it is destroyed last: extra_ and lookup_ hold plain pointers to these
    // rules and must go before them.
    std::vector<std::unique_ptr<SymbolsRule>> owned_;
    std::vector<RuleEntry> extra_;
    std::optional<RuleLookup> lookup_;
};

std::string Utf8(std::u16string_view text) {
    return text::Utf16ToUtf8(text);
}

// Gives readable text for any value, so a failed comparison shows what came back. "null" and "not
// text" are markers: a matched token spelled "null" would look the same as a null value here.
std::string TextValue(const RuleValue& value) {
    if (auto* text = std::get_if<std::u16string_view>(&value))
        return Utf8(*text);
    return IsNull(value) ? "null" : "not text";
}

TEST(ParserTest, ReservedWordAlternativesMatchOnlyStatic) {
    ExtraRules extra;
    // One captured symbol with three alternatives: a[0] is the text of whichever alternative
    // matched, handed on unchanged as the value of the match.
    extra.Add("probe", "T_SELF|T_PARENT|T_STATIC@", [](Parser&, std::span<const RuleValue> a) { return a[0]; });
    const RuleLookup& lookup = extra.Lookup();
    struct Row {
        const char16_t* snippet;
        bool matched;
    };
    // T_SELF and T_PARENT name no token; a name spelled exactly "static"
    // counts as the keyword through the table's own T_STATIC rule.
    for (Row row :
         {Row{u"<?php static$0", true}, Row{u"<?php self$0", false}, Row{u"<?php parent$0", false},
          Row{u"<?php $x->static$0", true}, Row{u"<?php $x->Static$0", false}, Row{u"<?php $x->STATIC$0", false}}) {
        Caret caret(row.snippet);
        auto match = caret.Run("probe", &lookup);
        EXPECT_EQ(match.Matched, row.matched) << Utf8(row.snippet);
        // An unmatched row has no value worth comparing, so the text is checked for matched rows
        // only.
        if (row.matched) {
            EXPECT_EQ(TextValue(match.Value), "static") << Utf8(row.snippet);
        }
    }
}

TEST(ParserTest, OptionalCapturedSymbolGivesNullThenInvalidSpanAndKeepsThePosition) {
    ExtraRules extra;
    // The action captures this vector by reference, so it has to live as long as the rule can
    // still be run.
    std::vector<RuleValue> seen;
    extra.Add("probe", "T_VARIABLE@? T_STRING@ ;", [&](Parser&, std::span<const RuleValue> a) {
        // A span owns nothing, so the arguments are copied out here and examined after the run has
        // ended.
        seen.assign(a.begin(), a.end());
        return std::optional<RuleValue>(true);
    });
    const RuleLookup& lookup = extra.Lookup();
    // Matching goes from right to left: ";" first, then "foo". The optional T_VARIABLE is tried
    // next, passes the blank, meets "+" and fails.
    Caret caret(u"<?php 1 + foo;$0");
    auto match = caret.Run("probe", &lookup);
    ASSERT_TRUE(match.Matched);
    ASSERT_EQ(seen.size(), 5u) << "value and span of each captured symbol, then the terminal's value";
    // Captured symbols give two arguments each, in the order of the rule text: 0 and 1 for
    // T_VARIABLE, 2 and 3 for T_STRING. The uncaptured ";" adds only its value, at 4.
    EXPECT_TRUE(IsNull(seen[0]));
    ASSERT_TRUE(std::holds_alternative<Span>(seen[1]));
    // An absent optional symbol is marked by start 0 and length -1. An action has to test the span
    // for validity before it combines or slices it.
    EXPECT_EQ(std::get<Span>(seen[1]).Start(), 0);
    EXPECT_EQ(std::get<Span>(seen[1]).Length(), -1);
    EXPECT_EQ(TextValue(seen[2]), "foo");
    EXPECT_EQ(caret.TextOf(std::get<Span>(seen[3])), u"foo");
    EXPECT_EQ(TextValue(seen[4]), ";");
    // The span begins at "foo" and not at offset 0, so the invalid span of the absent symbol did
    // not widen the match.
    EXPECT_EQ(caret.TextOf(match.Span), u"foo;");
    // The failed optional symbol consumed nothing: the blank left of "foo"
    // is where the match ends.
    EXPECT_EQ(caret.Buffer()[match.Index].Token, syntax::Tokens::T_WHITESPACE);
}

TEST(ParserTest, BlanksAreSkippedOnlyAfterEveryRuleFailed) {
    // "identifier" has no rule for a blank: it is retried left of it.
    Caret caret(u"<?php foo  $0");
    auto identifier = caret.Run("identifier");
    ASSERT_TRUE(identifier.Matched);
    EXPECT_EQ(TextValue(identifier.Value), "foo");
    // The two blanks that were skipped on the way to the name are not part of its span.
    EXPECT_EQ(caret.TextOf(identifier.Span), u"foo");
    // A terminal T_WHITESPACE matches the blank itself.
    auto blank = caret.Run("T_WHITESPACE");
    ASSERT_TRUE(blank.Matched);
    // Both runs use the same fixture, and the second still sees the blank next to the caret: a run
    // starts from the caret again, not from where the last match ended.
    EXPECT_EQ(TextValue(blank.Value), "  ");
    // A comment is skipped like a blank; the buffer's first token stops the walk.
    Caret comment(u"<?php foo /* c */$0");
    EXPECT_EQ(TextValue(comment.Run("identifier").Value), "foo");
    // The text left of the caret is empty here, so the walk has no name to find and must end
    // without a match.
    Caret start(u"$0");
    EXPECT_FALSE(start.Run("identifier").Matched);
}

TEST(ParserTest, ActionExceptionNamesTheRuleAndItsArguments) {
    ExtraRules extra;
    // The return type is spelled out because the body only throws: without a return statement it
    // would be deduced as void, which does not fit the action's signature.
    extra.Add("probe", "T_STRING@ ;", [](Parser&, std::span<const RuleValue>) -> std::optional<RuleValue> {
        throw std::runtime_error("boom");
    });
    const RuleLookup& lookup = extra.Lookup();
    Caret caret(u"<?php foo;$0");
    try {
        caret.Run("probe", &lookup);
        // Reached only when Run returns normally, so an error swallowed on the way fails the test.
        FAIL() << "the action's error reaches the caller";
    } catch (const InvalidOperationException& error) {
        // The message carries the rule text and then the arguments in the order the action got
        // them: value "foo", its span, and the value of ";". "<?php " is 6 characters long, so
        // "foo" covers 6 up to but not including 9.
        EXPECT_STREQ(error.what(), "Error boom invoking rule 'T_STRING@ ;' with arguments: (foo,[6..9),;)");
    }
}

TEST(ParserTest, BlankRuleTextIsRefused) {
    for (const char* text : {"", "   ", "\t\n"}) {
        try {
            // The object is never used: constructing it is the test, since the text is parsed and
            // refused in the constructor, before any matching.
            SymbolsRule rule(text, [](Parser&, std::span<const RuleValue>) { return std::optional<RuleValue>(); });
            FAIL() << "'" << text << "' is no rule";
        } catch (const ArgumentException& error) {
            EXPECT_EQ(error.ParamName(), "symbols");
        }
    }
    // Runs of blanks between symbols are allowed; markers come off the end only.
    SymbolsRule rule("  a|b@?   c@ ", [](Parser&, std::span<const RuleValue>) { return std::optional<RuleValue>(); });
    // The text splits at blanks into "a|b@?" and "c@". Taking "?" and then "@" off the first
    // leaves two alternatives, optional and captured; the second is captured only.
    ASSERT_EQ(rule.Parsed().size(), 2u);
    EXPECT_EQ(rule.Parsed()[0].Alternatives.size(), 2u);
    EXPECT_TRUE(rule.Parsed()[0].Optional);
    EXPECT_TRUE(rule.Parsed()[0].Capture);
    EXPECT_FALSE(rule.Parsed()[1].Optional);
    EXPECT_TRUE(rule.Parsed()[1].Capture);
}

// Reduces a match to one node name per argument. A value that is no argument list gives an empty
// vector, which equals none of the expected rows, since even "f()" expects one entry.
std::vector<std::string> ArgumentKinds(const testing::Match& match) {
    std::vector<std::string> kinds;
    if (auto* list = std::get_if<ArgumentList>(&match.Value))
        for (const auto& argument : list->Items)
            kinds.push_back(NodeName(argument.Expression()));
    return kinds;
}

TEST(ParserTest, BracketGroupsGiveOneArgumentEach) {
    struct Row {
        const char16_t* snippet;
        std::vector<std::string> kinds;
    };
    // "null" means an argument without an expression, while "NullLiteral" is a written NULL.
    // Simple values, names and Bar::class get a node; "$a + 1", "(3)", "-1" and a call get none
    // but still count. The comma inside g(1, 2) does not split: that row has six arguments, not
    // seven.
    for (const Row& row : {
             Row{u"<?php f()$0", {"null"}},
             Row{u"<?php f(1, $v, 'a', FOO, Bar::class)$0",
                 {"LongIntLiteral", "DirectVarUse", "StringLiteral", "GlobalConstUse", "PseudoClassConstUse"}},
             Row{u"<?php f(true, NULL, 1.5, \"q\", $a + 1, g(1, 2))$0",
                 {"BoolLiteral", "NullLiteral", "DoubleLiteral", "StringLiteral", "null", "null"}},
             Row{u"<?php f((3), -1)$0", {"null", "null"}},
             // A string over two lines is one token per line: no literal is guessed.
             Row{u"<?php f('a\nb', 2)$0", {"null", "LongIntLiteral"}},
         }) {
        Caret caret(row.snippet);
        auto match = caret.Run("()");
        ASSERT_TRUE(match.Matched) << Utf8(row.snippet);
        EXPECT_EQ(ArgumentKinds(match), row.kinds) << Utf8(row.snippet);
        // The match consumes the group and its opening bracket only, so its index rests on the
        // name "f", where a surrounding rule can go on.
        EXPECT_EQ(caret.Buffer()[match.Index].Token, syntax::Tokens::T_STRING) << "left of the '('";
    }
    // Without its opening bracket, or not ending at a closing one, there is no group.
    for (const char16_t* snippet : {u"<?php 1, 2)$0", u"<?php f(1$0", u"<?php ]$0"}) {
        // The three cases are a closing bracket with no opening one to its left, a caret that does
        // not follow a closing bracket, and a closing bracket of another kind.
        Caret caret(snippet);
        EXPECT_FALSE(caret.Run("()").Matched) << Utf8(snippet);
    }
}

TEST(ParserTest, BracketGroupIsSearchedAtMost512Tokens) {
    // "f(" + n-2 inner tokens + ")": a group of n tokens, brackets included.
    auto group = [](int tokens) {
        // Digits alternate with commas because adjacent digits would be read as one number token
        // and spoil the count. For 4 tokens the text is "f(1,)": the brackets plus two inner
        // tokens.
        std::u16string code = u"<?php f(";
        for (int i = 0; i < tokens - 2; ++i)
            code += (i % 2 == 0) ? u"1" : u",";
        return code + u")$0";
    };
    // 511 and 512 tokens match and 513 does not, so the limit is inclusive and counts both
    // brackets. All three sizes are needed to pin down the edge.
    Caret fits(group(511));
    EXPECT_TRUE(fits.Run("()").Matched);
    Caret edge(group(512));
    EXPECT_TRUE(edge.Run("()").Matched);
    Caret over(group(513));
    EXPECT_FALSE(over.Run("()").Matched);
}

TEST(ParserTest, SquareAndBraceGroupsCountOnlyTheirOwnBrackets) {
    Caret caret(u"<?php $a[f(1), 2]$0");
    auto match = caret.Run("[]");
    ASSERT_TRUE(match.Matched);
    // The parentheses of f(1) sit inside the square group without ending it. The call yields an
    // argument without an expression, and the literal 2 yields its node.
    EXPECT_EQ(ArgumentKinds(match), (std::vector<std::string>{"null", "LongIntLiteral"}));
    Caret braces(u"<?php {1}$0");
    // Only the match is checked here; nothing is claimed about the value of a brace group.
    EXPECT_TRUE(braces.Run("{}").Matched);
}

TEST(ParserTest, QualifiedNames) {
    struct Row {
        const char16_t* snippet;
        bool matched;
        std::u16string name; // namespace parts and base name joined by "\"
        bool fullyQualified;
        std::u16string full; // text under FullSpan
        int32_t lastLength;
    };
    // "A\" is a name still being typed: its base name is empty and its last part has length 0. A
    // leading "\" shows in the full text but not among the parts, while "namespace" stays as the
    // first part. The reserved word "list" passes between separators, as in A\list\B, but cannot
    // begin a name.
    for (const Row& row : {
             Row{u"<?php \\A\\B$0", true, u"A\\B", true, u"\\A\\B", 1},
             Row{u"<?php A\\$0", true, u"A\\", false, u"A\\", 0},
             Row{u"<?php namespace\\X$0", true, u"namespace\\X", true, u"namespace\\X", 1},
             Row{u"<?php Foo$0", true, u"Foo", false, u"Foo", 3},
             Row{u"<?php A\\list\\B$0", true, u"A\\list\\B", false, u"A\\list\\B", 1},
             Row{u"<?php class$0", false, u"", false, u"", 0},
             Row{u"<?php list\\B$0", false, u"", false, u"", 0},
         }) {
        Caret caret(row.snippet);
        auto match = caret.Run("QualifiedName");
        // Fatal on purpose: the code below reads the match's value as a name, which would throw
        // for an unmatched row.
        ASSERT_EQ(match.Matched, row.matched) << Utf8(row.snippet);
        if (!row.matched)
            continue;
        auto* info = std::get<const QualifiedNameInfo*>(match.Value);
        std::u16string joined;
        // Each namespace part is followed by a separator, so parts {A} with an empty base name
        // give "A\", and parts {A} with base name B give "A\B".
        for (const auto& part : info->QName().Namespaces())
            joined += std::u16string(part.View()) + u"\\";
        joined += info->QName().Name().View();
        EXPECT_EQ(Utf8(joined), Utf8(row.name)) << Utf8(row.snippet);
        EXPECT_EQ(info->QName().IsFullyQualifiedName(), row.fullyQualified) << Utf8(row.snippet);
        EXPECT_EQ(Utf8(caret.TextOf(info->FullSpan())), Utf8(row.full)) << Utf8(row.snippet);
        EXPECT_EQ(info->LastSpan().Length(), row.lastLength) << Utf8(row.snippet);
        EXPECT_EQ(info->LastSpan().End(), caret.Offset()) << "the part being typed ends at the caret";
    }
}

TEST(ParserTest, ParameterVariables) {
    struct Row {
        const char16_t* snippet;
        bool matched;
        const char* name;
    };
    // "$$0" is a lone "$" before the caret, hence the empty name. The refused rows are a modifier
    // outside "__construct", one under the spelling "__Construct", a union type, a plain call, and
    // a variable after the parameter list has closed.
    for (const Row& row : {
             Row{u"<?php function f($a$0", true, "a"},
             Row{u"<?php function f(int $a, ?Foo\\Bar &...$b$0", true, "b"},
             Row{u"<?php function f($a = [1, 2], $$0", true, ""},
             Row{u"<?php $g = fn(array $x$0", true, "x"},
             Row{u"<?php class C { function __construct(private readonly int $p$0", true, "p"},
             Row{u"<?php class C { function make(private int $p$0", false, ""},
             Row{u"<?php class C { function __Construct(public $p$0", false, ""},
             Row{u"<?php function f(int|string $$0", false, ""},
             Row{u"<?php f($a$0", false, ""},
             Row{u"<?php function f($a); $b$0", false, ""},
         }) {
        Caret caret(row.snippet);
        auto match = caret.Run("fnparam");
        ASSERT_EQ(match.Matched, row.matched) << Utf8(row.snippet);
        if (!row.matched)
            continue;
        auto* info = std::get<const FnParamInfo*>(match.Value);
        EXPECT_EQ(Utf8(info->ParamName), row.name) << Utf8(row.snippet);
        // Start is an offset into the code and points at the "$", whereas ParamName is given
        // without it.
        EXPECT_EQ(caret.Code()[static_cast<std::size_t>(info->Start)], u'$') << Utf8(row.snippet);
        // The rule stops on the keyword itself.
        const auto keyword = caret.Buffer()[match.Index].Token;
        // Methods end here as well: the modifiers and names around the keyword are not part of
        // what the rule consumes.
        EXPECT_TRUE(keyword == syntax::Tokens::T_FUNCTION || keyword == syntax::Tokens::T_FN) << Utf8(row.snippet);
    }
}

TEST(ParserTest, GlobalStatementListsItsVariables) {
    Caret caret(u"<?php function f() { global $a, /* c */ $b, $a, $$0");
    // The "$" being typed is the caret token; the list stands left of it.
    auto match = caret.Run("global", nullptr, caret.Index() - 1);
    // The default lookup is passed as null just to reach the third argument, which starts the walk
    // one token left of the caret's own.
    ASSERT_TRUE(match.Matched);
    auto* info = std::get<const GlobalUseInfo*>(match.Value);
    std::vector<std::string> names;
    for (auto name : info->Variables)
        names.push_back(Utf8(name));
    // The second $a is dropped, the comment between the variables is passed over, and the names
    // keep their "$".
    EXPECT_EQ(names, (std::vector<std::string>{"$a", "$b"}));
    // Unlike the parameter rule, this one consumes its keyword: the match ends one token left of
    // it, so "global" is found at Index + 1.
    EXPECT_EQ(caret.Buffer()[match.Index + 1].Token, syntax::Tokens::T_GLOBAL);
    // The same kind of list after another keyword must not match: the keyword decides, not the
    // commas and variables.
    Caret echo(u"<?php echo $a, $$0");
    EXPECT_FALSE(echo.Run("global", nullptr, echo.Index() - 1).Matched);
}

TEST(ParserTest, LookupSeesTheNextTokenAndConsumesNothing) {
    struct Row {
        const char16_t* snippet;
        const char* next;
    };
    // The blanks between the caret and "::" are passed over, and the end of the text gives an
    // empty text rather than a failed match.
    for (Row row : {Row{u"<?php foo$0  ::bar", "::"}, Row{u"<?php foo$0(", "("}, Row{u"<?php foo$0", ""}}) {
        Caret caret(row.snippet);
        const int32_t index = caret.Index();
        auto match = caret.Run("lookup");
        ASSERT_TRUE(match.Matched) << Utf8(row.snippet);
        EXPECT_EQ(TextValue(match.Value), row.next) << Utf8(row.snippet);
        // The index is unchanged, so a rule can use this symbol to look ahead and still match the
        // tokens left of the caret afterwards.
        EXPECT_EQ(match.Index, index);
    }
}

TEST(ParserTest, CombineSafeAndTerminalNames) {
    // An invalid span on either side is ignored instead of pulling the result to offset 0.
    EXPECT_EQ(Parser::CombineSafe(Span::Invalid(), Span(3, 2)), Span(3, 2));
    EXPECT_EQ(Parser::CombineSafe(Span(3, 2), Span::Invalid()), Span(3, 2));
    // The operands may come in either order: 8 to 10 and 3 to 5 are joined into 3 to 10, which is
    // length 7 and includes the gap between them.
    EXPECT_EQ(Parser::CombineSafe(Span(8, 2), Span(3, 2)), Span(3, 7));
    EXPECT_TRUE(Parser::IsTerminal("T_X"));
    // The prefix alone names no token; at least one character has to follow "T_".
    EXPECT_FALSE(Parser::IsTerminal("T_"));
    EXPECT_FALSE(Parser::IsTerminal("identifier"));
}

} // namespace
} // namespace quorvale::php::codesense::parser
