// Many threads borrow and give back at once: no object may be lent to two
// borrowers, every borrower sees a reset object, and nothing leaks.
#include "text/ListObjectPool.h"
#include "text/ObjectPool.h"
#include "text/doccomments/ListPool.h"
#include "text/doccomments/ObjectPoolsExtensions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using quorvale::php::doccomments::ListPool;
using quorvale::php::syntax::ListObjectPool;
using quorvale::php::syntax::ObjectPool;

namespace {

constexpr int Threads = 8;
constexpr int Rounds = 20000;

struct Borrowed {
    explicit Borrowed(std::atomic<int>& alive) : alive(alive) { alive.fetch_add(1); }
    ~Borrowed() { alive.fetch_sub(1); }
    std::atomic<int>& alive;
    // True while a borrower holds the object. It is atomic because two threads would set it at
    // once if the pool lent the object twice.
    std::atomic<bool> lent{false};
    int value = 0; // plain on purpose: only its borrower may touch it
};

// Calls body(t) on each thread with t from 0 to Threads - 1 and returns when all have finished.
// The threads wait for go, so that they start together instead of one finishing before the next
// exists. They use go and body by reference, which holds because the joins come before the return.
template <class Body>
void RunThreads(Body body) {
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            while (!go.load(std::memory_order_acquire))
                std::this_thread::yield();
            body(t);
        });
    }
    go.store(true, std::memory_order_release);
    for (auto& thread : threads)
        thread.join();
}

TEST(PoolsConcurrencyTest, NoObjectIsLentTwiceAndNoneLeaks) {
    std::atomic<int> alive{0};
    std::atomic<int> doubleLends{0};
    std::atomic<int> dirty{0};
    {
        // Fewer slots than threads, so slots are fought over and returns overflow.
        ObjectPool<Borrowed> pool([&] { return std::make_unique<Borrowed>(alive); }, 3,
                                  [](Borrowed& b) { b.value = 0; });
        RunThreads([&](int t) {
            for (int i = 0; i < Rounds; ++i) {
                auto first = pool.Allocate();
                // Each third round holds two objects at once, so eight threads can have up to 16
                // out against three slots.
                auto second = (i % 3 == 0) ? pool.Allocate() : nullptr;
                for (Borrowed* b : {first.get(), second.get()}) {
                    if (b == nullptr)
                        continue;
                    // exchange returns the old value in one step, so true means that another
                    // borrower still holds this object.
                    if (b->lent.exchange(true))
                        doubleLends.fetch_add(1);
                    if (b->value != 0)
                        dirty.fetch_add(1);
                    // Adding 1 keeps the mark of thread 0 different from the reset value 0.
                    b->value = t + 1;
                }
                // The flag must be cleared before Free: from then on another thread may borrow the
                // object, and clearing it later would wipe that borrower's mark or touch a
                // destroyed object.
                for (auto* held : {&second, &first}) {
                    if (*held) {
                        (*held)->lent.store(false);
                        pool.Free(std::move(*held));
                    }
                }
            }
        });
        // All borrowers have returned their objects by now, so just those kept in the slots may
        // remain. The count is read again after the block, when the pool itself is gone.
        EXPECT_LE(alive.load(), pool.Size());
    }
    EXPECT_EQ(doubleLends.load(), 0);
    EXPECT_EQ(dirty.load(), 0) << "a borrower saw a value another thread wrote before the reset";
    EXPECT_EQ(alive.load(), 0) << "racing returns lost an object without freeing it";
}

struct Tagged {
    int thread;
    int round;
};

TEST(PoolsConcurrencyTest, StaticListPoolsAndScopes) {
    std::atomic<int> failures{0};
    RunThreads([&](int t) {
        for (int i = 0; i < Rounds / 4; ++i) {
            std::vector<Tagged>* list = nullptr;
            // Scoped points list at a pooled list, and the named scope keeps it borrowed until the
            // round ends.
            auto scope = ListPool<Tagged>::Scoped(list);
            if (!list->empty())
                failures.fetch_add(1);
            for (int k = 0; k < 4; ++k)
                list->push_back({t, i});
            // Takes the same data through the second static pool while the first list is still
            // borrowed.
            auto pooled = ListObjectPool<Tagged>::Allocate();
            pooled->assign(list->begin(), list->end());
            auto array = ListObjectPool<Tagged>::GetArrayAndFree(std::move(pooled));
            for (const auto& item : array) {
                // Another thread's number or an older round would show that a list was shared or
                // came back with old elements.
                if (item.thread != t || item.round != i)
                    failures.fetch_add(1);
            }
        }
    });
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
