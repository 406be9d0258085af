// Operators lined up in a column: assignments, constants, enum cases,
// properties, array keys and match arms.
#include "ChainCases.h"
#include "formatter/AligningComposer.h"

#include <gtest/gtest.h>

#include <random>

namespace quorvale::testing::formatter {
namespace {

using php::formatter::AligningComposer;
using php::formatter::settings::KnownSettings;
using php::formatter::settings::Wrap;

// Each row holds a name, the source, the settings switched on and the expected text. In the first
// row the left sides are 2, 4 and 6 wide, so $a gets four spaces of padding plus the usual one. In
// the row with mixed operators the widest left side (3), one space and the widest operator (3) put
// each final = in column 7, although no row alone needs more than 6.
TEST(AlignmentTest, ConsecutiveAssignments) {
    auto on = Set(KnownSettings::AlignConsecutiveAssignments, true);
    // Code inside braces is expected at column 0 even where the input indents it, so what these
    // rows pin down is the spacing before the operators, not indentation. The closure row shows
    // two independent groups: $x and $yy line up at width 3 while the outer pair lines up at width
    // 4.
    RunChainCases({
        {"left sides of 2, 4 and 6",
         u"<?php\n$a = 1;\n$bbb = 2;\n$ccccc = 3;\n",
         {on},
         u"<?php\n$a     = 1;\n$bbb   = 2;\n$ccccc = 3;\n"},
        {"a blank line starts a new group",
         u"<?php\n$a = 1;\n$bbb = 2;\n\n$cc = 3;\n$d = 4;\n",
         {on},
         u"<?php\n$a   = 1;\n$bbb = 2;\n\n$cc = 3;\n$d  = 4;\n"},
        {"a two-line left side is neither aligned nor counted",
         u"<?php\n$a[\n1] = 1;\n$bb = 2;\n$c = 3;\n",
         {on},
         u"<?php\n$a[\n1] = 1;\n$bb = 2;\n$c  = 3;\n"},
        {".= and = end in one column",
         u"<?php\n$a .= 'x';\n$bb = 1;\n$c ?"
         u"?= 2;\n",
         {on},
         u"<?php\n$a   .= 'x';\n$bb   = 1;\n$c  ?"
         u"?= 2;\n"},
        {"an argument assignment is not padded",
         u"<?php\n$a = 1;\n$bbbb = f($c = 2);\n",
         {on},
         u"<?php\n$a    = 1;\n$bbbb = f($c = 2);\n"},
        {"a parameter default in the right side is not the assignment's",
         u"<?php\n$a = function ($x = 1) {\n};\n$bbb = 2;\n",
         {on},
         u"<?php\n$a   = function ($x = 1) {\n};\n$bbb = 2;\n"},
        {"an assignment inside a closure body groups with its own block",
         u"<?php\n$a = 1;\n$bbb = function () {\n    $x = 1;\n    $yy = 2;\n};\n",
         {on},
         u"<?php\n$a   = 1;\n$bbb = function () {\n$x  = 1;\n$yy = 2;\n};\n"},
        {"off: nothing moves", u"<?php\n$a = 1;\n$bbb = 2;\n", {}, u"<?php\n$a = 1;\n$bbb = 2;\n"},
    });
}

// Properties are lined up in two columns. Modifiers are padded to "protected" (9), so `var` is
// followed by seven spaces, and names are then padded to $ccc (4), so $a is followed by three.
// Constants and enum cases have only the one column before the =.
TEST(AlignmentTest, ConstantsEnumCasesAndProperties) {
    // Each row switches on only the setting for its own kind of declaration, so a setting that
    // stopped working shows up in its own rows.
    RunChainCases({
        {"var, public and protected properties",
         u"<?php\nclass A\n{\n    var $a = 1;\n    public $bb = 2;\n    protected $ccc = 3;\n}\n",
         {Set(KnownSettings::AlignProperties, true)},
         u"<?php\nclass A\n{\nvar       $a   = 1;\npublic    $bb  = 2;\nprotected $ccc = 3;\n}\n"},
        {"global constants",
         u"<?php\nconst A = 1;\nconst BBB = 2;\n",
         {Set(KnownSettings::AlignConstants, true)},
         u"<?php\nconst A   = 1;\nconst BBB = 2;\n"},
        {"class constants, a blank line between groups",
         u"<?php\nclass A\n{\n    const A = 1;\n    const BBB = 2;\n\n    const CC = 3;\n}\n",
         {Set(KnownSettings::AlignConstants, true)},
         u"<?php\nclass A\n{\nconst A   = 1;\nconst BBB = 2;\n\nconst CC = 3;\n}\n"},
        {"enum cases",
         u"<?php\nenum E: int\n{\n    case A = 1;\n    case BBB = 2;\n}\n",
         {Set(KnownSettings::AlignEnumCases, true)},
         u"<?php\nenum E: int\n{\ncase A   = 1;\ncase BBB = 2;\n}\n"},
    });
}

TEST(AlignmentTest, ArrayKeysAndMatchArms) {
    // A key counts towards the width even in the middle of a line: 'bbb' (5) is the widest key of
    // the first row, so 'a' (3) is followed by three spaces and 'cc' (4) by two. A nested array
    // has a width of its own: 'x' is measured against 'yyy', not against the outer 'bbbb'.
    auto keys = Set(KnownSettings::ArrayInitializersAlignKeyValuePairs, true);
    // The width of an arm is that of its whole condition list, so `1, 2` counts 4 and `333` gets
    // one extra space. In the last row the arrow of `fn() => 2` belongs to the arm's body and
    // keeps its single space.
    auto arms = Set(KnownSettings::AlignMatchArmBodies, true);
    RunChainCases({
        {"keys of different lengths, two sharing a line",
         u"<?php\n$a = [\n    'a' => 1, 'bbb' => 2,\n    'cc' => 3,\n];\n",
         {keys},
         u"<?php\n$a = [\n'a'   => 1, 'bbb' => 2,\n'cc'  => 3,\n];\n"},
        {"a key chained from the line start",
         u"<?php\n$a = [\n    $o->p => 1,\n    'bbbbbb' => 2,\n];\n",
         {keys},
         u"<?php\n$a = [\n$o->p    => 1,\n'bbbbbb' => 2,\n];\n"},
        {"a nested array lines up on its own keys",
         u"<?php\n$a = [\n    'a' => [\n        'x' => 1,\n        'yyy' => 2,\n    ],\n    'bbbb' => 3,\n];\n",
         {keys},
         u"<?php\n$a = [\n'a'    => [\n'x'   => 1,\n'yyy' => 2,\n],\n'bbbb' => 3,\n];\n"},
        {"a default arm counts 7",
         u"<?php\n$r = match ($x) {\n    1 => 'a',\n    default => 'b',\n};\n",
         {arms},
         u"<?php\n$r = match ($x) {\n1       => 'a',\ndefault => 'b',\n};\n"},
        {"conditions on one line count together",
         u"<?php\n$r = match ($x) {\n    1, 2 => 'a',\n    333 => 'b',\n};\n",
         {arms},
         u"<?php\n$r = match ($x) {\n1, 2 => 'a',\n333  => 'b',\n};\n"},
        {"an arm body on a line of its own is not padded again",
         u"<?php\n$r = match ($x) {\n    1 =>\n        fn() => 2,\n    default => 3,\n};\n",
         {arms},
         u"<?php\n$r = match ($x) {\n1       =>\nfn() => 2,\ndefault => 3,\n};\n"},
    });
}

// Random runs of assignments, properties, keyed arrays and matches, with
// blank lines and multi-line left sides.
std::u16string RandomDeclarations(std::mt19937& random) {
    // Gives a number from 0 to n - 1, so `pick(4) == 0` holds about one time in four; n must be
    // positive.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // One letter repeated one to six times, which varies the widths. The same name may come up
    // twice, even for two properties of the class.
    auto name = [&] {
        return std::u16string(static_cast<std::size_t>(1 + pick(6)), static_cast<char16_t>(u'a' + pick(26)));
    };
    // "?" "?=" keeps the coalescing operator from reading as a trigraph.
    static const char16_t* const operators[] = {u"=", u".=",
                                                (u"?"
                                                 u"?="),
                                                u"+="};
    std::u16string code = u"<?php\nclass K\n{\n";
    // The two modifier strings differ in width, and about half of the properties have no default
    // and so no = to line up.
    for (int i = 0; i < 8; ++i) {
        code += pick(2) ? u"    public $" : u"    protected static $";
        code += name() + (pick(2) ? u" = 1;\n" : u";\n");
        if (pick(4) == 0)
            code += u"\n";
    }
    code += u"}\n";
    for (int i = 0; i < 40; ++i) {
        code += u"$" + name();
        // About one left side in six spans two lines, the shape that ConsecutiveAssignments
        // expects to be neither aligned nor counted.
        if (pick(6) == 0)
            code += u"[\n1]";
        code += u" " + std::u16string(operators[pick(4)]) + u" ";
        switch (pick(4)) {
        case 0: {
            code += u"[\n";
            // Writes zero to four entries, so the empty array occurs too. About a third of the
            // entries put a second pair on the same line.
            for (int k = pick(5); k > 0; --k)
                code += u"    '" + name() + u"' => " + (pick(3) ? u"1,\n" : u"1, 'z' => 2,\n");
            code += u"]";
            break;
        }
        case 1:
            // The random condition has at most 6 characters, so `default` with its 7 sets the
            // width of these matches.
            code += u"match ($x) {\n    " + name() + u" => 1,\n    default => 2,\n}";
            break;
        // Picks 2 and 3 both land here, so about half of the right sides are a plain call on one
        // line.
        default:
            code += u"f($y)";
        }
        code += u";\n";
        // Blank lines cut the run into groups of varying length.
        if (pick(5) == 0)
            code += u"\n";
    }
    return code;
}

TEST(AlignmentTest, KeptGroupsEqualThePlainForm) {
    // The fixed seed makes a failing round come back on the next run. The generator lives outside
    // the loop, so the rounds get different texts.
    std::mt19937 random(119);
    for (int round = 0; round < 30; ++round) {
        // Odd rounds use Wrap::Always and even rounds Wrap::Off, 15 of each.
        ExpectPlainFormEqual(RandomDeclarations(random), EveryWrapAndAlignment(round % 2 ? Wrap::Always : Wrap::Off),
                             AligningComposer::SetPlainForm);
    }
}

} // namespace
} // namespace quorvale::testing::formatter
