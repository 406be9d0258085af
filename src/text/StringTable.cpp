#include "text/StringTable.h"

#include "text/Hash.h"

#include <chrono>
#include <cstring>

namespace quorvale::php::syntax {

namespace {

using text::SharedString;

int32_t TickCount() noexcept {
    auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<int32_t>(static_cast<uint32_t>(ms.count()));
}

// A shared entry's word: the string's address in the low 48 bits and, above
// them, the number of readers holding it for a comparison right now.
constexpr int PointerBits = 48;
constexpr uint64_t PointerMask = (uint64_t{1} << PointerBits) - 1;
constexpr uint64_t OneReader = uint64_t{1} << PointerBits;
constexpr int MaxProbes = 16;
// Above the most readers one entry can count (16 bits).
constexpr uint32_t EvictionBias = uint32_t{1} << 20;

struct SharedEntry {
    std::atomic<int32_t> hashCode{0};
    std::atomic<uint64_t> text{0};
};

// Never destroyed (all members are trivially destructible): strings still in
// it at exit stay reachable rather than being freed under late readers.
struct SharedTable {
    std::array<SharedEntry, 256> entries;
    std::atomic<uint32_t> counter{static_cast<uint32_t>(TickCount())};
};

SharedTable& Shared() {
    static SharedTable table;
    return table;
}

uint32_t HomeIndex(int32_t hash) noexcept {
    auto h = static_cast<uint32_t>(hash);
    return (h ^ (h >> 8)) & 0xFF;
}

} // namespace

StringTable::StringTable(Key, ObjectPool<StringTable>* pool) : localCounter_(TickCount()), pool_(pool) {}

ObjectPool<StringTable>& StringTable::Pool() {
    static ObjectPool<StringTable> pool([] { return std::make_unique<StringTable>(Key{}, &Pool()); },
                                        PoolSizeForProcessors());
    return pool;
}

StringTable::Handle StringTable::Allocate() {
    return Handle(Pool().Allocate().release());
}

void StringTable::Releaser::operator()(StringTable* table) const noexcept {
    table->pool_->Free(std::unique_ptr<StringTable>(table));
}

SharedString StringTable::Add(std::u16string_view text) {
    if (text.empty())
        return SharedString::EmptyString();
    int32_t hash = Hash::GetFNVHashCode(text);
    Entry& local = localTable_[static_cast<uint32_t>(hash) & 0xFF];
    if (!local.Text.IsNull() && local.HashCode == hash && local.Text.View() == text)
        return local.Text;
    SharedString found = FindShared(text, hash);
    if (found.IsNull()) {
        found = SharedString::Make(text);
        InsertShared(found, hash, &localCounter_);
    }
    local.HashCode = hash;
    local.Text = found;
    return found;
}

SharedString StringTable::AddShared(std::u16string_view text) {
    int32_t hash = Hash::GetFNVHashCode(text);
    SharedString found = FindShared(text, hash);
    if (!found.IsNull())
        return found;
    SharedString made = SharedString::Make(text);
    InsertShared(made, hash, nullptr);
    return made;
}

SharedString StringTable::FindShared(std::u16string_view text, int32_t hash) {
    using Rep = SharedString::Rep;
    SharedTable& table = Shared();
    uint32_t index = HomeIndex(hash);
    for (int probe = 1; probe <= MaxProbes; ++probe) {
        SharedEntry& entry = table.entries[index];
        // Entries are never cleared, so an empty one ends the chain.
        if (entry.text.load(std::memory_order_acquire) == 0)
            return {};
        if (entry.hashCode.load(std::memory_order_relaxed) == hash) {
            // Hold the string while comparing it: an eviction cannot free it
            // under us, it adds our hold to the string's own count instead.
            uint64_t word = entry.text.fetch_add(OneReader, std::memory_order_acquire);
            Rep* rep = reinterpret_cast<Rep*>(word & PointerMask);
            SharedString result;
            if (static_cast<std::size_t>(rep->length) == text.size() &&
                std::memcmp(rep->Chars(), text.data(), text.size() * sizeof(char16_t)) == 0) {
                SharedString::Retain(rep);
                result = SharedString(rep);
            }
            // Acquire: when the entry was replaced, what other readers did
            // before the replacement must be ordered before a free by us.
            uint64_t current = entry.text.load(std::memory_order_acquire);
            bool released = false;
            while ((current & PointerMask) == (word & PointerMask)) {
                if (entry.text.compare_exchange_weak(current, current - OneReader, std::memory_order_release,
                                                     std::memory_order_acquire)) {
                    released = true;
                    break;
                }
            }
            if (!released)
                SharedString::Release(rep); // evicted meanwhile: our hold is now part of its count
            if (!result.IsNull())
                return result;
        }
        index = (index + static_cast<uint32_t>(probe)) & 0xFF;
    }
    return {};
}

void StringTable::AdjustCount(text::SharedString::Rep* rep, uint32_t delta) noexcept {
    uint32_t before = rep->refs.fetch_add(delta, std::memory_order_acq_rel);
    if (before + delta == 0)
        SharedString::Destroy(rep);
}

void StringTable::InsertShared(const SharedString& text, int32_t hash, int32_t* localCounter) {
    using Rep = SharedString::Rep;
    Rep* rep = text.rep_;
    auto word = reinterpret_cast<uint64_t>(rep);
    // An address that does not fit the packed word is simply not shared.
    if (rep == nullptr || (word & ~PointerMask) != 0)
        return;
    SharedTable& table = Shared();
    const uint32_t home = HomeIndex(hash);
    uint32_t index = home;
    for (int probe = 1; probe <= MaxProbes; ++probe) {
        SharedEntry& entry = table.entries[index];
        if (entry.text.load(std::memory_order_relaxed) == 0) {
            // The hash first, the string last (release): a reader that sees
            // a stale hash only compares and moves on.
            entry.hashCode.store(hash, std::memory_order_relaxed);
            SharedString::Retain(rep); // the table's own hold
            uint64_t expected = 0;
            if (entry.text.compare_exchange_strong(expected, word, std::memory_order_release,
                                                   std::memory_order_relaxed))
                return;
            SharedString::Release(rep); // taken by another writer meanwhile
        }
        index = (index + static_cast<uint32_t>(probe)) & 0xFF;
    }

    uint32_t r;
    if (localCounter) {
        r = static_cast<uint32_t>(*localCounter);
        *localCounter = static_cast<int32_t>(r + 1);
    } else {
        r = table.counter.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    uint32_t k = r & 15;
    SharedEntry& victim = table.entries[(home + (k * k + k) / 2) & 0xFF];

    // Hold the victim like a reader, and lift its count by a bias larger than
    // any number of readers: once the entry is replaced, its readers drop the
    // holds handed over to them before this writer has added those holds, and
    // the bias keeps the count from reaching zero in between.
    uint64_t current = victim.text.fetch_add(OneReader, std::memory_order_acquire) + OneReader;
    Rep* oldRep = reinterpret_cast<Rep*>(current & PointerMask);
    const bool mortal = !(oldRep->refs.load(std::memory_order_relaxed) & SharedString::Immortal);
    if (mortal)
        oldRep->refs.fetch_add(EvictionBias, std::memory_order_relaxed);
    victim.hashCode.store(hash, std::memory_order_relaxed);
    SharedString::Retain(rep); // the table's hold on the new string
    for (;;) {
        if ((current & PointerMask) != reinterpret_cast<uint64_t>(oldRep)) {
            // Another writer replaced it first and handed our hold over too:
            // give up this insert (the table is lossy) and drop both.
            SharedString::Release(rep);
            if (mortal)
                AdjustCount(oldRep, 0u - (EvictionBias + 1));
            return;
        }
        if (victim.text.compare_exchange_weak(current, word, std::memory_order_acq_rel, std::memory_order_acquire))
            break;
    }
    if (mortal) {
        // Every reader's hold (ours included) becomes a reference; the table's
        // hold, ours and the bias go.
        auto readers = static_cast<uint32_t>(current >> PointerBits);
        AdjustCount(oldRep, readers - 2 - EvictionBias);
    }
}

} // namespace quorvale::php::syntax
