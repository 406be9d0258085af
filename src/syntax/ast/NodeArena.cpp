#include "syntax/ast/NodeArena.h"

#include <cstdint>
#include <cstdlib>

namespace quorvale::php::syntax::ast {

bool NodeArena::GivesBackTails() noexcept {
    static const bool inPlace = [] {
        // Called through a volatile pointer, so that the probe is not folded
        // away as an allocation nobody uses.
        void* (*volatile reallocate)(void*, std::size_t) = std::realloc;
        void* probe = std::malloc(BlockSize(SizeClasses - 1));
        if (!probe)
            return false;
        const auto address = reinterpret_cast<std::uintptr_t>(probe);
        void* shrunk = reallocate(probe, BlockSize(0) / 2);
        if (!shrunk) {
            std::free(probe);
            return false;
        }
        const bool same = reinterpret_cast<std::uintptr_t>(shrunk) == address;
        std::free(shrunk);
        return same;
    }();
    return inPlace;
}

void NodeArena::GiveBackTail() noexcept {
    // An empty block stays: realloc to zero bytes frees it.
    if (!current_ || used_ == 0 || capacity_ - used_ < MinimumTail || !GivesBackTails())
        return;
    // glibc splits a heap chunk that shrinks and keeps its address; the probe
    // found this malloc doing so. A failure leaves the block as it was; a move
    // would leave every node dangling, so it is never survived.
    const auto address = reinterpret_cast<std::uintptr_t>(current_);
    void* shrunk = std::realloc(current_, used_);
    if (!shrunk)
        return;
    if (reinterpret_cast<std::uintptr_t>(shrunk) != address)
        std::abort();
    reserved_ -= capacity_ - used_;
    blocks_.back().SizeClass = Dedicated;
    capacity_ = used_;
    trimmedNext_ = FirstBlockAfterTrim;
}

} // namespace quorvale::php::syntax::ast
