/*
 * Drives the HTML scanner over short texts and checks the category, text and position of its
 * tokens and the state it is left in. A scan sets a range with Reset and calls ParseHtml until
 * Peek returns -1. The state survives Reset, so one scanner can carry an open comment, quoted
 * value or script from one range into the next, as needed when Blade echoes split the HTML. The
 * last test checks that the tokens leave no gaps and that a restart from a saved state finds the
 * same boundaries.
 */
#include "blade/SimpleHtmlScaner.h"
#include "BladeTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvale::php::blade {
namespace {

using testing::Cut;
using testing::U;
using C = HtmlTokenCategory;

struct Piece {
    C category;
    std::string text;
    friend bool operator==(const Piece&, const Piece&) = default;
};

// The category prints as its number, so a failure message has to be read against the order of the
// enumeration.
std::ostream& operator<<(std::ostream& os, const Piece& p) {
    return os << static_cast<int>(p.category) << ":'" << p.text << "'";
}

// Scans the whole text as one range, the way callers do.
std::vector<Piece> Scan(const std::u16string& text, SimpleHtmlScaner& scanner, int32_t start, int32_t end) {
    std::vector<Piece> pieces;
    // Reset sets the range but keeps the scanner's state, which lets a caller pass the same
    // scanner again for the next piece of a split text.
    scanner.Reset(text, start, end, 0);
    // Peek returns -1 at the end of the range, even when the text itself goes on.
    while (scanner.Peek() != -1) {
        HtmlToken token = scanner.ParseHtml(true);
        pieces.push_back({token.Category, Cut(text, token.Span)});
    }
    return pieces;
}

// For cases where the state afterwards does not matter: a new scanner takes the whole text as one
// range.
std::vector<Piece> Scan(const std::string& utf8) {
    auto text = U(utf8);
    SimpleHtmlScaner scanner;
    return Scan(text, scanner, 0, static_cast<int32_t>(text.size()));
}

TEST(SimpleHtmlScanerTest, TokenSequences) {
    // In a script or style body, the "<" or "</" that ends a stretch stays attached to it: "if
    // (a<b) x();</script>" gives the text "if (a<" and then "b) x();</" as EndTagOpen. An unquoted
    // attribute value does not end at ">", so "class=a>x y" has the value "a>x" and the tag
    // remains open.
    struct Case {
        std::string input;
        std::vector<Piece> expected;
    } cases[] = {
        {"<a href='x'>t</a>",
         {{C::TagOpen, "<"},
          {C::TagName, "a"},
          {C::WhiteSpace, " "},
          {C::AttributeName, "href"},
          {C::Equals, "="},
          {C::AttributeValue, "'x'"},
          {C::TagClose, ">"},
          {C::Text, "t"},
          {C::EndTagOpen, "</"},
          {C::TagName, "a"},
          {C::TagClose, ">"}}},
        {"<p a =b>",
         {{C::TagOpen, "<"},
          {C::TagName, "p"},
          {C::WhiteSpace, " "},
          {C::AttributeName, "a"},
          {C::WhiteSpace, " "},
          {C::Equals, "="},
          {C::AttributeValue, "b>"}}},
        {"<!-- c -->x", {{C::Comment, "<!-- c -->"}, {C::Text, "x"}}},
        {"<![CDATA[a]]>", {{C::TagOpen, "<!"}, {C::CData, "[CDATA[a]]"}, {C::TagClose, ">"}}},
        {"<script>if (a<b) x();</script>",
         {{C::TagOpen, "<"},
          {C::TagName, "script"},
          {C::TagClose, ">"},
          {C::Text, "if (a<"},
          {C::EndTagOpen, "b) x();</"},
          {C::TagName, "script"},
          {C::TagClose, ">"}}},
        {"<style>a</b></style>",
         {{C::TagOpen, "<"},
          {C::TagName, "style"},
          {C::TagClose, ">"},
          {C::Text, "a</"},
          {C::EndTagOpen, "b></"},
          {C::TagName, "style"},
          {C::TagClose, ">"}}},
        // Upper-case SCRIPT is an ordinary tag: its body is HTML.
        {"<SCRIPT><b>",
         {{C::TagOpen, "<"},
          {C::TagName, "SCRIPT"},
          {C::TagClose, ">"},
          {C::TagOpen, "<"},
          {C::TagName, "b"},
          {C::TagClose, ">"}}},
        {"<p class=a>x y",
         {{C::TagOpen, "<"},
          {C::TagName, "p"},
          {C::WhiteSpace, " "},
          {C::AttributeName, "class"},
          {C::Equals, "="},
          {C::AttributeValue, "a>x"},
          {C::WhiteSpace, " "},
          {C::AttributeName, "y"}}},
        {"t< b>", {{C::Text, "t"}, {C::TagOpen, "<"}, {C::Invalid, " b"}, {C::TagClose, ">"}}},
        {"<a t='a''b'>",
         {{C::TagOpen, "<"},
          {C::TagName, "a"},
          {C::WhiteSpace, " "},
          {C::AttributeName, "t"},
          {C::Equals, "="},
          {C::AttributeValue, "'a''b'"},
          {C::TagClose, ">"}}},
        {"<br/>", {{C::TagOpen, "<"}, {C::TagName, "br"}, {C::TagClose, "/>"}}},
        {"<a b/>",
         {{C::TagOpen, "<"}, {C::TagName, "a"}, {C::WhiteSpace, " "}, {C::AttributeName, "b"}, {C::TagClose, "/>"}}},
        // A "<" inside a tag ends it as text and starts a new tag.
        {"<a b<i>",
         {{C::TagOpen, "<"},
          {C::TagName, "a"},
          {C::WhiteSpace, " "},
          {C::Text, "b"},
          {C::TagOpen, "<"},
          {C::TagName, "i"},
          {C::TagClose, ">"}}},
        // "<s>" is a tag named "s", and so are other names starting with "s".
        {"<s>x</s>",
         {{C::TagOpen, "<"},
          {C::TagName, "s"},
          {C::TagClose, ">"},
          {C::Text, "x"},
          {C::EndTagOpen, "</"},
          {C::TagName, "s"},
          {C::TagClose, ">"}}},
        {"<span>", {{C::TagOpen, "<"}, {C::TagName, "span"}, {C::TagClose, ">"}}},
        // "scriptx" is still taken as a script start tag name ("script" + rest as attribute).
        {"<scripts>", {{C::TagOpen, "<"}, {C::TagName, "script"}, {C::AttributeName, "s"}, {C::TagClose, ">"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Scan(c.input), c.expected) << c.input;
}

TEST(SimpleHtmlScanerTest, UnterminatedConstructsContinueInTheNextRange) {
    auto text = U("<!-- a {{ x }} b --> c <p title=\"q {{ y }} r\">");
    SimpleHtmlScaner scanner;
    // The echo "{{ x }}" fills offsets 7 to 13 and is left out, so the next range starts at 14.
    // The second echo, at 35 to 41, is skipped in the same way.
    auto first = Scan(text, scanner, 0, 7); // "<!-- a "
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], (Piece{C::Comment, "<!-- a "}));
    // This saved state is what makes " b -->" the rest of a comment instead of plain text.
    EXPECT_EQ(scanner.State(), HtmlScanState::Comment);
    auto second = Scan(text, scanner, 14, 20); // " b -->"
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0], (Piece{C::Comment, " b -->"}));
    EXPECT_EQ(scanner.State(), HtmlScanState::Content);
    auto third = Scan(text, scanner, 20, 35); // ' c <p title="q '
    // The quote is still open at the range end, so the value comes in two tokens of the same
    // category, one on each side of the echo.
    EXPECT_EQ(third.back(), (Piece{C::AttributeValue, "\"q "}));
    EXPECT_EQ(scanner.State(), HtmlScanState::DoubleQuotedValue);
    auto fourth = Scan(text, scanner, 42, static_cast<int32_t>(text.size()));
    EXPECT_EQ(fourth.front(), (Piece{C::AttributeValue, " r\""}));
    EXPECT_EQ(fourth.back(), (Piece{C::TagClose, ">"}));
}

