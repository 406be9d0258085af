// Flags of a pattern check: the modifiers, leading settings and inline options.
#pragma once

#include "text/EnumFlags.h"

#include <cstdint>

namespace ferntide::library::regularexpressions {

/// Several members share a value: the PCRE names are the ones the modifiers set.
enum class RegexOptions : std::int32_t {
    None = 0,
    IgnoreCase = 1,
    PCRE_CASELESS = 1,
    Multiline = 2,
    PCRE_MULTILINE = 2,
    ExplicitCapture = 4,
    PCRE2_NO_AUTO_CAPTURE = 4,
    Compiled = 8,
    Singleline = 16,
    PCRE_DOTALL = 16,
    IgnorePatternWhitespace = 32,
    PCRE_EXTENDED = 32,
    RightToLeft = 64,
    ECMAScript = 256,
    CultureInvariant = 512,
    PCRE_ANCHORED = 1024,
    PCRE_DOLLAR_ENDONLY = 2048,
    PCRE_UNGREEDY = 4096,
    PCRE_UTF8 = 8192,
    PCRE_EXTRA = 16384,
    PCRE_S = 32768,
    PCRE2_DUPNAMES = 65536,
    PCRE_NEWLINE_CR = 0x100000,
    PCRE_NEWLINE_LF = 0x200000,
    PCRE_NEWLINE_CRLF = 0x300000,
    PCRE_NEWLINE_ANY = 0x400000,
    PCRE_NEWLINE_ANYCRLF = 0x500000,
    PCRE_BSR_ANYCRLF = 0x800000,
    PCRE_BSR_UNICODE = 0x1000000,
};
QV_ENUM_FLAGS(RegexOptions)

/// The newline convention is one 3-bit field, the \R convention a 2-bit one.
inline constexpr std::int32_t NewlineMask = 0x700000;
inline constexpr std::int32_t BsrMask = 0x1800000;

constexpr bool HasFlag(RegexOptions options, RegexOptions flag) {
    return (static_cast<std::int32_t>(options) & static_cast<std::int32_t>(flag)) != 0;
}

} // namespace ferntide::library::regularexpressions
