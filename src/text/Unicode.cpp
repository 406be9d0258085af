/*
 * Classifies and case-maps single UTF-16 units, settling those below 0x80 with range tests and
 * asking ICU about the rest. Characters above U+FFFF are seen only as surrogate halves, which the
 * case mappers return unchanged. EqualsIgnoreCase and TrimWhiteSpace apply these answers unit by
 * unit.
 */
#include "text/Unicode.h"

#include <unicode/uchar.h>

namespace quorvale::text {

bool IsWhiteSpace(char16_t c) noexcept {
    if (c < 0x80)
        return c == u' ' || (c >= u'\t' && c <= u'\r');
    return u_isUWhiteSpace(c) != 0;
}

char16_t ToUpperSimple(char16_t c) noexcept {
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    UChar32 upper = u_toupper(c);
    // A mapping outside the 16-bit range does not fit the return type, so the unit is kept as it
    // is.
    return upper <= 0xFFFF ? static_cast<char16_t>(upper) : c;
}

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) noexcept {
    // The mapping is one unit to one unit, so texts of different length can't match: "ß" does not
    // equal "SS".
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && ToUpperSimple(a[i]) != ToUpperSimple(b[i]))
            return false;
    }
    return true;
}

std::u16string_view TrimWhiteSpace(std::u16string_view text) noexcept {
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && IsWhiteSpace(text[start]))
        ++start;
    // Stopping at `start` makes an all-white text come out as an empty view.
    while (end > start && IsWhiteSpace(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

char16_t ToLowerSimple(char16_t c) noexcept {
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    UChar32 lower = u_tolower(c);
    return lower <= 0xFFFF ? static_cast<char16_t>(lower) : c;
}

bool IsLetter(char16_t c) noexcept {
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    switch (u_charType(c)) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
        return true;
    default:
        return false;
    }
}

// Title-case letters such as U+01C5 are neither upper nor lower here, though IsLetter accepts
// them.
bool IsUpper(char16_t c) noexcept {
    if (c < 0x80)
        return c >= u'A' && c <= u'Z';
    return u_charType(c) == U_UPPERCASE_LETTER;
}

bool IsLower(char16_t c) noexcept {
    if (c < 0x80)
        return c >= u'a' && c <= u'z';
    return u_charType(c) == U_LOWERCASE_LETTER;
}

bool IsDecimalDigit(char16_t c) noexcept {
    if (c < 0x80)
        return c >= u'0' && c <= u'9';
    return u_charType(c) == U_DECIMAL_DIGIT_NUMBER;
}

} // namespace quorvale::text