TEST(SimpleHtmlScanerTest, ScriptFlagSurvivesBetweenCalls) {
    auto text = U("<script type=\"x\">a<b</script>");
    SimpleHtmlScaner scanner;
    // The ranges cut the start tag into "<script ", then "type=" with its opening quote, then the
    // rest up to ">". Each state in between has to remember the script; if one lost it, the "<" in
    // "a<b" would start an HTML tag.
    Scan(text, scanner, 0, 8);
    EXPECT_EQ(scanner.State(), HtmlScanState::ScriptInTag);
    Scan(text, scanner, 8, 14);
    EXPECT_EQ(scanner.State(), HtmlScanState::ScriptDoubleQuotedValue);
    Scan(text, scanner, 14, 17);
    EXPECT_EQ(scanner.State(), HtmlScanState::ScriptBody);
    auto rest = Scan(text, scanner, 17, static_cast<int32_t>(text.size()));
    ASSERT_GE(rest.size(), 2u);
    EXPECT_EQ(rest[0], (Piece{C::Text, "a<"}));
    EXPECT_EQ(rest[1], (Piece{C::EndTagOpen, "b</"}));
}

TEST(SimpleHtmlScanerTest, SpansAreShiftedByTheOffset) {
    auto text = U("<a>");
    SimpleHtmlScaner scanner;
    scanner.Reset(text, 0, 3, 100);
    HtmlToken token = scanner.ParseHtml(true);
    // The "<" at offset 0 is reported at 100: the last argument of Reset shifts the reported span,
    // not the place where the scanner reads.
    EXPECT_EQ(token.Span, syntax::Span(100, 1));
    EXPECT_EQ(token.Category, C::TagOpen);
}

