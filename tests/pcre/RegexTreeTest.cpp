// The shape of the pattern tree after reduction.
#include "pcre/RegexNode.h"
#include "pcre/RegexParser.h"

#include <gtest/gtest.h>

namespace rx = ferntide::library::regularexpressions;
using Kind = rx::RegexNode::Kind;

namespace {

// The node under capture 0, the whole pattern.
const rx::RegexNode& Body(const rx::RegexTree& tree) {
    // EXPECT is used because ASSERT needs a function that returns void. The result refers into the
    // tree, so the tree must outlive it: Body(Parse(...)) is good only within the one full
    // expression.
    EXPECT_EQ(tree.Root->GetKind(), Kind::Capture);
    EXPECT_EQ(tree.Root->ChildCount(), 1u);
    return tree.Root->Child(0);
}

rx::RegexTree Parse(const char16_t* pattern) {
    return rx::RegexParser::Parse(pattern, rx::RegexOptions::CultureInvariant);
}

// The assertions on kind and range count come first because the lines after them read the set and
// index its first range. A failed ASSERT leaves only this helper, not the calling test.
void ExpectSet(const rx::RegexNode& node, char16_t first, char16_t last) {
    ASSERT_EQ(node.GetKind(), Kind::Set);
    ASSERT_EQ(node.SetClass().Ranges().size(), 1u);
    EXPECT_EQ(node.SetClass().Ranges()[0].First, first);
    EXPECT_EQ(node.SetClass().Ranges()[0].Last, last);
}

TEST(RegexTreeTest, QuantifiersReduce) {
    auto zero = Parse(u"/a{0}/");
    EXPECT_EQ(Body(zero).GetKind(), Kind::Empty);

    auto one = Parse(u"/a{1}/");
    EXPECT_EQ(Body(one).GetKind(), Kind::One);
    EXPECT_EQ(Body(one).Ch(), u'a');

    auto group = Parse(u"/(?:a)/");
    EXPECT_EQ(Body(group).GetKind(), Kind::One);

    // Three rounds of at least two make a minimum of 2 * 3 = 6, and without an upper bound the two
    // loops fold into one.
    auto multiplied = Parse(u"/(?:a{2,}){3}/");
    EXPECT_EQ(Body(multiplied).GetKind(), Kind::Oneloop);
    EXPECT_EQ(Body(multiplied).M(), 6);
    EXPECT_EQ(Body(multiplied).N(), rx::RegexNode::Infinite);

    // With a finite inner maximum the loops stay apart: the outer keeps its 2 and the inner its 3.
    auto nested = Parse(u"/(?:a{2,3}){2}/");
    ASSERT_EQ(Body(nested).GetKind(), Kind::Loop);
    EXPECT_EQ(Body(nested).M(), 2);
    EXPECT_EQ(Body(nested).Child(0).GetKind(), Kind::Oneloop);
    EXPECT_EQ(Body(nested).Child(0).N(), 3);

    // The U modifier swaps greediness, so a plain quantifier turns lazy. A possessive one keeps
    // its greedy loop and is wrapped in an atomic group.
    EXPECT_EQ(Body(Parse(u"/x{2}/U")).GetKind(), Kind::Onelazy);
    auto possessive = Parse(u"/x{2}+/U");
    ASSERT_EQ(Body(possessive).GetKind(), Kind::Atomic);
    EXPECT_EQ(Body(possessive).Child(0).GetKind(), Kind::Oneloop);
}

TEST(RegexTreeTest, AlternationsAndConcatenationsMerge) {
    // "\x63" is "c" and the group around "d" captures nothing, so four single characters join into
    // one string.
    auto text = Parse(u"/ab\\x63(?:d)/");
    ASSERT_EQ(Body(text).GetKind(), Kind::Multi);
    EXPECT_EQ(Body(text).Str(), u"abcd");

    // The codes of a to d are adjacent, so three branches end up as one set with a single range.
    auto sets = Parse(u"/a|b|[c-d]/");
    ASSERT_EQ(Body(sets).GetKind(), Kind::Set);
    ExpectSet(Body(sets), u'a', u'd');

    auto branches = Parse(u"/ab|c|(*FAIL)/");
    ASSERT_EQ(Body(branches).GetKind(), Kind::Alternate);
    EXPECT_EQ(Body(branches).ChildCount(), 2u) << "the never-matching branch is dropped";

    // An escaped hyphen bounds a range as a plain one does.
    ExpectSet(Body(Parse(u"/[\\--0]/")), u'-', u'0');
    ExpectSet(Body(Parse(u"/[!-\\-]/")), u'!', u'-');
    ExpectSet(Body(Parse(u"/[\\Qa\\E-c]/")), u'a', u'c');
    ExpectSet(Body(Parse(u"/[a-\\Qc\\E]/")), u'a', u'c');
    for (const char16_t* open : {u"/[\\x2D-\\E]/", u"/[\\--\\Q\\E]/"}) {
        // A "-" before the "]" is no range operator: the set is "-" alone.
        ASSERT_EQ(Body(Parse(open)).GetKind(), Kind::One);
        EXPECT_EQ(Body(Parse(open)).Ch(), u'-');
    }
    // "-" is 0x2D and "a" is 0x61. They are not neighbours, so they remain two ranges.
    auto unclosedRange = Parse(u"/[a-\\E]/");
    ASSERT_EQ(Body(unclosedRange).GetKind(), Kind::Set);
    EXPECT_EQ(Body(unclosedRange).SetClass().Ranges().size(), 2u) << "\"-\" and \"a\"";

    auto single = Parse(u"/[a]/");
    EXPECT_EQ(Body(single).GetKind(), Kind::One);
    auto inverse = Parse(u"/[^a]/");
    EXPECT_EQ(Body(inverse).GetKind(), Kind::Notone);
    EXPECT_EQ(Body(Parse(u"/[\\E^a]/")).GetKind(), Kind::Notone) << "a leading \\E does not hide the ^";
}

TEST(RegexTreeTest, Utf8SequencesFoldIntoCodePoints) {
    // The ends follow from UTF-8 decoding: C2 80 is (2 << 6) + 0 = 0x80, and DF BF is (0x1F << 6)
    // + 0x3F = 0x7FF.
    ExpectSet(Body(Parse(u"/[\\xC2-\\xDF][\\x80-\\xBF]/")), 0x80, 0x7FF);

    // Here the lead byte is a single character and not a set, and the sequence is left as written.
    auto lead = Parse(u"/\\xC3[\\x80-\\xBF]/");
    ASSERT_EQ(Body(lead).GetKind(), Kind::Concatenate);
    EXPECT_EQ(Body(lead).Child(0).GetKind(), Kind::One);

    // A lead byte from C2 to DF takes one continuation byte. Two of them are no such sequence, so
    // the loop stays.
    auto tooMany = Parse(u"/[\\xC2-\\xDF][\\x80-\\xBF]{2}/");
    ASSERT_EQ(Body(tooMany).GetKind(), Kind::Concatenate);
    EXPECT_EQ(Body(tooMany).Child(1).GetKind(), Kind::Setloop);

    // F0 90 80 80 is U+10000 and F0 BF BF BF is U+3FFFF. In UTF-16 these are D800 DC00 and D8BF
    // DFFF, hence one set for the high surrogate and one for the low.
    auto four = Parse(u"/[\\xF0][\\x90-\\xBF][\\x80-\\xBF]{2}/");
    ASSERT_EQ(Body(four).GetKind(), Kind::Concatenate);
    ASSERT_EQ(Body(four).ChildCount(), 2u);
    ExpectSet(Body(four).Child(0), 0xD800, 0xD8BF);
    ExpectSet(Body(four).Child(1), 0xDC00, 0xDFFF);
}

TEST(RegexTreeTest, GroupsAndReferences) {
    // "(?-1)" is stored as the absolute group number 1. The conditional holds only its two
    // branches as children, as its condition is a group number and not a node.
    auto conditional = Parse(u"/(a)(?(1)b|c)\\1(?-1)/");
    const auto& body = Body(conditional);
    ASSERT_EQ(body.GetKind(), Kind::Concatenate);
    EXPECT_EQ(body.Child(0).GetKind(), Kind::Capture);
    EXPECT_EQ(body.Child(0).M(), 1);
    EXPECT_EQ(body.Child(1).GetKind(), Kind::Testref);
    EXPECT_EQ(body.Child(1).ChildCount(), 2u);
    EXPECT_EQ(body.Child(2).GetKind(), Kind::Ref);
    EXPECT_EQ(body.Child(3).GetKind(), Kind::Call);
    EXPECT_EQ(body.Child(3).M(), 1);

    // Here the condition is itself a node, which makes three children: condition, yes branch and
    // no branch.
    auto expression = Parse(u"/(?(?=x)(a)|b)/");
    ASSERT_EQ(Body(expression).GetKind(), Kind::Testgroup);
    EXPECT_EQ(Body(expression).Child(0).GetKind(), Kind::Require) << "the condition comes first";
    EXPECT_EQ(Body(expression).ChildCount(), 3u);

    // The text of a lookbehind is matched backwards from the current position, which the node
    // records in its options.
    auto lookbehind = Parse(u"/(?<!a)b/");
    EXPECT_TRUE(rx::HasFlag(Body(lookbehind).Child(0).Options(), rx::RegexOptions::RightToLeft));

    // Body cannot be used here, because the A modifier puts a Start anchor in front and the root
    // is no longer the capture.
    auto anchored = rx::RegexParser::Parse(u"/a/A", rx::RegexOptions::None);
    ASSERT_EQ(anchored.Root->GetKind(), Kind::Concatenate);
    EXPECT_EQ(anchored.Root->Child(0).GetKind(), Kind::Start);
}

} // namespace
