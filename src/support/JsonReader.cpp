/*
 * Pulls JSON tokens one at a time out of a UTF-8 buffer without building a tree. `Read` is a state
 * machine: `expect_` says what may come next, and `depth_` with the bits in `kinds_` says which
 * containers are open. Each token is recorded as a range of the source, and text is unescaped or
 * numbers converted only when a getter asks. The getters therefore speak of the current token and
 * must be called before the next `Read`. Errors are kept in the reader, and after the first one
 * `Read` keeps returning false.
 */
#include "support/JsonReader.h"

#include "text/Hex.h"
#include "text/Utf.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace quorvale::languageserver::jsonrpc {
namespace {

bool IsDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}

// Calls `onText(bytes)` for each unescaped run and `onUnit(char16_t)` for each
// escape; the token was validated when it was read.
template <class OnText, class OnUnit>
void Unescape(std::string_view raw, OnText&& onText, OnUnit&& onUnit) {
    // For the raw text a\nb this calls `onText` with "a", `onUnit` with the line feed and `onText`
    // with "b". Looking one character past a backslash needs no bounds check because
    // `ReadStringToken` has refused incomplete escapes.
    std::size_t i = 0;
    while (i < raw.size()) {
        std::size_t next = raw.find('\\', i);
        if (next == std::string_view::npos)
            next = raw.size();
        if (next > i)
            onText(raw.substr(i, next - i));
        if (next >= raw.size())
            break;
        char e = raw[next + 1];
        i = next + 2;
        switch (e) {
        case 'b':
            onUnit(u'\b');
            break;
        case 'f':
            onUnit(u'\f');
            break;
        case 'n':
            onUnit(u'\n');
            break;
        case 'r':
            onUnit(u'\r');
            break;
        case 't':
            onUnit(u'\t');
            break;
        // Each escape yields one UTF-16 unit, so a character outside the basic plane arrives as
        // two calls, one per surrogate.
        case 'u': {
            unsigned v = 0;
            for (int k = 0; k < 4; ++k)
                v = v * 16 + static_cast<unsigned>(text::HexDigitValue(raw[i + k]));
            i += 4;
            onUnit(static_cast<char16_t>(v));
            break;
        }
        default: // '"', '\\', '/'
            onUnit(static_cast<char16_t>(e));
            break;
        }
    }
}

// Strict JSON number grammar; with `allowPlus` a leading "+" too (numbers
// inside strings).
bool IsJsonNumber(std::string_view s, bool allowPlus) noexcept {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || (allowPlus && s[i] == '+')))
        ++i;
    if (i >= s.size() || !IsDigit(s[i]))
        return false;
    // After a leading zero no further digit is taken, so "01" stops at index 1 and fails the final
    // length check.
    if (s[i] == '0')
        ++i;
    else
        while (i < s.size() && IsDigit(s[i]))
            ++i;
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (i >= s.size() || !IsDigit(s[i]))
            return false;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (i >= s.size() || !IsDigit(s[i]))
            return false;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
    }
    return i == s.size();
}

// The whole text must be consumed: "1.0" and "1e2" are valid JSON numbers but give false here.
// `value` is written only on success.
template <class T>
bool ParseInteger(std::string_view text, T& value) noexcept {
    // `std::from_chars` does not accept a leading plus sign.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    if constexpr (std::is_unsigned_v<T>) {
        if (text.front() == '-') {
            // "-0" is zero; any other negative number is out of range.
            if (text.find_first_not_of('0', 1) != std::string_view::npos || text.size() == 1)
                return false;
            value = 0;
            return true;
        }
    }
    T parsed{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

} // namespace

// The depth is forced into 1 to `kMaxDepthLimit` because `Open` uses it to bound its index into
// `kinds_`.
JsonReader::JsonReader(std::string_view utf8, JsonReaderOptions options) noexcept : source_(utf8), options_(options) {
    if (options_.MaxDepth > kMaxDepthLimit)
        options_.MaxDepth = kMaxDepthLimit;
    if (options_.MaxDepth < 1)
        options_.MaxDepth = 1;
}

// The first message wins, so a later failure does not hide the cause. An empty message is replaced
// because `Read` recognises a failed reader by a non-empty `error_`.
bool JsonReader::Fail(std::string_view message) {
    if (error_.empty())
        error_ = message.empty() ? std::string("The JSON value is not valid.") : std::string(message);
    token_ = JsonTokenType::None;
    return false;
}