TEST(SimpleHtmlScanerTest, ReadingNeverPassesTheRangeEnd) {
    auto text = U("<!--x-->");
    SimpleHtmlScaner scanner;
    // The range ends after "<!-" although the text goes on, so matching "<!--" would need a
    // character beyond it.
    scanner.Reset(text, 0, 3, 0);
    EXPECT_FALSE(scanner.ReadStrInternal(u"<!--"));
    // This succeeds only because the failed attempt before it consumed nothing.
    EXPECT_TRUE(scanner.ReadStrInternal(u"<!-"));
    EXPECT_EQ(scanner.Peek(), -1);
    EXPECT_EQ(scanner.Read(), -1);
    EXPECT_EQ(scanner.Position(), 3);
    // At the end of the range ParseHtml returns an empty token, so scanning loops have to test
    // Peek first.
    HtmlToken empty = scanner.ParseHtml(true);
    EXPECT_TRUE(empty.Span.IsEmpty());
}

// Every character lands in exactly one token, and scanning a text whole or in
// pieces (restarting on the saved state) gives the same token boundaries.
TEST(SimpleHtmlScanerTest, TokensTileTheRangeAndRestartsAgree) {
    // The samples include an unterminated comment and half-written tags such as "<sc<st<scr",
    // where characters are easily lost or counted twice.
    const std::string samples[] = {
        "<html><head><script src=\"a.js\">if (a < b && c</d) {}</script><style>p{}</style></head>"
        "<body class=main data-x='1''2'><!-- note --><p>Hi <b>there</b></p><![CDATA[ raw ]]>"
        "<img src=x alt = \"y\" /><s>old</s>< bad><input disabled></body></html>",
        "<div\n  a=1\n  b = '2'\n  c>text<!-- unterminated",
        "<x-alert :type=\"$t\" wire:model='m'>{{ $slot }}</x-alert><sc<st<scr",
    };
    for (const auto& sample : samples) {
        auto text = U(sample);
        const auto length = static_cast<int32_t>(text.size());
        SimpleHtmlScaner whole;
        whole.Reset(text, 0, length, 0);
        std::vector<int32_t> boundaries;
        std::vector<HtmlScanState> states;
        // Each token has to start where the previous one ended; together with the final comparison
        // with the length, this rules out gaps and overlaps.
        int32_t expectedStart = 0;
        while (whole.Peek() != -1) {
            HtmlToken token = whole.ParseHtml(true);
            ASSERT_EQ(token.Span.Start(), expectedStart) << sample;
            // An empty token would not advance the scan, so stopping here also keeps the loop from
            // running forever.
            ASSERT_GT(token.Span.Length(), 0) << sample;
            expectedStart = token.Span.End();
            boundaries.push_back(expectedStart);
            // Read after the token, so states[i] is the state at boundaries[i].
            states.push_back(whole.State());
        }
        EXPECT_EQ(expectedStart, length);
        // A fresh scanner restarted at any token boundary with the state saved
        // there yields the same following tokens.
        for (size_t cut = 0; cut + 1 < boundaries.size(); ++cut) {
            // The last boundary gets no restart, since no token follows it.
            SimpleHtmlScaner restarted;
            // Without the saved state, a cut inside a tag or script body would be scanned as
            // ordinary content.
            restarted.SetState(states[cut]);
            restarted.Reset(text, boundaries[cut], length, 0);
            std::vector<int32_t> rest;
            while (restarted.Peek() != -1)
                rest.push_back(restarted.ParseHtml(true).Span.End());
            // The token that ends at the cut is already behind the restarted scanner, so the
            // expected list begins one boundary later.
            EXPECT_EQ(rest,
                      std::vector<int32_t>(boundaries.begin() + static_cast<std::ptrdiff_t>(cut) + 1, boundaries.end()))
                << sample << " cut at " << boundaries[cut];
        }
    }
}

} // namespace
} // namespace quorvale::php::blade
