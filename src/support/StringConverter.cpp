/*
 * Turns the value at the reader's current token into UTF-16 text, choosing the form by token type;
 * a value that cannot be converted fails through the reader.
 */
#include "support/StringConverter.h"

#include "text/Utf.h"

namespace quorvale::languageserver::jsonrpc {

bool StringConverter::Read(JsonReader& reader, std::u16string& value) {
    switch (reader.TokenType()) {
    case JsonTokenType::String:
        reader.GetString(value);
        return true;
    case JsonTokenType::Number: {
        int32_t number = 0;
        // 3000000000, for example, exceeds 2147483647 and fails instead of wrapping.
        if (!reader.TryGetInt32(number))
            return reader.Fail("The JSON value could not be converted to String: the number is not a 32-bit integer.");
        value = text::AsciiToUtf16(std::to_string(number));
        return true;
    }
    case JsonTokenType::True:
        value = u"True";
        return true;
    case JsonTokenType::False:
        value = u"False";
        return true;
    case JsonTokenType::Null:
        value.clear();
        return true;
    case JsonTokenType::StartObject:
    case JsonTokenType::StartArray: {
        // Saved before Skip moves on; the slice keeps the sender's spacing, so {"a": 1} retains
        // its blank.
        std::size_t start = reader.TokenStartIndex();
        if (!reader.Skip())
            return false;
        value = text::Utf8ToUtf16(reader.Source().substr(start, reader.BytesConsumed() - start));
        return true;
    }
    // Property names, closing brackets and a reader not yet started are not values.
    default:
        return reader.Fail("The JSON value could not be converted to String.");
    }
}

} // namespace quorvale::languageserver::jsonrpc
