// Continuation and closure indentation: the lines of a statement, header or
// attribute group after its first (None, Leave, Indent and NewIndent), and
// closure bodies that follow their `function` line. The fast forms (indexed
// siblings, the resumable token reading) are held to their plain forms on
// random input.
#include "ContinuationReference.h"
#include "FormatCases.h"
#include "formatter/PhpComposerFactory.h"
#include "formatter/settings/MultilineExpression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace quorvale::testing::formatter {
namespace {

using namespace php::formatter;
using settings::KnownSettings;
using settings::MultilineExpression;

// Builds the mode entry of a row's settings list; rows that also write tabs add InsertSpaces after
// it.
Setting Mode(MultilineExpression mode) {
    return Set(KnownSettings::MultilineExprsIndent, mode);
}

// Indent and NewIndent must agree on these rows, so a case where they part belongs in a table for
// one mode. Levels add up by construct: in the row with ->d(1, the broken chain line gives 4
// spaces and the argument list opened on that line gives 4 more, so the 2 stands behind 8.
TEST(ContinuationIndentTest, IndentGivesOneLevelPerConstructThatBeganEarlier) {
    for (MultilineExpression mode : {MultilineExpression::Indent, MultilineExpression::NewIndent}) {
        // A row holds its name, the source, the settings and the expected text. The sources here
        // are flush left, so any leading space or tab in the expected text was put there by the
        // formatter and not carried over.
        RunAllTwice({
            {"argument lines get one level, the closing parenthesis none",
             u"<?php\n$x = foo(\n$a,\n$b\n);\n",
             {Mode(mode)},
             u"<?php\n$x = foo(\n    $a,\n    $b\n);\n"},
            {"each -> line gets one level",
             u"<?php\n$x = $a\n->b()\n->c();\n",
             {Mode(mode)},
             u"<?php\n$x = $a\n    ->b()\n    ->c();\n"},
            {"a chain whose first call shares the first line",
             u"<?php\n$x = $a->b()\n->c()\n->d(1,\n2);\n",
             {Mode(mode)},
             u"<?php\n$x = $a->b()\n    ->c()\n    ->d(1,\n        2);\n"},
            {"a call opened inside arguments adds its level",
             u"<?php\nfoo(\n$a, bar(\n$b\n)\n);\n",
             {Mode(mode)},
             u"<?php\nfoo(\n    $a, bar(\n        $b\n    )\n);\n"},
            {"an array in a match arm: the arm's block level stands in for the match",
             u"<?php\n$y = match ($a) {\n1 => [\n1,\n2,\n],\n};\n$z = [\n1,\n2,\n];\n",
             {Mode(mode)},
             u"<?php\n$y = match ($a) {\n    1 => [\n        1,\n        2,\n    ],\n};\n$z = [\n    1,\n    2,\n];\n"},
            {"nested keyed arrays",
             u"<?php\nreturn [\n1 => [\n2,\n],\n];\n",
             {Mode(mode)},
             u"<?php\nreturn [\n    1 => [\n        2,\n    ],\n];\n"},
            {"control and declaration headers",
             u"<?php\nif ($a &&\n$b) {\n}\nfunction f(\n$a,\n$b\n) {\n}\n",
             {Mode(mode)},
             u"<?php\nif ($a &&\n    $b) {\n}\nfunction f(\n    $a,\n    $b\n) {\n}\n"},
            {"a ternary's second line and a constructor call",
             u"<?php\n$x = $a ? $b\n: $c;\n$z = new Foo(\n1\n);\n",
             {Mode(mode)},
             u"<?php\n$x = $a ? $b\n    : $c;\n$z = new Foo(\n    1\n);\n"},
            {"lines starting with a member or index chain get one level, as plain variables do",
             u"<?php\nfoo(\n$this->a,\n$b[1],\n$c->d()\n);\nreturn $a &&\n$this->b &&\n$c[1];\n$x = [\n$this->a,\n];\n",
             {Mode(mode)},
             u"<?php\nfoo(\n    $this->a,\n    $b[1],\n    $c->d()\n);\nreturn $a &&\n    $this->b &&\n    $c[1];\n"
             u"$x = [\n    $this->a,\n];\n"},
            {"eval's closing parenthesis goes back to its statement, as a call's does",
             u"<?php\neval(\n$g->generate(\n$a\n)\n);\n$x = empty(\n$g->f(\n$a\n)\n);\n",
             {Mode(mode)},
             u"<?php\neval(\n    $g->generate(\n        $a\n    )\n);\n$x = empty(\n    $g->f(\n        $a\n    "
             u")\n);\n"},
            {"an arrow function's parameter lines count from the line it starts on",
             u"<?php\nreturn g(array_map(\nstatic fn(\nint $t\n): int => $t,\n$ts\n));\n$a = fn(\nint $t\n): int => "
             u"$t;\n",
             {Mode(mode)},
             u"<?php\nreturn g(array_map(\n    static fn(\n        int $t\n    ): int => $t,\n    $ts\n));\n"
             u"$a = fn(\n    int $t\n): int => $t;\n"},
            {"a static variable's multi-line value",
             u"<?php\nstatic $k = [\n'a' => 1,\n];\n",
             {Mode(mode)},
             u"<?php\nstatic $k = [\n    'a' => 1,\n];\n"},
            {"a comment before a static or member key is indented as the key",
             u"<?php\n$x = [\n// c\nK::R => 1,\n/* d */\n$a->b => 2,\n];\n",
             {Mode(mode)},
             u"<?php\n$x = [\n    // c\n    K::R => 1,\n    /* d */\n    $a->b => 2,\n];\n"},
            {"a line starting with a static member of a variable class gets one level",
             u"<?php\n$y = foo(\n$a::$c,\n$a::C\n);\n$z = $a ||\n$a::$c;\n",
             {Mode(mode)},
             u"<?php\n$y = foo(\n    $a::$c,\n    $a::C\n);\n$z = $a ||\n    $a::$c;\n"},
            {"tabs when spaces are off",
             u"<?php\n$x = foo(\n$a\n);\n",
             {Mode(mode), Set(KnownSettings::InsertSpaces, false)},
             u"<?php\n$x = foo(\n\t$a\n);\n"},
        });
    }
}

// A call chained after a ")" or "})" that starts a line: that line stands at
// the level of the line the object began on, and the arguments one level in.
TEST(ContinuationIndentTest, CallAfterAClosingBracketThatStartsALine) {
    // The closing line sets the base for what follows it. In the row with ->b(function, the chain
    // line stands behind 4 spaces, so the line starting with the closing brace goes back to 4, the
    // argument 1 goes to 8 and the last parenthesis returns to 4. When the line starts with an
    // argument instead, as $b does, it keeps its own level and the chained call's argument goes
    // one further.
    RunAllTwice({
        {"after a call's closing parenthesis",
         u"<?php\n$x = foo(\n$a\n)->then(\n$b\n);\n",
         {Mode(MultilineExpression::Indent)},
         u"<?php\n$x = foo(\n    $a\n)->then(\n    $b\n);\n"},
        {"after a closure argument's closing brace",
         u"<?php\n$p->then(function () {\nreturn 1;\n})->then(\n$a,\n$b\n);\n",
         {Mode(MultilineExpression::Indent)},
         u"<?php\n$p->then(function () {\n    return 1;\n})->then(\n    $a,\n    $b\n);\n"},
        {"after an array argument's bracket, through calls on that line",
         u"<?php\n$r = $f->with([\n'a' => 1,\n])->timeout(1)->get(\n$u\n);\n",
         {Mode(MultilineExpression::Indent)},
         u"<?php\n$r = $f->with([\n    'a' => 1,\n])->timeout(1)->get(\n    $u\n);\n"},
        {"the chain's own continuation level stays",
         u"<?php\n$x = $a\n->b(function () {\nreturn 1;\n})->c(\n1\n);\n",
         {Mode(MultilineExpression::Indent)},
         u"<?php\n$x = $a\n    ->b(function () {\n        return 1;\n    })->c(\n        1\n    );\n"},
        {"a line that starts with an argument keeps its level",
         u"<?php\n$x = foo($a,\n$b)->then(\n$c\n);\n",
         {Mode(MultilineExpression::Indent)},
         u"<?php\n$x = foo($a,\n    $b)->then(\n        $c\n    );\n"},
    });
}

// Under Leave what counts is the distance to the construct's start, not the source column itself,
// so a continuation line moves along when its statement is re-indented.
TEST(ContinuationIndentTest, NoneAndLeaveKeepTheSourceColumns) {
    // In the 7-column row $x moves from 2 spaces to 4, and $b from 9 to 4 + 7 = 11. In the header
    // row the opening parenthesis moves from column 2 to 3, so $b goes from 5 to 6. With tabs, 9
    // columns become two tabs of 4 and one space. A negative distance counts as 0, which leaves
    // the line at its block level.
    RunAllTwice({
        {"None adds nothing",
         u"<?php\n$x = foo(\n$a\n);\n",
         {Mode(MultilineExpression::None)},
         u"<?php\n$x = foo(\n$a\n);\n"},
        {"Leave keeps the 7 columns right of the statement's start",
         u"<?php\nif ($c) {\n  $x = foo($a,\n         $b);\n}\n",
         {Mode(MultilineExpression::Leave)},
         u"<?php\nif ($c) {\n    $x = foo($a,\n           $b);\n}\n"},
        {"Leave writes the columns with tabs when spaces are off",
         u"<?php\n$x = foo($a,\n         $b);\n",
         {Mode(MultilineExpression::Leave), Set(KnownSettings::InsertSpaces, false)},
         u"<?php\n$x = foo($a,\n\t\t $b);\n"},
        {"Leave keeps the distance from where the header's start went",
         u"<?php\nif( $a &&\n     $b ) {\n}\n",
         {Mode(MultilineExpression::Leave)},
         u"<?php\nif ($a &&\n      $b) {\n}\n"},
        {"Leave inside a match arm counts the arm's block level as given",
         u"<?php\n$y = match ($a) {\n1 => 2,\n};\n",
         {Mode(MultilineExpression::Leave)},
         u"<?php\n$y = match ($a) {\n    1 => 2,\n};\n"},
        {"Leave: a line left of its statement gets nothing",
         u"<?php\nif ($c) {\n    $x = [\n1];\n}\n",
         {Mode(MultilineExpression::Leave)},
         u"<?php\nif ($c) {\n    $x = [\n    1];\n}\n"},
    });
}

// A closure body takes its block level from the braces and, on top, the continuation level of the
// line that holds its function keyword. Both parts are needed: without the second, the body would
// stand level with or left of that line.
TEST(ContinuationIndentTest, ClosureBodiesFollowTheirFunctionLine) {
    for (MultilineExpression mode :
         {MultilineExpression::None, MultilineExpression::Indent, MultilineExpression::NewIndent}) {
        // None adds no continuation level, so the function line stays at block level and there is
        // nothing to pass on to the body. Rows whose closure opens on the statement's first line
        // expect one text for all three modes.
        bool shifted = mode != MultilineExpression::None;
        // In the last row the inner return stands behind 16 spaces when shifted: 4 for the outer
        // argument line, 4 for the outer body, 4 for the inner argument line and 4 for the inner
        // body. Under None the two argument levels drop out and 8 remain.
        RunAllTwice({
            {"a closure as the second argument on a continuation line",
             u"<?php\n$r = foo($a,\nfunction () {\nreturn 1;\n});\n",
             {Mode(mode)},
             shifted ? u"<?php\n$r = foo($a,\n    function () {\n        return 1;\n    });\n"
                     : u"<?php\n$r = foo($a,\nfunction () {\n    return 1;\n});\n"},
            {"a blank line in a shifted closure body stays empty",
             u"<?php\n$r = foo($a,\nfunction () {\n$b = 1; // one\n\nreturn $b;\n});\n",
             {Mode(mode)},
             shifted
                 ? u"<?php\n$r = foo($a,\n    function () {\n        $b = 1; // one\n\n        return $b;\n    });\n"
                 : u"<?php\n$r = foo($a,\nfunction () {\n    $b = 1; // one\n\n    return $b;\n});\n"},
            {"a closure on a continuation line after indented comment lines keeps its shift",
             u"<?php\n$x = foo(\nfunction () {\n    // one\n    // two\n    $y = bar(\nfunction () {\nreturn "
             u"1;\n}\n);\n}\n);\n",
             {Mode(mode)},
             shifted ? u"<?php\n$x = foo(\n    function () {\n        // one\n        // two\n        $y = bar(\n"
                       u"            function () {\n                return 1;\n            }\n        );\n    }\n);\n"
                     : u"<?php\n$x = foo(\nfunction () {\n    // one\n    // two\n    $y = bar(\n    function () {\n"
                       u"        return 1;\n    }\n    );\n}\n);\n"},
            {"a closure opened on the statement's first line does not move",
             u"<?php\n$r = foo(function () {\nreturn 1;\n});\n",
             {Mode(mode)},
             u"<?php\n$r = foo(function () {\n    return 1;\n});\n"},
            {"closures in closures add up through their statements",
             u"<?php\n$x = foo(\nfunction () {\n$y = bar(\nfunction () {\nreturn 1;\n}\n);\n}\n);\n",
             {Mode(mode)},
             shifted ? u"<?php\n$x = foo(\n    function () {\n        $y = bar(\n            function () {\n"
                       u"                return 1;\n            }\n        );\n    }\n);\n"
                     : u"<?php\n$x = foo(\nfunction () {\n    $y = bar(\n    function () {\n        return 1;\n"
                       u"    }\n    );\n}\n);\n"},
        });
    }
    // An arrow function has no braces and so no block level to shift. Its body line has just the
    // level of the call's arguments and ends up behind 4 spaces, the same as the fn line, not
    // behind 8.
    RunAllTwice({
        {"an arrow function's body gets no closure shift",
         u"<?php\n$r = foo($a,\nfn () =>\n1);\n",
         {Mode(MultilineExpression::Indent)},
         u"<?php\n$r = foo($a,\n    fn() =>\n    1);\n"},
    });
}

// NewIndent finds levels by reading tokens from the construct's start to the line, so these rows
// pin what that count does with brackets, chains, arrows and interpolations. PlainIndentReading
// spells out the same rules step by step.
TEST(ContinuationIndentTest, NewIndentCountsTokens) {
    // Two brackets opened on one line give one level, since a line break turns any positive
    // balance into a single step. After a broken double arrow the value gets a second level, 8
    // spaces, and the comma behind it takes that level back, so 'b' returns to 4. If the brace
    // that ends an interpolation counted as a closing one, $c would lose its argument level.
    RunAllTwice({
        {"brackets opened together at a line's end give one level",
         u"<?php\n$x = foo([\n1,\n2,\n]);\n",
         {Mode(MultilineExpression::NewIndent)},
         u"<?php\n$x = foo([\n    1,\n    2,\n]);\n"},
        {"a first continuation line opening with a bracket gets no automatic level",
         u"<?php\n$x = $a\n[0];\n$y = $a\n+ 1;\n",
         {Mode(MultilineExpression::NewIndent)},
         u"<?php\n$x = $a\n[0];\n$y = $a\n    + 1;\n"},
        {"a chain of -> calls on their own lines, one level each",
         u"<?php\n$q->where(1)\n->orderBy(2)\n->get();\n",
         {Mode(MultilineExpression::NewIndent)},
         u"<?php\n$q->where(1)\n    ->orderBy(2)\n    ->get();\n"},
        {"inside a match arm one level less",
         u"<?php\n$y = match ($a) {\n1 => foo(\n2\n),\n};\n",
         {Mode(MultilineExpression::NewIndent)},
         u"<?php\n$y = match ($a) {\n    1 => foo(\n        2\n    ),\n};\n"},
        {"an interpolation's braces close nothing they did not open",
         u"<?php\n$x = foo(\n\"a{$b}\",\n$c\n);\n",
         {Mode(MultilineExpression::NewIndent)},
         u"<?php\n$x = foo(\n    \"a{$b}\",\n    $c\n);\n"},
        {"a value broken after its double arrow",
         u"<?php\n$x = [\n'a' =>\n1,\n'b' => 2,\n];\n",
         {Mode(MultilineExpression::NewIndent)},
         u"<?php\n$x = [\n    'a' =>\n        1,\n    'b' => 2,\n];\n"},
    });
}

// A provider with no tokens of its own: both calls hand back the default the caller passed in. It
// is also no TokensBuffer, which is the point of the test that uses it.
struct EmptyProvider final : php::syntax::ISourceTokenProvider {
    std::shared_ptr<const php::syntax::ISourceToken>
    GetTokenAt(Span, Tokens, std::shared_ptr<const php::syntax::ISourceToken> d) override {
        return d;
    }
    std::u16string GetTokenText(const php::syntax::ISourceToken*, std::u16string d) override { return d; }
};

TEST(ContinuationIndentTest, NewIndentWithoutTokenBufferUsesTheTreeForm) {
    // NewIndent reads the token buffer; another provider used to fail the
    // chain's construction.
    Document document(u"<?php\n$x = foo(\n$a\n);\n");
    EmptyProvider provider;
    // One slot for each mode in the loop below, in loop order: NewIndent first, then Indent. A
    // third mode in that list needs a larger array, because i is not checked against its size.
    std::u16string texts[2];
    int i = 0;
    for (MultilineExpression mode : {MultilineExpression::NewIndent, MultilineExpression::Indent}) {
        auto s = CaseSettings({Mode(mode)});
        visitor::TreeContext context(document.Root());
        auto chain = PhpComposerFactory::ConstructComposers(s, &context, &provider, Span::Invalid());
        // Equal texts alone would not reveal a row that is missing from both chains, so the chain
        // is checked for row 22 in each mode before the texts are compared.
        EXPECT_NE(std::find(chain->Rows().begin(), chain->Rows().end(), 22), chain->Rows().end());
        texts[i++] = PhpFormatter::FormatSelection(document.Root(), &provider, s, Span::Invalid()).Text;
    }
    // The texts are compared with each other rather than with a fixed string: without a token
    // buffer NewIndent has to give whatever Indent gives for the same tree.
    EXPECT_EQ(Utf8(texts[0]), Utf8(texts[1]));
}

/// Random statements of calls, chains, arrays, matches, closures and
/// interpolations, broken over lines at random token boundaries.
class RandomCode {
public:
    // The seed fixes the sequence, so a failing file can be made again from its seed with the same
    // standard library; the mapping done by uniform_int_distribution may differ between libraries.
    explicit RandomCode(uint32_t seed) : random_(seed) {}

