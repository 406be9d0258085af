#include "text/TextSnapSpanOperations.h"

#include "text/Exceptions.h"
#include "text/ReadOnlyTextSnap.h"
#include "text/TextSnap.h"

#include <gtest/gtest.h>

#include "text/FailureParam.h"

#include <random>
#include <unordered_map>

using quorvale::ArgumentException;
using quorvale::ArgumentNullException;
using quorvale::php::syntax::Span;
using quorvale::testing::FailureParam;
using namespace quorvale::text::snapshot;
using namespace quorvale::text::tracking;
using Ops = TextSnapSpanOperations;

namespace {

std::shared_ptr<TextSnap> Edit(const std::shared_ptr<TextSnap>& snap, std::vector<TextSnapChange> changes) {
    return std::dynamic_pointer_cast<TextSnap>(snap->CreateNext(changes, -1));
}

int32_t Position(const std::shared_ptr<TextSnap>& from, int32_t p, const std::shared_ptr<TextSnap>& to, bool stick,
                 bool lose) {
    return Ops::TrackPosition(TextSnapPosition(from, p), to.get(), stick, lose);
}

Span SpanOn(const std::shared_ptr<TextSnap>& from, Span s, const ITextSnap* to, bool stick, bool lose) {
    return Ops::TrackSpan(TextSnapSpan(from, s), to, stick, lose);
}

TEST(TextSnapTrackingTest, PositionRule) {
    // Replace [4..7) by five characters (forward: delta 2).
    const Ops::Change c{2, 4, 3};
    struct Case {
        int32_t p;
        bool stick, lose;
        int32_t expected;
    };
    const Case cases[] = {
        {3, false, false, 3}, {8, true, true, 10}, {7, true, true, 9},   // before, after, at the end
        {4, true, true, 4},   {4, false, true, 9},                       // at the start: not lost
        {5, true, true, -1},  {5, true, false, 4}, {5, false, false, 9}, // inside
    };
    for (const auto& k : cases)
        EXPECT_EQ(Ops::ApplyChange(k.p, c, k.stick, k.lose), k.expected) << k.p << k.stick << k.lose;
    // An insertion at p: before the inserted text when sticking to the start.
    const Ops::Change insert{2, 2, 0};
    EXPECT_EQ(Ops::ApplyChange(2, insert, true, true), 2);
    EXPECT_EQ(Ops::ApplyChange(2, insert, false, true), 4);
    // No growth: nothing moves, even inside.
    EXPECT_EQ(Ops::ApplyChange(5, Ops::Change{0, 4, 3}, true, true), 5);
}

TEST(TextSnapTrackingTest, EditsOfSingleChanges) {
    auto hello = std::make_shared<TextSnap>(nullptr, u"hello", 1);
    auto hey = Edit(hello, {TextSnapChange(Span(1, 3), u"EY")});
    ASSERT_EQ(hey->Text(), u"hEYo");
    for (bool stick : {true, false})
        EXPECT_EQ(Position(hello, 4, hey, stick, false), 3);

    auto abcd = std::make_shared<TextSnap>(nullptr, u"abcd", 1);
    auto ins = Edit(abcd, {TextSnapChange(Span(2, 0), u"xx")});
    EXPECT_EQ(Position(abcd, 2, ins, true, false), 2);
    EXPECT_EQ(Position(abcd, 2, ins, false, false), 4);
    EXPECT_EQ(SpanOn(abcd, Span(2, 1), ins.get(), true, false), Span(2, 3));
    EXPECT_EQ(SpanOn(abcd, Span(2, 1), ins.get(), false, false), Span(4, 1));

    auto abcdefg = std::make_shared<TextSnap>(nullptr, u"abcdefg", 1);
    auto del = Edit(abcdefg, {TextSnapChange(Span(1, 4), u"")});
    ASSERT_EQ(del->Text(), u"afg");
    EXPECT_EQ(SpanOn(abcdefg, Span(2, 2), del.get(), true, false), Span::Invalid());
    EXPECT_EQ(Position(abcdefg, 3, del, true, true), -1);
    EXPECT_EQ(Position(abcdefg, 3, del, true, false), 1);
    // Not sticking to the start: the end of what replaced the range, inside
    // the new text (the start of the old range's end would be 5 > 3).
    EXPECT_EQ(Position(abcdefg, 3, del, false, false), 1);
    EXPECT_EQ(Position(hello, 2, hey, false, false), 3);
    EXPECT_EQ(Position(hey, 2, hello, false, false), 4); // and back to the end of "ell"
}

TEST(TextSnapTrackingTest, SpanRule) {
    auto text = std::make_shared<TextSnap>(nullptr, u"0123456789", 1);
    auto next = Edit(text, {TextSnapChange(Span(4, 2), u"abcd")}); // 0123abcd6789
    struct Case {
        Span span;
        bool stick;
        Span expected;
    };
    const Case cases[] = {
        {Span(0, 3), true, Span(0, 3)},      // before
        {Span(0, 4), false, Span(0, 4)},     // touching the start
        {Span(7, 2), true, Span(9, 2)},      // after
        {Span(6, 2), true, Span(8, 2)},      // touching the end
        {Span(5, 1), true, Span::Invalid()}, // inside, starting after the change
        {Span(2, 6), true, Span(2, 8)},      // around it
        {Span(4, 2), true, Span(4, 4)},      // exactly the replaced range
        {Span(4, 1), true, Span(4, 0)},      // the start of the range: end lost inside
        {Span(3, 2), false, Span(3, 0)},     // the end lost inside, the start kept
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpanOn(text, c.span, next.get(), c.stick, true), c.expected)
            << c.span.ToUtf8String() << " stick " << c.stick;
}

TEST(TextSnapTrackingTest, ChainsForwardAndBack) {
    auto v1 = std::make_shared<TextSnap>(nullptr, u"abcdef", 1);
    auto v2 = Edit(v1, {TextSnapChange(Span(0, 0), u"12")}); // 12abcdef
    auto v3 = Edit(v2, {TextSnapChange(Span(1, 3), u"")});   // 1cdef: removes "2ab"
    auto v4 = Edit(v3, {TextSnapChange(Span(5, 0), u"!")});  // 1cdef!
    // 'd' at 3 on v1 is at 5 on v2, 2 on v3 and v4.
    EXPECT_EQ(Position(v1, 3, v4, true, false), 2);
    EXPECT_EQ(Position(v4, 2, v1, true, false), 3);
    // Back from v3 to v1 undoes v2's edit first: position 1 (between '1' and
    // 'c') goes to 4 on v2 (between 'b' and 'c') and then to 2 on v1.
    EXPECT_EQ(Position(v3, 1, v2, false, false), 4);
    EXPECT_EQ(Position(v3, 1, v1, false, false), 2);
    // Into v2's removal: lost, or to its start.
    EXPECT_EQ(Position(v2, 3, v3, true, true), -1);
    EXPECT_EQ(Position(v2, 3, v3, true, false), 1);
    // A missing target means the newest snapshot, for spans only.
    EXPECT_EQ(SpanOn(v1, Span(3, 2), nullptr, true, false), Span(2, 2));
    EXPECT_EQ(FailureParam([&] { Ops::TrackPosition(TextSnapPosition(v1, 0), nullptr, true, false); }), "target");
    // The same snapshot, and a snapshot off the chain, leave the value as it is.
    EXPECT_EQ(Position(v2, 7, v2, true, true), 7);
    auto other = std::make_shared<ReadOnlyTextSnap>(u"abcdef");
    EXPECT_EQ(Ops::TrackPosition(TextSnapPosition(other, 4), v3.get(), true, false), 4);
}

TEST(TextSnapTrackingTest, PositionAndSpanArguments) {
    auto snap = std::make_shared<TextSnap>(nullptr, u"abc", 0);
    EXPECT_EQ(FailureParam([] { TextSnapPosition(nullptr, 0); }), "snapshot");
    EXPECT_EQ(FailureParam([&] { TextSnapPosition(snap, -1); }), "position");
    EXPECT_EQ(FailureParam([&] { TextSnapPosition(snap, 4); }), "position");
    EXPECT_EQ(TextSnapPosition(snap, 3).Position(), 3);
    EXPECT_EQ(FailureParam([] { TextSnapSpan(nullptr, Span(0, 0)); }), "snapshot");
    EXPECT_EQ(FailureParam([&] { TextSnapSpan(snap, Span::Invalid()); }), "span{Length}");
    EXPECT_EQ(FailureParam([&] { TextSnapSpan(snap, Span(2, 2)); }), "span{End}");
    EXPECT_EQ(FailureParam([&] { TextSnapSpan(snap, Span(0x7FFFFFFF, 1)); }), "span{End}");
    EXPECT_EQ(TextSnapSpan(snap, Span(1, 2)).Span(), Span(1, 2));
    auto readOnly = std::make_shared<ReadOnlyTextSnap>(u"abc");
    EXPECT_EQ(FailureParam([&] { TextSnapPosition(readOnly, 4); }), "position");
    EXPECT_EQ(FailureParam([&] { TextSnapSpan(readOnly, Span(3, 1)); }), "span{End}");
}

// A model of the same edits in which every character carries an identity, so
// that where a character went is known without the tracking rules.
struct Model {
    std::vector<std::shared_ptr<TextSnap>> snaps;
    std::vector<std::vector<int>> ids;                // per snapshot, the identity of each character
    std::vector<std::unordered_map<int, int32_t>> at; // per snapshot, identity to index

