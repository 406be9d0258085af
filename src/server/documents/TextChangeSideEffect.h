// How much an edit may have changed the structure of a PHP text.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvale::php::languageserver {

enum class TextChangeSideEffect : int32_t {
    None = 0,
    TokensDiffer = 1,
    BracesDiffer = 2,
    Destructive = 3,
};

constexpr TextChangeSideEffect operator|(TextChangeSideEffect a, TextChangeSideEffect b) noexcept {
    return static_cast<TextChangeSideEffect>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

/// The enumeration name ("Destructive" for 3).
std::u16string_view TextChangeSideEffectName(TextChangeSideEffect effect) noexcept;

} // namespace quorvale::php::languageserver
