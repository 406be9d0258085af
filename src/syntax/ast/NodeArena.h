// The bump arena that owns the nodes of one syntax tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorvale::php::syntax::ast {

/// Nodes are allocated by bumping a pointer through large blocks and are freed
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
        for (auto chunk = destructors_.rbegin(); chunk != destructors_.rend(); ++chunk) {
            const std::size_t count = chunk == destructors_.rbegin() ? lastChunkUsed_ : DestructorChunk::Capacity;
            for (std::size_t i = count; i-- > 0;)
                (*chunk)->Entries[i].destroy((*chunk)->Entries[i].object);
        }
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

    /// Bytes handed out so far, block slack not counted.
    std::size_t BytesAllocated() const noexcept { return allocated_; }

private:
    static constexpr std::size_t BlockSize = 64 * 1024;

    void* Allocate(std::size_t size, std::size_t align) {
        std::size_t offset = (used_ + align - 1) & ~(align - 1);
        if (blocks_.empty() || offset + size > capacity_) {
            std::size_t capacity = size + align > BlockSize ? size + align : BlockSize;
            blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(capacity));
            capacity_ = capacity;
            used_ = 0;
            auto base = reinterpret_cast<std::uintptr_t>(blocks_.back().get());
            offset = ((base + align - 1) & ~(static_cast<std::uintptr_t>(align) - 1)) - base;
        }
        used_ = offset + size;
        allocated_ += size;
        return blocks_.back().get() + offset;
    }

    struct Destructor {
        void* object;
        void (*destroy)(void*);
    };
    /// Registrations go to fixed chunks rather than one growing array: a large
    /// tree registers millions, and regrowing would copy them all and map and
    /// unmap ever larger regions (page faults that every parsing thread shares).
    struct DestructorChunk {
        static constexpr std::size_t Capacity = 1024;
        Destructor Entries[Capacity];
    };

    void Register(Destructor destructor) {
        if (lastChunkUsed_ == DestructorChunk::Capacity) {
            destructors_.push_back(std::make_unique_for_overwrite<DestructorChunk>());
            lastChunkUsed_ = 0;
        }
        destructors_.back()->Entries[lastChunkUsed_++] = destructor;
    }

    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::vector<std::unique_ptr<DestructorChunk>> destructors_;
    std::size_t lastChunkUsed_ = DestructorChunk::Capacity;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
    std::size_t allocated_ = 0;
};

} // namespace quorvale::php::syntax::ast
