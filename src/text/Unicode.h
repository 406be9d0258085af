// The few Unicode character properties the syntax model needs, answered by ICU.
// ASCII is answered inline; everything else asks ICU's property tables.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorvale::text {

/// Unicode white space (the White_Space property: tab to CR, space, U+0085,
/// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool IsWhiteSpace(char16_t c) noexcept;

/// A space or a tab: the blanks of an indentation and between the words of
/// one line, line breaks not included.
constexpr bool IsBlank(char16_t c) noexcept {
    return c == u' ' || c == u'\t';
}

/// The simple (one-to-one, culture-free) upper-case form of one UTF-16 code
/// unit; surrogate halves and units without a one-unit mapping are unchanged.
char16_t ToUpperSimple(char16_t c) noexcept;

/// Ordinal equality after mapping every code unit through `ToUpperSimple`.
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) noexcept;

/// Ordinal equality after mapping the ASCII letters A-Z to a-z; every other
/// code unit must match exactly. For names defined as ASCII (PHP keywords,
/// HTML tags, configuration words).
constexpr bool EqualsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x + (u'a' - u'A'));
        if (y >= u'A' && y <= u'Z')
            y = static_cast<char16_t>(y + (u'a' - u'A'));
        if (x != y)
            return false;
    }
    return true;
}

/// Whether `text` starts with `prefix`, comparing as `EqualsIgnoreAsciiCase`.
constexpr bool StartsWithIgnoreAsciiCase(std::u16string_view text, std::u16string_view prefix) noexcept {
    return text.size() >= prefix.size() && EqualsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

/// Whether `text` ends with `suffix`, comparing as `EqualsIgnoreAsciiCase`.
constexpr bool EndsWithIgnoreAsciiCase(std::u16string_view text, std::u16string_view suffix) noexcept {
    return text.size() >= suffix.size() && EqualsIgnoreAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

/// Whether `part` occurs in `text`, comparing as `EqualsIgnoreAsciiCase`.
constexpr bool ContainsIgnoreAsciiCase(std::u16string_view text, std::u16string_view part) noexcept {
    if (part.size() > text.size())
        return false;
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
        if (EqualsIgnoreAsciiCase(text.substr(i, part.size()), part))
            return true;
    return false;
}

/// `text` without white space at either end.
std::u16string_view TrimWhiteSpace(std::u16string_view text) noexcept;

/// The simple (one-to-one, culture-free) lower-case form of one UTF-16 code
/// unit; surrogate halves and units without a one-unit mapping are unchanged.
char16_t ToLowerSimple(char16_t c) noexcept;

/// General categories of one code unit: any letter (Lu, Ll, Lt, Lm, Lo), an
/// upper-case letter (Lu), a lower-case letter (Ll), a decimal digit (Nd).
bool IsLetter(char16_t c) noexcept;
bool IsUpper(char16_t c) noexcept;
bool IsLower(char16_t c) noexcept;
bool IsDecimalDigit(char16_t c) noexcept;

} // namespace quorvale::text
