// Reads of shared structures without a lock and without a shared count: a
// reader marks a slot of its own with the current epoch while it reads, and
// a writer hands what it unlinked to `Retire`, which frees it once every
// reader that could still see it has left. Readers write only their own
// slot (one cache line each), so reads from many threads do not contend.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace quorvale::text {

class ReadEpochs {
public:
    /// The process's one instance (slots belong to threads, not to structures).
    static ReadEpochs& Instance();

    /// Marks the calling thread as reading for its lifetime; scopes nest.
    /// Pointers loaded inside stay valid until the outermost scope ends.
    class ReadScope {
    public:
        ReadScope();
        ~ReadScope();
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;
    };

    /// Keeps `value` alive until the calling thread's outermost read scope
    /// ends: a lookup that lends a pointer to something no published
    /// structure holds (a merge made for the caller, a tree parsed again)
    /// keeps it here, so that the pointer is valid as long as the others it
    /// lends. Fails with an invalid-operation error outside a read scope.
    static void KeepWhileReading(std::shared_ptr<const void> value);
    /// Whether the calling thread is inside a read scope.
    static bool Reading() noexcept;
    /// Fails with an invalid-operation error outside a read scope: for
    /// lookups that lend what stays valid only inside one.
    static void ExpectReading();

    /// Frees `garbage` (already unreachable for new readers) once no reader
    /// that entered before this call is left; then frees what earlier calls
    /// retired and has become safe. Any thread may call it; inside a read
    /// scope of its own the garbage waits for a later collection.
    void Retire(std::function<void()> garbage);
    /// Frees what has become safe; returns how many retirements are still held.
    std::size_t Collect();

    struct alignas(64) Slot {
        // 0 while its thread is outside any read scope.
        std::atomic<uint64_t> Epoch{0};
        std::atomic<bool> Taken{false};
    };

private:
    ReadEpochs() = default;
    struct Block {
        static constexpr std::size_t Size = 64;
        Slot Slots[Size];
        std::atomic<Block*> Next{nullptr};
    };
    struct Retired {
        uint64_t Epoch;
        std::function<void()> Free;
    };
    friend class ReadScope;
    Slot& TakeSlot();
    /// The lowest epoch of a reader inside a scope, or UINT64_MAX.
    uint64_t OldestReader() const;

    std::atomic<uint64_t> epoch_{1};
    Block head_;
    std::mutex slotsLock_;
    std::mutex retiredLock_;
    std::vector<Retired> retired_;
};

} // namespace quorvale::text
