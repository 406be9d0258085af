/*
 * Turns the constants of a manual book into nodes that report a name, kind, type and, where the
 * literal text can be read, a value. The constructor interns the model's texts and the rest is
 * worked out on request: the parent decides between class and global constant, and the stored
 * value text goes through a static reader. That reader tries null and booleans, then integers,
 * floats and quoted strings. Each form reports failure by returning false, which lets the next one
 * be tried.
 */
#include "library/nodes/LibraryConstantNode.h"

#include "library/nodes/LibraryCodeGenerator.h"
#include "text/Hex.h"
#include "text/Unicode.h"
#include "text/Utf.h"
#include "types/TypeContextExtensions.h"
#include "types/TypeRefMaskParser.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace quorvale::php::library {

using text::SharedString;

namespace {

std::u16string_view Trim(std::u16string_view text) {
    while (!text.empty() && text::IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && text::IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The upper bound separates the bases: 9 passes in base 10 but not in base 8, and `e` is no
// decimal digit, which lets the float reader stop at an exponent.
bool IsDigitOf(char16_t c, int base) {
    int value = text::HexDigitValue(c);
    return value >= 0 && value < base;
}

// Digits of `base` with "_" only between two digits; false when empty or
// malformed.
bool ReadDigits(std::u16string_view digits, int base, std::string& out) {
    if (digits.empty())
        return false;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        char16_t c = digits[i];
        if (c == u'_') {
            // A separator needs a digit on both sides: 1_000 appends 1000, while _1, 1_ and 1__0
            // fail. A pair of underscores is caught at its first one.
            if (i == 0 || i + 1 == digits.size() || digits[i + 1] == u'_')
                return false;
            continue;
        }
        if (!IsDigitOf(c, base))
            return false;
        // Appends without clearing, because the float reader collects integer part, fraction and
        // exponent in one buffer. After a failure `out` may hold some of the digits.
        out += static_cast<char>(c);
    }
    return true;
}

// An integer literal as PHP reads it: decimal, 0x, 0b, 0o or a leading 0
// for octal, with "_" separators. A magnitude beyond 64 bits is a float.
bool TryReadInteger(std::u16string_view text, nodes::tables::ConstantValue& value) {
    bool negative = false;
    if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) {
        negative = text[0] == u'-';
        text.remove_prefix(1);
    }
    if (text.empty() || text[0] < u'0' || text[0] > u'9')
        return false;
    int base = 10;
    // A lone 0 stays decimal, since stripping it as an octal prefix would leave no digits, which
    // ReadDigits refuses. 0x1F becomes 1F in base 16, and 017 becomes 17 in base 8, giving 15.
    if (text.size() > 1 && text[0] == u'0') {
        char16_t marker = text[1];
        if (marker == u'x' || marker == u'X')
            base = 16, text.remove_prefix(2);
        else if (marker == u'b' || marker == u'B')
            base = 2, text.remove_prefix(2);
        else if (marker == u'o' || marker == u'O')
            base = 8, text.remove_prefix(2);
        else
            base = 8, text.remove_prefix(1);
    }
    std::string digits;
    if (!ReadDigits(text, base, digits))
        return false;
    uint64_t magnitude = 0;
    // On overflow from_chars still moves `end` past all digits and reports the range error
    // separately, so `end` tells about the characters and `error` about the size.
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (end != digits.data() + digits.size())
        return false;
    if (error == std::errc() && magnitude <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        int64_t signedValue = static_cast<int64_t>(magnitude);
        value = negative ? -signedValue : signedValue;
        return true;
    }
    // The text stands for a value: PHP_INT_MIN is written as its own digits,
    // which PHP's parser would read as a negated float.
    if (error == std::errc() && negative && magnitude == uint64_t{1} << 63) {
        value = std::numeric_limits<int64_t>::min();
        return true;
    }
    // PHP makes the overflowing literal a float before any sign applies.
    double approx = 0;
    // Builds the value in whatever base was found, so 0xFFFFFFFFFFFFFFFF becomes about 1.8e19 and
    // a long enough literal reaches infinity.
    for (char c : digits)
        approx = approx * base + text::HexDigitValue(static_cast<char16_t>(c));
    if (base == 10) {
        // Repeated multiplication can round at each step, so decimal digits are read again for the
        // nearest double. If they are beyond double's range, from_chars leaves `approx` alone and
        // the loop's result stands.
        std::from_chars(digits.data(), digits.data() + digits.size(), approx);
    }
    value = negative ? -approx : approx;
    return true;
}

// Strict: the transcoder replaces what is not UTF-8, so only valid text
// reads back unchanged.
bool IsValidUtf8(std::string_view bytes) {
    return text::Utf16ToUtf8(text::Utf8ToUtf16(bytes)) == bytes;
}

// A float literal: digits with "_" separators, an optional fraction and an
// optional exponent; INF and NAN as PHP's constants of those names.
bool TryReadFloat(std::u16string_view text, nodes::tables::ConstantValue& value) {
    bool negative = false;
    if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) {
        negative = text[0] == u'-';
        text.remove_prefix(1);
    }
    if (text::EqualsIgnoreAsciiCase(text, u"INF")) {
        value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    if (text::EqualsIgnoreAsciiCase(text, u"NAN")) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    std::string ascii;
    std::size_t pos = 0;
    auto digitRun = [&](bool required) {
        std::size_t start = pos;
        while (pos < text.size() && (IsDigitOf(text[pos], 10) || text[pos] == u'_'))
            ++pos;
        std::string run;
        if (pos == start)
            return !required;
        return ReadDigits(text.substr(start, pos - start), 10, ascii);
    };
    // The integer part may be missing (.5) and so may the fraction (1.), but not both: a lone
    // point is refused below.
    bool hasInteger = pos < text.size() && IsDigitOf(text[pos], 10);
    if (hasInteger && !digitRun(true))
        return false;
    bool hasFraction = false;
    if (pos < text.size() && text[pos] == u'.') {
        ascii += '.';
        ++pos;
        hasFraction = pos < text.size() && IsDigitOf(text[pos], 10);
        if (hasFraction && !digitRun(true))
            return false;
    }
    if (!hasInteger && !hasFraction)
        return false;
    if (pos < text.size() && (text[pos] == u'e' || text[pos] == u'E')) {
        ascii += 'e';
        ++pos;
        if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-'))
            ascii += static_cast<char>(text[pos++]);
        if (pos >= text.size() || !IsDigitOf(text[pos], 10) || !digitRun(true))
            return false;
    }
    if (pos != text.size())
        return false;
    double parsed = 0;
    auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), parsed);
    if (end != ascii.data() + ascii.size())
        return false;
    // from_chars leaves `parsed` untouched when out of range, so the limit is chosen here: 1e999
    // becomes infinity and 1e-999 becomes 0.
    if (error == std::errc::result_out_of_range)
        parsed = ascii.find('e') != std::string::npos && ascii.find("e-") != std::string::npos
                     ? 0.0
                     : std::numeric_limits<double>::infinity();
    value = negative ? -parsed : parsed;
    return true;
}

} // namespace

