/*
 * Tests text snapshots from construction and line lookup to long edit chains. `CreateNext` makes a
 * new snapshot and records on the old one the changes that lead there, in the old text's
 * coordinates; tracking then carries positions along those records in either direction. Ownership
 * is the other theme: an old snapshot keeps the changes but not the newer texts, and steps to
 * versions that nobody holds are merged. Weak pointers and a second chain with every version held
 * serve to check this. Rejected arguments are compared by parameter name through `FailureParam`.
 */
#include "text/TextSnap.h"

#include "text/Exceptions.h"
#include "text/PositionExtensions.h"
#include "text/ReadOnlyTextSnap.h"
#include "text/TextSnapOperations.h"
#include "text/TextSnapSpanOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "text/FailureParam.h"

using quorvale::ArgumentException;
using quorvale::ArgumentOutOfRangeException;
using quorvale::NotSupportedException;
using quorvale::php::syntax::Span;
using quorvale::testing::FailureParam;
using quorvale::text::PositionExtensions;
using namespace quorvale::text::snapshot;
using namespace quorvale::text::tracking;

namespace {

// Adds nothing to the owner base; the tests need it just for the identity of its handle.
struct Document : ITextSnapOwner {};

TEST(TextSnapTest, ConstructionAndLineMap) {
    Document doc;
    // The units are a0 b1 CR2 LF3 c4 d5 LF6 x7, eight in all. `Count` gives the line breaks, not
    // the lines: two here for three lines, with CR LF counted as one. Each break ends just past
    // its last unit, at 4 and at 7.
    auto snap = std::make_shared<TextSnap>(&doc, u"ab\r\ncd\nx", 7);
    EXPECT_EQ(snap->Owner(), doc.SnapOwnerHandle().get());
    EXPECT_EQ(snap->Version(), 7);
    EXPECT_EQ(snap->TextLength(), 8);
    EXPECT_EQ(snap->Count(), 2);
    EXPECT_EQ(snap->EndOfLineBreak(0), 4);
    EXPECT_EQ(snap->EndOfLineBreak(1), 7);
    // Starts at a value no line has, so a call that reports success without writing the result
    // would be noticed.
    int32_t line = -1;
    EXPECT_TRUE(snap->TryGetLineAtPosition(5, line));
    EXPECT_EQ(line, 1);
    EXPECT_EQ(snap->Next(), nullptr);
    EXPECT_TRUE(snap->Changes()->empty());

    EXPECT_EQ(FailureParam([] { TextSnap(nullptr, u"", -1); }), "version");
    EXPECT_EQ(TextSnap(nullptr, u"", 0).TextLength(), 0);
    EXPECT_EQ(FailureParam([] { TextSnapChange(Span::Invalid(), u"x"); }), "span");
}

// A snapshot kept after its owner is gone still names its chain, but reaches
// no owner and no newest text through it.
TEST(TextSnapTest, OwnerHandleOutlivesTheOwner) {
    struct Keeping : ITextSnapOwner {
        // Opens the owner's publishing call to the test, which decides when the owner starts to
        // keep a newest snapshot.
        void Keep(const std::shared_ptr<ITextSnap>& latest) { PublishLatestSnapshot(latest); }
    };
    // Held by pointer so that the owner can be destroyed in mid-test while its snapshots live on.
    auto doc = std::make_unique<Keeping>();
    auto first = std::make_shared<TextSnap>(doc.get(), u"abc", 0);
    const TextSnapChange edit[] = {TextSnapChange(Span(1, 1), u"X")};
    std::shared_ptr<ITextSnap> second = first->CreateNext(edit, -1);
    std::shared_ptr<ITextSnap> latest;
    EXPECT_FALSE(first->Owner()->TryGetLatestSnapshot(latest)); // keeps none yet
    doc->Keep(second);
    ASSERT_TRUE(first->Owner()->TryGetLatestSnapshot(latest));
    EXPECT_EQ(latest, second);
    EXPECT_TRUE(first->Owner()->IsLive());

    doc.reset();
    // The handle belongs to the chain: `second` took it over from `first`, and both still return
    // the same one after the owner is gone.
    EXPECT_EQ(first->Owner(), second->Owner());
    EXPECT_FALSE(first->Owner()->IsLive());
    // Not even the newest snapshot, though it is still held here.
    EXPECT_FALSE(first->Owner()->TryGetLatestSnapshot(latest));
    // The variable held `second` until now, so the failed call must have cleared it and not left
    // the earlier result in place.
    EXPECT_EQ(latest, nullptr);
}

TEST(TextSnapTest, CreateNextAppliesSortedChanges) {
    Document doc;
    auto hello = std::make_shared<TextSnap>(&doc, u"hello", 3);
    // Replaces units 1 to 3, "ell", and keeps the h and the o. The version argument -1 asks for
    // the next number, 3 + 1 = 4, whereas an explicit one such as the 10 below is taken as given.
    const TextSnapChange one[] = {TextSnapChange(Span(1, 3), u"EY")};
    auto next = std::dynamic_pointer_cast<TextSnap>(hello->CreateNext(one, -1));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->Text(), u"hEYo");
    EXPECT_EQ(next->Version(), 4);
    EXPECT_EQ(next->Owner(), doc.SnapOwnerHandle().get());
    EXPECT_EQ(hello->Next(), next);
    EXPECT_EQ(*hello->Changes(), std::vector<TextSnapChange>(std::begin(one), std::end(one)));

