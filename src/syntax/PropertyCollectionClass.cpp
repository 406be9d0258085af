/*
 * Picks a bag's lock by its address: 0x1000 and 0x1400 both land on stripe 0 of 64 and share it.
 */
#include "syntax/PropertyCollectionClass.h"

#include <array>
#include <cstdint>

namespace quorvale::php::syntax {

std::recursive_mutex& PropertyCollectionClass::Mutex() const noexcept {
    static std::array<std::recursive_mutex, 64> stripes;
    auto address = reinterpret_cast<std::uintptr_t>(this);
    return stripes[(address >> 4) % stripes.size()];
}

} // namespace quorvale::php::syntax