// A model without a name gets an empty one. Missing type and value texts stay null, which GetType
// reads as mixed and TryGetValue as no value.
LibraryConstantNode::LibraryConstantNode(const manual::model::ConstantOrProperty& model, const nodes::BaseNode* parent)
    : BaseLibraryNode(parent), compatibility_(&LibraryNodeCompatibility::Empty()) {
    name_ = Intern(syntax::QualifiedName::Parse(model.Name ? std::u16string_view(*model.Name) : u"", true));
    nameText_ = Intern(name_.ToString());
    type_ = InternOptional(model.Type);
    value_ = InternOptional(model.Value);
    StoreSummary(model.Summary);
    StoreUri(model.Uri);
    StoreSeeAlso(model.SeeAlso);
    compatibility_ = MakeCompatibility(model.Compatibility);
}

// Null for a global constant, whose parent is absent or no type. Kind, GetType and the class
// constant's MemberOf rest on this lookup, so they follow the parent.
const nodes::tables::ITableType* LibraryConstantNode::OwningType() const noexcept {
    const nodes::BaseNode* parent = Parent();
    const nodes::ITypeNode* type = parent ? parent->AsType() : nullptr;
    return type;
}

nodes::NodeKind LibraryConstantNode::Kind() const {
    return OwningType() ? nodes::NodeKind::ClassConstant : nodes::NodeKind::Constant;
}

