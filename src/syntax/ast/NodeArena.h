// The bump arena that owns the nodes of one syntax tree.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorvale::php::syntax::ast {

/// Nodes are allocated by bumping a pointer through blocks and are freed
/// all at once with the arena. Objects that need a destructor (a node holding a
/// shared name, a property bag that grew a list) are registered and destroyed
/// in reverse order of creation; trivially destructible objects cost nothing.
/// Destruction is a flat loop, so the depth of a tree never matters here.
///
/// Used by one thread while the tree is built; afterwards only read.
class NodeArena {
public:
    NodeArena() = default;
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;
    ~NodeArena() {
        std::size_t count = lastChunkUsed_;
        for (DestructorChunk* chunk = lastChunk_; chunk; chunk = chunk->Previous, count = DestructorChunk::Capacity)
            for (std::size_t i = count; i-- > 0;)
                chunk->Entries[i].destroy(chunk->Entries[i].object);
        for (Block& block : blocks_)
            if (block.SizeClass < SizeClasses)
                BlockCache::Give(block.SizeClass, std::move(block.Memory));
    }

    /// Makes a T in the arena; the arena owns it.
    template <class T, class... Args>
    T* New(Args&&... args) {
        void* memory = Allocate(sizeof(T), alignof(T));
        T* object = ::new (memory) T(std::forward<Args>(args)...);
        if constexpr (!std::is_trivially_destructible_v<T>)
            Register({object, [](void* p) { static_cast<T*>(p)->~T(); }});
        return object;
    }

    /// Copies the elements into the arena; an empty range gives an empty span
    /// (the shared empty array: no allocation).
    template <class T>
    std::span<const T> NewArray(std::span<const T> items) {
        if (items.empty())
            return {};
        T* first = static_cast<T*>(Allocate(sizeof(T) * items.size(), alignof(T)));
        for (std::size_t i = 0; i < items.size(); ++i) {
            ::new (first + i) T(items[i]);
            if constexpr (!std::is_trivially_destructible_v<T>)
                Register({first + i, [](void* p) { static_cast<T*>(p)->~T(); }});
        }
        return std::span<const T>(first, items.size());
    }
    template <class T>
    std::span<const T> NewArray(const std::vector<T>& items) {
        return NewArray(std::span<const T>(items));
    }
    template <class T>
    std::span<const T> NewArray(std::initializer_list<T> items) {
        return NewArray(std::span<const T>(items.begin(), items.size()));
    }

    /// Room for `count` elements of a type that needs no destructor, value-
    /// initialised; the caller fills it. Zero gives an empty span.
    template <class T>
    std::span<T> AllocateArray(std::size_t count) {
        static_assert(std::is_trivially_destructible_v<T> && std::is_trivially_default_constructible_v<T>);
        if (count == 0)
            return {};
        T* first = static_cast<T*>(Allocate(sizeof(T) * count, alignof(T)));
        for (std::size_t i = 0; i < count; ++i)
            ::new (first + i) T();
        return std::span<T>(first, count);
    }

    /// Copies a text into the arena; the view lives as long as the arena.
    std::u16string_view CopyString(std::u16string_view text) {
        if (text.empty())
            return {};
        auto* chars = static_cast<char16_t*>(Allocate(text.size() * sizeof(char16_t), alignof(char16_t)));
        std::memcpy(chars, text.data(), text.size() * sizeof(char16_t));
        return std::u16string_view(chars, text.size());
    }

    /// Bytes handed out so far; block slack and the arena's own registrations
    /// are not counted.
    std::size_t BytesAllocated() const noexcept { return allocated_; }
    /// Bytes of the blocks the arena holds, slack included.
    std::size_t BytesReserved() const noexcept { return reserved_; }

    /// Whether `GiveBackTail` can: this process's malloc shrinks a block in
    /// place (glibc does; the sanitisers' and valgrind's allocators move every
    /// block they resize), probed once.
    static bool GivesBackTails() noexcept;

    /// Gives the unused tail of the current block back to malloc, for a tree
    /// that is built: a workspace keeps thousands of trees, and the unused
    /// tails of their last blocks were about a quarter of what they held. Objects keep
    /// their addresses; later allocations take small blocks that grow again.
    /// Does nothing where malloc cannot shrink a block in place.
    void GiveBackTail() noexcept;

private:
    /// Regular blocks double from 8 KiB to 64 KiB, so that the tree of a small
    /// file (most of them) holds little more memory than it uses, and a large
    /// one soon takes big steps.
    static constexpr std::size_t SmallestBlock = 8 * 1024;
    static constexpr uint8_t SizeClasses = 4;
    static constexpr std::size_t BlockSize(uint8_t sizeClass) noexcept { return SmallestBlock << sizeClass; }
    /// The size class of a block made for one large request.
    static constexpr uint8_t Dedicated = SizeClasses;
    /// A tail smaller than this stays: giving it back costs a call for little.
    static constexpr std::size_t MinimumTail = 256;
    /// After a trim, blocks start at this size and double up to the smallest
    /// regular one, so that a few late allocations hold little.
    static constexpr std::size_t FirstBlockAfterTrim = 1024;

    struct FreeMemory {
        void operator()(std::byte* memory) const noexcept { std::free(memory); }
    };
    using BlockMemory = std::unique_ptr<std::byte, FreeMemory>;
    static BlockMemory NewMemory(std::size_t bytes) {
        auto* memory = static_cast<std::byte*>(std::malloc(bytes));
        if (!memory)
            throw std::bad_alloc();
        return BlockMemory(memory);
    }

    struct Block {
        BlockMemory Memory;
        uint8_t SizeClass;
    };

