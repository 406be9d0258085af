// The flag word that selects the PHP language level of the lexer, the parser and the checks.
#pragma once

#include "text/EnumFlags.h"

#include <cstdint>
#include <optional>
#include <string_view>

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
QV_ENUM_FLAGS(LanguageFeatures)

/// The level of a version written "X.Y" (5.4 to 8.5), as the tools take it on
/// their command lines; none for any other text.
constexpr std::optional<LanguageFeatures> LanguageLevelOf(std::string_view version) noexcept {
    struct Level {
        std::string_view Name;
        LanguageFeatures Value;
    };
    constexpr Level levels[] = {{"5.4", LanguageFeatures::PhpLevel54}, {"5.5", LanguageFeatures::PhpLevel55},
                                {"5.6", LanguageFeatures::PhpLevel56}, {"7.0", LanguageFeatures::PhpLevel70},
                                {"7.1", LanguageFeatures::PhpLevel71}, {"7.2", LanguageFeatures::PhpLevel72},
                                {"7.3", LanguageFeatures::PhpLevel73}, {"7.4", LanguageFeatures::PhpLevel74},
                                {"8.0", LanguageFeatures::PhpLevel80}, {"8.1", LanguageFeatures::PhpLevel81},
                                {"8.2", LanguageFeatures::PhpLevel82}, {"8.3", LanguageFeatures::PhpLevel83},
                                {"8.4", LanguageFeatures::PhpLevel84}, {"8.5", LanguageFeatures::PhpLevel85}};
    for (const Level& level : levels)
        if (level.Name == version)
            return level.Value;
    return std::nullopt;
}

} // namespace quorvale::php::syntax
