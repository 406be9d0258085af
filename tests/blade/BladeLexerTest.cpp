/*
 * Checks which tokens the Blade lexer finds, where they lie, and that long malformed input is
 * scanned quickly. Most tests turn tokens into plain values of type, text and argument, so that
 * expected lists can be written as literals; others read spans directly or call the lexer's static
 * helpers. Randomly built texts are lexed through the enumeration and again by trying the tag
 * helper at each "@", and both must agree.
 */
#include "blade/BladeLexer.h"
#include "BladeTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace quorvale::php::blade {
namespace {

using syntax::Span;
using testing::Cut;
using testing::U;
using T = BladeTokenType;

// Holds a token's text instead of its offsets. The default argument equals what Cut returns for an
// invalid span, so a case that leaves the argument out demands that the token has none.
struct Tok {
    T type;
    std::string text;
    std::string argument = "<none>";
    friend bool operator==(const Tok&, const Tok&) = default;
};

// GoogleTest uses this operator to print the tokens when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Tok& t) {
    return os << testing::N(BladeTokenTypeName(t.type)) << ":'" << t.text << "' arg '" << t.argument << "'";
}

std::vector<Tok> Lex(const std::string& utf8) {
    auto text = U(utf8);
    std::vector<Tok> tokens;
    for (const BladeToken& token : BladeLexer::Tokenize(text))
        tokens.push_back({token.Type, Cut(text, token.Span), Cut(text, token.Argument)});
    return tokens;
}