nodes::BaseNode::TypeRefMask LibraryConstantNode::GetType(TypeRefContext& table,
                                                          const nodes::typeref::ICallSiteContext* callSite) const {
    if (type_.IsEmpty())
        return TypeRefMask::Mixed();
    const nodes::typeref::ITypeContext* typeContext = OwningType();
    if (!typeContext)
        typeContext = &controlflow::typeref::TypeContextExtensions::EmptyGlobal();
    TypeRefMask mask =
        controlflow::typeref::TypeRefMaskParser::GetTypeMask(table, type_.View(), nullptr, typeContext, callSite);
    // Mixed is passed on unchanged; any other mask has its hint bit cleared, unlike a property's
    // type, which sets it.
    return mask.IsMixed() ? mask : mask.WithHint(false);
}

bool LibraryConstantNode::TryGetValue(nodes::tables::ConstantValue& value) const {
    if (value_.IsNull()) {
        value = {};
        return false;
    }
    return TryGetValue(value_.View(), value);
}

bool LibraryConstantNode::TryGetValue(std::u16string_view text, nodes::tables::ConstantValue& value) {
    // The default value also stands for PHP null, so callers must look at the returned bool to
    // tell null from unreadable text.
    value = {};
    if (text::EqualsIgnoreAsciiCase(text, u"null"))
        return true;
    if (text::EqualsIgnoreAsciiCase(text, u"true") || text::EqualsIgnoreAsciiCase(text, u"false")) {
        value = text::EqualsIgnoreAsciiCase(text, u"true");
        return true;
    }
    std::u16string_view trimmed = Trim(text);
    // Integers go first, since the float reader would accept 12 as well and turn it into a float.
    if (TryReadInteger(trimmed, value) || TryReadFloat(trimmed, value))
        return true;
    std::u16string string;
    if (IsStringConstant(text, string)) {
        value = std::move(string);
        return true;
    }
    value = {};
    return false;
}