    // Given out of order; no-op changes are skipped wherever they point.
    auto abc = std::make_shared<TextSnap>(nullptr, u"abcdef", 0);
    // Sorted by start this reads: insert > at 0, replace c at 2, delete ef at 4, insert < at 6.
    // The change at 99 lies far outside the six units, but it removes and inserts nothing, so its
    // position is not checked. It is still stored, which makes five.
    const TextSnapChange several[] = {
        TextSnapChange(Span(4, 2), u""),   TextSnapChange(Span(0, 0), u">"), TextSnapChange(Span(99, 0), u""),
        TextSnapChange(Span(2, 1), u"C!"), TextSnapChange(Span(6, 0), u"<"),
    };
    auto built = std::dynamic_pointer_cast<TextSnap>(abc->CreateNext(several, 10));
    EXPECT_EQ(built->Text(), u">abC!d<");
    EXPECT_EQ(built->Version(), 10);
    const auto& stored = *abc->Changes();
    ASSERT_EQ(stored.size(), 5u);
    for (std::size_t i = 1; i < stored.size(); ++i)
        EXPECT_LE(stored[i - 1].Span().Start(), stored[i].Span().Start());

    // Equal starts keep their given order: both insertions apply.
    auto ins = std::make_shared<TextSnap>(nullptr, u"ab", 0);
    const TextSnapChange twoAtOne[] = {TextSnapChange(Span(1, 0), u"x"), TextSnapChange(Span(1, 0), u"y")};
    EXPECT_EQ(std::dynamic_pointer_cast<TextSnap>(ins->CreateNext(twoAtOne, -1))->Text(), u"axyb");
}

TEST(TextSnapTest, CreateNextWithoutChangesReturnsItself) {
    auto snap = std::make_shared<TextSnap>(nullptr, u"abc", 1);
    const TextSnapChange one[] = {TextSnapChange(Span(0, 1), u"A")};
    auto next = snap->CreateNext(one, -1);
    ASSERT_EQ(snap->Next(), next);
    // With no changes the same snapshot comes back, whatever version is asked for. The call also
    // drops the recorded successor and its changes; `next` is still held here, so the null below
    // does not come from the successor having been freed.
    EXPECT_EQ(snap->CreateNext({}, 5), snap);
    EXPECT_EQ(snap->Next(), nullptr);
    EXPECT_TRUE(snap->Changes()->empty());
}

TEST(TextSnapTest, BadChangesFailAndLeaveTheSnapshot) {
    struct Case {
        const char* name;
        std::vector<TextSnapChange> changes;
    };
    // The text has five units. In the first case the sorted changes cover [1..4) and then start at
    // 3, inside the first. A change at 6 inserts text and so is not the harmless no-op of the
    // earlier test. The last case has an end that does not fit in 32 bits, so a plain signed sum
    // could not be compared with the length.
    const Case cases[] = {
        {"overlap after sorting", {TextSnapChange(Span(3, 1), u"x"), TextSnapChange(Span(1, 3), u"y")}},
        {"the same range twice", {TextSnapChange(Span(1, 1), u"x"), TextSnapChange(Span(1, 1), u"y")}},
        {"ends beyond the text", {TextSnapChange(Span(4, 2), u"x")}},
        {"starts beyond the text", {TextSnapChange(Span(6, 0), u"x")}},
        {"end overflows", {TextSnapChange(Span(0x7FFFFFFF, 1), u"x")}},
    };
    for (const auto& c : cases) {
        // A fresh snapshot per case, so that the checks for an empty change list and no successor
        // show that this very failure left nothing behind.
        auto snap = std::make_shared<TextSnap>(nullptr, u"abcde", 1);
        EXPECT_EQ(FailureParam([&] { snap->CreateNext(c.changes, -1); }), "change") << c.name;
        EXPECT_EQ(snap->Next(), nullptr) << c.name;
        EXPECT_TRUE(snap->Changes()->empty()) << c.name;
    }
    // The highest 32-bit version has no next number, so -1 cannot be resolved and the version is
    // blamed, not the change.
    auto last = std::make_shared<TextSnap>(nullptr, u"a", 0x7FFFFFFF);
    const TextSnapChange one[] = {TextSnapChange(Span(0, 1), u"b")};
    EXPECT_EQ(FailureParam([&] { last->CreateNext(one, -1); }), "version");
    EXPECT_EQ(last->Next(), nullptr);
}

