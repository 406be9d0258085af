/*
 * Exercises the table of line-break ends that LineBreaks builds from a text, and the TextUtils
 * functions that turn positions into lines, spans and columns. An entry is the offset just past a
 * break, so a position equal to an entry already belongs to the next line. Expected values are
 * written by hand or, for edits, taken from a second table built from the edited text, which makes
 * the full build the reference for the incremental one. Tests around 0xFFFF look at the concrete
 * class behind the returned pointer, because two storage forms have to give the same answers.
 */
#include "text/LineBreaks.h"
#include "text/Exceptions.h"
#include "text/TextUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace quorvale::php::syntax;
using quorvale::ArgumentException;
using quorvale::ArgumentOutOfRangeException;
using quorvale::IndexOutOfRangeException;

namespace {

// Reads the entries through the accessors, so tables can be compared whatever their storage width.
std::vector<int32_t> Entries(const LineBreaks& table) {
    std::vector<int32_t> result;
    for (int32_t i = 0; i < table.Count(); ++i)
        result.push_back(table.EndOfLineBreak(i));
    return result;
}

// No line has the number -1, so a lookup that reports success without setting its result still
// fails the caller's comparison.
int32_t LineOf(const LineBreaks& table, int32_t position) {
    int32_t line = -1;
    EXPECT_TRUE(table.TryGetLineAtPosition(position, line)) << position;
    return line;
}

TEST(LineBreaksTest, EntriesOfTexts) {
    struct Case {
        std::u16string text;
        // A CR followed by LF counts as one break: in "a\r\nb" it covers offsets 1 and 2, which
        // gives the single entry 3.
        std::vector<int32_t> entries;
    };
    const Case cases[] = {
        {u"", {}},
        {u"abc", {}},
        {u"a\r\nb", {3}},
        {u"a\n", {2}},
        {u"a\rb\nc", {2, 4}},
        {u"\r\r", {1, 2}},
        {u"\n\r\n\r", {1, 3, 4}},
        {u"a\u2028b\u0085c", {}}, // only CR and LF break lines in the table
    };
    for (const auto& c : cases) {
        auto table = LineBreaks::Create(c.text);
        EXPECT_EQ(Entries(*table), c.entries);
        EXPECT_EQ(table->TextLength(), static_cast<int32_t>(c.text.size()));
    }
}

// The table after an edit equals the table of the edited text made from
// scratch, also where the edit splits or joins a "\r\n".
TEST(LineBreaksTest, AnEditedTableEqualsTheTableOfTheNewText) {
    struct Case {
        std::u16string text;
        // Bounds of the replaced range in the old text, end exclusive. In the last row 4 and 7 cut
        // out "two", and the new text is "one\n2\r\n2\nthree\n".
        int32_t start, end;
        std::u16string inserted;
    } cases[] = {
        {u"a\r\nb", 1, 1, u"x"},          // before a break
        {u"a\r\nb", 2, 2, u"x"},          // splits "\r\n" into two breaks
        {u"a\rb", 2, 2, u"\n"},           // joins "\r" and an inserted "\n"
        {u"a\nb", 1, 1, u"\r"},           // joins an inserted "\r" with "\n"
        {u"a\r\n\r\nb", 2, 4, u""},      // deletes across two breaks: "a\r\nb"
        {u"", 0, 0, u"\n\n"},
        {u"x\ny\nz", 0, 5, u""},
        {u"x\ny\nz", 5, 5, u"\r"},
        {u"one\ntwo\nthree\n", 4, 7, u"2\r\n2"},
    };
    for (const Case& c : cases) {
        std::u16string edited = c.text.substr(0, c.start) + c.inserted + c.text.substr(c.end);
        auto old = LineBreaks::Create(c.text);
        auto table = LineBreaks::CreateEdited(*old, edited, c.start, c.end, static_cast<int32_t>(c.inserted.size()));
        EXPECT_EQ(Entries(*table), Entries(*LineBreaks::Create(edited))) << c.start << " " << c.end;
        EXPECT_EQ(table->TextLength(), static_cast<int32_t>(edited.size()));
    }
    // Random edits of a text of breaks and letters.
    uint32_t seed = 12345;
    // The fixed start value gives the same sequence in each run, so a failing round can be
    // repeated. The low eight bits are dropped because in a generator modulo a power of two they
    // repeat after short periods. The bound is a divisor and must not be 0, hence the + 1 at calls
    // that pass a size.
    auto next = [&](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    const char16_t units[] = {u'a', u'\r', u'\n', u'b'};
    std::u16string text;
    for (int round = 0; round < 2000; ++round) {
        int32_t start = static_cast<int32_t>(next(static_cast<uint32_t>(text.size()) + 1));
        // Removes at most four units and stays inside the text. With 10 units and start 8, min(4,
        // 2) + 1 = 3, so next gives 0 to 2.
        int32_t end = start + static_cast<int32_t>(next(std::min<uint32_t>(4, static_cast<uint32_t>(text.size()) - start) + 1));
        std::u16string inserted;
        for (uint32_t i = next(4); i > 0; --i)
            inserted += units[next(4)];
        std::u16string edited = text.substr(0, start) + inserted + text.substr(end);
        auto old = LineBreaks::Create(text);
        auto table = LineBreaks::CreateEdited(*old, edited, start, end, static_cast<int32_t>(inserted.size()));
        // Stops at the first mismatch, and the round number tells which edit caused it.
        ASSERT_EQ(Entries(*table), Entries(*LineBreaks::Create(edited))) << round;
        // Cutting ten units off a text longer than 60 keeps it short, so edits keep landing near
        // breaks. The cut may split a "\r\n", which does no harm because the next round builds its
        // old table from the text afresh.
        text = edited.size() > 60 ? edited.substr(10) : edited;
    }
}

TEST(LineBreaksTest, LinesSpansAndColumns) {
    auto table = LineBreaks::Create(u"a\r\nb");
    EXPECT_EQ(LineOf(*table, 0), 0);
    EXPECT_EQ(LineOf(*table, 1), 0); // on the CR: the line the break ends
    EXPECT_EQ(LineOf(*table, 2), 0);
    EXPECT_EQ(LineOf(*table, 3), 1);
    EXPECT_EQ(LineOf(*table, 4), 1);
    // A span is a start and a length, and a line includes the break that ends it: "a\r\n" is three
    // units from 0.
    EXPECT_EQ(TextUtils::GetLineSpan(*table, 0), Span(0, 3));
    EXPECT_EQ(TextUtils::GetLineSpan(*table, 1), Span(3, 1));

    int32_t line = -1;
    int32_t column = -1;
    TextUtils::GetLineColumnFromPosition(*table, 4, line, column);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(column, 1);

    // A break at the end of the text opens one more line, which is empty and starts at the text's
    // length.
    auto trailing = LineBreaks::Create(u"a\n");
    EXPECT_EQ(LineOf(*trailing, 2), 1);
    EXPECT_EQ(TextUtils::GetLineSpan(*trailing, 1), Span(2, 0));
}

TEST(LineBreaksTest, OutsideTheText) {
    auto empty = LineBreaks::Create(u"");
    EXPECT_EQ(empty->Count(), 0);
    EXPECT_EQ(LineOf(*empty, 0), 0);
    // Starting from 7 shows that a failed lookup sets the result to 0 rather than leaving it
    // alone.
    int32_t line = 7;
    EXPECT_FALSE(empty->TryGetLineAtPosition(1, line));
    EXPECT_EQ(line, 0);
    line = 7;
    EXPECT_FALSE(empty->TryGetLineAtPosition(-1, line));
    EXPECT_EQ(line, 0);

    auto table = LineBreaks::Create(u"a\nb\n");
    EXPECT_THROW(table->EndOfLineBreak(2), IndexOutOfRangeException);
    EXPECT_THROW(table->EndOfLineBreak(-1), IndexOutOfRangeException);
    EXPECT_EQ(TextUtils::GetLineSpan(*table, 2), Span(4, 0)); // line == Count is the last line
    try {
        TextUtils::GetLineSpan(*table, 3);
        ADD_FAILURE();
    } catch (const ArgumentException& e) {
        // The name of the argument arrives as the message here, and ParamName stays empty.
        EXPECT_EQ(e.Message(), "line");
        EXPECT_EQ(e.ParamName(), "");
    }
    EXPECT_THROW(TextUtils::GetLineSpan(*table, -1), ArgumentException);
    try {
        TextUtils::GetLineFromPosition(*table, 5);
        ADD_FAILURE();
    } catch (const ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "");
    }
    EXPECT_THROW(LineBreaks::Create(-1, std::vector<int32_t>{}), ArgumentException);
}

// The 16-bit form is chosen by the last entry, not by the text length; both
// forms must answer the same lines.
TEST(LineBreaksTest, EntryWidthFollowsTheLastLineBreak) {
    // Puts the only break at end - 1, so that its entry is exactly end; end must lie between 1 and
    // total.
    auto textWithBreakEndingAt = [](int32_t end, int32_t total) {
        std::u16string text(static_cast<std::size_t>(total), u'x');
        text[static_cast<std::size_t>(end - 1)] = u'\n';
        return text;
    };
    auto atLimit = LineBreaks::Create(textWithBreakEndingAt(0xFFFF, 70000));
    auto pastLimit = LineBreaks::Create(textWithBreakEndingAt(0x10000, 70000));
    EXPECT_NE(dynamic_cast<const ShortLineBreaks*>(atLimit.get()), nullptr);
    EXPECT_NE(dynamic_cast<const IntLineBreaks*>(pastLimit.get()), nullptr);
    EXPECT_EQ(atLimit->TextLength(), 70000);
    EXPECT_EQ(atLimit->EndOfLineBreak(0), 0xFFFF);
    EXPECT_EQ(pastLimit->EndOfLineBreak(0), 0x10000);
    for (int32_t p : {0, 0xFFFE, 0xFFFF, 0x10000, 69999, 70000}) {
        EXPECT_EQ(LineOf(*atLimit, p), p < 0xFFFF ? 0 : 1) << p;
        EXPECT_EQ(LineOf(*pastLimit, p), p < 0x10000 ? 0 : 1) << p;
    }

    // The entry at 70000 forces the wide form without changing the lines of the small positions
    // compared below, so both forms can be asked the same questions.
    std::vector<int32_t> ends = {10, 20, 70000};
    auto wide = LineBreaks::Create(70001, ends);
    auto narrow = LineBreaks::Create(70001, std::vector<int32_t>{10, 20});
    EXPECT_NE(dynamic_cast<const IntLineBreaks*>(wide.get()), nullptr);
    EXPECT_NE(dynamic_cast<const ShortLineBreaks*>(narrow.get()), nullptr);
    for (int32_t p : {0, 9, 10, 19, 20, 21})
        EXPECT_EQ(LineOf(*wide, p), LineOf(*narrow, p)) << p;
}

TEST(LineBreaksTest, LineBreakFunctions) {
    struct Case {
        std::u16string text;
        // Length of a break at the very start of the text, and 0 when the text starts with
        // something else, even if a break follows later.
        int32_t lengthOfLineBreak;
        int32_t index;
        int32_t length;
        bool endsWithEol;
    };
    const Case cases[] = {
        {u"\r\nx", 2, 0, 2, false},  {u"\r", 1, 0, 1, true},      {u"\rx", 1, 0, 1, false},
        {u"\n", 1, 0, 1, true},      {u"\u0085", 1, -1, 0, true}, {u"\u2028", 1, -1, 0, true},
        {u"\u2029", 1, -1, 0, true}, {u"ab\r\n", 0, 2, 2, true},  {u"a\u2028b\n", 0, 3, 1, true},
        {u"abc", 0, -1, 0, false},
    };
    for (const auto& c : cases) {
        int32_t length = -1;
        EXPECT_EQ(TextUtils::LengthOfLineBreak(c.text), c.lengthOfLineBreak);
        EXPECT_EQ(TextUtils::IndexOfLineBreak(c.text, length), c.index);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(TextUtils::EndsWithEol(c.text), c.endsWithEol);
    }
    // Asking for a break at the start needs at least one unit, whereas the check of the end
    // accepts an empty text.
    EXPECT_THROW(TextUtils::LengthOfLineBreak(u""), IndexOutOfRangeException);
    EXPECT_FALSE(TextUtils::EndsWithEol(u""));
}

} // namespace