// Reports the current `pos_`, so callers that scan with a local index move `pos_` to the offending
// byte first. The result is always false, which lets them return the call directly.
bool JsonReader::FailAt(const char* message) noexcept {
    try {
        Fail(std::string(message) + " BytePosition: " + std::to_string(pos_) + ".");
    } catch (...) {
        // Out of memory while composing the message: keep a fixed one.
        error_.clear();
        token_ = JsonTokenType::None;
    }
    // Set outside the `try`, so that reading stops even when the message could not be stored.
    done_ = true;
    return false;
}

// True also at the end of the input, so callers have to check `pos_` before they look at a
// character.
bool JsonReader::SkipTrivia() noexcept {
    while (pos_ < source_.size()) {
        char c = source_[pos_];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++pos_;
            continue;
        }
        if (c != '/')
            return true;
        if (!options_.SkipComments)
            return FailAt("Comments are not allowed.");
        if (pos_ + 1 >= source_.size())
            return FailAt("The comment is not complete.");
        if (source_[pos_ + 1] == '/') {
            std::size_t end = source_.find('\n', pos_ + 2);
            // A line comment may be ended by the end of the input; a block comment may not.
            pos_ = end == std::string_view::npos ? source_.size() : end + 1;
        } else if (source_[pos_ + 1] == '*') {
            std::size_t end = source_.find("*/", pos_ + 2);
            if (end == std::string_view::npos)
                return FailAt("The comment is not complete.");
            pos_ = end + 2;
        } else {
            return FailAt("'/' is not a valid start of a value.");
        }
    }
    return true;
}

bool JsonReader::Read() noexcept {
    if (done_ || !error_.empty())
        return false;
    // The end of the root value ends the reading here, without looking at what follows it. This is
    // the false result that leaves no error.
    if (expect_ == Expect::AfterValue && depth_ == 0) {
        done_ = true; // the root value is complete
        token_ = JsonTokenType::None;
        return false;
    }
    if (!SkipTrivia())
        return false;
    if (pos_ >= source_.size())
        return FailAt(token_ == JsonTokenType::None && depth_ == 0 ? "The input does not contain any JSON tokens."
                                                                   : "The input ended before the JSON value did.");
    // Cleared for each token, since only `ReadStringToken` sets it and the getters consult it.
    escaped_ = false;
    char c = source_[pos_];
    switch (expect_) {
    case Expect::AfterValue:
        if (c == ',') {
            // A comma is not a token of its own. The state has just left `AfterValue`, so the
            // nested call cannot come back to this case and the recursion is one level deep. In
            // "[1,]" the closing bracket is accepted in state `ValueOrEnd` and fails as a value in
            // state `Value`.
            ++pos_;
            if (InObject())
                expect_ = options_.AllowTrailingCommas ? Expect::NameOrEnd : Expect::Name;
            else
                expect_ = options_.AllowTrailingCommas ? Expect::ValueOrEnd : Expect::Value;
            return Read();
        }
        // A closing character counts only for its own kind of container, so "[1}" falls through to
        // the error.
        if (c == '}' && InObject())
            return Close(true);
        if (c == ']' && !InObject())
            return Close(false);
        return FailAt("Expected ',' or the end of the container after a value.");
    case Expect::NameOrEnd:
        if (c == '}')
            return Close(true);
        [[fallthrough]];
    case Expect::Name: {
        if (c != '"')
            return FailAt("Expected a property name.");
        if (!ReadStringToken())
            return false;
        token_ = JsonTokenType::PropertyName;
        // The colon is consumed together with the name, so the next `Read` goes straight to the
        // value. Moving `pos_` does not disturb the name, whose range is already recorded.
        if (!SkipTrivia())
            return false;
        if (pos_ >= source_.size() || source_[pos_] != ':')
            return FailAt("Expected ':' after a property name.");
        ++pos_;
        expect_ = Expect::Value;
        return true;
    }
    case Expect::ValueOrEnd:
        if (c == ']')
            return Close(false);
        [[fallthrough]];
    case Expect::Value:
        return ReadValueToken();
    }
    return false;
}

// Expects trivia to be skipped and at least one character left, as `Read` ensures.
bool JsonReader::ReadValueToken() noexcept {
    char c = source_[pos_];
    tokenStart_ = pos_;
    switch (c) {
    case '{':
        return Open(true);
    case '[':
        return Open(false);
    case '"':
        if (!ReadStringToken())
            return false;
        token_ = JsonTokenType::String;
        expect_ = Expect::AfterValue;
        return true;
    case 't':
        return ReadLiteral("true", JsonTokenType::True);
    case 'f':
        return ReadLiteral("false", JsonTokenType::False);
    case 'n':
        return ReadLiteral("null", JsonTokenType::Null);
    default:
        if (c == '-' || IsDigit(c))
            return ReadNumberToken();
        return FailAt("The character is not a valid start of a JSON value.");
    }
}