TEST(TextSnapTest, SortedChanges) {
    EXPECT_TRUE(TextSnapOperations::GetSortedChanges({}).empty());
    const TextSnapChange given[] = {TextSnapChange(Span(5, 0), u"c"), TextSnapChange(Span(1, 0), u"a"),
                                    TextSnapChange(Span(5, 0), u"d"), TextSnapChange(Span(3, 1), u"b")};
    // The sort must be stable: c and d both start at 5 and keep their given order, after a at 1
    // and b at 3. Insertions at one point would otherwise swap their texts.
    auto sorted = TextSnapOperations::GetSortedChanges(given);
    std::u16string order;
    for (const auto& c : sorted)
        order += c.NewText();
    EXPECT_EQ(order, u"abcd");
}

TEST(TextSnapTest, LongChainIsReleasedWithoutDeepRecursion) {
    std::weak_ptr<TextSnap> newest;
    {
        auto first = std::make_shared<TextSnap>(nullptr, u"x", 0);
        std::shared_ptr<ITextSnap> current = first;
        // Each edit replaces the single character, so the text stays one unit long however many
        // versions pass. The count is high enough that releasing links by nested destructor calls
        // would risk exhausting the stack.
        for (int i = 0; i < 200000; ++i) {
            const TextSnapChange edit[] = {TextSnapChange(Span(0, 1), i % 2 ? u"x" : u"y")};
            current = current->CreateNext(edit, -1);
        }
        newest = std::dynamic_pointer_cast<TextSnap>(current);
        // Drops the last strong reference to the newest snapshot; `first` is still alive, so the
        // weak pointer shows whether the chain itself holds snapshots.
        current.reset();
        // The oldest snapshot holds the chain of changes, not the snapshots.
        EXPECT_TRUE(newest.expired());
        EXPECT_EQ(TextSnapSpanOperations::TrackSpan(TextSnapSpan(first, Span(0, 1)), nullptr, true, false), Span(0, 1));
    }
}

// A parsed tree holds an old snapshot while typing goes on: the newer texts
// go as the editor lets go of them, and positions still carry over to the
// snapshot the editor holds, through versions no one holds any more.
TEST(TextSnapTest, AnOldSnapshotKeepsTheChangesButNotTheNewerTexts) {
    auto old = std::make_shared<TextSnap>(nullptr, u"<?php $a;", 0);
    std::shared_ptr<ITextSnap> current = old;
    std::weak_ptr<ITextSnap> middle;
    for (int i = 0; i < 50; ++i) {
        // Inserts just after the opening tag, ahead of the variable at 6, so each edit moves the
        // variable by one.
        const TextSnapChange edit[] = {TextSnapChange(Span(5, 0), u"x")};
        current = current->CreateNext(edit, -1);
        if (i == 10)
            middle = current;
    }
    EXPECT_TRUE(middle.expired());
    // The direct successor was let go when `current` moved on, so there is none to return,
    // although the changes that led to it are still reachable.
    EXPECT_EQ(old->Next(), nullptr);
    auto newest = std::dynamic_pointer_cast<TextSnap>(current);
    EXPECT_EQ(newest->Text().substr(0, 58), u"<?php" + std::u16string(50, u'x') + u" $a");
    const TextSnapSpan variable(old, Span(6, 2));
    // Fifty insertions before the variable move it from 6 to 56. The next line tracks from the
    // newest snapshot back to the old one, undoing the same shift without any of the versions in
    // between.
    EXPECT_EQ(TextSnapSpanOperations::TrackSpan(variable, current.get(), true, false), Span(56, 2));
    EXPECT_EQ(TextSnapSpanOperations::TrackSpan(TextSnapSpan(newest, Span(56, 2)), old.get(), true, false), Span(6, 2));
}

