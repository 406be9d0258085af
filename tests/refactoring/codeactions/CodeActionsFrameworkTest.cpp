/*
 * Checks the machinery behind the code actions rather than the single rewrites: the table of known
 * actions, the action objects that compute their replacement on demand, the resolver that matches
 * syntax elements to providers, and predicates that decide whether a rewrite keeps the meaning.
 * The resolver and helper tests parse a PHP snippet through Parse, which keeps the project and the
 * syntax tree together in one Parsed value. They then hand raw node pointers from that tree to the
 * code under test, so the Parsed value has to outlive those calls.
 */
#include "refactoring/codeactions/CodeActionsTestSupport.h"

#include "../RefactoringTestSupport.h"

#include "refactoring/codeactions/CodeActionsHelper.h"
#include "refactoring/codeactions/CodeActionsResolver.h"
#include "refactoring/codeactions/KnownCodeActions.h"
#include "refactoring/codeactions/SimpleCodeAction.h"
#include "syntax/ast/Statements.h"
#include "syntax/query/QueryExtensions.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <set>

namespace quorvale::php::refactoring::codeactions {
namespace {

using namespace syntax::ast;
using syntax::Span;
using syntax::Tokens;

// Comparing in UTF-8 lets a failed expectation print readable text.
std::string Utf8(std::u16string_view text) { return text::Utf16ToUtf8(text); }

TEST(KnownCodeActionsTest, ConventionNamesOfAllForty) {
    static constexpr const char* Golden[] = {
        "php_sort_uses", "php_remove_unused_uses", "php_sort_and_remove_unused_uses", "php_fix_class_name_casing",
        "php_import_class", "php_fqn_class", "php_simplify_class_name", "php_import_function", "php_fqn_function",
        "php_import_constant", "php_import_all", "php_extract_function", "php_extract_constant",
        "php_extract_constant_and_replace", "php_short_array_syntax", "php_to_string_interpolation",
        "php_to_string_cast", "php_simplify_with_null_safe", "php_simplify_with_short_ternary_operator",
        "php_simplify_with_null_coalescing_operator", "php_add_const_type", "php_replace_with_strict_null_equal",
        "php_replace_with_const", "php_replace_with_json_validate", "php_replace_with_switch",
        "php_replace_with_simple_namespace", "php_replace_with_arrow_fn", "php_replace_with_callable_syntax",
        "php_replace_with_spread", "php_remove_parentheses", "php_replace_with_class_pseudo_const",
        "php_switch_to_match", "php_simplify_with_compound_assign", "php_simplify_with_inc_dec",
        "php_replace_with_conditional_expression", "php_remove_redundant_closing_tag",
        "php_replace_shorthand_opening_tag", "php_uppercase_magic_constant", "php_lowercase_class_pseudo_const",
        "php_implement_method_override"};
    // The comparison is by position, so a new action needs its golden name at the same index as
    // its table entry. The size is asserted first because the loop indexes Golden by the table's
    // length.
    const auto all = KnownCodeActions::All();
    ASSERT_EQ(all.size(), std::size(Golden));
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(Utf8(*all[i].ConventionName), Golden[i]) << Utf8(*all[i].Id);
        EXPECT_FALSE(all[i].IsPreferred);
        // Comparing addresses shows that Get returns the table entry itself and that the enum
        // values follow the table order from 0.
        EXPECT_EQ(&KnownCodeActions::Get(static_cast<KnownAction>(i)), &all[i]);
        EXPECT_EQ(Utf8(KnownCodeActions::Names()[i].ConventionName), Golden[i]);
    }
}

TEST(KnownCodeActionsTest, SnakeCaseRule) {
    // A capital after a lower-case letter or digit starts a new word, as in Php8Feature, while a
    // digit after a letter does not. A leading digit is split from the letters behind it. Runs of
    // separators collapse to one underscore and leading ones vanish, so "__Double__Under" gives
    // "php_double_under". Empty input leaves just the prefix.
    const std::pair<const char16_t*, const char*> rows[] = {
        {u"FQN_Class", "php_fqn_class"},        {u"ToStringInterpolation", "php_to_string_interpolation"},
        {u"simple name", "php_simple_name"},    {u"a-b.c/d", "php_a_b_c_d"},
        {u"Php8Feature", "php_php8_feature"},   {u"8ball", "php_8_ball"},
        {u"__Double__Under", "php_double_under"}, {u"", "php_"},
    };
    for (const auto& [name, expected] : rows)
        EXPECT_EQ(Utf8(KnownCodeActions::ConventionName(name)), expected) << Utf8(name);
}

TEST(KnownCodeActionsTest, LookupIgnoresLetterCaseAndKeepsTypesAndDescriptions) {
    for (const char16_t* spelling : {u"SortUses", u"sortuses", u"SORTUSES", u"sOrTuSeS"}) {
        const CodeActionInfo* found = KnownCodeActions::Find(spelling);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(Utf8(*found->Id), "SortUses");
        EXPECT_FALSE(found->Description.has_value());
    }
    // A prefix of a known name is no match; an unknown name gives a null pointer, not an
    // exception.
    EXPECT_EQ(KnownCodeActions::Find(u"SortUse"), nullptr);
    EXPECT_EQ(KnownCodeActions::Find(u"SimplifyWithNullCoalescingOperator")->Type, CodeActionType::Refactor);
    EXPECT_EQ(KnownCodeActions::Find(u"SimplifyWithShortTernaryOperator")->Type, CodeActionType::RefactorInline);
    // The lower-case spelling still matches because the underscore belongs to the searched name;
    // ignoring letter case does not mean ignoring separators.
    EXPECT_EQ(Utf8(*KnownCodeActions::Find(u"fqn_class")->Description), "Makes the class name fully qualified.");
    EXPECT_EQ(KnownCodeActions::Find(u"SortUses")->Type, CodeActionType::OrganizeUses);
    EXPECT_EQ(KnownCodeActions::Find(u"ExtractFunction")->Type, CodeActionType::RefactorExtract);
    EXPECT_EQ(KnownCodeActions::Find(u"RemoveParentheses")->Type, CodeActionType::QuickFix);
}

TEST(KnownCodeActionsTest, EqualityIsById) {
    CodeActionInfo copy = KnownCodeActions::Get(KnownAction::ShortArraySyntax);
    // Description and type are changed on a copy while the Id stays, so the equality and hash
    // checks below would fail if either field took part in them.
    copy.Description = u"another text";
    copy.Type = CodeActionType::QuickFix;
    EXPECT_TRUE(SameAction(copy, KnownCodeActions::Get(KnownAction::ShortArraySyntax)));
    EXPECT_EQ(ActionHash(copy), ActionHash(KnownCodeActions::Get(KnownAction::ShortArraySyntax)));
    EXPECT_FALSE(SameAction(copy, KnownCodeActions::Get(KnownAction::SortUses)));
    // A default-constructed info has a defined hash of 0, so hashing one must not fail.
    EXPECT_EQ(ActionHash(CodeActionInfo{}), 0u);
    std::set<std::u16string> ids;
    // Since equality rests on the Id alone, two entries sharing one would count as the same
    // action. The set drops duplicates, so a size of 40 proves the Ids distinct.
    for (const CodeActionInfo& info : KnownCodeActions::All())
        ids.insert(*info.Id);
    EXPECT_EQ(ids.size(), 40u);
}

TEST(SimpleCodeActionTest, RequiresTitleAndFunctionAndComputesOnlyWhenApplied) {
    const CodeActionInfo& info = KnownCodeActions::Get(KnownAction::ToStringCast);
    // The constructor itself must throw, and the message must name the offending argument. FAIL
    // returns from the test, so it is reached only if no exception came; an exception of another
    // type escapes the handler and fails the test too.
    try {
        SimpleCodeAction(u"", info, Span(0, 1), [](codesense::parser::TokensBuffer*) { return std::u16string(); });
        FAIL();
    } catch (const ArgumentNullException& e) {
        EXPECT_NE(std::string(e.what()).find("title"), std::string::npos);
    }
    try {
        SimpleCodeAction(u"t", info, Span(0, 1), nullptr);
        FAIL();
    } catch (const ArgumentNullException& e) {
        EXPECT_NE(std::string(e.what()).find("getReplacementFunc"), std::string::npos);
    }
    // The lambda counts its runs through a reference to this local, which shows that building the
    // action does not compute the replacement.
    int calls = 0;
    SimpleCodeAction action(u"t", info, Span(3, 2), [&calls](codesense::parser::TokensBuffer*) {
        ++calls;
        return std::u16string(u"new");
    });
    EXPECT_EQ(calls, 0);
    // The second argument, 99, does not move the result: the replacement keeps the span given at
    // construction. The null buffer is fine here because the lambda never reads it.
    EXPECT_EQ(action.Apply(nullptr, 99), (TextReplacement{u"new", Span(3, 2)}));
    EXPECT_EQ(calls, 1);

    SimpleCompoundCodeAction compound(u"c", info, Span(0, 4),
                                      [](codesense::parser::TokensBuffer*, const ICompoundCodeAction::ReplacementSink& sink) {
                                          sink({u"a", Span(0, 1)});
                                          sink({std::nullopt, Span(2, 1)});
                                      });
    // A compound action has no single replacement, so Apply answers with an invalid one and
    // callers must use ApplyAll to get the full set.
    EXPECT_TRUE(compound.Apply(nullptr, 0).IsInvalid());
    EXPECT_EQ(compound.ApplyAll(nullptr).size(), 2u);
    // Both spans refer to the original text "wxyz": the first turns "w" into "a", the second has
    // no text and so deletes "y" at offset 2, leaving "axz".
    EXPECT_EQ(testing::ApplyAction(compound, u"wxyz"), u"axz");
}

/// The registry's answer for a span of a parsed snippet.
struct Parsed {
    // The array merge test sets the PHP version on this project after parsing and then passes it
    // to the helper.
    std::shared_ptr<refactoring::testing::TestProject> Project;
    std::shared_ptr<const nodes::GlobalCodeNode> File;
    // Drops const so that the tree can be passed on as the mutable pointer the tests hand to the
    // resolver. The pointer owns nothing; keep the Parsed value alive while it is used.
    GlobalCode* Root() const { return const_cast<GlobalCode*>(&File->Root()); }
};
Parsed Parse(std::u16string code) {
    Parsed parsed;
    parsed.Project = refactoring::testing::TestProject::Create();
    parsed.File = parsed.Project->Add(u"/test/registry.php", std::move(code));
    return parsed;
}

TEST(CodeActionsResolverTest, ProvidersAreFoundByOperationThenExactClass) {
    Parsed parsed = Parse(u"<?php $a && $a->b; $a || $b; $s = 'x' . $y; $z = array(1);");
    std::vector<std::string> reached;
    for (LangElement* element : syntax::query::QueryExtensions::ElementsIntersectingSpan(parsed.Root(), Span(0, 60)))
        if (const auto* provider = CodeActionsResolver::FindProvider(element))
            reached.push_back(provider->ElementType().name());
    // `&&` and `.` reach their BinaryEx providers, the array its class; `||`,
    // the assignments (no binary right side of their own target) reach the
    // assignment provider only by class.
    int binaries = 0;
    // The text of a type name depends on the compiler and may be mangled, so the test looks for a
    // part of it instead of comparing whole names.
    for (const std::string& name : reached)
        binaries += name.find("BinaryEx") != std::string::npos;
    EXPECT_EQ(binaries, 2);
    CodeActionList none;
    Parsed orOnly = Parse(u"<?php $a || $b;");
    // The span covers exactly `$a || $b`: it starts at 6, behind the opening tag and its space,
    // and is 8 characters long.
    EXPECT_EQ(CodeActionsResolver::GetCodeActions(&none, nullptr, orOnly.Root(), Span(6, 8)), 0);
}

TEST(CodeActionsResolverTest, CountsOnlyTheActionsOfThisCallAndRefusesNoResult) {
    Parsed parsed = Parse(u"<?php $x = array(1);");
    CodeActionList actions;
    // An action already in the list before the call makes the difference between the returned
    // count and the list size visible.
    actions.push_back(std::make_shared<SimpleCodeAction>(u"held", KnownCodeActions::Get(KnownAction::SortUses),
                                                         Span(0, 0), [](auto*) { return std::u16string(); }));
    // Offset 11 with length 0 is a caret right before `array`. One action is added, so the call
    // returns 1 while the list grows to 2.
    EXPECT_EQ(CodeActionsResolver::GetCodeActions(&actions, nullptr, parsed.Root(), Span(11, 0)), 1);
    EXPECT_EQ(actions.size(), 2u);
    // An invalid span finds nothing and leaves the held actions alone. The missing result list
    // below is treated differently: it throws.
    EXPECT_EQ(CodeActionsResolver::GetCodeActions(&actions, nullptr, parsed.Root(), Span::Invalid()), 0);
    EXPECT_EQ(actions.size(), 2u);
    try {
        CodeActionsResolver::GetCodeActions(nullptr, nullptr, parsed.Root(), Span(0, 1));
        FAIL();
    } catch (const ArgumentNullException& e) {
        EXPECT_NE(std::string(e.what()).find("result"), std::string::npos);
    }
}

// The registry's walk cuts long child lists by binary search; it must meet
// the same elements, in the same order, as the plain query.
TEST(CodeActionsResolverTest, WalkMeetsTheElementsOfTheQuery) {
    std::u16string code = u"<?php\n$big = [\n";
    // Two hundred items give the array a child list long enough for the binary search to matter,
    // and the nested arrays and ternaries add depth under each child.
    for (int i = 0; i < 200; ++i)
        code += u"    'k" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"' => array(" +
                std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u", $x ? $x : 1),\n";
    code += u"];\nf($a && $a->b, 'x' . $y);\n";
    Parsed parsed = Parse(code);
    int32_t lineStart = 0;
    int compared = 0;
    while (lineStart < static_cast<int32_t>(code.size())) {
        // The search always finds a line end because the generated code finishes with a newline;
        // that also lets the loop stop exactly at the end of the text.
        const auto end = static_cast<int32_t>(code.find(u'\n', static_cast<std::size_t>(lineStart)));
        // Three shapes per line: the whole line, an empty span three characters in, and a span
        // growing from the start of the text. Together they try cuts at the front, at the back and
        // at a single point.
        for (const Span span : {Span::FromBounds(lineStart, end), Span(lineStart + 3, 0), Span(0, end)}) {
            std::vector<LangElement*> expected =
                syntax::query::QueryExtensions::ElementsIntersectingSpan(parsed.Root(), span).ToVector();
            std::vector<LangElement*> walked;
            CodeActionsResolver::ForEachIntersecting(parsed.Root(), span,
                                                     [&](LangElement* element) { walked.push_back(element); });
            EXPECT_EQ(walked, expected) << Utf8(span.ToString());
            ++compared;
        }
        lineStart = end + 1;
    }
    // Guards against a loop that silently compares too little: 204 lines with three spans each
    // make 612 comparisons.
    EXPECT_GT(compared, 600);
}

// Concatenations nest as deep as they are long: a long one is decided and
// written without recursion, and only its outermost link offers the action.
TEST(CodeActionsResolverTest, LongConcatenationOffersOneInterpolation) {
    std::u16string code = u"<?php $s = $a";
    for (int i = 0; i < 20000; ++i)
        code += u" . 'x'";
    code += u";";
    Parsed parsed = Parse(code);
    CodeActionList actions;
    // The span covers the whole snippet and so touches all 20000 nested concatenations, yet one
    // action must come back.
    EXPECT_EQ(CodeActionsResolver::GetCodeActions(&actions, nullptr, parsed.Root(),
                                                  Span(0, static_cast<int32_t>(code.size()))),
              1);
    ASSERT_EQ(actions.size(), 1u);
    const std::u16string applied = testing::ApplyAction(*actions[0], code);
    // The variable needs braces because the `x` behind it would otherwise be read as part of its
    // name.
    EXPECT_EQ(applied, u"<?php $s = \"{$a}" + std::u16string(20000, u'x') + u"\";");
}

/// The first expression statement's expression of a snippet.
const Expression* FirstExpression(const Parsed& parsed) {
    // Statements of other kinds are passed over; null comes back if no expression statement is
    // found.
    for (Statement* statement : parsed.Root()->Statements())
        if (auto* expression = NodeCast<ExpressionStmt>(statement))
            return expression->Expression();
    return nullptr;
}

TEST(CodeActionsHelperTest, SideEffectFreeExpressions) {
    // Reads of variables, items and properties count as free, and so does an arrow function, since
    // creating it does not run the call in its body. One effect anywhere inside taints the whole
    // expression, as in `$a[$i++]`. A rewrite that evaluates an expression fewer times than before
    // depends on this answer.
    const std::pair<const char16_t*, bool> rows[] = {
        {u"$a[$i]->b::$c;", true},     {u"$a + 1 * -$b;", true},       {u"isset($a) ? $a : 'x';", true},
        {u"fn() => f();", true},         {u"$a[f()];", false},           {u"$a->m();", false},
        {u"new A;", false},              {u"clone $a;", false},          {u"$a[$i++];", false},
        {u"$a = 1;", false},             {u"$a .= 'x';", false},         {u"(yield 1);", false},
        {u"include 'f.php';", false},    {u"eval('1;');", false},        {u"print 'x';", false},
        {u"`ls`;", false},               {u"$a ?? throw new E;", false}, {u"exit(1);", false},
    };
    for (const auto& [code, expected] : rows) {
        Parsed parsed = Parse(u"<?php " + std::u16string(code));
        EXPECT_EQ(CodeActionsHelper::IsSideEffectFree(FirstExpression(parsed)), expected) << Utf8(code);
    }
}

TEST(CodeActionsHelperTest, PrecedenceComesFromTheGrammar) {
    // Tighter operators have higher levels; an equal level is decided by the
    // associativity, and comparisons never chain.
    EXPECT_LT(CodeActionsHelper::LevelOf(Tokens::T_LOGICAL_OR), CodeActionsHelper::LevelOf(Tokens::T_EQ));
    EXPECT_LT(CodeActionsHelper::LevelOf(Tokens::T_QUESTION), CodeActionsHelper::LevelOf(Tokens::T_COALESCE));
    EXPECT_LT(CodeActionsHelper::LevelOf(Tokens::T_IS_IDENTICAL), CodeActionsHelper::LevelOf(Tokens::T_DOT));
    EXPECT_LT(CodeActionsHelper::LevelOf(Tokens::T_DOT), CodeActionsHelper::LevelOf(Tokens::T_PLUS));
    EXPECT_LT(CodeActionsHelper::LevelOf(Tokens::T_STRING_CAST), CodeActionsHelper::LevelOf(Tokens::T_POW));
    // In the calls below the first argument is the level of the operand, the second the operator
    // around it, and the last tells whether the operand stands on the left.
    const int32_t coalesce = CodeActionsHelper::LevelOf(Tokens::T_COALESCE);
    const int32_t identical = CodeActionsHelper::LevelOf(Tokens::T_IS_IDENTICAL);
    const int32_t plus = CodeActionsHelper::LevelOf(Tokens::T_PLUS);
    EXPECT_TRUE(CodeActionsHelper::NeedsParenthesesAsOperand(coalesce, Tokens::T_IS_IDENTICAL, true));
    EXPECT_TRUE(CodeActionsHelper::NeedsParenthesesAsOperand(coalesce, Tokens::T_COALESCE, true));
    EXPECT_FALSE(CodeActionsHelper::NeedsParenthesesAsOperand(coalesce, Tokens::T_COALESCE, false));
    EXPECT_FALSE(CodeActionsHelper::NeedsParenthesesAsOperand(plus, Tokens::T_PLUS, true));
    // Equal levels again, but `$a - ($b + $c)` changes its value without the parentheses, while
    // `($a + $b) + $c` does not.
    EXPECT_TRUE(CodeActionsHelper::NeedsParenthesesAsOperand(plus, Tokens::T_MINUS, false));
    EXPECT_TRUE(CodeActionsHelper::NeedsParenthesesAsOperand(identical, Tokens::T_IS_EQUAL, true));
    // An atom, such as a variable, binds tighter than every operator, so even `**` leaves it bare.
    EXPECT_FALSE(CodeActionsHelper::NeedsParenthesesAsOperand(CodeActionsHelper::AtomLevel, Tokens::T_POW, true));
}

TEST(CodeActionsHelperTest, ForwardCallsAndArrayMerge) {
    // A forward passes exactly its own parameters on, in order. Swapped or extra arguments, a
    // by-reference parameter and the `f(...)` form all break that; a call with no parameters and
    // no arguments satisfies it.
    const std::pair<const char16_t*, bool> forwards[] = {
        {u"fn($a, $b) => f($a, $b);", true}, {u"fn($a, $b) => f($b, $a);", false}, {u"fn($a) => f(...);", false},
        {u"fn($a) => f($a, 1);", false},     {u"fn() => f();", true},              {u"fn(&$a) => f($a);", false},
    };
    for (const auto& [code, expected] : forwards) {
        Parsed parsed = Parse(u"<?php " + std::u16string(code));
        const auto* arrow = NodeCast<ArrowFunctionExpr>(FirstExpression(parsed));
        ASSERT_NE(arrow, nullptr) << Utf8(code);
        // The result is used unchecked below, so the body of each row has to be a plain function
        // call.
        const auto* call = NodeCast<FunctionCall>(arrow->Result());
        EXPECT_EQ(CodeActionsHelper::IsForwardCall(arrow->Signature().Parameters, call->CallSignature()), expected)
            << Utf8(code);
    }
    // One call with its expected answer for PHP 7.4 and for a project whose version is null.
    struct MergeRow {
        const char16_t* Code;
        bool At74;
        bool Unknown;
    };
    const MergeRow merges[] = {
        {u"array_merge([1, 2], ...$rest);", true, true},
        {u"array_merge($a, $b);", false, true},
        {u"array_merge(['k' => 1], [2]);", false, true},
        {u"array_merge(...);", false, false},
    };
    // Each row runs twice. The cast gives both list elements the same pointer type, which the
    // braced list needs to be deduced. At 7.4 a plain variable is refused because it may hold
    // string keys, which array spread accepts only from 8.1 on.
    for (const MergeRow& row : merges)
        for (const char16_t* version : {u"7.4", static_cast<const char16_t*>(nullptr)}) {
            Parsed parsed = Parse(u"<?php " + std::u16string(row.Code));
            testing::SetPhpVersion(*parsed.Project, version);
            const auto* call = NodeCast<FunctionCall>(FirstExpression(parsed));
            ASSERT_NE(call, nullptr);
            EXPECT_EQ(CodeActionsHelper::CanConvertArrayMergeToSpreadOperator(parsed.Project.get(), call->CallSignature()),
                      version ? row.At74 : row.Unknown)
                << Utf8(row.Code) << (version ? " at 7.4" : "");
        }
}

} // namespace
} // namespace quorvale::php::refactoring::codeactions
