/*
 * Appends JSON tokens straight to the caller's string while checking that their order forms a
 * single root value. The stack of open containers tells objects from arrays, and two flags
 * remember whether a comma or a value is due. Value writers pass through BeforeValue and name
 * writers through BeforeName, which throw on a call out of order and add the separating comma.
 * Text handed over as raw JSON is copied without a check.
 */
#include "support/JsonWriter.h"

#include "text/Exceptions.h"
#include "text/Utf.h"

#include <charconv>

namespace quorvale::languageserver::jsonrpc {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendUnicodeEscape(std::string& out, char16_t unit) {
    // The shifts pick the hex digits from the highest down: 0x00E9 gives 0, 0, E, 9. The array has
    // no terminator, so append needs the length.
    char buffer[6] = {
        '\\', 'u', kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF], kHex[(unit >> 4) & 0xF], kHex[unit & 0xF]};
    out.append(buffer, 6);
}

template <class T>
void AppendNumber(std::string& out, T value) {
    // The longest values, such as -9223372036854775808, take 20 characters, so to_chars cannot run
    // out of room.
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    out.append(buffer, end);
}

} // namespace

JsonWriter::JsonWriter(std::string& output, int maxDepth) : out_(output), maxDepth_(maxDepth) {}

void JsonWriter::AppendEscaped(std::string& out, std::u16string_view units) {
    std::size_t i = 0;
    const std::size_t n = units.size();
    while (i < n) {
        // Copy the longest run of plain characters at once.
        std::size_t start = i;
        // The range test must come before the cast: cut to one byte, U+0141 would pass as 'A'
        // (0x41).
        while (i < n && units[i] < 0x80 && JsonEncodedText::IsPlain(static_cast<char>(units[i])))
            ++i;
        if (i > start) {
            std::size_t old = out.size();
            out.resize(old + (i - start));
            for (std::size_t k = start; k < i; ++k)
                out[old + (k - start)] = static_cast<char>(units[k]);
        }
        if (i >= n)
            break;
        char16_t c = units[i];
        switch (c) {
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        case u'\\':
            out += "\\\\";
            break;
        default:
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
                AppendUnicodeEscape(out, c);
                AppendUnicodeEscape(out, units[i + 1]);
                ++i;
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                AppendUnicodeEscape(out, 0xFFFD); // a lone surrogate is not text
            } else {
                AppendUnicodeEscape(out, c);
            }
            break;
        }
        ++i;
    }
}

void JsonWriter::BeforeValue() {
    if (containers_.empty()) {
        if (rootWritten_)
            throw InvalidOperationException("A JSON writer holds exactly one root value.");
        rootWritten_ = true;
        return;
    }
    // Inside an object BeforeName has already written any comma, so a value only uses up the
    // pending name.
    if (containers_.back()) {
        if (!afterName_)
            throw InvalidOperationException("A value inside an object must follow a property name.");
        afterName_ = false;
        return;
    }
    // False just after an opening bracket and true after a finished value, so in [1,2] only the 2
    // gets a comma.
    if (needComma_)
        out_ += ',';
}

void JsonWriter::BeforeName() {
    // A pending name also refuses a second one, so two names cannot follow each other without a
    // value.
    if (containers_.empty() || !containers_.back() || afterName_)
        throw InvalidOperationException("A property name must be written inside an object, before its value.");
    if (needComma_)
        out_ += ',';
}

void JsonWriter::WriteStartObject() {
    BeforeValue();
    // Tested before the push, so maxDepth_ counts the containers allowed: with 1, the root opens
    // and a nested one throws.
    if (static_cast<int>(containers_.size()) >= maxDepth_)
        throw InvalidOperationException("The maximum configured depth of " + std::to_string(maxDepth_) +
                                        " has been exceeded.");
    containers_.push_back(true);
    out_ += '{';
    needComma_ = false;
}

void JsonWriter::WriteEndObject() {
    // The afterName_ test keeps an object from closing on a name without its value, as in {"a":}.
    if (containers_.empty() || !containers_.back() || afterName_)
        throw InvalidOperationException("There is no object to end.");
    containers_.pop_back();
    out_ += '}';
    // The closed container is itself a finished value of its parent. Setting the flag here lets
    // one flag serve all depths, with no need to save it per level.
    needComma_ = true;
}

void JsonWriter::WriteStartArray() {
    BeforeValue();
    if (static_cast<int>(containers_.size()) >= maxDepth_)
        throw InvalidOperationException("The maximum configured depth of " + std::to_string(maxDepth_) +
                                        " has been exceeded.");
    containers_.push_back(false);
    out_ += '[';
    needComma_ = false;
}

void JsonWriter::WriteEndArray() {
    if (containers_.empty() || containers_.back())
        throw InvalidOperationException("There is no array to end.");
    containers_.pop_back();
    out_ += ']';
    needComma_ = true;
}

void JsonWriter::WritePropertyName(JsonEncodedText name) {
    BeforeName();
    out_ += '"';
    // Appended without escaping, unlike the UTF-16 overload: the view has to hold escaped text
    // already.
    out_ += name.View();
    out_ += "\":";
    afterName_ = true;
}

void JsonWriter::WritePropertyName(std::u16string_view name) {
    BeforeName();
    out_ += '"';
    AppendEscaped(out_, name);
    out_ += "\":";
    afterName_ = true;
}

void JsonWriter::WriteStringValue(JsonEncodedText value) {
    BeforeValue();
    out_ += '"';
    out_ += value.View();
    out_ += '"';
    needComma_ = true;
}

void JsonWriter::WriteStringValue(std::u16string_view value) {
    BeforeValue();
    out_ += '"';
    AppendEscaped(out_, value);
    out_ += '"';
    needComma_ = true;
}

void JsonWriter::WriteUtf8StringValue(std::string_view utf8) {
    // Goes through UTF-16 so that AppendEscaped stays the one place that escapes.
    WriteStringValue(text::Utf8ToUtf16(utf8));
}

template <class T>
void JsonWriter::WriteInteger(T value) {
    BeforeValue();
    AppendNumber(out_, value);
    needComma_ = true;
}

void JsonWriter::WriteNumberValue(int32_t value) {
    WriteInteger(value);
}
void JsonWriter::WriteNumberValue(uint32_t value) {
    WriteInteger(value);
}
void JsonWriter::WriteNumberValue(int64_t value) {
    WriteInteger(value);
}
void JsonWriter::WriteNumberValue(uint64_t value) {
    WriteInteger(value);
}

void JsonWriter::WriteRawNumber(std::string_view jsonNumber) {
    BeforeValue();
    out_ += jsonNumber;
    needComma_ = true;
}

void JsonWriter::WriteRawValue(std::string_view json) {
    BeforeValue();
    // Containers inside this text never reach containers_, so they do not count towards maxDepth_.
    out_ += json;
    needComma_ = true;
}

void JsonWriter::WriteBooleanValue(bool value) {
    BeforeValue();
    out_ += value ? "true" : "false";
    needComma_ = true;
}

void JsonWriter::WriteNullValue() {
    BeforeValue();
    out_ += "null";
    needComma_ = true;
}

} // namespace quorvale::languageserver::jsonrpc
