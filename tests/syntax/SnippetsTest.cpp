/*
 * Checks both directions of the snippet format: the builder turns text and placeholders into a
 * marked-up string, and the definition splits such a string into parts or plain text. The
 * round-trip test joins the two, feeding built snippets back to the parser, so a change to
 * escaping on one side shows up there.
 */
#include "syntax/snippets/SnippetBuilder.h"
#include "syntax/snippets/SnippetDefinition.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

using namespace quorvale;
using namespace quorvale::text::snippets;

namespace {

// Renders each part as [kind:text=default], leaving out "=default" when there is none. Kind 0 is
// literal text, 1 a numbered stop and 2 a named one. The kind is written as a single digit.
std::u16string Describe(const std::u16string& snippet) {
    std::u16string text;
    for (const SnippetPart& part : SnippetDefinition(snippet).Parts()) {
        text += u"[" + std::u16string(1, static_cast<char16_t>(u'0' + part.Kind)) + u":" + part.Text;
        if (part.Default)
            text += u"=" + *part.Default;
        text += u"]";
    }
    return text;
}

TEST(SnippetBuilderTest, WritesEscapedTextAndPlaceholders) {
    {
        SnippetBuilder b;
        b.Add(u"total $5");
        // Build appends $0 when no final stop was added.
        EXPECT_EQ(b.Build(), u"total \\$5$0");
    }
    {
        SnippetBuilder b;
        b.Add(u"f(");
        EXPECT_EQ(b.AddPlaceholder(u"name"), 1);
        b.Add(u")");
        EXPECT_EQ(b.Build(), u"f(${1:name})$0");
    }
    {
        SnippetBuilder b;
        EXPECT_EQ(b.AddPlaceholder(u""), 1);
        EXPECT_EQ(b.AddPlaceholder(u"x"), 2);
        b.AddTabStop();
        try {
            b.AddTabStop();
            FAIL();
        } catch (const InvalidOperationException& e) {
            EXPECT_STREQ(e.what(), "$0 already inserted");
        }
        // An empty default gives the bare $1 form, and the $0 added by hand is not repeated.
        EXPECT_EQ(b.Build(), u"$1${2:x}$0");
    }
    {
        SnippetBuilder b;
        b.Add(u"x = x + 1");
        std::u16string x(u"x");
        // Both occurrences of x share one placeholder; the result is its number, not a count of
        // replacements.
        EXPECT_EQ(b.ReplaceWithPlaceholder(u"x", &x), 1);
        EXPECT_EQ(b.Build(), u"${1:x} = ${1:x} + 1$0");
    }
    {
        SnippetBuilder b;
        b.Add(u"a");
        b.Dispose();
        EXPECT_THROW(b.Add(u"b"), InvalidOperationException);
        EXPECT_THROW(b.Dispose(), InvalidOperationException);
    }
}

TEST(SnippetBuilderTest, TextsWithDollarBraceAndBackslashRoundTrip) {
    const std::u16string texts[] = {u"$x}", u"a\\b", u"}{${1:x}}", u"\\$", u"end\\", u"${", u"plain"};
    for (const auto& text : texts) {
        SnippetBuilder b;
        b.Add(text);
        b.AddPlaceholder(text);
        b.Add(text);
        SnippetDefinition definition(b.Build());
        EXPECT_EQ(definition.GetPlainText(false), text + text);
        EXPECT_EQ(definition.GetPlainText(true), text + text + text);
        auto parts = definition.Parts();
        // Text, placeholder, text and the final $0: escapes must not split a text into further
        // parts.
        ASSERT_EQ(parts.size(), 4u);
        EXPECT_EQ(parts[1].Kind, SnippetPart::KindTabStop);
        EXPECT_EQ(parts[1].Default, text);
    }
}

TEST(SnippetDefinitionTest, Parts) {
    EXPECT_EQ(Describe(u"${1:a{b}c}"), u"[1:1=a{b}c]");
    EXPECT_EQ(Describe(u"$1a"), u"[1:1][0:a]");
    // A name stops at the first digit, just as a number stops at the first letter.
    EXPECT_EQ(Describe(u"$a1"), u"[2:a][0:1]");
    EXPECT_EQ(Describe(u"5\\$ cost"), u"[0:5$ cost]");
    EXPECT_EQ(Describe(u"100$"), u"[0:100][0:$]");
    EXPECT_EQ(Describe(u"${name}${x:def}${2}"), u"[2:name][2:x=def][1:2]");
    // An unclosed brace makes the dollar sign and the rest literal.
    EXPECT_EQ(Describe(u"${1:open"), u"[0:$][0:{1:open]");
    EXPECT_EQ(Describe(u"a\\nb"), u"[0:a\\nb]");
    // Placeholder numbers are ASCII digits only.
    EXPECT_EQ(Describe(u"$\u0661"), u"[0:$][0:\u0661]");
    auto parts = SnippetDefinition(u"ab$1").Parts();
    ASSERT_EQ(parts.size(), 2u);
    // Spans are offsets in the snippet source, markers included.
    EXPECT_EQ(parts[0].Span, quorvale::php::syntax::Span(0, 2));
    EXPECT_EQ(parts[1].Span, quorvale::php::syntax::Span(2, 2));
    SnippetDefinition ifSnippet(u"if (${1:cond}) {$0}");
    EXPECT_EQ(ifSnippet.GetPlainText(true), u"if (cond) {}");
    EXPECT_EQ(ifSnippet.GetPlainText(false), u"if () {}");
    EXPECT_TRUE(SnippetDefinition().Parts().empty());
}

} // namespace
