// The bit operators of flag enumerations, written once.
#pragma once

#include <concepts>
#include <type_traits>

namespace quorvale::text {

/// An enumeration opts in with `QV_ENUM_FLAGS(E)` written right after it, in
/// its own namespace: the operators then live beside the enumeration, where
/// argument-dependent lookup finds them from every other namespace, and the
/// helpers below accept it. An enumeration nested in a class opts in after
/// the class, in the class's namespace: `QV_ENUM_FLAGS(Outer::E)`.
template <class E>
concept FlagEnum = std::is_enum_v<E> && requires(E e) {
    { QvEnumFlagsEnabled(e) } -> std::same_as<bool>;
};

namespace enumflags {

template <class E>
constexpr std::underlying_type_t<E> Bits(E value) noexcept {
    return static_cast<std::underlying_type_t<E>>(value);
}

// Every result is first cut back to the underlying type: `~` and the binary
// operators promote narrow types to int.
template <class E>
constexpr E Make(auto bits) noexcept {
    return static_cast<E>(static_cast<std::underlying_type_t<E>>(bits));
}

} // namespace enumflags

/// The value has every bit of `flag` (a flag of no bits is always there).
template <FlagEnum E>
constexpr bool HasFlag(E value, E flag) noexcept {
    return (enumflags::Bits(value) & enumflags::Bits(flag)) == enumflags::Bits(flag);
}

/// The value has at least one bit of `flags`.
template <FlagEnum E>
constexpr bool HasAnyFlag(E value, E flags) noexcept {
    return (enumflags::Bits(value) & enumflags::Bits(flags)) != 0;
}

/// No bit is set.
template <FlagEnum E>
constexpr bool IsNone(E value) noexcept {
    return enumflags::Bits(value) == 0;
}

} // namespace quorvale::text

/// Gives the enumeration `E` the operators |, &, ^, ~, |=, &= and ^=. Write it
/// in the namespace of `E`, after its definition.
#define QV_ENUM_FLAGS(E)                                                                                               \
    [[maybe_unused]] constexpr bool QvEnumFlagsEnabled(E) noexcept {                                                   \
        return true;                                                                                                   \
    }                                                                                                                  \
    constexpr E operator|(E a, E b) noexcept {                                                                         \
        return ::quorvale::text::enumflags::Make<E>(::quorvale::text::enumflags::Bits(a) |                             \
                                                    ::quorvale::text::enumflags::Bits(b));                             \
    }                                                                                                                  \
    constexpr E operator&(E a, E b) noexcept {                                                                         \
        return ::quorvale::text::enumflags::Make<E>(::quorvale::text::enumflags::Bits(a) &                             \
                                                    ::quorvale::text::enumflags::Bits(b));                             \
    }                                                                                                                  \
    constexpr E operator^(E a, E b) noexcept {                                                                         \
        return ::quorvale::text::enumflags::Make<E>(::quorvale::text::enumflags::Bits(a) ^                             \
                                                    ::quorvale::text::enumflags::Bits(b));                             \
    }                                                                                                                  \
    constexpr E operator~(E a) noexcept {                                                                              \
        return ::quorvale::text::enumflags::Make<E>(~::quorvale::text::enumflags::Bits(a));                            \
    }                                                                                                                  \
    constexpr E& operator|=(E& a, E b) noexcept {                                                                      \
        return a = a | b;                                                                                              \
    }                                                                                                                  \
    constexpr E& operator&=(E& a, E b) noexcept {                                                                      \
        return a = a & b;                                                                                              \
    }                                                                                                                  \
    constexpr E& operator^=(E& a, E b) noexcept {                                                                      \
        return a = a ^ b;                                                                                              \
    }