// The check comes before the bit is written, so with a limit of 2 the third nested container fails
// and leaves `kinds_` unchanged.
bool JsonReader::Open(bool object) noexcept {
    if (depth_ >= options_.MaxDepth)
        return FailAt(
            ("The maximum configured depth of " + std::to_string(options_.MaxDepth) + " has been exceeded.").c_str());
    // One bit per level, 64 to a word: depth 70 is bit 6 of word 1. The bit must be cleared for an
    // array as well as set for an object, because an earlier container at this depth may have left
    // it set.
    uint64_t bit = uint64_t(1) << (depth_ % 64);
    if (object)
        kinds_[depth_ / 64] |= bit;
    else
        kinds_[depth_ / 64] &= ~bit;
    ++depth_;
    tokenStart_ = pos_;
    valueStart_ = pos_;
    valueLength_ = 1;
    ++pos_;
    token_ = object ? JsonTokenType::StartObject : JsonTokenType::StartArray;
    expect_ = object ? Expect::NameOrEnd : Expect::ValueOrEnd;
    return true;
}

// Reached only from states inside a container, so `depth_` is at least 1. The closed container is
// itself a finished value of its parent, hence `AfterValue`; at depth 0 that makes the next `Read`
// finish.
bool JsonReader::Close(bool object) noexcept {
    tokenStart_ = pos_;
    valueStart_ = pos_;
    valueLength_ = 1;
    ++pos_;
    --depth_;
    token_ = object ? JsonTokenType::EndObject : JsonTokenType::EndArray;
    expect_ = Expect::AfterValue;
    return true;
}

bool JsonReader::ReadStringToken() noexcept {
    tokenStart_ = pos_;
    std::size_t i = pos_ + 1;
    bool escaped = false;
    bool ascii = true;
    while (true) {
        if (i >= source_.size()) {
            pos_ = i;
            return FailAt("The input ended inside a string.");
        }
        auto c = static_cast<unsigned char>(source_[i]);
        if (c == '"')
            break;
        if (c < 0x20) {
            pos_ = i;
            return FailAt("A control character must be escaped inside a string.");
        }
        if (c >= 0x80)
            ascii = false;
        if (c == '\\') {
            escaped = true;
            if (i + 1 >= source_.size()) {
                pos_ = i;
                return FailAt("The input ended inside a string.");
            }
            char e = source_[i + 1];
            if (e == 'u') {
                // The last hex digit is at `i + 5`. Checking all four here is what allows
                // `Unescape` to convert them unchecked.
                if (i + 5 >= source_.size() || text::HexDigitValue(source_[i + 2]) < 0 ||
                    text::HexDigitValue(source_[i + 3]) < 0 || text::HexDigitValue(source_[i + 4]) < 0 ||
                    text::HexDigitValue(source_[i + 5]) < 0) {
                    pos_ = i;
                    return FailAt("The \\u escape needs four hexadecimal digits.");
                }
                i += 6;
                continue;
            }
            if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r' && e != 't') {
                pos_ = i;
                return FailAt("The escape sequence is not valid.");
            }
            // Steps over the escaped character too, so an escaped quote does not end the string
            // and an escaped backslash does not escape what follows it.
            i += 2;
            continue;
        }
        ++i;
    }
    // The value range leaves out the quotes while `tokenStart_` points at the opening one. It has
    // to be set before the check below, which goes through `ValueSpan`. Pure ASCII is valid UTF-8
    // already and skips that check.
    valueStart_ = pos_ + 1;
    valueLength_ = i - valueStart_;
    if (!ascii && !text::IsValidUtf8(ValueSpan())) {
        pos_ = valueStart_;
        return FailAt("The string is not valid UTF-8.");
    }
    escaped_ = escaped;
    pos_ = i + 1;
    return true;
}

