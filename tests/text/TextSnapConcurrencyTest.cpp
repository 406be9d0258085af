#include "text/TextSnap.h"
#include "text/TextSnapSpanOperations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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

} // namespace