    // Gives six statements inside one function body. The text starts afresh on each call but the
    // random sequence goes on, so a second call on the same object returns another file.
    std::u16string File() {
        out_ = u"<?php\nfunction g($v) {\n";
        for (int i = 0; i < 6; ++i) {
            switch (Pick(3)) {
            case 0:
                Emit(u"$x =");
                Expression(0);
                break;
            case 1:
                Emit(u"return");
                Expression(0);
                break;
            default:
                Emit(u"foo(");
                Expression(1);
                Emit(u")");
            }
            // The semicolon is appended directly, not through Emit, so it stays on the last
            // token's line. The line feed after it makes the next Emit add no separator, and each
            // statement begins on its own line.
            out_ += u";\n";
        }
        out_ += u"}\n";
        return out_;
    }

private:
    // Returns 0 to n - 1, all equally likely. n must be at least 1, since the distribution needs a
    // lower bound that is not above the upper one.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    // Puts a separator before the token, a line break one time in three and a space otherwise, but
    // none at the start of a line. A break can fall only between two calls, so text passed as one
    // piece, such as "m(" or "fn () =>", stays together on its line.
    void Emit(std::u16string_view token) {
        if (!out_.empty() && out_.back() != u'\n')
            out_ += Pick(3) == 0 ? u"\n" : u" ";
        out_ += token;
    }
    // Writes none to three elements separated by commas. Elements go one level deeper than the
    // list, which is what lets the nesting in Expression come to an end.
    void List(int depth, bool keys) {
        int n = Pick(4);
        for (int i = 0; i < n; ++i) {
            if (i)
                Emit(u",");
            if (keys && Pick(2)) {
                Emit(u"'k'");
                Emit(u"=>");
            }
            Expression(depth + 1);
        }
        // An empty list gets no trailing comma, because PHP rejects a lone comma between brackets.
        // The n test comes first, so an empty list also uses up no random number here.
        if (n && Pick(3) == 0)
            Emit(u",");
    }
    // Writes one expression. The recursive calls, direct or through List, pass depth + 1, so depth
    // reaches 4 after at most four nestings and the text stays finite.
    void Expression(int depth) {
        // Beyond depth 3 the choice is cut to kinds 0 to 2, the ones that do not recurse. A new
        // recursive kind must therefore come after these three, and the 13 must grow with it, or
        // the default branch would no longer be reached as kind 12.
        int kind = depth > 3 ? Pick(3) : Pick(13);
        switch (kind) {
        case 0:
            Emit(u"$v");
            break;
        case 1:
            Emit(u"1");
            break;
        case 2:
            // The interpolation is emitted whole, so no break falls inside the string, while its
            // braces still reach the token reading.
            Emit(u"\"a{$v}b\"");
            break;
        case 3:
            Emit(u"f(");
            List(depth, false);
            Emit(u")");
            break;
        case 4:
            Emit(u"$v");
            // One to four calls, with breaks possible before each operator and before each name,
            // so a chain may break at its first link, at a later one or not at all.
            for (int i = Pick(4) + 1; i > 0; --i) {
                Emit(Pick(2) ? u"->" : u"?->");
                Emit(u"m(");
                List(depth, false);
                Emit(u")");
            }
            break;
        case 5:
            Emit(u"[");
            List(depth, true);
            Emit(u"]");
            break;
        case 6:
            Emit(u"new C(");
            List(depth, false);
            Emit(u")");
            break;
        case 7:
            Emit(u"(");
            Expression(depth + 1);
            Emit(u")");
            break;
        case 8:
            // The operands stand without parentheses, so a closure, match or arrow function can be
            // either side. The separator that Emit writes matters here: 1 followed directly by a
            // dot would be read as a decimal number and not as a concatenation.
            Expression(depth + 1);
            Emit(Pick(2) ? u"+" : u".");
            Expression(depth + 1);
            break;
        case 9:
            // Two arms, both with random values. The comma and the default label are one piece, so
            // a break can come before the comma but not between it and the label.
            Emit(u"match ($v) {");
            Emit(u"1 =>");
            Expression(depth + 1);
            Emit(u", default =>");
            Expression(depth + 1);
            Emit(u"}");
            break;
        case 10:
            Emit(u"function () {");
            Emit(u"return");
            Expression(depth + 1);
            Emit(u"; }");
            break;
        case 11:
            Emit(u"fn () =>");
            Expression(depth + 1);
            break;
        default:
            Emit(u"C::k(");
            List(depth, false);
            Emit(u")");
        }
    }

