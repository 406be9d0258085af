/*
 * Checks a comparison of syntax trees by meaning instead of by position, the hash that has to
 * agree with it, and a set of helpers that recognise common expression shapes. A table of small
 * pairs pins the equality rules, fixed values pin the hash, and very deep and random trees test
 * both at scale. Nodes are built through a fixture and its arena, so they are valid only while
 * that fixture lives. The rule that ties the tests together is that equal trees must have equal
 * hashes, while unequal trees may share one.
 */
#include "ServicesFixture.h"

#include "syntax/comparison/SemanticComparer.h"
#include "syntax/comparison/SemanticEqualityExtensions.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

using namespace quorvale;
using namespace quorvale::php::syntax;
using namespace quorvale::php::syntax::ast;
using namespace quorvale::php::syntax::comparison;
using namespace quorvale::php::syntax::testing;

namespace {

const SemanticComparer& Comparer() {
    return SemanticComparer::Default();
}

// The pair is made by a function, not stored as nodes, because nodes need an arena and every row
// gets a fixture of its own.
struct PairCase {
    const char* name;
    std::function<std::pair<LangElement*, LangElement*>(ServicesFixture&)> make;
    bool equal;
};

std::vector<PairCase> PairCases() {
    using F = ServicesFixture;
    // Case matters for variables and class constants, but not for global constants, functions,
    // methods or class names. The rows also separate operands, where parentheses and the
    // difference between 1 and 1.0 are ignored, from roots and call arguments, where they count.
    return {
        {"$a vs $A",
         [](F& f) {
             return std::pair<LangElement*, LangElement*>{f.Var("a"), f.Var("A")};
         },
         false},
        {"$a vs $a",
         [](F& f) {
             // The offsets 0 and 9 give the nodes different positions, which must not affect
             // equality.
             return std::pair<LangElement*, LangElement*>{f.Var("a", 0), f.Var("a", 9)};
         },
         true},
        {"FOO vs foo",
         [](F& f) {
             return std::pair<LangElement*, LangElement*>{f.Const("FOO"), f.Const("foo")};
         },
         true},
        {"A::FOO vs A::foo",
         [](F& f) {
             return std::pair<LangElement*, LangElement*>{f.ClassConst(f.Type("A"), "FOO"),
                                                          f.ClassConst(f.Type("A"), "foo")};
         },
         false},
        {"A::m() vs a::M()",
         [](F& f) {
             return std::pair<LangElement*, LangElement*>{f.StCall(f.Type("A"), "m", f.Args({})),
                                                          f.StCall(f.Type("a"), "M", f.Args({}))};
         },
         true},
        {"(($a)) + 1 vs $a + 1",
         [](F& f) {
             return std::pair<LangElement*, LangElement*>{f.Bin(Tokens::T_PLUS, f.Paren(f.Paren(f.Var("a"))), f.Int(1)),
                                                          f.Bin(Tokens::T_PLUS, f.Var("a"), f.Int(1))};
         },
         true},
        {"($a) vs $a (operations differ)",
         [](F& f) {
             // The same parentheses that vanish around an operand count here, since at the root
             // the operation of the two nodes is compared first.
             return std::pair<LangElement*, LangElement*>{f.Paren(f.Var("a")), f.Var("a")};
         },
         false},
        {"$a + 1 vs $a + 1.0",
         [](F& f) {
             return std::pair<LangElement*, LangElement*>{f.Bin(Tokens::T_PLUS, f.Var("a"), f.Int(1)),
                                                          f.Bin(Tokens::T_PLUS, f.Var("a"), f.Dbl(1.0))};
         },
         true},
        {"$a + 1 vs $a - 1",
         [](F& f) {
             return std::pair<LangElement*, LangElement*>{f.Bin(Tokens::T_PLUS, f.Var("a"), f.Int(1)),
                                                          f.Bin(Tokens::T_MINUS, f.Var("a"), f.Int(1))};
         },
         false},
        {"f(1) vs f(1.0) (arguments use the full comparison)",
         [](F& f) {
             return std::pair<LangElement*, LangElement*>{f.Call("f", f.Args({f.Int(1)})),
                                                          f.Call("f", f.Args({f.Dbl(1.0)}))};
         },
         false},
        {"f(1) vs F(1)",
         [](F& f) {
             return std::pair<LangElement*, LangElement*>{f.Call("f", f.Args({f.Int(1)})),
                                                          f.Call("F", f.Args({f.Int(1)}))};
         },
         true},
        {"f(1) vs f(...1)",
         [](F& f) {
             // Same argument value, but the second carries the unpack flag, so flags are part of
             // the comparison.
             return std::pair<LangElement*, LangElement*>{f.Call("f", f.Args({f.Int(1)})),
                                                          f.Call("f", f.Args({f.Int(1)}, {ActualParam::IsUnpack}))};
         },
         false},
        {"$o->p vs $o->p",
         [](F& f) {
             return std::pair<LangElement*, LangElement*>{f.Prop(f.Var("o"), "p"), f.Prop(f.Var("o"), "p")};
         },
         true},
        {"$o->p vs $q->p",
         [](F& f) {
             return std::pair<LangElement*, LangElement*>{f.Prop(f.Var("o"), "p"), f.Prop(f.Var("q"), "p")};
         },
         false},
        {"$c ? 1 : 2 copies",
         [](F& f) {
             return std::pair<LangElement*, LangElement*>{f.Cond(f.Var("c"), f.Int(1), f.Int(2)),
                                                          f.Cond(f.Var("c"), f.Int(1), f.Int(2))};
         },
         true},
        {"$a[1] copies",
         [](F& f) {
             return std::pair<LangElement*, LangElement*>{f.Item(f.Var("a"), f.Int(1)), f.Item(f.Var("a"), f.Int(1))};
         },
         true},
        {"$a[] vs $a[1]",
         [](F& f) {
             // A null index stands for the empty brackets. An absent child equals only another
             // absent child.
             return std::pair<LangElement*, LangElement*>{f.Item(f.Var("a"), nullptr), f.Item(f.Var("a"), f.Int(1))};
         },
         false},
        {"new A(1) vs new a(1)",
         [](F& f) {
             return std::pair<LangElement*, LangElement*>{f.New(f.Type("A"), f.Args({f.Int(1)})),
                                                          f.New(f.Type("a"), f.Args({f.Int(1)}))};
         },
         true},
        {"'abc' double vs single quoted",
         [](F& f) {
             // The second literal is built directly as another node class; only the text decides.
             return std::pair<LangElement*, LangElement*>{
                 f.Str(u"abc"), f.arena.New<StringLiteral::Utf8SimpleStringLiteral>(4, f.arena.CopyString(u"abc"))};
         },
         true},
        {"3 characters with a non-letter above 127",
         [](F& f) {
             // Expected unequal although the text is identical. The next two rows bound the rule:
             // the same sign in 5 characters compares equal, and so does a letter above 127 in 3
             // characters.
             return std::pair<LangElement*, LangElement*>{f.Str(u"a\u00A7b"), f.Str(u"a\u00A7b")};
         },
         false},
        {"5 characters with a non-letter above 127",
         [](F& f) {
             return std::pair<LangElement*, LangElement*>{f.Str(u"a\u00A7bcd"), f.Str(u"a\u00A7bcd")};
         },
         true},
        {"3 characters with a letter above 127",
         [](F& f) {
             return std::pair<LangElement*, LangElement*>{f.Str(u"a\u00E9b"), f.Str(u"a\u00E9b")};
         },
         true},
        {"NAN vs NAN",
         [](F& f) {
             // Follows floating point, where NaN differs from itself. Two nodes are needed to see
             // it, as a node compared with itself is always equal.
             double nan = std::numeric_limits<double>::quiet_NaN();
             return std::pair<LangElement*, LangElement*>{f.Dbl(nan), f.Dbl(nan)};
         },
         false},
        {"0.0 vs -0.0",
         [](F& f) {
             // The two zeros have different bits but are equal, so the hash must fold them
             // together too.
             return std::pair<LangElement*, LangElement*>{f.Dbl(0.0), f.Dbl(-0.0)};
         },
         true},
        {"true vs false",
         [](F& f) {
             return std::pair<LangElement*, LangElement*>{f.Bool(true), f.Bool(false)};
         },
         false},
        {"null vs null",
         [](F& f) {
             return std::pair<LangElement*, LangElement*>{f.Null(), f.Null(4)};
         },
         true},
        {"-$a vs -$a",
         [](F& f) {
             return std::pair<LangElement*, LangElement*>{f.Unary(Operations::Minus, f.Var("a")),
                                                          f.Unary(Operations::Minus, f.Var("a"))};
         },
         true},
        {"A::$x vs A::$x",
         [](F& f) {
             return std::pair<LangElement*, LangElement*>{
                 f.arena.New<DirectStFldUse>(f.At(0), f.Type("A"), VariableName(u"x"), f.At(3)),
                 f.arena.New<DirectStFldUse>(f.At(0), f.Type("A"), VariableName(u"x"), f.At(3))};
         },
         true},
        {"if copies are not equal",
         [](F& f) {
             // Builds a fresh tree on each call, so the two share no nodes. Statements like this
             // one are equal only to themselves, however alike their contents.
             auto make = [&] {
                 return f.arena.New<IfStmt>(
                     f.At(0), f.arena.New<ConditionalStmt>(f.At(0), f.Var("a"), f.At(0), f.Stmt(f.Var("b"))));
             };
             return std::pair<LangElement*, LangElement*>{make(), make()};
         },
         false},
    };
}

TEST(SemanticComparerTest, EqualityTableAndEqualHashes) {
    for (const auto& c : PairCases()) {
        ServicesFixture f;
        auto [x, y] = c.make(f);
        EXPECT_EQ(Comparer().Equals(x, y), c.equal) << c.name;
        // Equality must not depend on argument order. This is worth checking because
        // OperationEquals, tested further down, does depend on it.
        EXPECT_EQ(Comparer().Equals(y, x), c.equal) << c.name << " (swapped)";
        // Unequal pairs are left out on purpose: they may collide, as "($a)" and "$a" do.
        if (c.equal) {
            EXPECT_EQ(Comparer().GetHashCode(x), Comparer().GetHashCode(y)) << c.name;
        }
        // Holds even for the rows with NaN and the if statement, so identity has to settle the
        // answer before contents are looked at.
        EXPECT_TRUE(Comparer().Equals(x, x)) << c.name;
    }
}

TEST(SemanticComparerTest, AbsentElements) {
    ServicesFixture f;
    EXPECT_TRUE(Comparer().Equals(nullptr, nullptr));
    EXPECT_FALSE(Comparer().Equals(f.Var("a"), nullptr));
    EXPECT_FALSE(Comparer().Equals(nullptr, f.Var("a")));
    EXPECT_EQ(Comparer().GetHashCode(nullptr), 0);
}

TEST(SemanticComparerTest, HashRows) {
    ServicesFixture f;
    EXPECT_EQ(Comparer().GetHashCode(f.Null()), 0x1000);
    EXPECT_EQ(Comparer().GetHashCode(f.Bool(false)), 0x200);
    EXPECT_EQ(Comparer().GetHashCode(f.Bool(true)), 0x201);
    // As operands 1 and 1.0 are equal, so they must hash alike, even though the full comparison
    // used for arguments tells them apart.
    EXPECT_EQ(Comparer().GetHashCode(f.Int(1)), Comparer().GetHashCode(f.Dbl(1.0)));
    EXPECT_EQ(SemanticComparer::DoubleHash(0.0), 0);
    EXPECT_EQ(SemanticComparer::DoubleHash(-0.0), 0);
    EXPECT_EQ(SemanticComparer::DoubleHash(std::numeric_limits<double>::infinity()), 0x7FF00000);
    // A quiet NaN has a fraction bit set that infinity lacks, yet the result is the same, so that
    // bit is dropped before hashing.
    EXPECT_EQ(SemanticComparer::DoubleHash(std::numeric_limits<double>::quiet_NaN()), 0x7FF00000);
    // 1.0 is stored as 0x3FF0000000000000. Its low half is zero, so the high half alone is the
    // hash.
    EXPECT_EQ(SemanticComparer::DoubleHash(1.0), 0x3FF00000);
    // Parentheses have to hash as their content: operands that differ only in them are equal, and
    // so must be the trees above.
    EXPECT_EQ(Comparer().GetHashCode(f.Paren(f.Var("a"))), Comparer().GetHashCode(f.Var("a")));
    EXPECT_EQ(Comparer().GetHashCode(f.arena.New<PrimitiveTypeRef>(f.At(0), PrimitiveTypeRef::PrimitiveType::String)),
              2);
    EXPECT_EQ(Comparer().GetHashCode(f.Stmt(f.Var("a"))), 255);
}

TEST(SemanticComparerTest, OperationEquals) {
    ServicesFixture f;
    // Not symmetric: a type on the left matches a variable on the right, but not the reverse.
    // Callers must keep the order of the two arguments.
    EXPECT_TRUE(SemanticComparer::OperationEquals(f.Type("A"), f.Var("a")));
    EXPECT_FALSE(SemanticComparer::OperationEquals(f.Var("a"), f.Type("A")));
    // Only the kind of operation is compared, so different variable names still match.
    EXPECT_TRUE(SemanticComparer::OperationEquals(f.Var("a"), f.Var("b")));
}

TEST(SemanticComparerTest, DeepTreesCompareAndHashWithoutOverflow) {
    ServicesFixture f;
    // Leans to the left: each step makes the tree so far the left operand of a new node. With
    // 100000 terms the variable sits under 99999 nested binary nodes, too deep to rely on one call
    // frame per level.
    auto chain = [&](int terms) {
        Expression* e = f.Var("a");
        for (int i = 1; i < terms; ++i)
            e = f.Bin(Tokens::T_DOT, e, f.Int(i));
        return e;
    };
    Expression* x = chain(100000);
    Expression* y = chain(100000);
    EXPECT_TRUE(Comparer().Equals(x, y));
    EXPECT_EQ(Comparer().GetHashCode(x), Comparer().GetHashCode(y));
    // Has the same depth and the same left part as x. Only the outermost right operand differs, 7
    // against 99999.
    Expression* z = f.Bin(Tokens::T_DOT, chain(99999), f.Int(7));
    EXPECT_FALSE(Comparer().Equals(x, z));

    Expression* nested = f.Var("a");
    Expression* other = f.Var("a");
    // Adds a minus and a pair of parentheses per round on one side and just the minus on the
    // other, so the trees are 20000 and 10000 levels deep but mean the same.
    for (int i = 0; i < 10000; ++i) {
        nested = f.Paren(f.Unary(Operations::Minus, nested));
        other = f.Unary(Operations::Minus, other);
    }
    // Both go under a plus because the outermost parentheses of nested would count at the root.
    EXPECT_TRUE(Comparer().Equals(f.Bin(Tokens::T_PLUS, nested, f.Int(1)), f.Bin(Tokens::T_PLUS, other, f.Int(1))));
}

TEST(SemanticEqualityExtensionsTest, Recognisers) {
    ServicesFixture f;
    EXPECT_TRUE(SemanticEqualityExtensions::IsNullConstant(f.Null()));
    EXPECT_TRUE(SemanticEqualityExtensions::IsNullConstant(f.Const("NULL")));
    EXPECT_FALSE(SemanticEqualityExtensions::IsNullConstant(f.Const("nil")));
    EXPECT_TRUE(SemanticEqualityExtensions::IsTrueConstant(f.Const("True")));
    EXPECT_TRUE(SemanticEqualityExtensions::IsFalseConstant(f.Bool(false)));
    // Starts as true, so the false checked below must have been written by the call.
    bool value = true;
    EXPECT_TRUE(SemanticEqualityExtensions::IsBoolLiteral(f.Const("false"), value));
    EXPECT_FALSE(value);
    EXPECT_FALSE(SemanticEqualityExtensions::IsBoolLiteral(f.Int(1), value));
    EXPECT_EQ(SemanticEqualityExtensions::IsStringLiteral(f.Str(u"x")), std::u16string(u"x"));
    EXPECT_FALSE(SemanticEqualityExtensions::IsStringLiteral(f.Int(1)));
    int64_t number = 5;
    EXPECT_TRUE(SemanticEqualityExtensions::IsInteger(f.Int(42), number));
    EXPECT_EQ(number, 42);
    EXPECT_FALSE(SemanticEqualityExtensions::IsInteger(f.Dbl(1), number));
    // A failed call resets the output to 0; it does not keep the 42 from before. Callers cannot
    // use the variable as a default.
    EXPECT_EQ(number, 0);

    auto* x = f.Var("x");
    // Comparing with false by identity negates the other side, and the result is that operand
    // itself, not a copy. The next forms cover "true != $y", with the constant on the left, and
    // the plain operator.
    EXPECT_EQ(SemanticEqualityExtensions::IsLogicNegation(f.Bin(Tokens::T_IS_IDENTICAL, x, f.Const("false"))), x);
    auto* y = f.Var("y");
    EXPECT_EQ(SemanticEqualityExtensions::IsLogicNegation(f.Bin(Tokens::T_IS_NOT_EQUAL, f.Bool(true), y)), y);
    auto* z = f.Var("z");
    EXPECT_EQ(SemanticEqualityExtensions::IsLogicNegation(f.Unary(Operations::LogicNegation, z)), z);
    // Identity with true keeps the meaning, so it is no negation and gives null. A null argument,
    // by contrast, throws.
    EXPECT_EQ(SemanticEqualityExtensions::IsLogicNegation(f.Bin(Tokens::T_IS_IDENTICAL, x, f.Bool(true))), nullptr);
    EXPECT_THROW(SemanticEqualityExtensions::IsLogicNegation(nullptr), ArgumentNullException);

    Expression *left = nullptr, *right = nullptr;
    auto* sum = f.Bin(Tokens::T_PLUS, x, y);
    // Parentheses around the whole expression are skipped, and the outputs point at the operands
    // of the inner sum.
    EXPECT_TRUE(SemanticEqualityExtensions::IsBinaryEx(f.Paren(f.Paren(sum)), Operations::Add, left, right));
    EXPECT_EQ(left, x);
    EXPECT_EQ(right, y);
    EXPECT_FALSE(SemanticEqualityExtensions::IsBinaryEx(sum, Operations::Sub, left, right));

    std::span<const ActualParam> arguments;
    EXPECT_TRUE(SemanticEqualityExtensions::IsFunctionCall(f.Call("strlen", f.Args({x})), ServicesFixture::QN("STRLEN"),
                                                           arguments));
    EXPECT_EQ(arguments.size(), 1u);
    // Same name, but called on an object, so it is a method call and must not pass for the global
    // function.
    EXPECT_FALSE(SemanticEqualityExtensions::IsFunctionCall(f.Call("strlen", f.Args({}), f.Var("o")),
                                                            ServicesFixture::QN("strlen"), arguments));
    Expression* instance = nullptr;
    auto* o = f.Var("o");
    EXPECT_TRUE(SemanticEqualityExtensions::IsInstanceMethodCall(f.Call("Get", f.Args({}), o), Name(u"get"), arguments,
                                                                 instance));
    EXPECT_EQ(instance, o);
    // Class and method both match without regard to case, the namespace part included.
    EXPECT_TRUE(SemanticEqualityExtensions::IsStMtdCall(f.StCall(f.Type("N\\A"), "m", f.Args({x})),
                                                        ServicesFixture::QN("n\\a"), Name(u"M"), arguments));
    EXPECT_TRUE(
        SemanticEqualityExtensions::IsNewCall(f.New(f.Type("A"), f.Args({})), ServicesFixture::QN("A"), arguments));
    EXPECT_FALSE(
        SemanticEqualityExtensions::IsNewCall(f.New(f.Type("A"), f.Args({})), ServicesFixture::QN("B"), arguments));
}

} // namespace

