// The helpers later checks share: unnecessary parentheses, the PHP version
// test, reserved types, parameter counts and arguments by identity.
#include "TreeWalkSupport.h"

#include "parser/CodeSourceUnit.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "types/SemanticUtils.h"
#include "types/WellKnown.h"
#include "types/nodes/PhpEnvironmentId.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quorvale::php;
using namespace quorvale::php::syntax::ast;
using controlflow::analysis::helpers::SemanticUtils;
using controlflow::analysis::helpers::WellKnown;
using nodes::environments::PhpEnvironmentId;

// Narrows each UTF-16 unit to one char, which is right for ASCII only. The results serve just as
// failure labels, so a stray character could garble a message but not change a verdict.
std::string Utf8(std::u16string_view text) {
    return std::string(text.begin(), text.end());
}

// Leaves the language slot empty, so the name alone says which environment this is. The outcome of
// TryParse goes in as it is; that slot also takes nullopt, as a row of the version test shows.
PhpEnvironmentId Php(std::u16string_view version, std::u16string name = u"PHP") {
    return PhpEnvironmentId{std::move(name), {}, quorvale::text::Version::TryParse(version)};
}

TEST(SemanticHelpersTest, UnnecessaryParentheses) {
    struct Case {
        std::u16string_view Code; // the pair judged is the first one
        std::u16string_view Version;
        bool Unnecessary;
    };
    // A pair counts as unnecessary when the value survives without it, even if the grouping
    // changes: 5 + (3 - 1) and 5 + 3 - 1 are both 7, while 5 - (3 - 1) is 3 and 5 - 3 - 1 is 1.
    // The version matters in two groups: before PHP 8 `'x' . $a + 1` groups as `('x' . $a) + 1`,
    // and only from 8.4 on may `new A()` be followed by `->` without parentheses. An assignment at
    // the end of an operand keeps its pair, because it would otherwise swallow the `|| $c` behind
    // it.
    const Case cases[] = {
        // Regrouping under one precedence.
        {u"$a - ($b + $c);", u"8.2", false},
        {u"$a - ($b - $c);", u"8.2", false},
        {u"$a & ($b | $c);", u"8.2", false},
        {u"$a ^ ($b | $c);", u"8.2", false},
        {u"$a + ($b - $c);", u"8.2", true},
        {u"($a - $b) + $c;", u"8.2", true},
        {u"$a | ($b & $c);", u"8.2", true},
        {u"$a | ($b | $c);", u"8.2", true},
        {u"$a && ($b || $c);", u"8.2", false},
        {u"$a || ($b && $c);", u"8.2", true},
        // Tighter and looser operands.
        {u"($a + $b) * 2;", u"8.2", false},
        {u"$a * ($b % 2);", u"8.2", false},
        {u"$a + ($b * 2);", u"8.2", true},
        {u"$a == ($b < $c);", u"8.2", true},
        {u"($a < $b) < $c;", u"8.2", false},
        {u"$a = ($b + 1);", u"8.2", true},
        {u"$x && ($a = 1);", u"8.2", false},
        {u"($a && null !== $b = f()) || $c;", u"8.2", false},
        {u"($a && $b) || $c;", u"8.2", true},
        {u"$a ?? ($b ?? $c);", u"8.2", false},
        {u"$a === ($b + 1);", u"8.2", false},
        {u"$a and ($b && $c);", u"8.2", true},
        {u"$a && ($b and $c);", u"8.2", false},
        // Concatenation binds looser than + only from PHP 8 on.
        {u"'x' . ($a + 1);", u"8.0", true},
        {u"'x' . ($a + 1);", u"7.4", false},
        {u"'x' . ($a . 'y');", u"8.2", false},
        // Places that take a whole expression, and operands that bind tightest.
        {u"f(($a));", u"8.2", true},
        {u"f(($a + 1));", u"8.2", true},
        {u"echo ($a);", u"8.2", true},
        {u"return ($x);", u"8.2", true},
        {u"(($a + 1));", u"8.2", false},
        {u"include ($a . '.php');", u"8.2", true},
        {u"-($a);", u"8.2", true},
        {u"-(-$a);", u"8.2", false},
        {u"exit ($a);", u"8.2", false},
        {u"!(isset($a));", u"8.2", true},
        {u"$a + (A::$b);", u"8.2", true},
        // Called expressions.
        {u"($f->g)();", u"8.2", false},
        {u"(function () {})();", u"8.2", false},
        {u"(fn() => 1)();", u"8.2", false},
        {u"(A::$b)();", u"8.2", false},
        {u"($f)();", u"8.2", true},
        {u"($f = g())();", u"8.2", false},
        {u"($a ?? $b)();", u"8.2", false},
        // Member access on new.
        {u"(new A())->m();", u"8.4", true},
        {u"(new A())->m();", u"8.3", false},
        {u"(new A)->m();", u"8.4", false},
        {u"(new A())->p;", u"8.5", true},
        {u"($a->b)->c();", u"8.4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.Code) + " at " + Utf8(c.Version));
        // The open tag is needed because without it PHP source is inline text and holds no
        // expressions.
        auto unit = syntax::CodeSourceUnit::ParseCode(u"<?php " + std::u16string(c.Code), u"t.php");
        ASSERT_NE(unit->Ast(), nullptr);
        // The pairs come back sorted by the offset of their opening parenthesis, so the front one
        // is the leftmost and, when pairs are nested, the outermost.
        auto pairs = quorvale::php::testing::ParenthesesOf(unit->Ast());
        // Calling front() on an empty vector is undefined, so a row without a pair has to stop the
        // test here.
        ASSERT_FALSE(pairs.empty());
        EXPECT_EQ(SemanticUtils::IsUnnecessary(*pairs.front(), Php(c.Version)), c.Unnecessary);
    }

    // The inner pair of a doubled pair.
    auto unit = syntax::CodeSourceUnit::ParseCode(u"<?php (($a + 1));", u"t.php");
    auto pairs = quorvale::php::testing::ParenthesesOf(unit->Ast());
    // The outer pair opens first and is pairs[0], which the table judges as needed; pairs[1] is
    // the one inside it. Exactly one of the two is reported, so removing what is reported still
    // leaves `($a + 1)`.
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_TRUE(SemanticUtils::IsUnnecessary(*pairs[1], Php(u"8.2")));
}

TEST(SemanticHelpersTest, PhpVersionOrHigher) {
    struct Case {
        PhpEnvironmentId Environment;
        int32_t Major;
        int32_t Minor;
        // Three answers are possible: yes, no, and nullopt when the environment gives no basis for
        // either.
        std::optional<bool> Answer;
    };
    // The major number decides before the minor one: 9.0 satisfies 8.4 although 0 is less than 4.
    // The name passes in another case or empty, but a filled language takes precedence over it:
    // "PHP" with the language "wordpress" has no answer, "Built-in" with the language "PHP" has
    // one. A missing version gives nullopt, and so does 0.9, even when only 0.1 is asked for.
    const Case cases[] = {
        {Php(u"8.4"), 8, 4, true},
        {Php(u"8.3"), 8, 4, false},
        {Php(u"9.0"), 8, 4, true},
        {Php(u"7.4"), 8, 0, false},
        {Php(u"8.0", u"php"), 8, 0, true},
        {Php(u"8.0", u""), 8, 0, true},
        {Php(u"0.9"), 0, 1, std::nullopt},
        {PhpEnvironmentId{u"PHP", {}, std::nullopt}, 7, 0, std::nullopt},
        {PhpEnvironmentId{u"PHP", u"wordpress", quorvale::text::Version::TryParse(u"8.2")}, 7, 0, std::nullopt},
        // The server's environment: its own name, the language PHP.
        {PhpEnvironmentId{u"Built-in", u"PHP", quorvale::text::Version::TryParse(u"8.2")}, 8, 3, false},
        {PhpEnvironmentId{u"Built-in", u"PHP", quorvale::text::Version::TryParse(u"8.3")}, 8, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.Environment.Name));
        EXPECT_EQ(SemanticUtils::IsPhpVersionOrHigher(c.Environment, c.Major, c.Minor), c.Answer);
    }
}

