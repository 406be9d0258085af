// How far each line is indented: PHP by block level, inline HTML by the PHP
// blocks around it, heredoc bodies, and PHP blocks shifted to their open tag.
// Each case is the whole run over a small file with the chain as it stands.
#include "FormatCases.h"
#include "formatter/IndentComposer.h"
#include "formatter/PhpComposerBuilder.h"
#include "formatter/helpers/JsBacktickProcessor.h"

#include <gtest/gtest.h>

namespace quorvale::testing::formatter {
namespace {

using namespace php::formatter;
using settings::KnownSettings;

// Each row gives a name, the input, the settings and the wanted text. In the first row g(); stands
// inside the function and the if, two levels of four columns, so it goes from column 2 to 8, while
// the brace closing the if comes back from 8 to 4.
TEST(LineIndentationTest, PhpLinesFollowTheBlockLevel) {
    RunAllTwice({
        {"nested blocks",
         u"<?php\nfunction f()\n{\nif ($a) {\n  g();\n        }\n}\n",
         {},
         u"<?php\nfunction f()\n{\n    if ($a) {\n        g();\n    }\n}\n"},
        {"tabs when spaces are off",
         u"<?php\nfunction f()\n{\n  g();\n}\n",
         {Set(KnownSettings::InsertSpaces, false)},
         u"<?php\nfunction f()\n{\n\tg();\n}\n"},
        {"the body of an else if on the else's line is one level in",
         u"<?php\nif ($a) {\nf();\n} else if ($b) {\ng();\n}\n",
         {Set(KnownSettings::ElseOnNewLine, false)},
         u"<?php\nif ($a) {\n    f();\n} else if ($b) {\n    g();\n}\n"},
        {"a braced case body adds no level",
         u"<?php\nswitch ($a) {\ncase 1: {\nf();\n}\n}\n",
         {},
         u"<?php\nswitch ($a) {\n    case 1: {\n        f();\n    }\n}\n"},
        {"a comment before the closing brace of a class is one level in",
         u"<?php\nclass C\n{\npublic $a;\n// end\n}\n",
         {},
         u"<?php\nclass C\n{\n    public $a;\n    // end\n}\n"},
        {"IndentBraces puts the braces one level deeper",
         u"<?php\nfunction f()\n{\nreturn 1;\n}\n",
         {Set(KnownSettings::IndentBraces, true)},
         u"<?php\nfunction f()\n    {\n    return 1;\n    }\n"},
        {"a blank line holding spaces comes out empty",
         u"<?php\nf();\n    \n\t\ng();\n",
         {},
         u"<?php\nf();\n\n\ng();\n"},
        {"trailing white space goes, line breaks stay",
         u"<?php\nf();   \r\n  g();\r\n",
         {},
         u"<?php\nf();\r\ng();\r\n"},
        {"a doc comment moved from column 8 to 4 keeps its stars lined up",
         u"<?php\nclass C\n{\n        /**\n         * a\n         */\n    public $a;\n}\n",
         {},
         u"<?php\nclass C\n{\n    /**\n     * a\n     */\n    public $a;\n}\n"},
    });
}

// In the first row the div is at column 0 and the level is 4, so free lines move by 4: the HTML
// comment's first line goes from 2 to 6, while its second stays at 2. In the list row the least
// indented line is already at 8, so the shift is 0. A closing textarea or pre tag that starts a
// line still counts as inside the element and keeps its column.
TEST(LineIndentationTest, HtmlFollowsTheEnclosingPhpBlocks) {
    // Free lines get the PHP level in front of their own white space; lines
    // that start inside a comment, a quoted attribute value, CDATA, a
    // template literal or a pre element keep theirs.
    RunAllTwice({
        {"HTML after ?> in an alternative-syntax block",
         u"<?php if ($a): ?>\n<div>\n  <!-- a\n  b -->\n  <p class=\"x\n  y\">t</p>\n<![CDATA[\n  z\n]]>\n"
         u"<script>\nvar s = `\n  q`;\n</script>\n<pre>\n  keep\n  </pre>\n</div>\n<?php endif; ?>\n",
         {},
         u"<?php if ($a): ?>\n    <div>\n      <!-- a\n  b -->\n      <p class=\"x\n  y\">t</p>\n    <![CDATA[\n  "
         u"z\n]]>\n"
         u"    <script>\n    var s = `\n  q`;\n    </script>\n    <pre>\n  keep\n  </pre>\n    </div>\n<?php endif; "
         u"?>\n"},
        {"textarea content and a tag name in capitals",
         u"<?php if ($a): ?>\n<TEXTAREA>\n  a\n</TEXTAREA>\n<b>x</b>\n<?php endif; ?>\n",
         {},
         u"<?php if ($a): ?>\n    <TEXTAREA>\n  a\n</TEXTAREA>\n    <b>x</b>\n<?php endif; ?>\n"},
        {"an interpolation inside a template literal",
         u"<?php if ($a): ?>\n<script>\nf(`${\n  g(\"`\")\n}\n  x`);\n</script>\n<?php endif; ?>\n",
         {},
         u"<?php if ($a): ?>\n    <script>\n    f(`${\n  g(\"`\")\n}\n  x`);\n    </script>\n<?php endif; ?>\n"},
        {"HTML on the line of ?> stays where it is",
         u"<?php if ($a): ?> <b>x</b>\n<i>y</i>\n<?php endif; ?>\n",
         {},
         u"<?php if ($a): ?> <b>x</b>\n    <i>y</i>\n<?php endif; ?>\n"},
        {"an open tag starting an HTML line gets the level too",
         u"<?php if ($a): ?>\n<div>\n<?php echo $x; ?>\n</div>\n<?php endif; ?>\n",
         {},
         u"<?php if ($a): ?>\n    <div>\n    <?php echo $x; ?>\n    </div>\n<?php endif; ?>\n"},
        // So a second run adds nothing: the level is what the least indented
        // line of a stretch must reach.
        {"HTML already indented past the level stays",
         u"<?php if ($a): ?>\n        <ul>\n          <li>x</li>\n        </ul>\n<?php endif; ?>\n",
         {},
         u"<?php if ($a): ?>\n        <ul>\n          <li>x</li>\n        </ul>\n<?php endif; ?>\n"},
        {"no HTML between a close and an open tag: nothing is added there",
         u"<?php if ($a) {\n?>\n<?php echo 1; ?>\n<?php } ?>\n",
         {},
         u"<?php if ($a) {\n    ?>\n<?php echo 1; ?>\n<?php } ?>\n"},
        {"blanks between ?> and <?php on one line start no line",
         u"<?php if ($a): ?>\n<b><?php f(); ?>  <?php g(); ?></b>\n<?php endif; ?>\n",
         {},
         u"<?php if ($a): ?>\n    <b><?php f(); ?>  <?php g(); ?></b>\n<?php endif; ?>\n"},
        {"IndentHtmlByPhpBlocks off leaves HTML alone",
         u"<?php if ($a): ?>\n<div>\n<?php endif; ?>\n",
         {Set(KnownSettings::IndentHtmlByPhpBlocks, false)},
         u"<?php if ($a): ?>\n<div>\n<?php endif; ?>\n"},
    });
}

// PHP strips the closing marker's indentation from every body line, so body and marker must move
// by the same amount or the string's value changes. In the first row the statement is at 4, the
// target is one level more, and the marker is at 0: everything moves by 8, so the line with y goes
// from 2 to 10. A marker at 12 is past the target and stays. A heredoc that starts its own line
// has that line's column, 8, as the target.
TEST(LineIndentationTest, HeredocBodiesMoveWithTheirCode) {
    auto on = Set(KnownSettings::IndentHeredoc, true);
    RunAllTwice({
        {"a marker at column 0 moves one level past the body's",
         u"<?php\nfunction f()\n{\n    $a = <<<EOT\nx\n  y $b\nEOT;\n}\n",
         {on},
         u"<?php\nfunction f()\n{\n    $a = <<<EOT\n        x\n          y $b\n        EOT;\n}\n"},
        {"a marker already further right stays",
         u"<?php\nfunction f()\n{\n    $a = <<<'EOT'\n            x\n            EOT;\n}\n",
         {on},
         u"<?php\nfunction f()\n{\n    $a = <<<'EOT'\n            x\n            EOT;\n}\n"},
        {"an empty body moves its marker",
         u"<?php\nfunction f()\n{\n    $a = <<<EOT\nEOT;\n}\n",
         {on},
         u"<?php\nfunction f()\n{\n    $a = <<<EOT\n        EOT;\n}\n"},
        // PHP refuses tabs and spaces mixed in a body's indentation.
        {"a tab-indented heredoc is shifted with tabs",
         u"<?php\nfunction f()\n{\n    $a = <<<EOT\n\tx\n\tEOT;\n}\n",
         {on},
         u"<?php\nfunction f()\n{\n    $a = <<<EOT\n\t\tx\n\t\tEOT;\n}\n"},
        {"a marker of tabs with a body line of spaces is left alone",
         u"<?php\nfunction f()\n{\n    $a = <<<EOT\n\t    x\n\tEOT;\n}\n",
         {on},
         u"<?php\nfunction f()\n{\n    $a = <<<EOT\n\t    x\n\tEOT;\n}\n"},
        {"a body line of tabs under a marker without indentation is left alone",
         u"<?php\nfunction f()\n{\n    $a = <<<EOT\n\tx\nEOT;\n}\n",
         {on},
         u"<?php\nfunction f()\n{\n    $a = <<<EOT\n\tx\nEOT;\n}\n"},
        {"a heredoc that starts its line gets the line's indentation",
         u"<?php\nfunction f()\n{\n    g(\n<<<EOT\nx\nEOT);\n}\n",
         {on},
         u"<?php\nfunction f()\n{\n    g(\n        <<<EOT\n        x\n        EOT);\n}\n"},
        {"a body whose first line starts with an interpolation is left alone",
         u"<?php\nfunction f()\n{\n    $a = <<<EOT\n{$b} x\n$c\nEOT;\n}\n",
         {on},
         u"<?php\nfunction f()\n{\n    $a = <<<EOT\n{$b} x\n$c\nEOT;\n}\n"},
        {"a later line starting with one moves with the rest",
         u"<?php\nfunction f()\n{\n    $a = <<<EOT\nx\n{$b}\nEOT;\n}\n",
         {on},
         u"<?php\nfunction f()\n{\n    $a = <<<EOT\n        x\n        {$b}\n        EOT;\n}\n"},
        {"the body keeps its own line breaks",
         u"<?php\nfunction f()\n{\n    $a = <<<EOT\r\nx\r\nEOT;\n}\n",
         {on, Set(KnownSettings::NewLine, settings::NewLineType::LF)},
         u"<?php\nfunction f()\n{\n    $a = <<<EOT\r\n        x\r\n        EOT;\n}\n"},
        {"off leaves every heredoc alone",
         u"<?php\nfunction f()\n{\n    $a = <<<EOT\nx\nEOT;\n}\n",
         {},
         u"<?php\nfunction f()\n{\n    $a = <<<EOT\nx\nEOT;\n}\n"},
    });
    // Below PHP 7.3 a closing marker cannot be indented: the setting is hidden.
    FormatCase old{"level 7.2", u"<?php\nfunction f()\n{\n    $a = <<<EOT\nx\nEOT;\n}\n", {on}, u""};
    // The wanted text in the case is left empty because the result is compared with the input
    // itself. Span::Invalid() means no selection, so the whole text is formatted.
    EXPECT_EQ(Utf8(RunCase(old, Span::Invalid(), php::syntax::LanguageFeatures::PhpLevel72).Text), Utf8(old.Input));
}

// The open tag's column is added on top of the block level: with the tag at 8, f(); lands at 8 and
// g(); inside the if at 12. With the setting off, the level alone counts, so f(); stays at 0 and
// the closing tag moves from 8 to 0.
TEST(LineIndentationTest, PhpBlocksShiftToTheirOpenTag) {
    RunAllTwice({
        {"<?php at column 8, the code below at column 0",
         u"<div>\n        <?php\nf();\nif ($a) {\ng();\n}\n        ?>\n</div>\n",
         {},
         u"<div>\n        <?php\n        f();\n        if ($a) {\n            g();\n        }\n        ?>\n</div>\n"},
        {"OffsetPhpBlocks off",
         u"<div>\n        <?php\nf();\n        ?>\n</div>\n",
         {Set(KnownSettings::OffsetPhpBlocks, false)},
         u"<div>\n        <?php\nf();\n?>\n</div>\n"},
    });
}

// Over the whole file the b element lies inside the function and the if, which gives two levels,
// column 8. A range that starts at the if does not count the function's brace, so the same line
// gets one level, column 4, and the open tag after it stays at 0.
TEST(LineIndentationTest, RangeRunsCountHtmlLevelsFromTheirFirstToken) {
    std::u16string code = u"<?php\nfunction f()\n{\n    if ($a) { ?>\n<b>x</b>\n<?php }\n}\n";
    FormatCase whole{"whole", code, {}, u""};
    EXPECT_EQ(Utf8(RunCase(whole).Text),
              Utf8(u"<?php\nfunction f()\n{\n    if ($a) { ?>\n        <b>x</b>\n    <?php }\n}\n"));
    auto start = static_cast<int32_t>(code.find(u"if"));
    // The 7 is the length of the text searched for, so the range ends right after the brace that
    // closes the if. Here start is 25 and end is 54, and the function's own closing brace stays
    // outside.
    auto end = static_cast<int32_t>(code.find(u"<?php }") + 7);
    auto range = RunCase(whole, Span(start, end - start));
    // The range takes the line break and indentation in front of its first token along.
    EXPECT_EQ(Utf8(range.Text), Utf8(u"\n    if ($a) { ?>\n    <b>x</b>\n<?php }"));
}

// The composer on its own: what it keeps, and its argument check.
TEST(LineIndentationTest, WhiteSpaceInsideALineIsPassedOnUntouched) {
    // The token spans below are offsets into this text: the variable at 6, the equals sign at 10
    // and the number at 13, after six characters of open tag and line break.
    Document document(u"<?php\n$a  =  1;\n");
    auto s = CaseSettings({});
    visitor::TreeContext context(document.Root());
    PhpComposerBuilder builder(s.get(), document.Buffer.get(), &context);
    RecordingComposer sink;
    // The settings and the buffer are null in this call, while the composer built next gets both.
    // The constructor itself has to throw, before any token is taken.
    EXPECT_THROW(IndentComposer(&context, &sink, &builder, nullptr, 4, Span::Invalid(), nullptr, u"", &builder.Texts()),
                 ArgumentNullException);
    IndentComposer composer(&context, &sink, &builder, s.get(), 4, Span::Invalid(), document.Buffer.get(),
                            builder.SourceText(), &builder.Texts());
    composer.ConsumeToken(Tokens::T_VARIABLE, u"$a", Span(6, 2));
    composer.ConsumeToken(Tokens::T_WHITESPACE, u"  ", Span::Invalid());
    composer.ConsumeToken(Tokens::T_EQ, u"=", Span(10, 1));
    // This white space holds a line break, so it is not passed on as it came: the blanks before
    // the break are dropped, and the two after it give way to the indentation of level 0, which is
    // empty. The two blanks before the equals sign hold no break and survive.
    composer.ConsumeToken(Tokens::T_WHITESPACE, u" \t \n  ", Span::Invalid());
    composer.ConsumeToken(Tokens::T_LNUMBER, u"1", Span(13, 1));
    std::u16string out;
    for (const Handed& h : sink.Tokens)
        out += h.Text;
    EXPECT_EQ(Utf8(out), "$a  =\n1");
}

TEST(LineIndentationTest, TemplateLiteralsAreFollowedAcrossStretches) {
    using helpers::JavascriptState;
    struct Step {
        std::u16string_view Text;
        JavascriptState After;
    };
    // The rows form one script and their order matters. The first opens a literal, and the escaped
    // backtick in the second does not close it. In the third the quoted brace does not end the
    // interpolation, so the text is back in the literal at the end. The fourth stops inside a
    // quoted string within an interpolation. In the last, the first backtick belongs to that
    // string; then the quote, the brace and the second backtick close string, interpolation and
    // literal in turn.
    const Step steps[] = {
        {u"var b = `", JavascriptState::InBacktickString},
        {u"  \\` still", JavascriptState::InBacktickString},
        {u"${ f({a: \"}\"}) } x", JavascriptState::InBacktickString},
        {u"${ '", JavascriptState::InString},
        {u"`' }`;", JavascriptState::OutOfString},
    };
    // One processor serves all rows, since Reset is expected to change the text and keep the
    // state. A new object for each row would lose the open literal.
    helpers::JsBacktickProcessor js;
    for (const Step& step : steps) {
        js.Reset(step.Text);
        js.ParseToEnd();
        EXPECT_EQ(js.State(), step.After) << Utf8(step.Text);
    }
}

} // namespace
} // namespace quorvale::testing::formatter