// The text `changes` (sorted, in the coordinates of `text`) make of it.
std::u16string Applied(std::u16string text, const std::vector<TextSnapChange>& changes) {
    // Works from the last change to the first, so that a replacement does not shift the offsets of
    // those still to be applied.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it)
        text.replace(static_cast<std::size_t>(it->Span().Start()), static_cast<std::size_t>(it->Span().Length()),
                     it->NewText());
    return text;
}

// An old snapshot held over a typing session (a tree whose text never parses
// again): the versions no one holds leave the chain, so it keeps one step per
// held version, and positions outside the edits carry over as through every
// version.
TEST(TextSnapTest, VersionsNoOneHoldsLeaveTheChain) {
    using Edits = std::vector<std::vector<TextSnapChange>>;
    // Builds one edit per keystroke, moving the caret along. `typed(14, u"count(", 3)` inserts at
    // 14 to 19, then deletes at 19, 18 and 17, which leaves "cou".
    auto typed = [](int32_t at, std::u16string_view text, int backspaces) {
        Edits edits;
        for (char16_t ch : text)
            edits.push_back({TextSnapChange(Span(at++, 0), std::u16string(1, ch))});
        for (int i = 0; i < backspaces; ++i, --at)
            edits.push_back({TextSnapChange(Span(at - 1, 1), u"")});
        return edits;
    };
    // The edits of `b` follow those of `a`, so their positions have to allow for what `a` has done
    // to the text.
    auto joined = [](Edits a, const Edits& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Edits in the coordinates of the text they apply to.
    Edits random;
    {
        // A fixed seed, so a failing sequence can be run again.
        std::mt19937 rng(78);
        auto uniform = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
        // Kept in step with the text, but starting at 40 where the text has 44 units. It therefore
        // stays four below the real length, and the ranges drawn from it fit.
        int32_t length = 40;
        for (int i = 0; i < 300; ++i) {
            int32_t a = uniform(0, length), b = uniform(0, length), c = uniform(0, length), d = uniform(0, length);
            int32_t cuts[] = {a, b, c, d};
            // Four sorted cuts give two ranges in order, the first from cut 0 to 1 and the second
            // from cut 2 to 3. The second is used only if it starts strictly after the first ends,
            // so the two changes neither overlap nor touch.
            std::sort(std::begin(cuts), std::end(cuts));
            std::vector<TextSnapChange> edit{TextSnapChange(Span::FromBounds(cuts[0], cuts[1]), u"xy")};
            if (cuts[2] > cuts[1])
                edit.emplace_back(Span::FromBounds(cuts[2], cuts[3]), std::u16string(uniform(0, 3), u'z'));
            for (const TextSnapChange& change : edit)
                length += static_cast<int32_t>(change.NewText().size()) - change.Span().Length();
            random.push_back(std::move(edit));
        }
    }
    struct Case {
        const char* name;
        Edits edits;
        std::size_t heldAt = 0; // a version held besides the first and the last (0: none)
    };
    const std::u16string start = u"<?php\n$name = strlen('abcdef');\necho $name;\n";
    for (const Case& c : std::vector<Case>{
             {"typing in one place", typed(14, u"count(", 3)},
             {"typing in two places", joined(typed(6, u"$a = 1;\n", 2), typed(30, u"+ 2", 1))},
             {"an edit of many changes, then one over them",
              {{TextSnapChange(Span(1, 2), u"P"), TextSnapChange(Span(10, 0), u"Q"), TextSnapChange(Span(20, 3), u"")},
               {TextSnapChange(Span(0, 15), u"R")}}},
             {"emptied and typed again", joined({{TextSnapChange(Span(0, 44), u"")}}, typed(0, u"<?php\n", 0))},
             {"at the start and the end", joined(typed(0, u"ab", 1), typed(44, u"cd", 2))},
             {"random edits", random},
             {"random edits, one version held", random, 150},
         }) {
        auto old = std::make_shared<TextSnap>(nullptr, start, 0);
        ASSERT_EQ(old->TextLength(), 44) << c.name;
        // The same edits with every version held.
        std::vector<std::shared_ptr<TextSnap>> every{std::make_shared<TextSnap>(nullptr, start, 0)};
        std::shared_ptr<ITextSnap> current = old;
        std::shared_ptr<ITextSnap> held;
        for (std::size_t i = 0; i < c.edits.size(); ++i) {
            current = current->CreateNext(c.edits[i], -1);
            every.push_back(std::dynamic_pointer_cast<TextSnap>(every.back()->CreateNext(c.edits[i], -1)));
            // Holding a version in the middle must keep the chain divided there, giving one step
            // up to it and one after it.
            if (i + 1 == c.heldAt)
                held = current;
        }
        auto newest = std::dynamic_pointer_cast<TextSnap>(current);
        ASSERT_EQ(newest->Text(), every.back()->Text()) << c.name;

        std::vector<std::vector<TextSnapChange>> steps;
        // The number of steps shows the merging: hundreds of edits come down to one, or to two
        // with a version held. Applying the steps in turn must still give the newest text.
        old->WalkChanges(nullptr, [&](const std::vector<TextSnapChange>& changes, bool) { steps.push_back(changes); });
        ASSERT_EQ(steps.size(), held ? 2u : 1u) << c.name;
        std::u16string text = start;
        for (const auto& changes : steps)
            text = Applied(text, changes);
        EXPECT_EQ(text, newest->Text()) << c.name;

        // Positions clear of every edit, in both directions.
        std::vector<TextSnapChange> overall = steps.front();
        // The second step is in the coordinates of the held version. Composing restates both as
        // one list in the coordinates of the first text, which the positions tested below need.
        if (steps.size() == 2)
            overall = TextSnapOperations::Compose(steps[0], steps[1]);
        EXPECT_EQ(Applied(start, overall), newest->Text()) << c.name;
        for (int32_t p = 0; p <= old->TextLength(); ++p) {
            // Positions on the edge of a change count as touched too: for an insertion at 10,
            // position 10 is skipped while 9 and 11 are tested. At an edge the result may depend
            // on how the edits were merged.
            bool clear = std::ranges::none_of(overall, [p](const TextSnapChange& change) {
                return change.Span().Start() <= p && p <= change.Span().End();
            });
            if (!clear)
                continue;
            for (bool stick : {false, true}) {
                const int32_t expected = TextSnapSpanOperations::TrackPosition(TextSnapPosition(every.front(), p),
                                                                               every.back().get(), stick, false);
                const int32_t carried =
                    TextSnapSpanOperations::TrackPosition(TextSnapPosition(old, p), newest.get(), stick, false);
                EXPECT_EQ(carried, expected) << c.name << " at " << p;
                EXPECT_EQ(TextSnapSpanOperations::TrackPosition(TextSnapPosition(newest, carried), old.get(), stick,
                                                                false),
                          p)
                    << c.name << " back from " << carried;
            }
        }
    }
}

TEST(TextSnapTest, ReadOnlySnapshot) {
    std::u16string text;
    for (int i = 0; i < 200; ++i)
        text += u"<?php echo $x;\n";
    // Each line has 15 units with its break, so `Span(15, 14)` below is the second line without
    // it.
    ReadOnlyTextSnap snap(text);
    EXPECT_EQ(snap.Owner(), nullptr);
    EXPECT_EQ(snap.TextLength(), static_cast<int32_t>(text.size()));
    EXPECT_EQ(snap.Count(), 200);
    EXPECT_TRUE(snap.Text().IsCompressed());
    EXPECT_EQ(snap.GetText(Span(15, 14)).View(), u"<?php echo $x;");
    EXPECT_EQ(snap.Text().ToString(), text);
    const TextSnapChange one[] = {TextSnapChange(Span(0, 1), u"x")};
    EXPECT_THROW(snap.CreateNext(one, 1), NotSupportedException);
}

TEST(TextSnapTest, GetSpanClampsCharactersToTheirLines) {
    auto snap = std::make_shared<TextSnap>(nullptr, u"abcd\nef\r\ngh", 0);
    struct Case {
        int32_t l1, c1, l2, c2;
        Span expected;
    };
    const Case cases[] = {
        {0, 100, 0, 100, Span(5, 0)}, // past the end: the line break included, so line 1's start
        {0, 1, 0, 3, Span(1, 2)},     {0, -4, 1, 1, Span(0, 6)},
        {1, 0, 2, 2, Span(5, 6)},     {1, 3, 1, 9, Span(8, 1)}, // between CR and LF, then the end of the break
        {2, 5, 2, 5, Span(11, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PositionExtensions::GetSpan(*snap, c.l1, c.c1, c.l2, c.c2), c.expected)
            << c.l1 << ":" << c.c1 << "-" << c.l2 << ":" << c.c2;
    EXPECT_EQ(FailureParam([&] { PositionExtensions::GetSpan(*snap, 1, 2, 0, 1); }), "length");
    EXPECT_THROW(PositionExtensions::GetSpan(*snap, 0, 0, 3, 0), ArgumentException);
}

} // namespace
