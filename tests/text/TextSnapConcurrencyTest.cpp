#include "text/TextSnap.h"
#include "text/TextSnapSpanOperations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using quorvale::php::syntax::Span;
using namespace quorvale::text::snapshot;
using namespace quorvale::text::tracking;

namespace {

// One thread edits while others track from the oldest snapshot to whatever
// is newest at that moment: each reader sees a consistent chain.
TEST(TextSnapConcurrencyTest, ReadersFollowAChainThatGrows) {
    auto first = std::make_shared<TextSnap>(nullptr, u"[x]", 0);
    std::atomic<bool> done{false};
    constexpr int kEdits = 2000;

    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            const TextSnapSpan x(first, Span(1, 1));
            int reads = 0;
            while (!done.load(std::memory_order_acquire) || reads == 0) {
                // Every edit inserts one character before "[x]", so the
                // span moves by the number of snapshots passed.
                int passed = 0;
                for (auto s = first->Next(); s; s = s->Next())
                    ++passed;
                Span got = TextSnapSpanOperations::TrackSpan(x, nullptr, true, false);
                if (got.Length() != 1 || got.Start() < 1 + passed || got.Start() > 1 + kEdits)
                    ADD_FAILURE() << got.ToUtf8String() << " after " << passed;
                ++reads;
            }
        });
    }
    std::shared_ptr<ITextSnap> current = first;
    for (int i = 0; i < kEdits; ++i) {
        const TextSnapChange edit[] = {TextSnapChange(Span(0, 0), u"-")};
        current = current->CreateNext(edit, -1);
    }
    done.store(true, std::memory_order_release);
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(TextSnapSpanOperations::TrackSpan(TextSnapSpan(first, Span(1, 1)), nullptr, true, false),
              Span(1 + kEdits, 1));
}

// A snapshot made by edits joins its pieces on the first `Text()`: threads
// that ask at once get one string, equal to the text read piece by piece.
TEST(TextSnapConcurrencyTest, ThreadsJoiningOneSnapshotGetOneText) {
    std::u16string model(5 * 4096, u'a');
    for (std::size_t i = 0; i < model.size(); i += 97)
        model[i] = u'\n';
    for (int round = 0; round < 50; ++round) {
        auto first = std::make_shared<TextSnap>(nullptr, model, 0);
        const TextSnapChange edit[] = {TextSnapChange(Span(4096 + round, 3), u"xy")};
        auto next = std::dynamic_pointer_cast<TextSnap>(first->CreateNext(edit, -1));
        ASSERT_EQ(next->Chars().Contiguous(), nullptr);
        const std::u16string expected = next->CopyText();
        std::atomic<int> ready{0};
        std::vector<const std::u16string*> seen(4, nullptr);
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < seen.size(); ++t) {
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                while (ready.load() < static_cast<int>(seen.size()))
                    std::this_thread::yield();
                const std::u16string& text = next->Text();
                if (text != expected || next->At(4096 + round) != u'x')
                    ADD_FAILURE() << "round " << round;
                seen[t] = &text;
            });
        }
        for (auto& t : threads)
            t.join();
        for (const std::u16string* text : seen)
            EXPECT_EQ(text, seen.front()) << "round " << round;
    }
}

} // namespace