    std::mt19937 random_;
    std::u16string out_;
};

// Each file goes through three checks: the resumed token reading against the plain one, the
// indexed sibling walk against the plain one, and a second formatting run against the first. The
// first two compare implementations, so they need no expected text.
TEST(ContinuationIndentTest, FastFormsEqualThePlainOnRandomInput) {
    int files = 0, lines = 0, elements = 0, settled = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        std::u16string code = RandomCode(seed).File();
        Document document(code);
        // A fatal check, since the comparisons below walk the tree from its root. The code is
        // printed with the failure because it exists nowhere else.
        ASSERT_NE(document.Root(), nullptr) << Utf8(code);
        ++files;
        ReadingDifference reading = CompareReadings(document);
        lines += reading.Lines;
        EXPECT_EQ(reading.Differing, 0) << Utf8(code) << reading.First;
        SiblingDifference siblings = CompareSiblingWalks(document);
        elements += siblings.Elements;
        EXPECT_EQ(siblings.Differing, 0) << Utf8(code);
        // Every mode's result passes the server's checks; where the line
        // structure settles in one run, each mode is stable too.
        auto twice = [&](MultilineExpression mode) {
            // The second run takes the first run's output as its source, under the same mode, so a
            // difference between the pair means the formatter does not accept its own result as
            // final.
            std::u16string once = FormatText({"random", code, {Mode(mode)}, {}});
            return std::make_pair(once, FormatText({"random again", once, {Mode(mode)}, {}}));
        };
        auto none = twice(MultilineExpression::None);
        // None adds no continuation levels. If even this mode changes the text again on the second
        // run, a change in the other modes would say nothing about their indentation, so the file
        // is left out of the stability check; the two comparisons above have already covered it.
        if (none.first != none.second)
            continue;
        ++settled;
        for (MultilineExpression mode :
             {MultilineExpression::Leave, MultilineExpression::Indent, MultilineExpression::NewIndent}) {
            auto [once, again] = twice(mode);
            // The first run's text is the expected value here. The mode number is printed because
            // one file is tried in three modes.
            EXPECT_EQ(Utf8(again), Utf8(once)) << "mode " << int(mode) << "\n" << Utf8(code);
        }
    }
    // These floors keep the test from passing on nothing: with no continuation line observed,
    // Differing would be 0 for each file and the checks above would succeed. They may need
    // lowering if the generator is made to break lines less often.
    EXPECT_GT(lines, 1000);
    EXPECT_GT(elements, 1000);
    EXPECT_GT(settled, 50);
    std::printf("random files=%d (line structure settled in one run: %d) continuation lines=%d elements=%d\n", files,
                settled, lines, elements);
}

} // namespace
} // namespace quorvale::testing::formatter
