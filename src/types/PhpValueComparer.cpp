/*
 * Orders two constant values by trying type pairs in a fixed sequence: null with a string, null or
 * a bool with another value, two numbers, two strings, and last a number with a string. Each step
 * relies on the earlier ones having returned. The variant index drives the choice: 0 is null, 1
 * int, 2 double, 3 bool, 4 string.
 */
#include "types/PhpValueComparer.h"

#include "text/Utf.h"

#include <charconv>
#include <cmath>
#include <string>

namespace quorvale::php::controlflow::analysis {

namespace {

using nodes::tables::ConstantValue;

template <class T>
int32_t Sign(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool ToBool(const ConstantValue& v) {
    switch (v.index()) {
    case 0:
        return false;
    case 1:
        return std::get<int64_t>(v) != 0;
    case 2:
        return std::get<double>(v) != 0.0;
    case 3:
        return std::get<bool>(v);
    default: {
        const auto& s = std::get<std::u16string>(v);
        // Only "" and "0" are false; "0.0" is true.
        return !(s.empty() || s == u"0");
    }
    }
}

// A numeric string as PHP 8 reads it: optional blanks around, a sign, digits,
// a fraction, an exponent.
bool TryNumeric(const std::u16string& text, double& value) {
    std::string ascii;
    for (char16_t c : text) {
        // The cast below would cut a wider unit down to its low byte, so U+0131 could pass for the
        // digit 1.
        if (c > 0x7f)
            return false;
        ascii += static_cast<char>(c);
    }
    const auto first = ascii.find_first_not_of(" \t\n\r\v\f");
    if (first == std::string::npos)
        return false;
    const auto last = ascii.find_last_not_of(" \t\n\r\v\f");
    std::string core = ascii.substr(first, last - first + 1);
    // std::from_chars takes a leading minus but no leading plus.
    if (!core.empty() && core[0] == '+')
        core.erase(0, 1);
    if (core.empty())
        return false;
    const char* begin = core.data();
    const char* end = begin + core.size();
    auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    // The parse must reach the end, so "12abc" is not numeric. from_chars also reads "inf" and
    // "nan", which the finite test turns away.
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

double ToDouble(const ConstantValue& v) {
    return v.index() == 1 ? static_cast<double>(std::get<int64_t>(v)) : std::get<double>(v);
}

std::u16string ToText(const ConstantValue& v) {
    if (v.index() == 1) {
        const std::string s = std::to_string(std::get<int64_t>(v));
        return std::u16string(s.begin(), s.end());
    }
    // The shortest round-trip form, "1.5" or "1" for 1.0, fits well within 64 characters.
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(v));
    (void)ec;
    return std::u16string(buffer, ptr);
}

int32_t CompareText(const std::u16string& a, const std::u16string& b) {
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool IsNumber(const ConstantValue& v) {
    return v.index() == 1 || v.index() == 2;
}

} // namespace

int32_t PhpValueComparer::Compare(const ConstantValue& a, const ConstantValue& b) {
    const bool aString = a.index() == 4, bString = b.index() == 4;
    // Null against a string compares the string with "".
    if (a.index() == 0 && bString)
        return CompareText(u"", std::get<std::u16string>(b));
    if (aString && b.index() == 0)
        return CompareText(std::get<std::u16string>(a), u"");
    // Null with 3 compares false with true and gives -1.
    if (a.index() == 0 || b.index() == 0 || a.index() == 3 || b.index() == 3)
        return Sign<int>(ToBool(a), ToBool(b));
    if (IsNumber(a) && IsNumber(b)) {
        // Two ints are not widened, because doubles cannot tell 2^53 from 2^53 + 1.
        if (a.index() == 1 && b.index() == 1)
            return Sign(std::get<int64_t>(a), std::get<int64_t>(b));
        return Sign(ToDouble(a), ToDouble(b));
    }
    if (aString && bString) {
        double x, y;
        // "10" and "1e1" give 0; "10" and "9a" compare as text and give -1.
        if (TryNumeric(std::get<std::u16string>(a), x) && TryNumeric(std::get<std::u16string>(b), y))
            return Sign(x, y);
        return CompareText(std::get<std::u16string>(a), std::get<std::u16string>(b));
    }
    // A number against a string: numerically when the string is numeric,
    // otherwise as text.
    const ConstantValue& number = aString ? b : a;
    const std::u16string& text = std::get<std::u16string>(aString ? a : b);
    double parsed;
    int32_t c = TryNumeric(text, parsed) ? Sign(ToDouble(number), parsed) : CompareText(ToText(number), text);
    // c holds number against string, so it is negated when the string came first: "abc" with 5
    // compares "5" to "abc", gets -1 and returns 1.
    return aString ? -c : c;
}

} // namespace quorvale::php::controlflow::analysis
