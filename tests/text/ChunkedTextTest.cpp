#include "text/ChunkedText.h"

#include "text/LineBreaks.h"
#include "text/TextSnap.h"
#include "text/TextSnapSpanOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using quorvale::php::syntax::LineBreaks;
using quorvale::php::syntax::Span;
using quorvale::text::ChunkedText;
using namespace quorvale::text::snapshot;
using namespace quorvale::text::tracking;

namespace {

constexpr int32_t C = ChunkedText::ChunkLength;

// A text of `length` units with line breaks of every kind and surrogate
// pairs, so that piece borders fall inside both now and then.
std::u16string SampleText(int32_t length, uint32_t seed) {
    std::mt19937 random(seed);
    const std::u16string parts[] = {u"abc", u"\r\n", u"\n", u"\r", u"\U0001F600", u"<?php ", u"$x = 1;", u"\t"};
    std::u16string text;
    while (static_cast<int32_t>(text.size()) < length)
        text += parts[random() % std::size(parts)];
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::u16string Apply(std::u16string text, const std::vector<ChunkedText::Edit>& edits) {
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit)
        text.replace(static_cast<std::size_t>(edit->Start), static_cast<std::size_t>(edit->OldLength), edit->NewText);
    return text;
}

// Everything a reader can ask, against the plain string.
void ExpectSameText(const ChunkedText& chunked, const std::u16string& model, const std::string& where) {
    ASSERT_EQ(chunked.Length(), static_cast<int32_t>(model.size())) << where;
    EXPECT_TRUE(chunked.ToString() == model) << where;
    for (int32_t p = 0; p < chunked.Length(); p += 97)
        ASSERT_EQ(chunked.At(p), model[static_cast<std::size_t>(p)]) << where << " at " << p;
    if (chunked.Length() > 0) {
        EXPECT_EQ(chunked.At(chunked.Length() - 1), model.back()) << where;
    }
    // Runs around every piece border, where a view has to be copied.
    int32_t border = 0;
    std::u16string storage;
    for (int32_t length : chunked.PieceLengths()) {
        border += length;
        const int32_t from = std::max(0, border - 5);
        const int32_t to = std::min(chunked.Length(), border + 5);
        EXPECT_TRUE(chunked.View(from, to - from, storage) == std::u16string_view(model).substr(from, to - from))
            << where << " around " << border;
        EXPECT_TRUE(chunked.Substring(from, to - from) == model.substr(from, to - from)) << where;
    }
    EXPECT_EQ(border, chunked.Length()) << where;
    const std::u16string* whole = chunked.Contiguous();
    if (whole) {
        EXPECT_TRUE(*whole == model) << where;
    }
}

// Every piece but the last is long enough to be worth sharing, and none
// grows past a chunk and a quarter, however much was inserted at once.
void ExpectPieceRules(const ChunkedText& chunked, const std::string& where) {
    std::vector<int32_t> lengths = chunked.PieceLengths();
    for (std::size_t i = 0; i + 1 < lengths.size(); ++i)
        EXPECT_GE(lengths[i], C / 4) << where << " piece " << i;
    for (std::size_t i = 0; i < lengths.size(); ++i)
        EXPECT_LT(lengths[i], C + C / 4) << where << " piece " << i;
}

TEST(ChunkedTextTest, EditsOfEveryShapeEqualTheStringModel) {
    const std::u16string base = SampleText(3 * C + C / 2, 7);
    const std::u16string big(static_cast<std::size_t>(2 * C + 3), u'x');
    struct Case {
        const char* name;
        std::vector<ChunkedText::Edit> edits;
    };
    const int32_t n = static_cast<int32_t>(base.size());
    const Case cases[] = {
        {"insert at the start", {{0, 0, u"<<"}}},
        {"insert at the end", {{n, 0, u">>"}}},
        {"insert in the middle", {{C + 100, 0, u"mid"}}},
        {"insert at a piece border", {{C, 0, u"|"}}},
        {"delete at the start", {{0, 3, u""}}},
        {"delete at the end", {{n - 3, 3, u""}}},
        {"delete across a border", {{C - 2, 5, u""}}},
        {"delete a whole piece and more", {{C - 10, C + 20, u""}}},
        {"delete exactly one piece", {{C, C, u""}}},
        {"replace across two borders", {{C - 1, C + 2, u"R"}}},
        {"replace everything", {{0, n, u"all new\r\n"}}},
        {"delete everything", {{0, n, u""}}},
        {"insert more than two chunks", {{C / 2, 0, big}}},
        {"split a surrogate pair", {{C - 1, 0, u"\xD83D"}, {C + 7, 1, u"\xDE00"}}},
        {"split CR LF", {{C + 40, 0, u"\r"}, {C + 41, 0, u"\n\n"}}},
        {"several edits in one", {{0, 1, u"A"}, {C - 1, 2, u""}, {2 * C + 5, 0, u"BB"}, {n, 0, u"Z"}}},
    };
    for (const Case& c : cases) {
        ChunkedText chunked{std::u16string(base)};
        ChunkedText edited = chunked.Edited(c.edits);
        const std::u16string model = Apply(base, c.edits);
        ExpectSameText(edited, model, c.name);
        ExpectSameText(chunked, base, std::string(c.name) + " (the text before)");
        ExpectPieceRules(edited, c.name);
    }
}

TEST(ChunkedTextTest, AnEditSharesTheUntouchedPiecesAndATextInOnePieceStaysWhole) {
    ChunkedText text(SampleText(10 * C, 3));
    ASSERT_NE(text.Contiguous(), nullptr);
    EXPECT_EQ(text.PieceCount(), 10);
    const ChunkedText::Edit typed[] = {{5 * C + 10, 0, u"x"}};
    ChunkedText edited = text.Edited(typed);
    EXPECT_EQ(edited.Contiguous(), nullptr);
    // Only the piece typed into changes: the others are the same lengths.
    std::vector<int32_t> lengths = edited.PieceLengths();
    ASSERT_EQ(lengths.size(), 10u);
    for (std::size_t i = 0; i < lengths.size(); ++i)
        EXPECT_EQ(lengths[i], i == 5 ? C + 1 : C) << i;

    // A short text is one piece, and after an edit one new buffer again.
    ChunkedText small(u"hello");
    const ChunkedText::Edit change[] = {{1, 3, u"EY"}};
    ChunkedText smallEdited = small.Edited(change);
    ASSERT_NE(smallEdited.Contiguous(), nullptr);
    EXPECT_TRUE(*smallEdited.Contiguous() == u"hEYo");
    ASSERT_NE(ChunkedText().Contiguous(), nullptr);
    EXPECT_TRUE(ChunkedText().Contiguous()->empty());
}

TEST(ChunkedTextTest, TypingAtOnePlaceKeepsThePieceCountBounded) {
    // Keystrokes and backspaces at a piece border, at the end of the text
    // (a new file being written) and after a deletion left a short last
    // piece: tiny pieces would pile up if they were not folded into their
    // neighbours.
    struct Case {
        const char* name;
        int32_t length, at;
    } const cases[] = {{"at a piece border", 6 * C, 3 * C}, {"at the end", 6 * C, 6 * C}, {"in a short text", 10, 10}};
    for (const Case& c : cases) {
        std::u16string model = SampleText(c.length, 5);
        ChunkedText text{std::u16string(model)};
        int32_t at = c.at;
        for (int32_t key = 0; key < 3000; ++key) {
            std::vector<ChunkedText::Edit> edit;
            if (key % 4 == 3)
                edit.push_back({at - 1, 1, u""}), --at;
            else
                edit.push_back({at, 0, u"k"}), ++at;
            model = Apply(model, edit);
            text = text.Edited(edit);
        }
        ExpectSameText(text, model, c.name);
        ExpectPieceRules(text, c.name);
        EXPECT_LE(text.PieceCount(), static_cast<int32_t>(model.size()) / (C / 4) + 1) << c.name;
    }
}

// Random edits, one to three at a time, through snapshots: every text equals
// the string model, every line table equals a fresh one of the model, and a
// marker placed in the first text is tracked to where it ends up.
TEST(ChunkedTextTest, RandomEditsThroughSnapshotsMatchTheStringModel) {
    std::mt19937 random(20261228);
    std::u16string model = SampleText(5 * C, 11);
    const int32_t markerAt = 2 * C + 33;
    model[static_cast<std::size_t>(markerAt)] = u'\uE000';
    auto first = std::make_shared<TextSnap>(nullptr, model, 0);
    std::shared_ptr<TextSnap> snap = first;
    const std::u16string inserts[] = {u"a", u"\r", u"\n", u"\r\n", u"\U0001F600", u"\xDC00", u"xyz\nabc", u""};
    for (int step = 0; step < 1500; ++step) {
        const int32_t length = static_cast<int32_t>(model.size());
        const int32_t marker = static_cast<int32_t>(model.find(u'\uE000'));
        std::vector<TextSnapChange> changes;
        std::vector<ChunkedText::Edit> edits;
        int32_t from = 0;
        const int count = 1 + static_cast<int>(random() % 3);
        for (int k = 0; k < count && from <= length; ++k) {
            int32_t start =
                from + static_cast<int32_t>(random() % static_cast<uint32_t>(std::min(length - from, 3 * C) + 1));
            int32_t span = static_cast<int32_t>(random() % 7 == 0 ? random() % (C + 1) : random() % 4);
            span = std::min(span, length - start);
            // Edits never touch the marker, so it can be told apart.
            if (start <= marker && start + span >= marker)
                continue;
            const std::u16string& text = inserts[random() % std::size(inserts)];
            changes.emplace_back(Span(start, span), text);
            edits.push_back({start, span, text});
            from = start + span + 1;
        }
        if (changes.empty())
            continue;
        model = Apply(model, edits);
        snap = std::dynamic_pointer_cast<TextSnap>(snap->CreateNext(changes, -1));
        ASSERT_TRUE(snap);
        const std::string where = "step " + std::to_string(step);
        ASSERT_EQ(snap->TextLength(), static_cast<int32_t>(model.size())) << where;
        ASSERT_TRUE(snap->CopyText() == model) << where;
        auto fresh = LineBreaks::Create(model);
        ASSERT_EQ(snap->Count(), fresh->Count()) << where;
        for (int32_t line = 0; line < fresh->Count(); ++line)
            ASSERT_EQ(snap->EndOfLineBreak(line), fresh->EndOfLineBreak(line)) << where << " line " << line;
        if (step % 100 == 0)
            ExpectSameText(snap->Chars(), model, where);
    }
    EXPECT_TRUE(snap->Text() == model);
    const int32_t tracked =
        TextSnapSpanOperations::TrackPosition(TextSnapPosition(first, markerAt), snap.get(), true, false);
    EXPECT_EQ(tracked, static_cast<int32_t>(model.find(u'\uE000')));
}

} // namespace
