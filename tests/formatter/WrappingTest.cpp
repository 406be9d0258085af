// Where lists break: arguments, arrays, for headers, parameters, implements
// lists, group uses and method chains, under OnEveryItem and Always.
#include "ChainCases.h"
#include "formatter/ElementsWrapComposer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

namespace quorvale::testing::formatter {
namespace {

using php::formatter::ElementsWrapComposer;
using php::formatter::settings::KnownSettings;
using php::formatter::settings::Wrap;

// OnEveryItem goes by the source: once an item starts on a later line than the one before it
// ended, all items get their own lines. Always does not need a break in the source, but it wants
// two arguments, or one whose parentheses already span lines.
TEST(WrappingTest, CallArguments) {
    auto every = Set(KnownSettings::CallParametersWrap, Wrap::OnEveryItem);
    auto always = Set(KnownSettings::CallParametersWrap, Wrap::Always);
    // Each row gives a name, the input, the settings and the expected text. Broken items start at
    // column 0 in the expected text, so the rows test line breaks and not indentation. In the row
    // with the closure, $b starts on the line where the closure ends, so no item starts a new line
    // and the list stays, although it covers two lines.
    RunChainCases({
        {"OnEveryItem leaves a one-line call", u"<?php\nf($a, $b);\n", {every}, u"<?php\nf($a, $b);\n"},
        {"OnEveryItem breaks a call whose arguments sit on separate lines",
         u"<?php\nf($a,\n$b);\n",
         {every},
         u"<?php\nf(\n$a,\n$b\n);\n"},
        {"OnEveryItem breaks every argument when a later one has a line of its own",
         u"<?php\nf($a, $b,\n$c);\n",
         {every},
         u"<?php\nf(\n$a,\n$b,\n$c\n);\n"},
        {"OnEveryItem keeps a list whose items each start where the previous ended",
         u"<?php\nf($a, function () {\n}, $b);\n",
         {every},
         u"<?php\nf($a, function () {\n}, $b);\n"},
        {"the parenthesis settings off: only the items break",
         u"<?php\nf($a,\n$b, $c);\n",
         {every, Set(KnownSettings::CallParametersNewLineAfterLeftParen, false),
          Set(KnownSettings::CallParametersNewLineBeforeRightParen, false)},
         u"<?php\nf($a,\n$b,\n$c);\n"},
        {"Always breaks two arguments on one line", u"<?php\nf($a, $b);\n", {always}, u"<?php\nf(\n$a,\n$b\n);\n"},
        {"Always keeps one argument on its line", u"<?php\nf($a);\nf();\n", {always}, u"<?php\nf($a);\nf();\n"},
        {"Always breaks one argument whose parentheses span lines",
         u"<?php\nf(\n$a);\n",
         {always},
         u"<?php\nf(\n$a\n);\n"},
        {"Always: new, isset and unset",
         u"<?php\nnew A($a, $b);\nisset($a, $b);\nunset($a, $b);\n",
         {always},
         u"<?php\nnew A(\n$a,\n$b\n);\nisset(\n$a,\n$b\n);\nunset(\n$a,\n$b\n);\n"},
        {"OnEveryItem: isset over lines", u"<?php\nisset($a,\n$b);\n", {every}, u"<?php\nisset(\n$a,\n$b\n);\n"},
        {"no second break where the source has one",
         u"<?php\nf(\n$a,\n$b\n);\n",
         {always},
         u"<?php\nf(\n$a,\n$b\n);\n"},
        {"a nested call is a list of its own", u"<?php\nf(g($a, $b));\n", {always}, u"<?php\nf(g(\n$a,\n$b\n));\n"},
    });
    // A trailing comma is kept as an empty last argument: still one argument.
    std::u16string trailing = FormatChain(u"<?php\nf($a,);\n", {always});
    // The input already has two line breaks, one after the open tag and one after the call, so a
    // count of 2 means that none was added.
    EXPECT_EQ(std::count(trailing.begin(), trailing.end(), u'\n'), 2) << Utf8(trailing);
}

// Arrays follow the count rule of the arguments: under Always, one item stays and two break. A for
// header is divided at its semicolons, so commas inside one part, as in "$i = 0, $j = 0", do not
// break.
TEST(WrappingTest, ArraysAndForHeaders) {
    auto arrays = [](Wrap wrap) { return Set(KnownSettings::ArrayInitializersWrap, wrap); };
    auto loops = [](Wrap wrap) { return Set(KnownSettings::ForStatementWrap, wrap); };
    // With the first and last element settings off, only the break between items is left, so [1,
    // 2] becomes "[1," and "2]". In the multi-line for header a single break after the first
    // semicolon is enough to give all three parts a line and to set both parentheses apart.
    RunChainCases({
        {"Always keeps an array of one item", u"<?php\n$a = [1];\n", {arrays(Wrap::Always)}, u"<?php\n$a = [1];\n"},
        {"Always breaks an array of two items",
         u"<?php\n$a = [1, 2];\n$b = array(1, 2);\n",
         {arrays(Wrap::Always)},
         u"<?php\n$a = [\n1,\n2\n];\n$b = array(\n1,\n2\n);\n"},
        {"OnEveryItem leaves a one-line array",
         u"<?php\n$a = [1, 2];\n",
         {arrays(Wrap::OnEveryItem)},
         u"<?php\n$a = [1, 2];\n"},
        {"OnEveryItem breaks a multi-line array",
         u"<?php\n$a = ['a' => 1,\n'b' => 2];\n",
         {arrays(Wrap::OnEveryItem)},
         u"<?php\n$a = [\n'a' => 1,\n'b' => 2\n];\n"},
        {"the first and last element settings off",
         u"<?php\n$a = [1, 2];\n",
         {arrays(Wrap::Always), Set(KnownSettings::ArrayInitializersNewLineBeforeFirstElement, false),
          Set(KnownSettings::ArrayInitializersNewLineAfterLastElement, false)},
         u"<?php\n$a = [1,\n2];\n"},
        {"an index is not an array", u"<?php\n$a[1] = $b[2];\n", {arrays(Wrap::Always)}, u"<?php\n$a[1] = $b[2];\n"},
        {"OnEveryItem splits a multi-line for header after each ;",
         u"<?php\nfor ($i = 0;\n$i < 10; $i++) {\n}\n",
         {loops(Wrap::OnEveryItem)},
         u"<?php\nfor (\n$i = 0;\n$i < 10;\n$i++\n) {\n}\n"},
        {"OnEveryItem leaves a one-line for header",
         u"<?php\nfor ($i = 0; $i < 10; $i++) {\n}\n",
         {loops(Wrap::OnEveryItem)},
         u"<?php\nfor ($i = 0; $i < 10; $i++) {\n}\n"},
        {"Always splits a one-line for header, not its commas",
         u"<?php\nfor ($i = 0, $j = 0; $i < 10; $i++) {\n}\n",
         {loops(Wrap::Always)},
         u"<?php\nfor (\n$i = 0, $j = 0;\n$i < 10;\n$i++\n) {\n}\n"},
    });
}

// The first arrow stays with its receiver, and a later arrow breaks when it follows a call. In
// $a->b()->c->d() the arrow before c follows b() and breaks, while the one before d follows a
// property and stays.
TEST(WrappingTest, MethodChains) {
    auto chains = [](Wrap wrap) { return Set(KnownSettings::ChainedMethodCallsWrap, wrap); };
    // The semicolon moves when the chain has two calls, or when its single call spans lines. It
    // has no effect under OnEveryItem, where the last row keeps its text although this setting is
    // on.
    auto semicolon = Set(KnownSettings::ChainedMethodCallsSemicolonOnNewLine, true);
    RunChainCases({
        {"Always breaks before the second and third arrow",
         u"<?php\n$a->b()->c()->d();\n",
         {chains(Wrap::Always)},
         u"<?php\n$a->b()\n->c()\n->d();\n"},
        {"the semicolon after a chain moves to its own line",
         u"<?php\n$a->b()->c();\n",
         {chains(Wrap::Always), semicolon},
         u"<?php\n$a->b()\n->c()\n;\n"},
        {"the semicolon after a single multi-line call moves",
         u"<?php\n$a->b(\n1);\n",
         {chains(Wrap::Always), semicolon},
         u"<?php\n$a->b(\n1)\n;\n"},
        {"the semicolon after a single one-line call stays",
         u"<?php\n$a->b(1);\n",
         {chains(Wrap::Always), semicolon},
         u"<?php\n$a->b(1);\n"},
        {"a chain already broken gets no second break",
         u"<?php\n$a->b()\n->c();\n",
         {chains(Wrap::Always)},
         u"<?php\n$a->b()\n->c();\n"},
        {"a property in the chain: the break comes after the call",
         u"<?php\n$a->b()->c->d();\n",
         {chains(Wrap::Always)},
         u"<?php\n$a->b()\n->c->d();\n"},
        {"OnEveryItem acts as Off",
         u"<?php\n$a->b()\n->c()->d();\n",
         {chains(Wrap::OnEveryItem), semicolon},
         u"<?php\n$a->b()\n->c()->d();\n"},
    });
}

// A broken parameter list also changes the brace: the expected text has ") {" on one line, though
// the source puts the brace on the next. A header left on one line keeps its brace where it was,
// as the method in the implements row shows.
TEST(WrappingTest, DeclarationsImplementsAndGroupUse) {
    auto parameters = [](Wrap wrap) { return Set(KnownSettings::DeclParametersWrap, wrap); };
    auto implements = [](Wrap wrap) { return Set(KnownSettings::ImplementsListWrap, wrap); };
    // A group use has no break after its opening brace: B stays beside it, C gets a line, and the
    // closing brace follows on the next.
    auto uses = [](Wrap wrap) { return Set(KnownSettings::GroupUseWrap, wrap); };
    // Each row turns on one wrap setting, so a break in another kind of list would show as a
    // difference. In the row with NewLineAfterImplements off, B stays behind the keyword and the
    // expected text equals the input.
    RunChainCases({
        {"Always breaks the parameters of a function",
         u"<?php\nfunction f($a, $b)\n{\n}\n",
         {parameters(Wrap::Always)},
         u"<?php\nfunction f(\n$a,\n$b\n) {\n}\n"},
        {"OnEveryItem breaks the parameters of a multi-line method header",
         u"<?php\nclass A\n{\n    function f($a,\n$b)\n    {\n    }\n}\n",
         {parameters(Wrap::OnEveryItem)},
         u"<?php\nclass A\n{\nfunction f(\n$a,\n$b\n) {\n}\n}\n"},
        {"a closure's parameters are not a declaration's",
         u"<?php\n$f = function ($a, $b) {\n};\n",
         {parameters(Wrap::Always)},
         u"<?php\n$f = function ($a, $b) {\n};\n"},
        {"Always breaks the implements list and nothing else of the class",
         u"<?php\nclass A implements B, C\n{\n    function f($a, $b)\n    {\n    }\n}\n",
         {implements(Wrap::Always)},
         u"<?php\nclass A implements\nB,\nC\n{\nfunction f($a, $b)\n{\n}\n}\n"},
        {"OnEveryItem leaves a one-line implements list",
         u"<?php\nclass A implements B, C\n{\n}\n",
         {implements(Wrap::OnEveryItem)},
         u"<?php\nclass A implements B, C\n{\n}\n"},
        {"OnEveryItem breaks a multi-line implements list",
         u"<?php\nclass A implements B,\nC\n{\n}\n",
         {implements(Wrap::OnEveryItem), Set(KnownSettings::NewLineAfterImplements, false)},
         u"<?php\nclass A implements B,\nC\n{\n}\n"},
        {"Always breaks a group use before its closing brace",
         u"<?php\nuse A\\{B, C};\n",
         {uses(Wrap::Always)},
         u"<?php\nuse A\\{B,\nC\n};\n"},
        {"a plain use list is no group", u"<?php\nuse A, B;\n", {uses(Wrap::Always)}, u"<?php\nuse A, B;\n"},
    });
}

TEST(WrappingTest, HeadersWrapWhateverTheSettings) {
    // No row sets a Wrap value. The parenthesis settings act alone, and only on a header that
    // already spans lines. The while row asks just for the break after the left parenthesis, so
    // the right one stays behind $b.
    RunChainCases({
        {"if header over lines breaks after ( when asked",
         u"<?php\nif ($a &&\n$b) {\n}\n",
         {Set(KnownSettings::IfStatementNewLineAfterLeftParen, true),
          Set(KnownSettings::IfStatementNewLineBeforeRightParen, true)},
         u"<?php\nif (\n$a &&\n$b\n) {\n}\n"},
        {"a one-line if header stays",
         u"<?php\nif ($a && $b) {\n}\n",
         {Set(KnownSettings::IfStatementNewLineAfterLeftParen, true)},
         u"<?php\nif ($a && $b) {\n}\n"},
        {"while header over lines",
         u"<?php\nwhile ($a &&\n$b) {\n}\n",
         {Set(KnownSettings::WhileStatementNewLineAfterLeftParen, true)},
         u"<?php\nwhile (\n$a &&\n$b) {\n}\n"},
    });
}

// The answer kept per list must equal the one computed at every question.
std::u16string RandomCalls(std::mt19937& random) {
    // Gives 0 to n - 1. n must be above zero, since it is the divisor.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto variable = [&] { return u"$v" + std::u16string(1, static_cast<char16_t>(u'a' + pick(26))); };
    // One separator in three carries a line break, so both one-line and multi-line lists come up
    // and OnEveryItem has to decide each way.
    auto separator = [&] { return pick(3) == 0 ? u",\n" : u", "; };
    // Calls nest, so sibling calls share a parent.
    std::function<std::u16string(int)> call = [&](int depth) {
        // The lambda calls itself through the std::function it is stored in, which a plain auto
        // variable would not allow. It gives a bare function call or a method call with equal
        // chance.
        std::u16string text = pick(2) ? u"f(" : u"$o->m(";
        // The count is drawn once, in the loop's first part, and gives 0 to 4 arguments. Drawn in
        // the condition, it would change on each pass.
        for (int i = 0, count = pick(5); i < count; ++i) {
            if (i > 0)
                text += separator();
            // Depths 0 and 1 may nest, while depth 2 takes variables only, so the recursion ends
            // after three levels of calls. Of the four draws, 1 gives an array, 2 a nested call,
            // and 0 and 3 both fall to the variable.
            switch (depth < 2 ? pick(4) : 0) {
            case 1:
                // This array breaks before its last item, so it is a multi-line list even inside a
                // call whose own separators are all on one line.
                text += u"[1, 2,\n3]";
                break;
            case 2:
                text += call(depth + 1);
                break;
            default:
                text += variable();
            }
        }
        // One call in four closes on a new line. With a single argument this is the case where
        // Always breaks because the parentheses span lines.
        text += pick(4) == 0 ? u"\n)" : u")";
        // Half of the calls get a second one behind an arrow, with two arguments or none, so
        // method chains are mixed in with the argument lists.
        if (pick(2))
            text += u"->n(" + std::u16string(pick(2) ? u"$x, $y" : u"") + u")";
        return text;
    };
    std::u16string code = u"<?php\n";
    for (int statement = 0; statement < 30; ++statement)
        code += call(0) + u";\n";
    return code;
}

TEST(WrappingTest, KeptAnswersEqualThePlainForm) {
    // One generator serves both loops, so the 40 rounds go on through a single sequence instead of
    // repeating the same texts for the second Wrap value. The fixed seed makes a failure
    // repeatable.
    std::mt19937 random(43);
    // All wrap and alignment settings are on together, so the answers kept for arguments, arrays
    // and chains are in use in the same run.
    for (Wrap wrap : {Wrap::OnEveryItem, Wrap::Always})
        for (int round = 0; round < 20; ++round)
            ExpectPlainFormEqual(RandomCalls(random), EveryWrapAndAlignment(wrap), ElementsWrapComposer::SetPlainForm);
}

} // namespace
} // namespace quorvale::testing::formatter