bool LibraryConstantNode::IsStringConstant(std::u16string_view text, std::u16string& value) {
    value.clear();
    // The length test comes first: a lone quote has equal first and last characters, and front()
    // and back() need text that is not empty.
    if (text.size() < 2 || text.front() != text.back() || (text.front() != u'\'' && text.front() != u'"'))
        return false;
    std::u16string_view inner = text.substr(1, text.size() - 2);
    value.reserve(inner.size());
    if (text.front() == u'\'') {
        for (std::size_t i = 0; i < inner.size(); ++i) {
            // Single quotes know two escapes, for the backslash and for the quote itself; in 'a\n'
            // the backslash and the n both stay.
            if (inner[i] == u'\\' && i + 1 < inner.size() && (inner[i + 1] == u'\\' || inner[i + 1] == u'\'')) {
                value += inner[++i];
                continue;
            }
            value += inner[i];
        }
        return true;
    }
    // Octal and hexadecimal escapes give bytes; a run of them that spells
    // UTF-8 is that text, any other byte stands for the character of its
    // value.
    std::string bytes;
    // Must run before any other character is appended, or bytes would land behind the text that
    // follows them. \xC3\xA9 gives the one character U+00E9 by way of UTF-8, and \xE9 alone gives
    // the same one by its value.
    auto flush = [&] {
        if (bytes.empty())
            return;
        if (IsValidUtf8(bytes))
            value += text::Utf8ToUtf16(bytes);
        else
            for (unsigned char b : bytes)
                value += static_cast<char16_t>(b);
        bytes.clear();
    };
    for (std::size_t i = 0; i < inner.size(); ++i) {
        char16_t c = inner[i];
        // Tells whether this position starts another byte. If so the run goes on, so \303\251 is
        // judged as a pair and not byte by byte.
        bool byteEscape = c == u'\\' && i + 1 < inner.size() &&
                          ((inner[i + 1] >= u'0' && inner[i + 1] <= u'7') ||
                           (inner[i + 1] == u'x' && i + 2 < inner.size() && text::HexDigitValue(inner[i + 2]) >= 0));
        if (!byteEscape)
            flush();
        if (c != u'\\' || i + 1 >= inner.size()) {
            value += c;
            continue;
        }
        char16_t next = inner[i + 1];
        switch (next) {
        case u'n':
            value += u'\n';
            ++i;
            continue;
        case u'r':
            value += u'\r';
            ++i;
            continue;
        case u't':
            value += u'\t';
            ++i;
            continue;
        case u'v':
            value += u'\v';
            ++i;
            continue;
        case u'e':
            value += u'\x1b';
            ++i;
            continue;
        case u'f':
            value += u'\f';
            ++i;
            continue;
        case u'\\':
            value += u'\\';
            ++i;
            continue;
        case u'$':
            value += u'$';
            ++i;
            continue;
        case u'"':
            value += u'"';
            ++i;
            continue;
        default:
            break;
        }
        if (next >= u'0' && next <= u'7') {
            // Up to three octal digits; PHP keeps the low byte.
            int code = 0;
            // `j` stops after at most three digits: \1234 yields byte 83, the letter S, followed
            // by a plain 4. `i` is set to the last digit read because the loop steps on.
            std::size_t j = i + 1;
            for (; j < inner.size() && j < i + 4 && inner[j] >= u'0' && inner[j] <= u'7'; ++j)
                code = code * 8 + (inner[j] - u'0');
            bytes += static_cast<char>(code & 0xFF);
            i = j - 1;
            continue;
        }
        if (next == u'x' && i + 2 < inner.size() && text::HexDigitValue(inner[i + 2]) >= 0) {
            int code = text::HexDigitValue(inner[i + 2]);
            std::size_t j = i + 3;
            if (j < inner.size() && text::HexDigitValue(inner[j]) >= 0)
                code = code * 16 + text::HexDigitValue(inner[j++]);
            bytes += static_cast<char>(code);
            i = j - 1;
            continue;
        }
        if (next == u'u' && i + 2 < inner.size() && inner[i + 2] == u'{') {
            std::size_t close = inner.find(u'}', i + 3);
            // Needs a closing brace and at least one character before it. A form that fails any of
            // the tests falls through, and its backslash is kept.
            if (close != std::u16string_view::npos && close > i + 3) {
                uint32_t code = 0;
                bool ok = true;
                for (std::size_t j = i + 3; j < close && ok; ++j) {
                    int digit = text::HexDigitValue(inner[j]);
                    // Checking `code` before it grows keeps it within 32 bits however many digits
                    // follow. A bad digit clears `ok`, so the value computed from it is not used.
                    ok = digit >= 0 && code <= 0x10FFFF;
                    code = code * 16 + static_cast<uint32_t>(digit);
                }
                if (ok && code <= 0x10FFFF) {
                    text::AppendCodePoint(value, static_cast<char32_t>(code));
                    i = close;
                    continue;
                }
            }
        }
        // Any other backslash stays as written.
        value += c;
    }
    // Bytes at the end of the text have no later character to trigger the flush.
    flush();
    return true;
}

// Adds no state of its own. Whether it reports an owner depends on `parent`, which OwningType asks
// on each call.
LibraryClassConstantNode::LibraryClassConstantNode(const manual::model::ConstantOrProperty& model,
                                                   const nodes::BaseNode* parent)
    : LibraryConstantNode(model, parent) {}

void LibraryConstantNode::GenerateCode(std::vector<std::u16string>& lines, const nodes::INode* target,
                                       int32_t& line) const {
    LibraryCodeGenerator::GenerateConstant(*this, lines, target, line);
}

} // namespace quorvale::php::library
