/*
 * Converts positions to and from the colon text and JSON, under two different number rules. Parse
 * is strict and reports a bad part by throwing, while the converter is lenient and reports failure
 * through its return value. PositionConverter's Read and ReadNumber both send numbers and strings
 * through NumberOf, so a whole position and a lone token are cut and clamped alike. Write hands
 * over to Serialize, which keeps the written form in one place.
 */
#include "protocol/Position.h"

#include "jsonrpc/JsonEncodedTexts.h"
#include "protocol/Int32Text.h"
#include "support/JsonReader.h"
#include "support/JsonWriter.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <cmath>
#include <stdexcept>

namespace quorvale::languageserver::protocol {

using jsonrpc::JsonEncodedTexts;
using jsonrpc::JsonReader;
using jsonrpc::JsonTokenType;
using jsonrpc::JsonWriter;

std::u16string Position::ToString() const {
    return text::AsciiToUtf16(std::to_string(Line) + ":" + std::to_string(Character));
}

Position Position::Parse(std::optional<std::u16string_view> missingOrText) {
    if (!missingOrText)
        throw ArgumentNullException("text");
    std::u16string_view text = *missingOrText;
    // The first colon splits the text: "3:14" gives the parts "3" and "14", while "1:2:3" gives
    // "1" and "2:3", leaving the second part for ParseInt32Text to judge.
    std::size_t colon = text.find(u':');
    if (colon == std::u16string_view::npos || colon == 0)
        throw ArgumentException("text", "The text is not a position of the form line:character.");
    int32_t numbers[2] = {0, 0};
    std::u16string_view parts[2] = {text.substr(0, colon), text.substr(colon + 1)};
    // The line part is checked before the character part, so when both are bad the line decides
    // which exception is thrown.
    for (int k = 0; k < 2; ++k) {
        switch (ParseInt32Text(parts[k], numbers[k])) {
        case Int32TextResult::Ok:
            break;
        case Int32TextResult::NotANumber:
            throw FormatException("The input string was not in a correct format.");
        case Int32TextResult::Overflow:
            throw std::overflow_error("Value was either too large or too small for an Int32.");
        }
    }
    return Position(numbers[0], numbers[1]);
}

void Position::Serialize(JsonWriter& writer) const {
    writer.WriteStartObject();
    writer.WriteNumber(JsonEncodedTexts::Line, Line);
    writer.WriteNumber(JsonEncodedTexts::Character, Character);
    writer.WriteEndObject();
}

namespace {

// A number or a numeric string as an integer: exact when it is a 32-bit
// integer, else cut toward zero and clamped to the 32-bit range.
bool NumberOf(const JsonReader& reader, int32_t& value) {
    if (reader.TryGetInt32(value, true))
        return true;
    double d = 0;
    if (!reader.TryGetDouble(d, true))
        return false;
    // NaN must be tested first, since it compares false with both bounds and would reach the cast.
    // The bounds come before the cast because converting an out-of-range double to int32_t is
    // undefined. So 3.9 becomes 3, -2.5 becomes -2 and 3e9 becomes 2147483647.
    if (std::isnan(d))
        value = 0;
    else if (d >= 2147483647.0)
        value = 2147483647;
    else if (d <= -2147483648.0)
        value = -2147483647 - 1;
    else
        value = static_cast<int32_t>(std::trunc(d));
    return true;
}

} // namespace

// Collects both numbers in locals and assigns the position only at the closing brace, so a failed
// read leaves the caller's value as it was. A member that is absent stays 0, and of a repeated
// member the last usable value wins. For example, {"line":"12","character":3.9,"x":[1,2]} gives
// 12:3. On success the reader is left on the position's own closing brace.
bool PositionConverter::Read(JsonReader& reader, Position& value) {
    if (reader.TokenType() != JsonTokenType::StartObject)
        return reader.Fail("The JSON value could not be converted to Position.");
    enum class Current { Other, Line, Character } current = Current::Other;
    int32_t line = 0, character = 0;
    int containers = 0; // arrays open inside the position
    while (reader.Read()) {
        int32_t number = 0;
        bool haveNumber = false;
        switch (reader.TokenType()) {
        case JsonTokenType::EndObject:
            if (containers > 0)
                return reader.Fail("The JSON value could not be converted to Position: nested object.");
            value = Position(line, character);
            return true;
        case JsonTokenType::StartObject:
            // A nested object ends the position at its own "}", which leaves
            // the rest of the position unread: the read fails.
            return reader.Fail("The JSON value could not be converted to Position: nested object.");
        case JsonTokenType::StartArray:
            ++containers;
            break;
        case JsonTokenType::EndArray:
            --containers;
            break;
        case JsonTokenType::PropertyName:
            // Byte for byte: an escaped name does not match.
            current = reader.ValueIsEscaped()             ? Current::Other
                      : reader.ValueSpan() == "line"      ? Current::Line
                      : reader.ValueSpan() == "character" ? Current::Character
                                                          : Current::Other;
            break;
        case JsonTokenType::Number:
        case JsonTokenType::String:
            haveNumber = NumberOf(reader, number);
            break;
        // The number was reset to 0 at the top of the loop, so marking it as present is enough to
        // store a 0, even over an earlier value.
        case JsonTokenType::False:
        case JsonTokenType::Null:
            haveNumber = true;
            break;
        default:
            break;
        }
        // A string that is no number, or a true, also ends here and leaves the member unchanged
        // instead of failing the read. With {"line":[7]} the line stays 0.
        if (!haveNumber || containers > 0)
            continue; // the tokens inside a nested array are passed over
        if (current == Current::Line)
            line = number;
        else if (current == Current::Character)
            character = number;
    }
    // The loop also stops when the reader itself has failed; that first error is kept rather than
    // replaced.
    if (!reader.HasError())
        reader.Fail("The input ended inside a position.");
    return false;
}

// Looks only at the current token and does not advance the reader. Unlike in Read, a string that
// is no number is reported as false here.
bool PositionConverter::ReadNumber(const JsonReader& reader, int32_t& value) {
    switch (reader.TokenType()) {
    case JsonTokenType::Number:
    case JsonTokenType::String:
        return NumberOf(reader, value);
    case JsonTokenType::False:
    case JsonTokenType::Null:
        value = 0;
        return true;
    default:
        return false;
    }
}

void PositionConverter::Write(JsonWriter& writer, const Position& value) {
    value.Serialize(writer);
}

} // namespace quorvale::languageserver::protocol
