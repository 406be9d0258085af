// Compile-time values: stored values on expressions, folding of binary
// operators, truth, and the magic constants of each kind of routine.
#include "FlowTestSupport.h"

#include "flow/BinaryExEvaluator.h"
#include "flow/PseudoConstEvaluator.h"
#include "nodes/Routines.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

namespace quorvale::php::controlflow::analysis {
namespace {

using namespace syntax::ast;
using testing::Parse;
using Value = ExpressionValue::Value;
using Maybe = BinaryExEvaluator::MaybeValue;
using nodes::typeref::TypeRefMask;

// The cases follow the order of the variant's alternatives: null, integer, float, bool, string.
// Strings come back quoted, so the string 'null' can't pass for null itself; floats lose their
// digits, so two different floats look equal.
std::string Show(const Maybe& value) {
    if (!value)
        return "unknown";
    switch (value->index()) {
    case 0:
        return "null";
    case 1:
        return std::to_string(std::get<int64_t>(*value));
    case 2:
        return "float";
    case 3:
        return std::get<bool>(*value) ? "true" : "false";
    default:
        return "'" + text::Utf16ToUtf8(std::get<std::u16string>(*value)) + "'";
    }
}

/// The first binary expression of `<?php <code>;`, folded with the masks
/// its operands' values give (nothing for a variable).
std::string Fold(const std::u16string& code, bool documentedString = false) {
    auto parsed = Parse(u"<?php " + code + u";");
    auto binaries = parsed.All<BinaryEx>();
    EXPECT_FALSE(binaries.empty());
    typeref::TypeRefContext context;
    // An operand with no stored value, be it a variable or an inner expression that did not fold,
    // gets the mixed mask, or a hinted string mask when documentedString is set.
    auto maskOf = [&](const Expression* operand) {
        auto value = ExpressionValue::GetValue(operand);
        if (!value)
            return documentedString ? context.GetStringTypeMask().WithHint(true) : TypeRefMask::Mixed();
        // Indexed by the variant's alternative, so the order must match the one Show switches on:
        // the value 7 has index 1 and takes the integer mask.
        const TypeRefMask byKind[] = {context.GetNullTypeMask(), context.GetIntTypeMask(), context.GetDoubleTypeMask(),
                                      context.GetBooleanTypeMask(), context.GetStringTypeMask()};
        return byKind[value->index()];
    };
    // Inner expressions first, so outer ones see their operands' values.
    Maybe result;
    // Walking backwards relies on All listing an outer expression before those inside it. In ('a'
    // . $x) === 1 the concatenation goes first and the comparison last, so result ends up holding
    // the outer fold.
    for (auto it = binaries.rbegin(); it != binaries.rend(); ++it)
        result = BinaryExEvaluator::Evaluate(context, **it, maskOf((*it)->Left()), maskOf((*it)->Right()));
    // Evaluate must leave the fold on the expression as well as return it, or maskOf could not
    // find it for an outer operator.
    EXPECT_EQ(Show(ExpressionValue::GetValue(binaries.front())), Show(result)) << "the fold is stored";
    return Show(result);
}

// An expected "unknown" means no fold, not false. Length alone does not stop a concatenation: the
// 51 characters starting with __DIR__ fold, while two shorter literals joined do not. A false
// operand decides && from either side, whatever $x is.
TEST(CompileTimeValuesTest, FoldingRows) {
    const std::pair<const char16_t*, const char*> rows[] = {
        {u"'a' . 'b'", "'ab'"},
        {u"'aaaaaaaaaaaaaaaaaaaa' . 'bbbbbbbbbbbbbbbbbbbb'", "unknown"},
        {u"__DIR__ . '/a/very/long/path/to/some/file/in/the/tree.php'",
         "'/test/a/very/long/path/to/some/file/in/the/tree.php'"},
        {u"true && $x", "unknown"},
        {u"false && $x", "false"},
        {u"$x && false", "false"},
        {u"$x || 'a'", "true"},
        {u"0 || ''", "false"},
        {u"null == null", "true"},
        {u"7 == 7", "true"},
        {u"2 == 2", "unknown"},
        {u"'a' == 'a'", "unknown"},
        {u"8 != 8", "false"},
        // With both values known, identity compares kind and value.
        {u"1 === '1'", "false"},
        {u"1 === 1", "true"},
        {u"'1' !== '1'", "false"},
        {u"null === false", "false"},
        {u"1.5 === 1.5", "true"},
        // By masks: differing single types decide.
        {u"$x === 1", "unknown"},
        {u"('a' . $x) === 1", "unknown"},
    };
    for (auto [code, expected] : rows)
        EXPECT_EQ(Fold(code), expected) << text::Utf16ToUtf8(code);
}

TEST(CompileTimeValuesTest, DocumentedTypesDoNotFoldIdentity) {
    // `$x` documented as a string may still be null at run time.
    EXPECT_EQ(Fold(u"$x === null", true), "unknown");
    EXPECT_EQ(Fold(u"$x !== null", true), "unknown");
    typeref::TypeRefContext context;
    // This call takes values and masks instead of an expression. The left value is absent, so the
    // masks decide: plain string and null share no type and identity is false, where the hinted
    // string mask above left it open.
    EXPECT_EQ(Show(BinaryExEvaluator::Evaluate(context, Operations::Identical, std::nullopt, Value(std::monostate{}),
                                               context.GetStringTypeMask(), context.GetNullTypeMask())),
              "false")
        << "a mask no PHPDoc text made still decides";
}

TEST(CompileTimeValuesTest, TruthAndStoredValues) {
    // These are PHP's truth rules: besides the empty string just "0" is false, so "00" and "0.0"
    // are true although numerically zero, and negative zero is false.
    const std::pair<Value, bool> truths[] = {
        {Value(std::monostate{}), false},
        {Value(int64_t{0}), false},
        {Value(int64_t{-3}), true},
        {Value(0.0), false},
        {Value(-0.0), false},
        {Value(0.1), true},
        {Value(u""), false},
        {Value(u"0"), false},
        {Value(u"00"), true},
        {Value(u"0.0"), true},
        {Value(false), false},
        {Value(true), true},
    };
    for (const auto& [value, truth] : truths)
        EXPECT_EQ(ExpressionValue::ObjectToBool(value), truth) << Show(value);

    auto parsed = Parse(u"<?php $x; 'lit'; " + std::u16string(257, u'a') + u";");
    auto variable = parsed.All<DirectVarUse>().front();
    EXPECT_FALSE(ExpressionValue::GetValue(variable));
    ExpressionValue::SetValue(variable, Value(std::monostate{}));
    EXPECT_TRUE(ExpressionValue::IsNullValue(variable));
    ExpressionValue::SetValue(variable, Value(u"s"));
    EXPECT_EQ(Show(ExpressionValue::GetValue(variable)), "'s'");
    ExpressionValue::RemoveValue(variable);
    EXPECT_FALSE(ExpressionValue::GetValue(variable));

    // All expression statements in source order, so index 0 is $x and index 1 is 'lit'. Storing 5
    // must not shadow the text the literal itself supplies.
    auto literals = parsed.All<ExpressionStmt>();
    ExpressionValue::SetValue(literals[1]->Expression(), Value(int64_t{5}));
    EXPECT_EQ(Show(ExpressionValue::GetValue(literals[1]->Expression())), "'lit'") << "a literal keeps its own";
}

// Pins the limit from both sides: 256 characters still give a value, 257 give none.
TEST(CompileTimeValuesTest, LongLiteralHasNoValue) {
    auto parsed = Parse(u"<?php '" + std::u16string(256, u'a') + u"'; '" + std::u16string(257, u'a') + u"';");
    auto statements = parsed.All<ExpressionStmt>();
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_TRUE(ExpressionValue::GetValue(statements[0]->Expression()));
    EXPECT_FALSE(ExpressionValue::GetValue(statements[1]->Expression()));
}

/// Each magic constant of `code`, evaluated in the routine that holds it.
std::vector<std::string> PseudoConstants(const std::u16string& code) {
    auto parsed = Parse(code, u"/test/dir/file.php");
    std::vector<std::string> values;
    for (PseudoConstUse* use : parsed.All<PseudoConstUse>()) {
        auto routine = RoutineFactory::GetContainingRoutine(use);
        typeref::TypeRefContext context;
        TypeRefMask mask;
        // Three outcomes stay apart: the evaluator declines, it accepts but stores no value, or it
        // stores one. __CLASS__ shows them all: unhandled in a plain function, unknown in a trait,
        // 'N\A' in a class. The mask is not checked.
        const bool handled = PseudoConstEvaluator::HandlePseudoConstUse(*use, context, *routine, mask);
        values.push_back(handled ? Show(ExpressionValue::GetValue(use)) : "unhandled");
    }
    return values;
}

TEST(CompileTimeValuesTest, MagicConstantsPerRoutine) {
    EXPECT_EQ(
        PseudoConstants(u"<?php namespace N; function f() { __FUNCTION__; __METHOD__; __NAMESPACE__; __CLASS__; }"),
        (std::vector<std::string>{"'N\\f'", "'N\\f'", "'N'", "unhandled"}));
    EXPECT_EQ(PseudoConstants(u"<?php namespace N; class A { function m() { __FUNCTION__; __METHOD__; __CLASS__; } }"),
              (std::vector<std::string>{"'m'", "'N\\A::m'", "'N\\A'"}));
    // In PHP a trait's __CLASS__ names the class that uses the trait, so the declaration can't
    // settle it, while __TRAIT__ names the trait itself.
    EXPECT_EQ(PseudoConstants(u"<?php namespace N; trait T { function t() { __METHOD__; __CLASS__; __TRAIT__; } }"),
              (std::vector<std::string>{"'N\\T::t'", "unknown", "'N\\T'"}));
    EXPECT_EQ(PseudoConstants(u"<?php $f = function() { __FUNCTION__; __NAMESPACE__; __FILE__; __DIR__; __LINE__; };"),
              (std::vector<std::string>{"unknown", "''", "'/test/dir/file.php'", "'/test/dir'", "unknown"}));
    // In the get hook __PROPERTY__ gives the property's name without the dollar sign; the method
    // of the same class has no property to name.
    EXPECT_EQ(
        PseudoConstants(u"<?php class A { public int $p { get => __PROPERTY__; } function m() { __PROPERTY__; } }"),
        (std::vector<std::string>{"'p'", "unhandled"}));
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