TEST(BladeLexerTest, TokenSequences) {
    // Text between tokens yields nothing, so "Hello {{ $name }}!" gives only the two pairs of
    // braces. Several cases show a rule by what is missing: a bound attribute is reported on
    // "<x-alert" but not on "<div", and "@@if" gives no tag. A closed comment hides the echo
    // inside it, while after an unclosed "{{--" the rest is lexed as usual.
    struct Case {
        std::string input;
        std::vector<Tok> expected;
    } cases[] = {
        {"Hello {{ $name }}!", {{T::ContentTextOpen, "{{"}, {T::TextClose, "}}"}}},
        {"@if($a > 0)", {{T::Tag, "@if", "($a > 0)"}}},
        {"@if ($a)", {{T::Tag, "@if", "($a)"}}},
        {"@lang('a)b')", {{T::Tag, "@lang", "('a)b')"}}},
        {"@foo(/* ) */ $x, \"(\")", {{T::Tag, "@foo", "(/* ) */ $x, \"(\")"}}},
        {"@if($a", {{T::Tag, "@if"}}},
        {"@section2", {}},
        {"@@if", {}},
        {"a@b;", {{T::Tag, "@b"}}},
        {"@if_x @end-x", {{T::Tag, "@if"}, {T::Tag, "@end"}}},
        {"@{{ $x }}", {{T::TextOpen, "@{{"}, {T::TextClose, "}}"}}},
        {"{{{ $x }}}", {{T::EscapedTextOpen, "{{{"}, {T::EscapedTextClose, "}}}"}}},
        {"{!! $x !!}", {{T::RawTextOpen, "{!!"}, {T::RawTextClose, "!!}"}}},
        {"{{-- {{ $x }} --}}", {{T::CommentOpen, "{{--"}, {T::CommentClose, "--}}"}}},
        {"{{-- x {{ $y }}", {{T::CommentOpen, "{{--"}, {T::ContentTextOpen, "{{"}, {T::TextClose, "}}"}}},
        {"{{ $a @if($b) }}", {{T::ContentTextOpen, "{{"}, {T::Tag, "@if", "($b)"}}},
        {"<x-alert :type='$t' />", {{T::Attribute, ":type", "'$t'"}}},
        {"<div :class='$c'>", {}},
        {"<x-alert ::class='c'>", {}},
        {"<x-a :b='1' :c='2'>", {{T::Attribute, ":b", "'1'"}, {T::Attribute, ":c", "'2'"}}},
        {"<x-a foo :b='1'>", {}},
        {"<x-a :flag>", {{T::Attribute, ":flag"}}},
        {"<livewire:counter :count=\"$n\">", {{T::Attribute, ":count", "\"$n\""}}},
        {"<!-- {{ $x }} @if($a) -->", {}},
        {"<?php if ($a) { ?>", {{T::PhpOpen, "<?php"}, {T::PhpClose, "?>"}}},
        {"<?php $s = '!!}'; ?>", {{T::PhpOpen, "<?php"}, {T::RawTextClose, "!!}"}, {T::PhpClose, "?>"}}},
        {"<?php @if($a) ?>", {{T::PhpOpen, "<?php"}, {T::PhpClose, "?>"}}},
        // A directive whose argument meets a PHP tag has no argument.
        {"@if($a ?> b)", {{T::Tag, "@if"}}},
        {"a::b", {}},
        {"@ if", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lex(c.input), c.expected) << c.input;
}

TEST(BladeLexerTest, Positions) {
    auto text = U("Hello {{ $name }}!");
    auto tokens = testing::Collect(BladeLexer::Tokenize(text));
    ASSERT_EQ(tokens.size(), 2u);
    // "Hello " fills offsets 0 to 5, so the opening braces start at 6; the name and its two spaces
    // fill 8 to 14, which puts the closing pair at 15.
    EXPECT_EQ(tokens[0].Span, Span(6, 2));
    EXPECT_EQ(tokens[1].Span, Span(15, 2));
    EXPECT_FALSE(tokens[0].Argument.IsValid());
    // The range prints half open, as [6..8), inside a further pair of parentheses.
    EXPECT_EQ(tokens[0].ToString(), u"[ContentTextOpen] ([6..8))");

    auto tag = U("@if ($a)");
    auto it = BladeLexer::Tokenize(tag).begin();
    EXPECT_EQ(it->Span, Span(0, 3));
    // The space at offset 3 belongs to neither the tag nor its argument.
    EXPECT_EQ(it->Argument, Span(4, 4));
}

// Scanning resumes right after "?>" and after an open tag, so nothing that
// directly follows them is lost (an older behaviour skipped one character).
TEST(BladeLexerTest, ScanningResumesRightAfterPhpTags) {
    EXPECT_EQ(Lex("<?php $a ?>{{ $x }}"),
              (std::vector<Tok>{
                  {T::PhpOpen, "<?php"}, {T::PhpClose, "?>"}, {T::ContentTextOpen, "{{"}, {T::TextClose, "}}"}}));
    // The close tag starts at offset 3, the first character after "<?=", so skipping a single
    // character would lose it.
    EXPECT_EQ(Lex("<?=?>"), (std::vector<Tok>{{T::PhpOpen, "<?="}, {T::PhpClose, "?>"}}));
    EXPECT_EQ(Lex("<?"
                  "?>@if($a)"),
              (std::vector<Tok>{{T::PhpOpen, "<?"}, {T::PhpClose, "?>"}, {T::Tag, "@if", "($a)"}}));
}

TEST(BladeLexerTest, EnumerationsAreIndependent) {
    auto text = U("{{ $a }} @if($b) <x-a :c='d'>");
    auto sequence = BladeLexer::Tokenize(text);
    auto first = sequence.GetEnumerator();
    ASSERT_TRUE(first.MoveNext());
    // Started after first has already moved, so a position shared by the two would make second
    // miss the opening braces.
    auto second = sequence.GetEnumerator();
    std::vector<BladeToken> all;
    while (second.MoveNext())
        all.push_back(second.Current());
    EXPECT_EQ(all.size(), 4u);
    ASSERT_TRUE(first.MoveNext());
    // The other enumerator has run to the end, yet first goes on from its own place and reaches
    // the second token.
    EXPECT_EQ(first.Current(), all[1]);
    EXPECT_TRUE(BladeLexer::Tokenize(u"").begin() == std::default_sentinel);
}

TEST(BladeLexerTest, StaticOperations) {
    std::u16string text = u"@a (x) y";
    int32_t position = 0;
    BladeToken token;
    // This call and the next successful one differ only in the last argument. The failure leaves
    // the position at 0, so the same place can be tried again.
    EXPECT_FALSE(BladeLexer::TryConsume(text, u"@a", position, T::Tag, token, T::TextClose));
    EXPECT_EQ(position, 0);
    EXPECT_TRUE(BladeLexer::TryConsume(text, u"@a", position, T::Tag, token, T::EOL));
    EXPECT_EQ(position, 2);
    EXPECT_EQ(token.Span, Span(0, 2));

    // Offset 3 is the "(" of "(x)"; the position ends at 6, just past the ")".
    position = 3;
    Span argument;
    EXPECT_TRUE(BladeLexer::TryConsumeTagArgument(text, position, u'(', u')', argument));
    EXPECT_EQ(argument, Span(3, 3));
    EXPECT_EQ(position, 6);
    // Offset 7 holds "y", which opens no argument, so the call fails and the position stays.
    position = 7;
    EXPECT_FALSE(BladeLexer::TryConsumeTagArgument(text, position, u'(', u')', argument));
    EXPECT_EQ(position, 7);
    std::u16string empty = u"()";
    position = 0;
    // An empty pair still counts as an argument of length 2, which differs from having none.
    EXPECT_TRUE(BladeLexer::TryConsumeTagArgument(empty, position, u'(', u')', argument));
    EXPECT_EQ(argument, Span(0, 2));

    // The prefix decides, and its case matters: "livewire:" passes with nothing after the colon,
    // while "livewire" and "X-alert" fail.
    EXPECT_TRUE(BladeLexer::IsComponentTagName(u"x-alert"));
    EXPECT_TRUE(BladeLexer::IsComponentTagName(u"livewire:"));
    EXPECT_FALSE(BladeLexer::IsComponentTagName(u"livewire"));
    EXPECT_FALSE(BladeLexer::IsComponentTagName(u"X-alert"));
    EXPECT_FALSE(BladeLexer::IsComponentTagName(u"div"));
}

TEST(BladeLexerTest, NonAsciiLettersAndBoundaries) {
    // A letter outside ASCII extends the name, whereas "€" is no letter and ends it.
    EXPECT_EQ(Lex("@café(1)"), (std::vector<Tok>{{T::Tag, "@café", "(1)"}}));
    EXPECT_EQ(Lex("@if€"), (std::vector<Tok>{{T::Tag, "@if"}}));
    EXPECT_EQ(Lex("@if("), (std::vector<Tok>{{T::Tag, "@if"}}));
    // With an "x" directly after the closed argument there is no token at all, unlike the unclosed
    // "(" above, which still leaves the bare tag.
    EXPECT_EQ(Lex("@if($a)x"), (std::vector<Tok>{}));
}

// The enumeration remembers failed argument scans to stay linear; what it
// finds must equal what a scan without that memory finds at each "@".
TEST(BladeLexerTest, RememberedScansChangeNoResult) {
    // Openers, closers, quotes and comment and heredoc marks are mixed so that many argument scans
    // fail or run across one another.
    const char* pieces[] = {"@x(", "@y (", ")", "'", "(", " ", "/*", "*/", "\"", "a", "$v", "\n", "#", "<<<A\n", "A;"};
    // A fixed seed builds the same texts on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // Takes the higher bits because the low bits of such a generator repeat after short
        // periods.
        return (seed >> 16) & 0x7fff;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string utf8;
        int count = 1 + static_cast<int>(next() % 24);
        for (int i = 0; i < count; ++i)
            utf8 += pieces[next() % std::size(pieces)];
        auto text = U(utf8);
        std::vector<std::pair<Span, Span>> expected;
        for (int32_t p = 0; p < static_cast<int32_t>(text.size());) {
            // The attempt works on a copy, so after a failure p still marks the old place and
            // moves on by one character.
            int32_t end = p;
            Span tag, argument;
            if (text[static_cast<size_t>(p)] == u'@' && BladeLexer::TryConsumeTag(text, end, tag, argument)) {
                expected.emplace_back(tag, argument);
                p = end;
            } else {
                ++p;
            }
        }
        std::vector<std::pair<Span, Span>> actual;
        // No filter on the token type is needed, as the pieces contain no braces, PHP tags or
        // component names.
        for (const BladeToken& token : BladeLexer::Tokenize(text))
            actual.emplace_back(token.Span, token.Argument);
        ASSERT_EQ(actual, expected) << utf8;
    }
}

