#include "text/SharedString.h"

#include <cstring>
#include <new>

namespace quorvale::text {

namespace {

// Immortal strings are chained from a global so that they stay reachable (and
// are not reported as leaks) after the constants that held them are destroyed.
struct ImmortalLink {
    ImmortalLink* next;
};
constinit std::atomic<ImmortalLink*> immortals{nullptr};

} // namespace

SharedString::Rep* SharedString::Construct(void* memory, std::u16string_view text, uint32_t refs) noexcept {
    // The characters follow the header in the same block.
    Rep* rep = ::new (memory) Rep{{refs}, static_cast<int32_t>(text.size())};
    if (!text.empty())
        std::memcpy(rep->Chars(), text.data(), text.size() * sizeof(char16_t));
    return rep;
}

void SharedString::Destroy(Rep* rep) noexcept {
    rep->~Rep();
    ::operator delete(static_cast<void*>(rep));
}

SharedString SharedString::Make(std::u16string_view text) {
    if (text.empty())
        return EmptyString();
    return SharedString(Construct(::operator new(sizeof(Rep) + text.size() * sizeof(char16_t)), text, 1));
}

SharedString SharedString::MakeImmortal(std::u16string_view text) {
    void* memory = ::operator new(sizeof(ImmortalLink) + sizeof(Rep) + text.size() * sizeof(char16_t));
    auto* link = ::new (memory) ImmortalLink{immortals.load(std::memory_order_relaxed)};
    while (!immortals.compare_exchange_weak(link->next, link, std::memory_order_release, std::memory_order_relaxed)) {
    }
    return SharedString(Construct(link + 1, text, Immortal));
}

const SharedString& SharedString::EmptyString() noexcept {
    static const SharedString empty = MakeImmortal(std::u16string_view());
    return empty;
}

} // namespace quorvale::text
