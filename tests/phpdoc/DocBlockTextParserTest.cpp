/*
 * Checks how description text is split into tokens, by rendering each token list as one string and
 * comparing it with a table of expected strings. The rendering carries kind, text, target,
 * language and source span, so a case fails if one of them changes. A second test feeds a long run
 * of unclosed inline tags and bounds the time taken.
 */
#include "phpdoc/DocBlockTextParser.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace quorvale::php::doccomments;
using quorvale::text::Utf16ToUtf8;
using quorvale::text::Utf8ToUtf16;

// The enum value is used as an index, so the names must stay in the enum's order and a new kind
// needs its name at the matching place.
const char* KindName(DocBlockTextTokenKind kind) {
    static const char* names[] = {"Plain", "Hidden", "Rule",   "Item", "Code",   "Block",
                                  "Link",  "See",    "BStart", "BEnd", "IStart", "IEnd"};
    return names[static_cast<int>(kind)];
}

// Kind[text](target){language}@start+length, space separated.
std::string Render(std::string_view text) {
    // Optional parts are written only when set, which is why a rule renders as plain "Rule@0+4".
    std::string out;
    for (const auto& t : DocBlockTextParser::Parse(Utf8ToUtf16(text))) {
        if (!out.empty())
            out += ' ';
        out += KindName(t.Kind);
        if (t.Text)
            out += "[" + Utf16ToUtf8(*t.Text) + "]";
        if (t.Target)
            out += "(" + Utf16ToUtf8(*t.Target) + ")";
        if (t.CodeLanguage)
            out += "{" + Utf16ToUtf8(*t.CodeLanguage) + "}";
        out += "@" + std::to_string(t.Span.Start()) + "+" + std::to_string(t.Span.Length());
    }
    return out;
}

TEST(DocBlockTextParserTest, Tokens) {
    struct Case {
        const char* text;
        const char* tokens;
    };
    // Spans refer to the source, not to the token's text. For "```php\necho 1;\n```" the content
    // starts after 7 characters, and its length of 8 counts the line break that the text drops. A
    // "<br>" gives a line break of length 0 placed after the tag: in "x<br>y" that is 1 + 4 = 5.
    const Case cases[] = {
        {"", ""},
        {"plain", "Plain[plain]@0+5"},
        {"a <b>x</b> c", "Plain[a ]@0+2 BStart@2+3 Plain[x]@5+1 BEnd@6+4 Plain[ c]@10+2"},
        {"x<br>y", "Plain[x]@0+1 Plain[\n]@5+0 Plain[y]@5+1"},
        {"x<BR/>y", "Plain[x]@0+1 Plain[\n]@6+0 Plain[y]@6+1"},
        {"```php\necho 1;\n```", "Block[echo 1;]{php}@7+8"},
        {"```\n<?php echo 1;\n```", "Block[<?php echo 1;]{php}@4+14"},
        {"```inline```", "Code[inline]@3+6"},
        {"see {@link Foo::bar() the method} now", "Plain[see ]@0+4 Link[the method](Foo::bar())@4+29 Plain[ now]@33+4"},
        {"{@see Foo}", "See[Foo](Foo)@0+10"},
        {"{@SEE Foo}", "Link[Foo](Foo)@0+10"},
        {"Go to https://example.com/a.", "Plain[Go to ]@0+6 Link[https://example.com/a](https://example.com/a)@6+21 "
                                         "Plain[.]@27+1"},
        {"<p>a <b>x</b></p>", "Plain[a <b>x</b>]@3+10"},
        {"<ul><li>one</li><li>two</li></ul>", "Item[one]@8+3 Item[two]@20+3"},
        {"<em>x</em> <h1>y</h1> <a href=\"z\">w</a>", "Plain[<em>x</em> <h1>y</h1> <a href=\"z\">w</a>]@0+39"},
        {"an <b>unclosed", "Plain[an <b>unclosed]@0+14"},
        {"<code>a <b>x</b> `y`</code>", "Code[a <b>x</b> `y`]@6+14"},
        {"<hr>", "Rule@0+4"},
        {"x </b> y", "Plain[x ]@0+2 BStart@2+4 Plain[ y]@6+2"},
        {"`a` and `b", "Code[a]@1+1 Plain[ and `b]@3+7"},
        {"{@link 'quoted' desc}", "Link[desc](quoted)@0+21"},
        {"{@link http://a.b/c}", "Link[http://a.b/c](http://a.b/c)@0+20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Render(c.text), c.tokens) << c.text;
}

TEST(DocBlockTextParserTest, UnclosedInlineTagsStayLinear) {
    // 20000 openers of 9 characters and the tail make 230000 characters. Searching from each
    // opener to the end for a "}" would visit about 2.8 billion, far beyond the limit below.
    std::u16string text;
    for (int i = 0; i < 20000; ++i)
        text += u"{@link x ";
    text += std::u16string(50000, u'a');
    const auto start = std::chrono::steady_clock::now();
    const auto tokens = DocBlockTextParser::Parse(text);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // No tag is closed, so the whole input has to come back as one plain token.
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].Kind, DocBlockTextTokenKind::PlainText);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 1000);
}

} // namespace
