#include "text/ReadEpochs.h"

#include "text/Exceptions.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace quorvale::text {

namespace {

/// The calling thread's slot, taken on its first read and given back when
/// the thread ends.
struct ThreadSlot {
    ReadEpochs::Slot* Slot = nullptr;
    int32_t Depth = 0;
    // What the outermost scope keeps for the pointers it was lent.
    std::vector<std::shared_ptr<const void>> Kept;
    ~ThreadSlot() {
        if (Slot)
            Slot->Taken.store(false, std::memory_order_release);
        Slot = nullptr;
    }
};
thread_local ThreadSlot threadSlot;

} // namespace

ReadEpochs& ReadEpochs::Instance() {
    // Never destroyed: threads may read while the process ends.
    static ReadEpochs* instance = new ReadEpochs();
    return *instance;
}

ReadEpochs::Slot& ReadEpochs::TakeSlot() {
    std::lock_guard lock(slotsLock_);
    Block* block = &head_;
    for (;;) {
        for (Slot& slot : block->Slots) {
            bool free = false;
            if (slot.Taken.compare_exchange_strong(free, true, std::memory_order_acq_rel))
                return slot;
        }
        Block* next = block->Next.load(std::memory_order_acquire);
        if (!next) {
            // Blocks live as long as the process: a scan may be walking them.
            auto made = std::make_unique<Block>();
            made->Slots[0].Taken.store(true, std::memory_order_relaxed);
            next = made.release();
            block->Next.store(next, std::memory_order_release);
            return next->Slots[0];
        }
        block = next;
    }
}

ReadEpochs::ReadScope::ReadScope() {
    ThreadSlot& mine = threadSlot;
    if (mine.Depth++ > 0)
        return;
    ReadEpochs& epochs = Instance();
    if (!mine.Slot)
        mine.Slot = &epochs.TakeSlot();
    mine.Slot->Epoch.store(epochs.epoch_.load(std::memory_order_acquire), std::memory_order_relaxed);
    // The mark is visible before any pointer this scope loads.
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

ReadEpochs::ReadScope::~ReadScope() {
    ThreadSlot& mine = threadSlot;
    if (--mine.Depth > 0)
        return;
    mine.Slot->Epoch.store(0, std::memory_order_release);
    if (!mine.Kept.empty()) {
        // Released off the list: a kept value's destructor may read (and
        // keep) again.
        std::vector<std::shared_ptr<const void>> kept;
        kept.swap(mine.Kept);
    }
}

void ReadEpochs::KeepWhileReading(std::shared_ptr<const void> value) {
    ExpectReading();
    if (value)
        threadSlot.Kept.push_back(std::move(value));
}

bool ReadEpochs::Reading() noexcept {
    return threadSlot.Depth > 0;
}

void ReadEpochs::ExpectReading() {
    if (threadSlot.Depth == 0)
        throw InvalidOperationException("A value can be lent only inside a read scope.");
}

uint64_t ReadEpochs::OldestReader() const {
    uint64_t oldest = std::numeric_limits<uint64_t>::max();
    for (const Block* block = &head_; block; block = block->Next.load(std::memory_order_acquire))
        for (const Slot& slot : block->Slots)
            if (const uint64_t epoch = slot.Epoch.load(std::memory_order_acquire); epoch != 0)
                oldest = std::min(oldest, epoch);
    return oldest;
}

void ReadEpochs::Retire(std::function<void()> garbage) {
    // The caller unlinked the garbage before this point; a reader that sees
    // the new epoch sees the unlinking too.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const uint64_t epoch = epoch_.fetch_add(1, std::memory_order_acq_rel);
    {
        std::lock_guard lock(retiredLock_);
        retired_.push_back(Retired{epoch, std::move(garbage)});
    }
    Collect();
}

std::size_t ReadEpochs::Collect() {
    std::vector<Retired> safe;
    std::size_t left;
    {
        std::lock_guard lock(retiredLock_);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        // A reader marked with an epoch above a retirement's entered after it
        // and cannot hold what it freed.
        const uint64_t oldest = OldestReader();
        auto kept =
            std::partition(retired_.begin(), retired_.end(), [oldest](const Retired& r) { return r.Epoch >= oldest; });
        safe.assign(std::make_move_iterator(kept), std::make_move_iterator(retired_.end()));
        retired_.erase(kept, retired_.end());
        left = retired_.size();
    }
    // Freed outside the lock: a value's destructor may retire more.
    for (Retired& r : safe)
        r.Free();
    return left;
}

} // namespace quorvale::text
