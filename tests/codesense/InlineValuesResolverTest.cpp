// The values a debugger shows inline at a stop: which, in what order, where.
#include "codesense/debuginlines/InlineValuesResolver.h"
#include "../nodes/SemanticParseSupport.h"
#include "nodes/GlobalCodeNode.h"
#include "text/TextSnap.h"
#include "text/TextUtils.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace quorvale::php::codesense::debuginlines {
namespace {

using syntax::Span;
using text::Utf16ToUtf8;

// What one run reported, flattened to strings so that a single comparison covers choice, order and
// line. `Misplaced` stays empty when every span is right.
struct Resolved {
    /// "expression@line" in report order; an array item adds its display text.
    std::string Values;
    /// Reports whose span does not cover the text of their expression.
    std::string Misplaced;
};

// The stop is on the line that holds "$0" (removed before the parse).
Resolved Resolve(std::u16string code) {
    // Each snippet needs the marker, since `erase` throws when `find` returns `npos`. Removing it
    // moves nothing in front of it, so `marker` is still a valid position in the shortened text,
    // at the point where `$0` stood.
    const std::size_t marker = code.find(u"$0");
    code.erase(marker, 2);
    // Made after the marker is gone, from the same text that is parsed below, so positions in the
    // snapshot and in the tree agree.
    auto snapshot = std::make_shared<text::snapshot::TextSnap>(nullptr, code, 0);
    const int32_t line = syntax::TextUtils::GetLineFromPosition(*snapshot, static_cast<int32_t>(marker));
    const Span stop = InlineValuesResolver::GetStopRange(*snapshot, line);

    auto parse = nodes::testing::ParseSemantic(code);
    syntax::ast::GlobalCode* root = parse->Root();
    EXPECT_NE(root, nullptr);
    // `EXPECT_NE` records the failure but does not leave the function, hence the return before the
    // root is used.
    if (!root)
        return {};
    syntax::ast::LangElement* scope =
        InlineValuesResolver::ResolveFunctionScope(nodes::GlobalCodeNode::GetNode(*root), stop);
    // A null scope means that the stop lies in no function, and the walk then starts at the global
    // code.
    InlineValuesResolver resolver(scope ? scope : root, stop);
    Resolved resolved;
    resolver.AddCallback([&](InlineValuesResolver::InlineValue value) {
        const std::size_t at = static_cast<std::size_t>(value.ValueSpan.Start());
        const int line =
            static_cast<int>(std::count(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(at), u'\n'));
        std::string shown = Utf16ToUtf8(value.EvalExpression);
        // The display text is added only where it differs: `$row[0]` is shown as `row[0]` and
        // gives `$row[0](row[0])`, while a plain variable gives just its name.
        if (value.DisplayText != value.EvalExpression)
            shown += "(" + Utf16ToUtf8(value.DisplayText) + ")";
        resolved.Values += (resolved.Values.empty() ? "" : " ") + shown + "@" + std::to_string(line);
        if (code.substr(at, static_cast<std::size_t>(value.ValueSpan.Length())) != value.EvalExpression)
            resolved.Misplaced += " " + shown;
    });
    // The callback fills `resolved` and reads `code` by reference, so it has to be added before
    // this call and used while both locals exist.
    resolver.Run();
    return resolved;
}

TEST(InlineValuesResolverTest, ValuesAroundTheStop) {
    const struct {
        const char* what;
        std::u16string code;
        std::string expected;
    } rows[] = {
        {"parameters, then the stop statement without its assignment target",
         u"<?php\nclass C {\n    function m($a, $b) {\n        $total = $price * $qty;$0\n    }\n}\n",
         "$a@2 $b@2 $price@3 $qty@3"},
        {"the assignment one line before the stop",
         u"<?php\nfunction m($a) {\n    $total = $price * $qty;\n    echo $total;$0\n}\n",
         "$a@1 $total@2 $price@2 $qty@2 $total@3"},
        {"the last five simple statements; return, global and unset are no part of the window",
         u"<?php\nfunction m() {\n    $v1 = 1;\n    $v2 = 2;\n    $v3 = 3;\n    global $g;\n    $v4 = 4;\n"
         u"    unset($u);\n    $v5 = 5;\n    $v6 = 6;\n    $v7 = 7;\n    return $r;\n    echo $x;$0\n}\n",
         "$v3@4 $v4@6 $v5@8 $v6@9 $v7@10 $x@12"},
        {"a statement of an enclosing block",
         u"<?php\nfunction m() {\n    $outer = 1;\n    if (true) {\n        echo $inner;$0\n    }\n}\n", "$inner@4"},
        {"$this alone never, its property in the stop statement only",
         u"<?php\nclass C {\n    function m() {\n        $this->name;\n        $this;\n"
         u"        $x = $this->name . $this->other;$0\n    }\n}\n",
         "$this->name@5 $this->other@5"},
        {"a chain of properties", u"<?php\nfunction m() {\n    $a->b;\n    $a->b->c;$0\n}\n", "$a@2 $a->b@3"},
        {"array items", u"<?php\nfunction m() {\n    echo $row[0], $row['k'], $row[$i];$0\n}\n",
         "$row[0](row[0])@2 $row['k'](row['k'])@2 $row@2 $i@2"},
        {"a method call's arguments", u"<?php\nfunction m() {\n    $obj->run($arg, name: $named);$0\n}\n",
         "$arg@2 $named@2"},
        {"a for loop with one initialisation",
         u"<?php\nfunction m($n) {\n    for ($i = 0; $i < $n; $i++) {\n        echo $i;$0\n    }\n}\n",
         "$n@1 $i@2 $i@3"},
        {"a for loop with two initialisations",
         u"<?php\nfunction m($n) {\n    for ($i = 0, $j = 1; $i < $n; $i++) {\n        echo $i;$0\n    }\n}\n",
         "$n@1 $i@3"},
        {"foreach key and value",
         u"<?php\nfunction m($items) {\n    foreach ($items as $k => $v) {\n        echo $k;$0\n    }\n}\n",
         "$items@1 $k@2 $v@2 $k@3"},
        {"foreach into a list",
         u"<?php\nfunction m($items) {\n    foreach ($items as [$x, $y]) {\n        echo $x;$0\n    }\n}\n",
         "$items@1 $x@3"},
        {"the line of an if",
         u"<?php\nfunction m($x, $y) {\n    if ($x > 1) {$0\n        echo 1;\n    } elseif ($y) {\n        echo 2;\n"
         u"    }\n}\n",
         "$x@1 $y@1 $x@2"},
        {"the line of an elseif",
         u"<?php\nfunction m($x, $y) {\n    if ($x > 1) {\n        echo 1;\n    } elseif ($y) {$0\n        echo 2;\n"
         u"    }\n}\n",
         "$x@1 $y@1 $y@4"},
        {"a switch", u"<?php\nfunction m($s) {\n    switch ($s) {\n        case 1:\n            echo $t;$0\n    }\n}\n",
         "$s@1 $s@2 $t@4"},
        {"a typed catch",
         u"<?php\nfunction m() {\n    try {\n        f();\n    } catch (E $e) {\n        echo $e;$0\n    }\n}\n",
         "$e@5"},
        {"a closure inside a method",
         u"<?php\nclass C {\n    function m($a) {\n        $f = function ($x) use ($factor) {\n"
         u"            return $x * $factor;$0\n        };\n    }\n}\n",
         "$x@3 $factor@3 $x@4 $factor@4"},
        {"an arrow function", u"<?php\nfunction m($a) {\n    $f = fn($x) =>\n        $x + $a;$0\n}\n", "$x@2"},
        {"global code, not entering declarations",
         u"<?php\nfunction f($p) { $q = 1; }\n$c = function ($z) { return $z; };\n$a = 1;\necho $a;$0\n"
         u"class K { function g($r) { $s = 1; } }\n",
         "$c@2 $a@3 $a@4"},
        {"two statements on the stop line", u"<?php\nfunction m() {\n    $a = $b; $c = $a;$0\n}\n",
         "$b@2 $a@2 $b@2 $a@2"},
    };
    // `what` labels both checks, since all rows fail on the same source lines.
    for (const auto& row : rows) {
        const Resolved resolved = Resolve(row.code);
        EXPECT_EQ(resolved.Values, row.expected) << row.what;
        EXPECT_EQ(resolved.Misplaced, "") << row.what;
    }
}

// The parse and the walk both have to cope with 150000 nested arrays. One level of recursion for
// each bracket could exhaust the stack, so this guards against a recursive walk. Reaching `$b`
// proves that the innermost level was visited.
TEST(InlineValuesResolverTest, ADeeplyNestedStopStatementIsWalkedWhole) {
    const int depth = 150000;
    std::u16string code = u"<?php\nfunction f() {\n    $x = ";
    for (int i = 0; i < depth; ++i)
        code += u"[";
    code += u"$b";
    for (int i = 0; i < depth; ++i)
        code += u"]";
    code += u";$0\n}\n";
    // `$x` is the target of the stop statement's assignment and so is missing from the report.
    EXPECT_EQ(Resolve(code).Values, "$b@2");
}

TEST(InlineValuesResolverTest, EveryHandlerIsCalledAndNoneIsNeeded) {
    auto parse = nodes::testing::ParseSemantic(u"<?php\necho $a;\n");
    // Position 6 follows `<?php` and its newline, and 8 is the length of `echo $a;`, so the stop
    // covers exactly that statement.
    const Span stop(6, 8);
    InlineValuesResolver resolver(parse->Root(), stop);
    resolver.Run(); // no handler: nothing to call
    int first = 0, second = 0;
    resolver.AddCallback([&](InlineValuesResolver::InlineValue) { ++first; });
    resolver.AddCallback([&](InlineValuesResolver::InlineValue) { ++second; });
    // The same resolver runs a second time. Counts of 1 show that both handlers get the value and
    // that the run without handlers kept nothing back for later delivery.
    resolver.Run();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST(InlineValuesResolverTest, SpansIntersectWithBothEnds) {
    // Both ends count as part of a span: 0 to 5 and 5 to 7 share position 5, in either argument
    // order. A span of length 4 ends at 4 and misses it.
    EXPECT_TRUE(InlineValuesResolver::Intersects(Span(0, 5), Span(5, 2)));
    EXPECT_TRUE(InlineValuesResolver::Intersects(Span(5, 2), Span(0, 5)));
    EXPECT_FALSE(InlineValuesResolver::Intersects(Span(0, 4), Span(5, 2)));
    // An invalid span meets nothing, whichever side it is on.
    EXPECT_FALSE(InlineValuesResolver::Intersects(Span::Invalid(), Span(0, 3)));
    EXPECT_FALSE(InlineValuesResolver::Intersects(Span(0, 3), Span::Invalid()));
}

} // namespace
} // namespace quorvale::php::codesense::debuginlines