TEST(SemanticHelpersTest, ReservedTypesThroughNullableAndTranslatedReferences) {
    ReservedTypeRef self(syntax::Span(0, 4), ReservedTypeRef::ReservedType::Self);
    ReservedTypeRef parent(syntax::Span(0, 6), ReservedTypeRef::ReservedType::Parent);
    // The wrappers take plain pointers to the nodes inside them, so the inner nodes are declared
    // first and live longer.
    NullableTypeRef nullableSelf(syntax::Span(0, 5), &self);
    // The name A\B gives no hint of self; only a check that follows the reference to its target
    // gets there.
    TranslatedTypeRef translated(syntax::QualifiedName::Parse(u"A\\B", true), &nullableSelf);
    NullableTypeRef nullableNothing(syntax::Span(0, 1), nullptr);
    struct Case {
        const char* What;
        const TypeRef* Hint;
        // In the rows below 0 asks for parent, 1 for self and 2 for static.
        int32_t Kind;
        bool Follow;
        bool Answer;
        bool Nullable;
    };
    // The nullable flag does not depend on the answer: a nullable around nothing is no reserved
    // type, yet it still reports true. A translated reference that is not followed reports
    // neither, although its target is `?self`.
    const Case cases[] = {
        {"self", &self, 1, false, true, false},
        {"self is not static", &self, 2, false, false, false},
        {"parent", &parent, 0, true, true, false},
        {"?self", &nullableSelf, 1, false, true, true},
        {"translated ?self, followed", &translated, 1, true, true, true},
        {"translated ?self, not followed", &translated, 1, false, false, false},
        {"? of nothing", &nullableNothing, 1, true, false, true},
        {"none", nullptr, 1, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Starts as the opposite of what is expected, so a call that returns without writing the
        // flag fails the row. The null hint, for example, must turn true into false.
        bool nullable = !c.Nullable;
        EXPECT_EQ(SemanticUtils::IsReservedType(c.Hint, c.Kind, c.Follow, nullable), c.Answer);
        EXPECT_EQ(nullable, c.Nullable);
    }
}

TEST(SemanticHelpersTest, CountsAndArgumentsByIdentity) {
    auto unit = syntax::CodeSourceUnit::ParseCode(u"<?php function f($a, $b = 1, ...$c) {} f($x, $x, $y);", u"t.php");
    const FunctionCall* call = nullptr;
    const FunctionDecl* function = nullptr;
    for (LangElement* element : quorvale::php::testing::AllNodes(unit->Ast())) {
        // NodeCast gives null for a node of another type, so without this check each later node
        // would overwrite the match. The first one in tree order is kept.
        if (!call)
            call = NodeCast<FunctionCall>(element);
        if (!function)
            function = NodeCast<FunctionDecl>(element);
    }
    ASSERT_NE(call, nullptr);
    ASSERT_NE(function, nullptr);
    // The default value makes $b optional and the variadic $c demands nothing, so three parameters
    // are declared and only $a is required.
    EXPECT_EQ(SemanticUtils::GetParamsCount(function->Signature().Parameters), 3);
    EXPECT_EQ(SemanticUtils::GetRequiredParamsCount(function->Signature().Parameters), 1);

    std::span<const ActualParam> arguments = call->CallSignature().Parameters();
    ASSERT_EQ(arguments.size(), 3u);
    ActualParam found;
    // Two arguments spell `$x`; the second one is found as itself.
    EXPECT_EQ(SemanticUtils::GetParamByExpression(call->CallSignature(), arguments[1].Expression(), found), 1);
    // Comparing pointers shows that the match is this very node and not its twin at index 0, which
    // the next call finds.
    EXPECT_EQ(found.Expression(), arguments[1].Expression());
    EXPECT_EQ(SemanticUtils::GetParamByExpression(call->CallSignature(), arguments[0].Expression(), found), 0);
    // Has the same name as two of the arguments but is a node of its own, so a search by spelling
    // would wrongly return 0 here.
    DirectVarUse::LocalDirectVarUse other(0, syntax::VariableName(u"x"));
    EXPECT_EQ(SemanticUtils::GetParamByExpression(call->CallSignature(), &other, found), -1);
    // The call before the miss had filled this with argument 0; a miss clears it, so no stale
    // argument is left to read.
    EXPECT_EQ(found.Expression(), nullptr);
    EXPECT_EQ(SemanticUtils::GetParamByExpression(call->CallSignature(), nullptr, found), -1);
}

TEST(SemanticHelpersTest, WellKnownNamesIgnoreCase) {
    EXPECT_TRUE(WellKnown::Define() == std::u16string_view(u"DEFINE"));
    // Equality ignores case, so the hash has to as well; otherwise equal names could land in
    // different buckets of a hash table.
    EXPECT_EQ(WellKnown::IsCallable().GetHashCode(), syntax::Name::HashIgnoringCase(u"Is_Callable"));
    // The view gives the stored spelling, and this comparison is exact, unlike the one for Define
    // above.
    EXPECT_EQ(WellKnown::FileGetContents().View(), u"file_get_contents");
    EXPECT_EQ(WellKnown::Version81.Major, 8);
    EXPECT_EQ(WellKnown::Version81.Minor, 1);
}

} // namespace
