/*
 * Maps an offset in a literal's value back to its source by walking the text between the quotes.
 * Each step consumes one plain character or one escape, and subtracts the UTF-16 units it makes
 * from the offset still to go. Single-quoted escapes are measured in the loop itself,
 * double-quoted ones by a helper that returns both source length and units. All state is local, so
 * calls do not affect each other.
 */
#include "flow/validation/PatternSpan.h"

namespace quorvale::php::nodes::validation {

namespace {

bool IsOctal(char16_t c) noexcept {
    return c >= u'0' && c <= u'7';
}

bool IsHex(char16_t c) noexcept {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

/// One escape of a double-quoted literal at `at` (a backslash): its source
/// length and how many UTF-16 units of the value it makes.
void DoubleQuotedEscape(std::u16string_view body, std::size_t at, std::size_t& length, int32_t& units) {
    // The defaults fit a simple escape such as `\n`: two source characters, one unit. A backslash
    // with nothing after it counts as one plain character.
    length = 2;
    units = 1;
    if (at + 1 >= body.size()) {
        length = 1;
        return;
    }
    char16_t c = body[at + 1];
    switch (c) {
    case u'n':
    case u't':
    case u'r':
    case u'v':
    case u'e':
    case u'f':
    case u'\\':
    case u'$':
    case u'"':
        return;
    case u'x':
        // `\x41` takes four source characters and `\x4` three. Without a hex digit the escape
        // falls through to the unknown case.
        if (at + 2 < body.size() && IsHex(body[at + 2])) {
            length = (at + 3 < body.size() && IsHex(body[at + 3])) ? 4 : 3;
            return;
        }
        break;
    case u'u':
        if (at + 2 < body.size() && body[at + 2] == u'{') {
            std::size_t close = body.find(u'}', at + 3);
            if (close != std::u16string_view::npos && close > at + 3) {
                uint32_t code = 0;
                bool valid = true;
                // The range test runs before each multiplication, so a long run of digits stops
                // the loop before `code` can overflow 32 bits.
                for (std::size_t i = at + 3; i < close && valid; ++i) {
                    valid = IsHex(body[i]) && code <= 0x10FFFF;
                    char16_t h = body[i];
                    code = code * 16 + static_cast<uint32_t>(h <= u'9' ? h - u'0' : (h | 0x20) - u'a' + 10);
                }
                if (valid) {
                    length = close - at + 1;
                    // The value holds the code point's UTF-8 bytes, which the
                    // pattern reader sees as one character, two for a pair.
                    units = code > 0xFFFF ? 2 : 1;
                    return;
                }
            }
        }
        break;
    default:
        if (IsOctal(c)) {
            // `length` includes the backslash, so the limit of 4 admits three octal digits:
            // `\1012` is read as `\101` followed by a plain `2`.
            length = 2;
            while (length < 4 && at + length < body.size() && IsOctal(body[at + length]))
                ++length;
            return;
        }
        break;
    }
    // An unknown escape keeps its backslash.
    units = 2;
}

} // namespace

std::optional<int32_t> PatternSpan::SourceOffset(std::u16string_view literal, int32_t patternOffset) {
    if (patternOffset < 0)
        return std::nullopt;
    std::size_t open = 0;
    // A binary prefix moves everything by one: the body of `b"x"` starts at offset 2.
    if (!literal.empty() && (literal[0] == u'b' || literal[0] == u'B'))
        open = 1;
    if (literal.size() < open + 2)
        return std::nullopt;
    char16_t quote = literal[open];
    if ((quote != u'\'' && quote != u'"') || literal.back() != quote)
        return std::nullopt;
    std::u16string_view body = literal.substr(open + 1, literal.size() - open - 2);
    int32_t remaining = patternOffset;
    std::size_t at = 0;
    while (at < body.size()) {
        if (remaining == 0)
            return static_cast<int32_t>(open + 1 + at);
        std::size_t length = 1;
        int32_t units = 1;
        if (body[at] == u'\\') {
            if (quote == u'\'') {
                // `'\d'` keeps its backslash as a unit of its own, so the backslash and the `d`
                // are stepped over separately.
                bool escape = at + 1 < body.size() && (body[at + 1] == u'\\' || body[at + 1] == u'\'');
                length = escape ? 2 : 1;
            } else {
                DoubleQuotedEscape(body, at, length, units);
            }
        }
        // An offset inside what one escape makes points at the escape.
        if (remaining < units)
            return static_cast<int32_t>(open + 1 + at);
        // For `"a\nb"` and offset 2, `a` and `\n` use one unit each and move `at` to 3, so the
        // next pass returns 4, the place of `b`.
        remaining -= units;
        at += length;
    }
    if (remaining == 0)
        return static_cast<int32_t>(literal.size() - 1);
    return std::nullopt;
}

} // namespace quorvale::php::nodes::validation
