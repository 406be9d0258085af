// Minimal edits and the two result checks.
#include "formatter/helpers/EditHelper.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

namespace quorvale::testing::formatter {
namespace {

using php::formatter::helpers::EditHelper;
using php::syntax::Span;

// Spans are start and length in the unformatted text. Length 0 is an insertion and an empty
// replacement is a deletion: "a  b" to "a b" is Span(2, 1) with no text, which removes the second
// space.
struct EditCase {
    const char16_t* Unformatted;
    const char16_t* Formatted;
    int32_t Flags;
    std::vector<std::pair<Span, std::u16string>> Edits;
};

TEST(EditHelperTest, EditsByCase) {
    const EditCase cases[] = {
        {u"<?php f();", u"<?php f();", 0, {}},
        {u"", u"  \n", 0, {{Span(0, 0), u"  \n"}}},
        {u"if(x)", u"if (x)", 0, {{Span(2, 0), u" "}}},
        {u"a  b", u"a b", 0, {{Span(2, 1), u""}}},
        {u"$a = TRUE;", u"$a = true;", EditHelper::Casing, {{Span(5, 4), u"true"}}},
        {u"[1, 2]", u"[1, 2,]", EditHelper::AddedCommas, {{Span(5, 0), u","}}},
        // The line feed is taken by the white-space step and the comma by the
        // comma step of the same pass; the line feed is then inserted again.
        {u"[1, 2\n]", u"[1, 2,\n]", EditHelper::AddedCommas, {{Span(5, 1), u","}, {Span(6, 0), u"\n"}}},
        {u"f()", u"f();", EditHelper::AddedSemicolons, {{Span(3, 0), u";"}}},
        {u"f();", u"f()", EditHelper::RemovedSemicolons, {{Span(3, 1), u""}}},
        {u"$a = 1;", u"$a = '1';", EditHelper::AddedOperators, {{Span(5, 0), u"'"}, {Span(6, 0), u"'"}}},
    };
    for (const auto& c : cases) {
        // The formatted text comes first, the reverse of the order in the table.
        auto result = EditHelper::EnumerateEdits(c.Formatted, c.Unformatted, c.Flags);
        EXPECT_FALSE(result.Mismatch) << text::Utf16ToUtf8(c.Unformatted);
        // Stops before the loop below could index past a shorter result.
        ASSERT_EQ(result.Edits.size(), c.Edits.size()) << text::Utf16ToUtf8(c.Unformatted);
        for (std::size_t i = 0; i < c.Edits.size(); ++i) {
            EXPECT_EQ(result.Edits[i].Span, c.Edits[i].first) << text::Utf16ToUtf8(c.Unformatted);
            EXPECT_EQ(std::u16string(result.Edits[i].NewText), c.Edits[i].second) << text::Utf16ToUtf8(c.Unformatted);
        }
    }
}

TEST(EditHelperTest, ChangesNoFlagAllowsAreRefusedOnTheirLine) {
    const struct {
        const char16_t* Unformatted;
        const char16_t* Formatted;
        int32_t Flags;
        int32_t Line;
    } cases[] = {
        {u"$a = TRUE;", u"$a = true;", 0, 1},
        {u"f()", u"f();", EditHelper::Casing | EditHelper::AddedCommas, 1},
        {u"f();", u"f()", EditHelper::PhpFlags, 1},
        {u"x\r\ny\r\n$a;", u"x\r\ny\r\n$b;", EditHelper::PhpFlags, 3},
        {u"f(1)", u"f(1) + 2", EditHelper::PhpFlags, 1},
    };
    for (const auto& c : cases) {
        auto result = EditHelper::EnumerateEdits(c.Formatted, c.Unformatted, c.Flags);
        // The mismatch is dereferenced next, so an accepted row has to end the test here.
        ASSERT_TRUE(result.Mismatch) << text::Utf16ToUtf8(c.Unformatted);
        EXPECT_EQ(result.Mismatch->Line, c.Line) << text::Utf16ToUtf8(c.Unformatted);
    }
    // Both versions of the line, without their line breaks, in fenced blocks.
    auto result = EditHelper::EnumerateEdits(u"x\r\ny\r\n$b;", u"x\r\ny\r\n$a;", EditHelper::PhpFlags);
    EditHelper::ContentsDoNotMatchException failure(*result.Mismatch);
    EXPECT_EQ(failure.Message(), u"Original:\n```\n$a;\n```\nFormatted:\n```\n$b;\n```");
    EXPECT_EQ(failure.ToUserMessage(), u"Couldn't format the code due to unexpected change on line 3. "
                                       u"Please report the problem on the project's issue tracker.");
    // The throwing variant reports the same kind of mismatch as an exception instead of in the
    // result.
    EXPECT_THROW(EditHelper::EnumerateEditsOrThrow(u"$b", u"$a", 0), EditHelper::ContentsDoNotMatchException);
}

TEST(EditHelperTest, VerifyTokensSeesTokensNotCharacters) {
    // Accepted means VerifyTokens returns no mismatch. It takes no flags: letter case of keywords
    // and constants, an added trailing comma and spacing inside casts and comments pass, while a
    // renamed variable or a space lost from a string literal does not. "- -" is two tokens and
    // "--" is one, so joining them is refused.
    const struct {
        const char16_t* Original;
        const char16_t* Formatted;
        bool Accepted;
    } cases[] = {
        {u"<?php $a = 1 . 5;", u"<?php $a = 1  .  5;", true},
        // ".5" is a number of its own.
        {u"<?php $a = 1 . 5;", u"<?php $a = 1 .5;", false},
        // The character check lets these through as white space; the tokens differ.
        {u"<?php $a = 1 . 5;", u"<?php $a = 1.5;", false},
        {u"<?php $a = $b - -$c;", u"<?php $a = $b --$c;", false},
        {u"<?php IF ($a) ECHO TRUE, __LINE__;", u"<?php if ($a) echo true, __line__;", true},
        {u"<?php f(1, 2)", u"<?php f(1, 2,);", true},
        {u"<?php $a = ( int ) $b;", u"<?php $a = (int)$b;", true},
        {u"<?php /*  a\n   b */ $x;", u"<?php /* a\n b */ $x;", true},
        {u"<?php $a;", u"<?php $b;", false},
        {u"<?php 'a b';", u"<?php 'ab';", false},
    };
    for (const auto& c : cases) {
        // Here the original comes first, unlike in EnumerateEdits.
        auto mismatch = EditHelper::VerifyTokens(c.Original, c.Formatted);
        EXPECT_EQ(!mismatch.has_value(), c.Accepted) << text::Utf16ToUtf8(c.Formatted);
    }
    auto mismatch = EditHelper::VerifyTokens(u"<?php\n$a;\n$x = 1 . 5;", u"<?php\n$a;\n$x = 1.5;");
    ASSERT_TRUE(mismatch);
    // The first two lines agree, so the reported line is that of the joined number, again counted
    // from 1.
    EXPECT_EQ(mismatch->Line, 3);
}

} // namespace
} // namespace quorvale::testing::formatter