namespace {

/// Builds the same random expression twice: the copies differ in spans and
/// in parentheses around operands, which the comparison ignores.
struct RandomExpressions {
    // Held by reference, so all trees go into the caller's arena and can be compared after this
    // generator is gone.
    ServicesFixture& f;
    // The only source of choices. Two generators with the same seed build the same tree as long as
    // both draw the same numbers in the same order, so no draw may depend on offset or
    // addParentheses.
    std::mt19937 random;
    int32_t offset;
    bool addParentheses;

    // At depth 0 only kinds 0 to 5 can be drawn, and these have no children, so the recursion
    // ends. Above that all 14 kinds are possible, and each child gets one level less.
    Expression* Make(int depth) {
        int kind = static_cast<int>(random() % (depth > 0 ? 14 : 6));
        Expression* e = nullptr;
        switch (kind) {
        case 0:
            e = f.Var(random() % 2 ? "a" : "b", offset);
            break;
        case 1:
            e = f.Int(static_cast<int64_t>(random() % 4), offset);
            break;
        case 2:
            e = f.Dbl(static_cast<double>(random() % 4), offset);
            break;
        case 3:
            e = f.Str(random() % 2 ? u"x" : u"long text", offset);
            break;
        case 4:
            e = f.Const(random() % 2 ? "FOO" : "foo", offset);
            break;
        case 5:
            // A second number is drawn only for booleans. That is harmless, since both copies take
            // the same branch.
            e = random() % 2 ? static_cast<Expression*>(f.Null(offset)) : f.Bool(random() % 2 != 0, offset);
            break;
        case 6:
            // C++ does not fix the order in which these arguments are evaluated, so a seed may
            // give another tree with another compiler. Both copies run this same expression, so
            // they still agree.
            e = f.Bin(random() % 2 ? Tokens::T_PLUS : Tokens::T_DOT, Operand(depth), Operand(depth));
            break;
        case 7:
            e = f.Unary(Operations::Minus, Operand(depth), offset);
            break;
        case 8:
            // A null middle part is the short form "a ?: b".
            e = f.Cond(Operand(depth), random() % 2 ? Operand(depth) : nullptr, Operand(depth));
            break;
        case 9:
            // Children here and in the argument lists below come from Make, not Operand: in
            // arguments parentheses would count as a difference and break the expected equality.
            e = f.Item(Make(depth - 1), random() % 2 ? Make(depth - 1) : nullptr);
            break;
        case 10:
            e = f.New(f.Type(random() % 2 ? "A" : "a", offset), f.Args({Make(depth - 1)}));
            break;
        case 11:
            e = f.StCall(f.Type("A", offset), random() % 2 ? "m" : "M", f.Args({Make(depth - 1)}));
            break;
        case 12:
            e = f.Call(random() % 2 ? "f" : "F", f.Args({Make(depth - 1), Make(depth - 1)}),
                       random() % 2 ? Make(depth - 1) : nullptr);
            break;
        default:
            e = f.Prop(Operand(depth), "p", offset);
            break;
        }
        return e;
    }
    // Wraps operands only. The root comes straight from Make and is never wrapped here, so the two
    // copies always begin with the same operation.
    Expression* Operand(int depth) {
        Expression* e = Make(depth - 1);
        bool wrap = random() % 3 == 0; // drawn on both sides, so the copies stay in step
        return addParentheses && wrap ? f.Paren(e, offset) : e;
    }
};

TEST(SemanticComparerTest, EqualRandomTreesHashEqual) {
    // One fixture serves all 2000 rounds, so the trees stay in memory until the test ends.
    ServicesFixture f;
    int unequalPairs = 0;
    for (uint32_t seed = 0; seed < 2000; ++seed) {
        RandomExpressions first{f, std::mt19937(seed), 0, false};
        // Same seed as the first, but every position is shifted by 100 and about a third of the
        // operands are wrapped.
        RandomExpressions second{f, std::mt19937(seed), 100, true};
        RandomExpressions other{f, std::mt19937(seed + 7919), 0, false};
        Expression* x = first.Make(4);
        Expression* y = second.Make(4);
        Expression* z = other.Make(4);
        ASSERT_TRUE(Comparer().Equals(x, y)) << seed;
        ASSERT_EQ(Comparer().GetHashCode(x), Comparer().GetHashCode(y)) << seed;
        // Trees from different seeds can still be equal, for instance when both are the single
        // variable $a. Then the hash rule applies to them as well.
        if (Comparer().Equals(x, z)) {
            ASSERT_EQ(Comparer().GetHashCode(x), Comparer().GetHashCode(z)) << seed;
        } else {
            ++unequalPairs;
        }
    }
    // Guards the test itself: a comparison that called everything equal would pass the checks on x
    // and y, but here more than half of the 2000 unrelated pairs must differ.
    EXPECT_GT(unequalPairs, 1000);
}

} // namespace