// Unbalanced arguments and unclosed comments must not make the scan quadratic.
TEST(BladeLexerTest, PathologicalInputsStayLinear) {
    auto timed = [](const std::u16string& text) {
        auto start = std::chrono::steady_clock::now();
        size_t count = 0;
        for (const auto& token : BladeLexer::Tokenize(text)) {
            (void)token;
            ++count;
        }
        auto elapsed = std::chrono::steady_clock::now() - start;
        return std::make_pair(count, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    };
    // None of these arguments is closed, so a separate search for each ")" would run to the end of
    // 80,000 characters, 20,000 times: about 800 million steps in total.
    std::u16string unbalanced;
    for (int i = 0; i < 20000; ++i)
        unbalanced += u"@x( ";
    auto [tags, tagMs] = timed(unbalanced);
    EXPECT_EQ(tags, 20000u);
    EXPECT_LT(tagMs, 3000);

    std::u16string nested;
    for (int i = 0; i < 20000; ++i)
        nested += u"@x(";
    // The single ")" balances only the innermost "(", so the last tag gets the argument "()" and
    // the earlier ones stay unbalanced.
    nested += u")";
    auto [nestedTags, nestedMs] = timed(nested);
    EXPECT_EQ(nestedTags, 20000u);
    EXPECT_LT(nestedMs, 3000);

    std::u16string comments;
    for (int i = 0; i < 40000; ++i)
        comments += u"{{-- ";
    auto [opens, commentMs] = timed(comments);
    // An opener without its "--}}" still counts as one token, hence one for each repetition.
    EXPECT_EQ(opens, 40000u);
    EXPECT_LT(commentMs, 3000);
}

} // namespace
} // namespace quorvale::php::blade
