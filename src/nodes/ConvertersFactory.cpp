/*
 * Parses setting texts into typed values and picks the converter for a value type. The boolean and
 * integer converters share two parsing helpers that report failure as no value; the plain
 * converters turn that into false or 0, the nullable ones pass it on. Version and URI texts have
 * no such fallback and throw a FormatException instead. An enumeration converter and the values it
 * yields point to the EnumTypeInfo given to GetConverter, so that object must outlive them.
 */
#include "nodes/ConvertersFactory.h"

#include "text/Exceptions.h"
#include "text/Unicode.h"

#include <charconv>

namespace php::kestrune::language::nodes {

namespace {

namespace text = quorvale::text;
using quorvale::languageserver::textdocument::ClientUri;

// Leading white space, then trailing white space and NULs.
std::u16string_view TrimWhiteSpaceAndTrailingNul(std::u16string_view value) noexcept {
    std::size_t start = 0;
    while (start < value.size() && text::IsWhiteSpace(value[start]))
        ++start;
    std::size_t end = value.size();
    // White space and NULs are stripped from the end in any mix, so "true\0 \0" becomes "true". A
    // leading NUL stays and makes the word unrecognised. For blank text `start` reaches the end,
    // this loop does not run and the result is empty.
    while (end > start && (text::IsWhiteSpace(value[end - 1]) || value[end - 1] == u'\0'))
        --end;
    return value.substr(start, end - start);
}

constexpr bool IsAsciiLetter(char16_t c) noexcept {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

std::optional<bool> ConvertersFactory::TryParseBoolean(std::u16string_view value) noexcept {
    const std::u16string_view trimmed = TrimWhiteSpaceAndTrailingNul(value);
    if (text::EqualsIgnoreCase(trimmed, u"true"))
        return true;
    if (text::EqualsIgnoreCase(trimmed, u"false"))
        return false;
    return std::nullopt;
}

std::optional<int32_t> ConvertersFactory::TryParseInt32(std::u16string_view value) noexcept {
    std::u16string_view digits = text::TrimWhiteSpace(value);
    bool negative = false;
    // At most one sign is taken: in "+-5" the minus is left over and fails the digit test. A plus
    // is dropped here because `std::from_chars` does not accept one.
    if (!digits.empty() && (digits.front() == u'+' || digits.front() == u'-')) {
        negative = digits.front() == u'-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return std::nullopt;
    // Only ASCII digits pass, which is also why the narrowing to `char` further down loses
    // nothing.
    for (char16_t c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    // Leading zeros never change the value; what is left either fits the
    // buffer or overflows anyway.
    while (digits.size() > 1 && digits.front() == u'0')
        digits.remove_prefix(1);
    char buffer[16];
    std::size_t length = 0;
    if (negative)
        buffer[length++] = '-';
    // The buffer holds 16 digits, or 15 after a minus, while a 32-bit integer has at most 10.
    // Longer input would overflow the result anyway, so it is refused before the copy.
    if (digits.size() > sizeof buffer - length)
        return std::nullopt;
    for (char16_t c : digits)
        buffer[length++] = static_cast<char>(c);
    int32_t result = 0;
    // The minus is parsed along with the digits, so "-2147483648" fits while "2147483648" is
    // reported as out of range.
    auto [end, error] = std::from_chars(buffer, buffer + length, result, 10);
    if (error != std::errc() || end != buffer + length)
        return std::nullopt;
    return result;
}

std::optional<EnumValue> ConvertersFactory::EnumConverter::FromString(std::u16string_view value) const noexcept {
    const std::u16string_view name = text::TrimWhiteSpace(value);
    // Members are tried in their listed order; of two names that differ only in case, the first
    // wins.
    for (const EnumMemberInfo& member : type_->Members)
        if (text::EqualsIgnoreCase(member.Name, name))
            return EnumValue{type_, member.Value};
    return std::nullopt;
}

std::any ConvertersFactory::EnumConverter::ObjectFromString(std::u16string_view value) const {
    auto result = FromString(value);
    // No match becomes an empty `std::any`, so callers have to test `has_value()` before casting.
    return result ? std::any(*result) : std::any();
}

std::u16string ConvertersFactory::StringConverter::FromString(std::u16string_view value) const {
    return std::u16string(text::TrimWhiteSpace(value));
}

std::vector<std::u16string> ConvertersFactory::StringArrayConverter::FromString(std::u16string_view value) const {
    std::vector<std::u16string> parts;
    std::size_t start = 0;
    // With "a\n\nb" the parts found are "a" at 0, an empty one at 2 that is dropped, and "b" at 3;
    // `start` then becomes 5, past the size of 4, and the loop ends. A carriage return before the
    // line feed stays in its part.
    while (start <= value.size()) {
        std::size_t end = value.find(u'\n', start);
        if (end == std::u16string_view::npos)
            end = value.size();
        if (end > start)
            parts.emplace_back(value.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool ConvertersFactory::BoolConverter::FromString(std::u16string_view value) const {
    // "false" and unknown words both fall through to the exact comparison, which uses the
    // untrimmed text: " TRUE " is true, " yes" is false.
    if (TryParseBoolean(text::TrimWhiteSpace(value)).value_or(false))
        return true;
    // The other words only in this exact spelling, as editors write them.
    return value == u"1" || value == u"on" || value == u"enable" || value == u"yes";
}

std::optional<bool> ConvertersFactory::NullableBoolConverter::FromString(std::u16string_view value) const {
    return TryParseBoolean(value);
}

int32_t ConvertersFactory::IntConverter::FromString(std::u16string_view value) const {
    return TryParseInt32(value).value_or(0);
}

std::optional<int32_t> ConvertersFactory::NullableIntConverter::FromString(std::u16string_view value) const {
    return TryParseInt32(value);
}

quorvale::text::Version ConvertersFactory::VersionConverter::FromString(std::u16string_view value) const {
    if (auto version = quorvale::text::Version::TryParse(text::TrimWhiteSpace(value)))
        return *version;
    throw quorvale::FormatException("Version string portion was too short or too long, or not a number.");
}

ClientUri ConvertersFactory::UriConverter::FromString(std::u16string_view value) const {
    const std::u16string_view uri = text::TrimWhiteSpace(value);
    // Must come before the scheme test, which reads the first character.
    if (uri.empty())
        throw quorvale::FormatException("Invalid URI: The URI is empty.");
    // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ), then ":"
    std::size_t i = 0;
    if (!IsAsciiLetter(uri[0]))
        throw quorvale::FormatException("Invalid URI: The format of the URI could not be determined.");
    while (i < uri.size() && (IsAsciiLetter(uri[i]) || (uri[i] >= u'0' && uri[i] <= u'9') || uri[i] == u'+' ||
                              uri[i] == u'-' || uri[i] == u'.'))
        ++i;
    if (i == uri.size() || uri[i] != u':')
        throw quorvale::FormatException("Invalid URI: The format of the URI could not be determined.");
    return ClientUri(uri);
}

std::unique_ptr<IValueConverter> ConvertersFactory::GetConverter(const ValueType& type) {
    // An Enumeration type without its `Enum` pointer skips this branch, matches no case below and
    // ends in the exception, so an EnumConverter is never built on null.
    if (type.Kind == ValueKind::Enumeration && type.Enum != nullptr)
        return std::make_unique<EnumConverter>(*type.Enum);
    switch (type.Kind) {
    case ValueKind::String:
        return std::make_unique<StringConverter>();
    case ValueKind::StringArray:
        return std::make_unique<StringArrayConverter>();
    case ValueKind::Bool:
        return std::make_unique<BoolConverter>();
    case ValueKind::NullableBool:
        return std::make_unique<NullableBoolConverter>();
    case ValueKind::Int:
        return std::make_unique<IntConverter>();
    case ValueKind::NullableInt:
        return std::make_unique<NullableIntConverter>();
    case ValueKind::Version:
        return std::make_unique<VersionConverter>();
    case ValueKind::Uri:
        return std::make_unique<UriConverter>();
    default:
        throw quorvale::NotSupportedException();
    }
}

} // namespace php::kestrune::language::nodes