    /// Regular blocks that freed arenas left to their thread, for the next tree
    /// built there. Handing a 64 KiB block back to malloc makes it consolidate
    /// every small free chunk of the heap, which cost more than filling the
    /// block; a thread that parses file after file instead reuses the same few
    /// blocks. The cache is bounded, so an idle thread keeps at most
    /// `Capacity` blocks of each size (about 1.2 MiB).
    class BlockCache {
    public:
        static BlockMemory Take(uint8_t sizeClass) {
            Stock* stock = Local();
            if (!stock || stock->Count[sizeClass] == 0)
                return NewMemory(BlockSize(sizeClass));
            return std::move(stock->Blocks[sizeClass][--stock->Count[sizeClass]]);
        }
        static void Give(uint8_t sizeClass, BlockMemory block) noexcept {
            Stock* stock = Local();
            if (stock && stock->Count[sizeClass] < Capacity[sizeClass])
                stock->Blocks[sizeClass][stock->Count[sizeClass]++] = std::move(block);
        }

    private:
        /// A tree takes one block of each smaller size and any number of the
        /// largest.
        static constexpr std::size_t Capacity[SizeClasses] = {4, 4, 4, 16};
        struct Stock {
            BlockMemory Blocks[SizeClasses][Capacity[SizeClasses - 1]];
            std::size_t Count[SizeClasses] = {};
            ~Stock() { Gone() = true; }
        };
        /// Set once the thread's stock is destroyed: an arena freed later in
        /// the thread's exit (a tree held by a static) frees its blocks itself.
        /// A plain flag, so it outlives the stock.
        static bool& Gone() noexcept {
            thread_local bool gone = false;
            return gone;
        }
        static Stock* Local() noexcept {
            if (Gone())
                return nullptr;
            thread_local Stock stock;
            return &stock;
        }
    };

    void* Allocate(std::size_t size, std::size_t align) {
        allocated_ += size;
        return Carve(size, align);
    }
    /// Room in the current block (or a new one), not counted as handed out.
    void* Carve(std::size_t size, std::size_t align) {
        std::size_t offset = (used_ + align - 1) & ~(align - 1);
        if (!current_ || offset + size > capacity_) [[unlikely]]
            return CarveFromNewBlock(size, align);
        used_ = offset + size;
        return current_ + offset;
    }
    /// Out of line, so that the common path above inlines into every creator.
    [[gnu::noinline]] void* CarveFromNewBlock(std::size_t size, std::size_t align) {
        // The next regular size, or a larger one that holds the request; a
        // request larger than every regular block gets a block of its own.
        uint8_t sizeClass = nextSizeClass_;
        while (sizeClass < SizeClasses && size + align > BlockSize(sizeClass))
            ++sizeClass;
        if (trimmedNext_ != 0 && size + align <= BlockSize(0)) {
            // Late allocations into a trimmed tree.
            const std::size_t bytes = std::max(trimmedNext_, size + align);
            blocks_.push_back({NewMemory(bytes), Dedicated});
            capacity_ = bytes;
            trimmedNext_ = bytes * 2 < BlockSize(0) ? bytes * 2 : 0;
        } else if (sizeClass == Dedicated) {
            blocks_.push_back({NewMemory(size + align), Dedicated});
            capacity_ = size + align;
        } else {
            blocks_.push_back({BlockCache::Take(sizeClass), sizeClass});
            capacity_ = BlockSize(sizeClass);
            nextSizeClass_ = static_cast<uint8_t>(sizeClass + 1 < SizeClasses ? sizeClass + 1 : sizeClass);
        }
        reserved_ += capacity_;
        current_ = blocks_.back().Memory.get();
        auto base = reinterpret_cast<std::uintptr_t>(current_);
        std::size_t offset = ((base + align - 1) & ~(static_cast<std::uintptr_t>(align) - 1)) - base;
        used_ = offset + size;
        return current_ + offset;
    }

    struct Destructor {
        void* object;
        void (*destroy)(void*);
    };
    /// Registrations go to fixed chunks rather than one growing array: a large
    /// tree registers millions, and regrowing would copy them all and map and
    /// unmap ever larger regions (page faults that every parsing thread shares).
    /// The chunks live in the arena's own blocks, chained newest first, so
    /// they cost no allocation of their own and go with the blocks.
    struct DestructorChunk {
        static constexpr std::size_t Capacity = 127;
        DestructorChunk* Previous;
        Destructor Entries[Capacity];
    };
    static_assert(std::is_trivially_destructible_v<DestructorChunk>);

    void Register(Destructor destructor) {
        if (lastChunkUsed_ == DestructorChunk::Capacity) [[unlikely]]
            AddDestructorChunk();
        lastChunk_->Entries[lastChunkUsed_++] = destructor;
    }
    [[gnu::noinline]] void AddDestructorChunk() {
        auto* chunk = ::new (Carve(sizeof(DestructorChunk), alignof(DestructorChunk))) DestructorChunk;
        chunk->Previous = lastChunk_;
        lastChunk_ = chunk;
        lastChunkUsed_ = 0;
    }

    std::vector<Block> blocks_;
    std::byte* current_ = nullptr;
    uint8_t nextSizeClass_ = 0;
    DestructorChunk* lastChunk_ = nullptr;
    std::size_t lastChunkUsed_ = DestructorChunk::Capacity;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
    std::size_t allocated_ = 0;
    std::size_t reserved_ = 0;
    std::size_t trimmedNext_ = 0; // the next block's size after a trim; 0 when none is pending
};

} // namespace quorvale::php::syntax::ast
