/*
 * Replaces the global allocation and deallocation operators so that benchmarks can see how much
 * heap work their code does. The forms of new go through Allocate or AllocateAligned, which add
 * one to AllocationCounter and then take memory from the C heap. The forms of delete hand the
 * pointer to free and leave the counter alone, so the count only grows and callers compare two
 * readings of it.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

void* Allocate(std::size_t size) {
    quorvale::bench::AllocationCounter::Add();
    // malloc(0) may return null, which would look like exhaustion here, so a zero-byte request
    // takes one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    quorvale::bench::AllocationCounter::Add();
    auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc expects a multiple of the alignment, so the size is rounded up: 40 bytes at
    // alignment 32 become 71 / 32 * 32 = 64.
    if (void* p = std::aligned_alloc(align, (size + align - 1) / align * align))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        // Allocate reports failure by throwing, and an exception leaving a noexcept function would
        // end the program, so it is turned into null here.
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