bool JsonReader::ReadNumberToken() noexcept {
    std::size_t i = pos_;
    // Takes any run of characters that can occur in a number and leaves the order to the grammar
    // check, so "1-2" is refused as a whole instead of being read as 1.
    while (i < source_.size()) {
        char c = source_[i];
        if (IsDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')
            ++i;
        else
            break;
    }
    std::string_view text = source_.substr(pos_, i - pos_);
    if (!IsJsonNumber(text, false))
        return FailAt("The number is not valid JSON.");
    // A number has no closing mark, so the next character must be able to follow one: "12x" fails,
    // while the end of the input is accepted for a number that is the root value.
    if (i < source_.size()) {
        char c = source_[i];
        if (!(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == '}' || c == ']' || c == '/'))
            return FailAt("The number is followed by an unexpected character.");
    }
    tokenStart_ = pos_;
    valueStart_ = pos_;
    valueLength_ = text.size();
    pos_ = i;
    token_ = JsonTokenType::Number;
    expect_ = Expect::AfterValue;
    return true;
}

bool JsonReader::ReadLiteral(std::string_view text, JsonTokenType type) noexcept {
    // `substr` shortens itself at the end of the input, so a cut-off "tru" compares unequal
    // without reading past the buffer.
    if (source_.substr(pos_, text.size()) != text)
        return FailAt("The literal is not valid JSON.");
    tokenStart_ = pos_;
    valueStart_ = pos_;
    valueLength_ = text.size();
    pos_ += text.size();
    token_ = type;
    expect_ = Expect::AfterValue;
    return true;
}

// Leaves the reader on the last token of the skipped value, so the caller's next `Read` gives what
// follows it. From a property name it moves to the value first; a scalar is already complete and
// needs no further reading.
bool JsonReader::Skip() noexcept {
    if (token_ == JsonTokenType::PropertyName && !Read())
        return false;
    if (token_ != JsonTokenType::StartObject && token_ != JsonTokenType::StartArray)
        return token_ != JsonTokenType::None;
    // The matching end token is seen after `Close` has lowered `depth_`. For the array in
    // {"a":[1,[2]],"b":3} the depth is 2 and the target 1: the inner end arrives at depth 2 and is
    // passed, the outer one at depth 1 stops the loop.
    int target = depth_ - 1;
    while (Read()) {
        if ((token_ == JsonTokenType::EndObject || token_ == JsonTokenType::EndArray) && depth_ == target)
            return true;
    }
    return false;
}

void JsonReader::GetString(std::u16string& out) const {
    out.clear();
    std::string_view raw = ValueSpan();
    if (!escaped_) {
        text::AppendUtf8ToUtf16(out, raw);
        return;
    }
    Unescape(
        raw, [&](std::string_view run) { text::AppendUtf8ToUtf16(out, run); }, [&](char16_t unit) { out += unit; });
}

void JsonReader::GetUtf8String(std::string& out) const {
    out.clear();
    std::string_view raw = ValueSpan();
    if (!escaped_) {
        out.append(raw);
        return;
    }
    std::u16string units;
    GetString(units);
    text::AppendUtf16ToUtf8(out, units);
}

bool JsonReader::ValueTextEquals(std::string_view utf8) const {
    if (!escaped_)
        return ValueSpan() == utf8;
    std::string unescaped;
    GetUtf8String(unescaped);
    return unescaped == utf8;
}

// `text` is a view into the source, not a copy. It may have been set even when the result is
// false, so callers must go by the result.
bool JsonReader::NumberText(std::string_view& text, bool fromString) const noexcept {
    if (token_ == JsonTokenType::Number) {
        text = ValueSpan();
        return true;
    }
    // A number inside a string: escapes never spell digits in practice, and
    // an escaped string is not taken for a number.
    if (fromString && token_ == JsonTokenType::String && !escaped_) {
        text = ValueSpan();
        // The plus sign is allowed only here: the string "+5" counts as a number, a bare +5 is not
        // JSON.
        return IsJsonNumber(text, true);
    }
    return false;
}

// Fails without touching `value` for another token type, a fraction, an exponent or a number
// outside the range, such as 2147483648. The other integer getters work the same way.
bool JsonReader::TryGetInt32(int32_t& value, bool fromString) const noexcept {
    std::string_view text;
    return NumberText(text, fromString) && ParseInteger(text, value);
}

bool JsonReader::TryGetUInt32(uint32_t& value, bool fromString) const noexcept {
    std::string_view text;
    return NumberText(text, fromString) && ParseInteger(text, value);
}

bool JsonReader::TryGetInt64(int64_t& value, bool fromString) const noexcept {
    std::string_view text;
    return NumberText(text, fromString) && ParseInteger(text, value);
}

bool JsonReader::TryGetDouble(double& value, bool fromString) const noexcept {
    std::string_view text;
    if (!NumberText(text, fromString))
        return false;
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double parsed = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (end != text.data() + text.size())
        return false;
    if (ec == std::errc::result_out_of_range) {
        // Overflow saturates to infinity, underflow to zero, as a double parse does.
        bool negative = text.front() == '-';
        bool tiny = text.find_first_of("eE") != std::string_view::npos && text[text.find_first_of("eE") + 1] == '-';
        parsed = tiny ? (negative ? -0.0 : 0.0)
                      : (negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity());
    } else if (ec != std::errc()) {
        return false;
    }
    value = parsed;
    return true;
}

} // namespace quorvale::languageserver::jsonrpc