    void Add(std::shared_ptr<TextSnap> snap, std::vector<int> idsOfSnap) {
        std::unordered_map<int, int32_t> index;
        for (std::size_t i = 0; i < idsOfSnap.size(); ++i)
            index[idsOfSnap[i]] = static_cast<int32_t>(i);
        snaps.push_back(std::move(snap));
        ids.push_back(std::move(idsOfSnap));
        at.push_back(std::move(index));
    }

    int32_t IndexOf(std::size_t snap, int id) const {
        auto it = at[snap].find(id);
        return it == at[snap].end() ? -1 : it->second;
    }

    // The position p of snapshot x on snapshot y, when its neighbours survive
    // and stay adjacent on every snapshot between; -2 when the edits touch it.
    int32_t Clear(std::size_t x, int32_t p, std::size_t y) const {
        const auto& from = ids[x];
        std::size_t lo = std::min(x, y), hi = std::max(x, y);
        int32_t result = -2;
        for (std::size_t s = lo; s <= hi; ++s) {
            auto n = static_cast<int32_t>(ids[s].size());
            int32_t left = p > 0 ? IndexOf(s, from[p - 1]) : -1;
            int32_t right = p < static_cast<int32_t>(from.size()) ? IndexOf(s, from[p]) : n;
            if ((p > 0 && left < 0) || right < 0 || right != left + 1)
                return -2;
            if (s == y)
                result = right;
        }
        return result;
    }
};

TEST(TextSnapTrackingTest, RandomChainsMatchWhereTheCharactersWent) {
    std::mt19937 rng(20261221);
    auto uniform = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    int checkedExactly = 0;
    for (int round = 0; round < 20; ++round) {
        Model model;
        int nextId = 0;
        std::u16string text;
        std::vector<int> ids;
        for (int i = 0; i < uniform(0, 60); ++i) {
            text.push_back(static_cast<char16_t>(u'a' + uniform(0, 25)));
            ids.push_back(nextId++);
        }
        model.Add(std::make_shared<TextSnap>(nullptr, text, 1), ids);
        for (int step = 0; step < 25; ++step) {
            const auto n = static_cast<int32_t>(text.size());
            // Up to three changes that do not overlap, handed over in any order.
            std::vector<int32_t> cuts;
            int changes = uniform(1, 3);
            for (int k = 0; k < 2 * changes; ++k)
                cuts.push_back(uniform(0, n));
            std::sort(cuts.begin(), cuts.end());
            std::vector<TextSnapChange> edit;
            std::u16string newText;
            std::vector<int> newIds;
            int32_t copied = 0, lastStart = -1;
            for (int k = 0; k < changes; ++k) {
                int32_t start = cuts[2 * k], end = cuts[2 * k + 1];
                // Two changes at one start would apply in the shuffled order.
                if (start < copied || start == lastStart)
                    continue;
                lastStart = start;
                std::u16string insert(static_cast<std::size_t>(uniform(0, 6)), u'#');
                for (auto& ch : insert)
                    ch = static_cast<char16_t>(u'A' + uniform(0, 25));
                edit.emplace_back(Span::FromBounds(start, end), insert);
                newText.append(text, copied, start - copied);
                newIds.insert(newIds.end(), ids.begin() + copied, ids.begin() + start);
                newText += insert;
                for (std::size_t i = 0; i < insert.size(); ++i)
                    newIds.push_back(nextId++);
                copied = end;
            }
            newText.append(text, copied);
            newIds.insert(newIds.end(), ids.begin() + copied, ids.end());
            std::shuffle(edit.begin(), edit.end(), rng);
            auto next = Edit(model.snaps.back(), edit);
            ASSERT_EQ(next->Text(), newText);
            text = newText;
            ids = newIds;
            model.Add(next, ids);
        }

        for (int probe = 0; probe < 60; ++probe) {
            auto x = static_cast<std::size_t>(uniform(0, static_cast<int32_t>(model.snaps.size()) - 1));
            auto y = static_cast<std::size_t>(uniform(0, static_cast<int32_t>(model.snaps.size()) - 1));
            const auto& from = model.snaps[x];
            const auto& to = model.snaps[y];
            const int32_t nx = from->TextLength(), ny = to->TextLength();
            for (int32_t p = 0; p <= nx; ++p) {
                int32_t expected = model.Clear(x, p, y);
                for (bool stick : {true, false}) {
                    for (bool lose : {true, false}) {
                        int32_t got = Position(from, p, to, stick, lose);
                        if (expected >= 0) {
                            ASSERT_EQ(got, expected) << "round " << round << " " << x << "->" << y << " p " << p;
                            ++checkedExactly;
                        } else {
                            ASSERT_GE(got, lose ? -1 : 0) << x << "->" << y << " p " << p;
                            ASSERT_LE(got, ny) << x << "->" << y << " p " << p;
                        }
                    }
                }
                // Clear positions come back to where they started.
                if (expected >= 0) {
                    ASSERT_EQ(Position(to, expected, from, true, true), p);
                }
            }
            // Spans whose both edges are clear map to the span between the
            // edges' characters; any span stays inside the target text.
            for (int k = 0; k < 20; ++k) {
                int32_t a = uniform(0, nx), b = uniform(a, nx);
                int32_t ea = model.Clear(x, a, y), eb = model.Clear(x, b, y);
                for (bool stick : {true, false}) {
                    Span got = SpanOn(from, Span::FromBounds(a, b), to.get(), stick, false);
                    if (ea >= 0 && eb >= 0 && ea <= eb) {
                        ASSERT_EQ(got, Span::FromBounds(ea, eb)) << x << "->" << y << " [" << a << "," << b << ")";
                    } else if (got.IsValid()) {
                        ASSERT_LE(got.End(), ny);
                    }
                }
            }
        }
        // The newest snapshot is the default target.
        auto newest = model.snaps.back();
        Span all = Span(0, model.snaps.front()->TextLength());
        EXPECT_EQ(SpanOn(model.snaps.front(), all, nullptr, true, false),
                  SpanOn(model.snaps.front(), all, newest.get(), true, false));
    }
    EXPECT_GT(checkedExactly, 1000);
}

} // namespace
