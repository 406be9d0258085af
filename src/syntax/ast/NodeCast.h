// A remembered down-cast of language elements.
#pragma once

#include "syntax/ast/LangElement.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace quorvale::php::syntax::ast {

/// The answers of `dynamic_cast<T*>` from a language element, per element
/// class, in a small open-addressed set. The checked cast walks the class
/// hierarchy, and the parser asks the same few questions of the same few
/// dozen classes over and over (is this node an expression?).
///
/// A slot holds a class's `type_info` address, with the low bit set when the
/// cast fails for it; `type_info` objects are pointer-aligned, so the bit is
/// free. A slot is written once, from empty, so after the first files every
/// parsing thread only reads it; a class that finds no free slot simply keeps
/// taking the checked cast. A `type_info` address names exactly one class, so
/// a remembered answer is always right.
template <class T>
class NodeCastMemo {
    static_assert(std::is_base_of_v<LangElement, T>, "a down-cast from a language element");

public:
    /// Same result as `dynamic_cast<T*>(element)`.
    static T* Cast(LangElement* element) {
        if (!element)
            return nullptr;
        const std::type_info* type = &typeid(*element);
        const auto passes = reinterpret_cast<std::uintptr_t>(type);
        for (std::size_t i = 0, at = Home(passes); i < Probes; ++i, at = (at + 1) % Size) {
            std::uintptr_t held = Slots[at].load(std::memory_order_relaxed);
            if (held == passes)
                return static_cast<T*>(element);
            if (held == (passes | FailBit))
                return nullptr;
            if (!held)
                break;
        }
        auto* typed = dynamic_cast<T*>(element);
        // Only a hit that the plain down-cast reproduces is remembered as such
        // (it always does unless a class repeats a base).
        if (!typed)
            Add(passes | FailBit);
        else if (typed == static_cast<T*>(element))
            Add(passes);
        return typed;
    }
    static const T* Cast(const LangElement* element) { return Cast(const_cast<LangElement*>(element)); }

private:
    static constexpr std::size_t Size = 128;
    static constexpr std::size_t Probes = 4;
    static constexpr std::uintptr_t FailBit = 1;
    static_assert(alignof(std::type_info) > FailBit);
    static inline std::atomic<std::uintptr_t> Slots[Size]{};

    static std::size_t Home(std::uintptr_t bits) noexcept { return (bits >> 3 ^ bits >> 10) % Size; }
    static void Add(std::uintptr_t entry) noexcept {
        // Only an empty slot is ever written: a failed exchange would still
        // take the cache line from every other parsing thread.
        for (std::size_t i = 0, at = Home(entry & ~FailBit); i < Probes; ++i, at = (at + 1) % Size) {
            std::uintptr_t expected = Slots[at].load(std::memory_order_relaxed);
            if (expected == entry)
                return;
            if (!expected && Slots[at].compare_exchange_strong(expected, entry, std::memory_order_relaxed))
                return;
            if (expected == entry)
                return;
        }
    }
};

/// The element as a T, or null when it is none (or null): `dynamic_cast`
/// answered from the memo, or for expressions and statements, the most
/// asked, by the element itself.
template <class T>
T* NodeCast(LangElement* element) {
    if constexpr (std::is_same_v<std::remove_const_t<T>, Expression>)
        return element ? element->AsExpression() : nullptr;
    else if constexpr (std::is_same_v<std::remove_const_t<T>, Statement>)
        return element ? element->AsStatement() : nullptr;
    else
        return NodeCastMemo<std::remove_const_t<T>>::Cast(element);
}
template <class T>
const T* NodeCast(const LangElement* element) {
    // A cast only reads the element's type.
    return NodeCast<std::remove_const_t<T>>(const_cast<LangElement*>(element));
}

} // namespace quorvale::php::syntax::ast
