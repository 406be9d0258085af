// The flag word that selects the PHP language level of the lexer, the parser and the checks.
#pragma once

#include <cstdint>

namespace quorvale::php::syntax {

/// Bit 0 allows the short open tag; bits 4 to 17 stand for one PHP version
/// each. A level is cumulative: it sets its own bit and every version bit
/// below it, so "at least version V" is `(features & PhpLevelV) == PhpLevelV`.
enum class LanguageFeatures : int32_t {
    AllowShortOpenTag = 0x1,
    PhpLevel54 = 0x10, // 5.4 and everything older
    PhpLevel55 = 0x30,
    PhpLevel56 = 0x70,
    PhpLevel70 = 0xF0,
    PhpLevel71 = 0x1F0,
    PhpLevel72 = 0x3F0,
    PhpLevel73 = 0x7F0,
    PhpLevel74 = 0xFF0,
    PhpLevel80 = 0x1FF0,
    PhpLevel81 = 0x3FF0,
    PhpLevel82 = 0x7FF0,
    PhpLevel83 = 0xFFF0,
    PhpLevel84 = 0x1FFF0,
    PhpLevel85 = 0x3FFF0,
};

constexpr LanguageFeatures operator|(LanguageFeatures a, LanguageFeatures b) noexcept {
    return static_cast<LanguageFeatures>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr LanguageFeatures operator&(LanguageFeatures a, LanguageFeatures b) noexcept {
    return static_cast<LanguageFeatures>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
constexpr LanguageFeatures operator^(LanguageFeatures a, LanguageFeatures b) noexcept {
    return static_cast<LanguageFeatures>(static_cast<int32_t>(a) ^ static_cast<int32_t>(b));
}
constexpr LanguageFeatures operator~(LanguageFeatures a) noexcept {
    return static_cast<LanguageFeatures>(~static_cast<int32_t>(a));
}
constexpr LanguageFeatures& operator|=(LanguageFeatures& a, LanguageFeatures b) noexcept {
    return a = a | b;
}
constexpr LanguageFeatures& operator&=(LanguageFeatures& a, LanguageFeatures b) noexcept {
    return a = a & b;
}

} // namespace quorvale::php::syntax
