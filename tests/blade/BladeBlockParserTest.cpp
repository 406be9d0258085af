/*
 * Checks how Blade templates are split into blocks and how those blocks become PHP. The parser
 * pairs openers with closers and yields blocks that carry a type, a prefix, a content span and a
 * suffix; the projection helper joins these into PHP text. The helpers below turn spans back into
 * UTF-8 text so that the tables stay readable, while separate tests pin the exact offsets. The
 * last test reads the name and alias out of a use block.
 */
#include "blade/BladeBlockParser.h"
#include "BladeTestSupport.h"
#include "blade/BladeBlockProjectionHelper.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvale::php::blade {
namespace {

using syntax::Span;
using testing::Cut;
using testing::N;
using testing::U;
using B = BladeBlockType;

// A block with its content as text instead of a span, so expected values need no offsets.
struct Blk {
    B type;
    std::string prefix;
    std::string content;
    std::string suffix;
    friend bool operator==(const Blk&, const Blk&) = default;
};

// Lets a failed comparison print blocks as type [prefix|content|suffix] rather than raw bytes.
std::ostream& operator<<(std::ostream& os, const Blk& b) {
    return os << N(BladeBlockTypeName(b.type)) << " [" << b.prefix << "|" << b.content << "|" << b.suffix << "]";
}

// ResolveBlocks enumerates over the local parser, so the blocks are copied out before it is
// destroyed.
std::vector<BladeBlock> Resolve(const std::u16string& text) {
    BladeBlockParser parser(text);
    std::vector<BladeBlock> blocks;
    for (const BladeBlock& block : parser.ResolveBlocks())
        blocks.push_back(block);
    return blocks;
}

std::vector<Blk> Blocks(const std::string& utf8) {
    auto text = U(utf8);
    std::vector<Blk> result;
    for (const auto& block : Resolve(text))
        result.push_back({block.Type, N(block.Prefix), Cut(text, block.ContentSpan), N(block.Suffix)});
    return result;
}

std::string Transform(const std::string& utf8) {
    return N(BladeBlockProjectionHelper::TransformBladeTemplate(U(utf8)));
}

// Prefix, content and suffix read in sequence give the PHP of a block: "if", "($a)" and ":" make
// "if($a):". A directive yields a Keyword block for its name, plus a block for its argument if
// there is one, so "@foo()" gives the keyword alone. CSS names such as "@media", in either case,
// and unpaired echo openers or closers yield nothing.
TEST(BladeBlockParserTest, Blocks) {
    struct Case {
        std::string input;
        std::vector<Blk> expected;
    } cases[] = {
        {"{{ $x }}", {{B::PHP, "echo (", " $x ", ")"}}},
        {"{{{ $x }}}", {{B::PHP, "echo htmlspecialchars(", " $x ", ")"}}},
        {"{!! $h !!}", {{B::PHP, "echo (", " $h ", ")"}}},
        {"@{{ $x }}", {{B::String, "@{{", " $x ", "}}"}}},
        {"{{-- n --}}", {{B::Comment, "{{--", " n ", "--}}"}}},
        {"@if($a)", {{B::Keyword, "", "if", ""}, {B::PHP, "if", "($a)", ":"}}},
        {"@php $a = 1; @endphp",
         {{B::Keyword, "", "php", ""}, {B::Keyword, "", "endphp", ""}, {B::PHP, "", " $a = 1; ", ""}}},
        {"@php($a = 1)", {{B::Keyword, "", "php", ""}, {B::PHP, "\n", "$a = 1", "\n"}}},
        {"<?= $x ?>", {{B::PHP, " echo ", " $x ", "\n"}}},
        {"<?php echo 1;", {{B::PHP, "\n", " echo 1;", "\n"}}},
        {"<x-alert :type='$t' />", {{B::PHP, "['type' => ", "$t", "]"}}},
        {"<x-alert :flag />", {}},
        {"@foo('x')", {{B::Keyword, "", "foo", ""}, {B::PHP, "__blade_render", "('x')", ";"}}},
        {"@foo()", {{B::Keyword, "", "foo", ""}}},
        {"@media (max-width: 600px)", {}},
        {"@MEDIA", {}},
        {"{{ $x", {}},
        {"}} --}} !!}", {}},
        // "@php" without "@endphp" yields only its keyword; an "@endphp" whose
        // "@php" is hidden under an echo opener is an ordinary name.
        {"@php", {{B::Keyword, "", "php", ""}}},
        {"@php {{ @endphp", {{B::Keyword, "", "php", ""}, {B::Keyword, "", "endphp", ""}}},
        {"@use('App\\Models\\User', 'U')",
         {{B::Keyword, "", "use", ""}, {B::Use, "__blade_use", "('App\\Models\\User', 'U')", ";"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Blocks(c.input), c.expected) << c.input;
}

// A Span is a start and a length, while ToString prints an end that is excluded. In "{{ $x }}" the
// block is (0, 8) and its content (2, 4), the four characters between the braces.
TEST(BladeBlockParserTest, Spans) {
    auto echo = Resolve(u"{{ $x }}");
    ASSERT_EQ(echo.size(), 1u);
    EXPECT_EQ(echo[0].Span, Span(0, 8));
    EXPECT_EQ(echo[0].ContentSpan, Span(2, 4));
    EXPECT_EQ(echo[0].ToString(), u"PHP ([0..8))");

    auto tag = Resolve(u"@if($a)");
    ASSERT_EQ(tag.size(), 2u);
    EXPECT_EQ(tag[0].Span, Span(0, 3));
    EXPECT_EQ(tag[0].ContentSpan, Span(1, 2));
    // The argument block keeps the span of the directive "@if", although its content "($a)" starts
    // only where that span ends.
    EXPECT_EQ(tag[1].Span, Span(0, 3));
    EXPECT_EQ(tag[1].ContentSpan, Span(3, 4));

    auto php = Resolve(u"@php $a = 1; @endphp");
    ASSERT_EQ(php.size(), 3u);
    // The PHP block follows both keywords and covers all 20 characters, from "@php" to the end of
    // "@endphp".
    EXPECT_EQ(php[2].Span, Span(0, 20));

    auto attribute = Resolve(u"<x-a :b='1'>");
    ASSERT_EQ(attribute.size(), 1u);
    // The block covers the six characters of ":b='1'", and the content is just the "1" inside the
    // quotes.
    EXPECT_EQ(attribute[0].Span, Span(5, 6));
    EXPECT_EQ(attribute[0].ContentSpan, Span(9, 1));
}

TEST(BladeBlockParserTest, RawPhpRegionAroundARawEcho) {
    // "{!!" opened before the PHP region closes inside it: the region before
    // the echo is cut to nothing (its end lies before its start), the rest
    // of the region follows the echo.
    auto text = U("{!! <?php $s = 1 !!} $t ?>");
    auto blocks = Resolve(text);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(Cut(text, blocks[0].ContentSpan), "");
    EXPECT_EQ(blocks[1].Prefix, u"echo (");
    EXPECT_EQ(Cut(text, blocks[2].ContentSpan), " $t ");
}

// Openers left unclosed by one enumeration do not leak into the next one: the
// second pass gives exactly what the first gave.
TEST(BladeBlockParserTest, EveryEnumerationStartsWithAnEmptyStack) {
    // The final "{{" is never closed, so it is still open when the first enumeration ends.
    auto text = U("@php {{ $x }} @endphp {{ $y");
    BladeBlockParser parser(text);
    std::vector<BladeBlock> first, second;
    for (const auto& block : parser.ResolveBlocks())
        first.push_back(block);
    for (const auto& block : parser.ResolveBlocks())
        second.push_back(block);
    EXPECT_EQ(first, second);
    // A closer with no opener gives no block; an opener surviving from the parser above would pair
    // with it.
    auto third = Resolve(U("}}"));
    EXPECT_TRUE(third.empty());
}

// The only token passed in is a PHP opener over the first two characters, so the parser must not
// scan the text itself. With no closing token the content runs to the end: start 2, length 5, with
// the "}}" included as plain content.
TEST(BladeBlockParserTest, GivenTokensAreUsed) {
    auto text = U("{{ a }}");
    BladeBlockParser parser(text, {BladeToken{BladeTokenType::PhpOpen, Span(0, 2), Span::Invalid()}});
    auto blocks = testing::Collect(parser.ResolveBlocks());
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].ContentSpan, Span(2, 5));
}

// Each PHP block is wrapped in its own open and close tags with ";" added after the suffix, hence
// the doubled terminator in "endif;;". Escaped echoes, comments and plain text leave no output,
// and use statements are written on one line with a leading backslash on the name.
TEST(BladeBlockParserTest, TransformBladeTemplate) {
    struct Case {
        std::string input;
        std::string expected;
    } cases[] = {
        {"{{ $x }}", "<?php\necho ( $x );\n?>\n"},
        {"@{{ $x }} {{-- n --}} plain", ""},
        {"@php($a = 1)", "<?php\n\n$a = 1\n;\n?>\n"},
        {"@if($a) x @endif", "<?php\nif($a):;\n?>\n<?php\nendif;;\n?>\n"},
        {"@use('App\\Models\\User', 'U')", "<?php use \\App\\Models\\User as U; ?>\n"},
        {"@use('App\\Models\\User')", "<?php use \\App\\Models\\User; ?>\n"},
        {"@use(\"\\App\\User\" , \"Who\")", "<?php use \\App\\User as Who; ?>\n"},
        // Only a plain qualified name (and alias) enter the use statement.
        {"@use('App\\User; echo 1')", ""},
        {"@use('App\\User', 'U; echo 1')", ""},
        {"@use('')", ""},
        // A switch head is followed by the close tag alone: PHP allows one
        // statement terminator before the first case.
        {"@switch($a) @case(1) @break @endswitch",
         "<?php\nswitch ($a):\n?>\n<?php\ncase (1):;\n?>\n<?php\nbreak;;\n?>\n<?php\nendswitch;;\n?>\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Transform(c.input), c.expected) << c.input;
}

TEST(BladeBlockParserTest, TryProjectUseBlock) {
    auto text = U("@use( 'App\\Models\\User' , 'U' )");
    auto blocks = Resolve(text);
    ASSERT_EQ(blocks.size(), 2u);
    syntax::QualifiedNameRef name;
    syntax::NameRef alias;
    ASSERT_TRUE(BladeBlockProjectionHelper::TryProjectUseBlock(text, blocks[1], name, alias));
    EXPECT_EQ(Cut(text, name.Span()), "App\\Models\\User");
    EXPECT_EQ(N(name.QualifiedName().ToString()), "App\\Models\\User");
    // The name counts as fully qualified even though the template writes it without a leading
    // backslash.
    EXPECT_TRUE(name.QualifiedName().IsFullyQualifiedName());
    EXPECT_EQ(Cut(text, alias.Span()), "U");

    // The first block is the keyword, not the use argument, so the call fails. It also resets both
    // results, which still held the values of the previous call.
    EXPECT_FALSE(BladeBlockProjectionHelper::TryProjectUseBlock(text, blocks[0], name, alias));
    EXPECT_FALSE(name.Span().IsValid());
    EXPECT_FALSE(alias.Span().IsValid());

    auto bare = U("@use('')");
    auto bareBlocks = Resolve(bare);
    ASSERT_EQ(bareBlocks.size(), 2u);
    // The argument always ends with ")", so an empty name is still read.
    ASSERT_TRUE(BladeBlockProjectionHelper::TryProjectUseBlock(bare, bareBlocks[1], name, alias));
    // Success does not mean there is a name, so callers have to check HasValue before using it.
    EXPECT_FALSE(name.HasValue());
    // A comma with nothing after it is accepted and leaves the alias empty.
    auto noAlias = U("@use('A', )");
    auto noAliasBlocks = Resolve(noAlias);
    ASSERT_TRUE(BladeBlockProjectionHelper::TryProjectUseBlock(noAlias, noAliasBlocks[1], name, alias));
    EXPECT_FALSE(alias.HasValue());
}

} // namespace
} // namespace quorvale::php::blade
