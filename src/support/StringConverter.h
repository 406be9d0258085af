// Reads any JSON value as text, for the reading options: numbers (32-bit
// integers only) as their decimal text, true and false as "True" and
// "False", an object or array as its JSON text exactly as it was sent.
#pragma once

#include "support/JsonReader.h"
#include "support/JsonWriter.h"

#include <string>
#include <type_traits>

namespace quorvale::languageserver::jsonrpc {

struct StringConverter {
    template <class T>
    static constexpr bool CanConvert = std::is_same_v<T, std::u16string>;

    /// JSON null reads as the empty text (a nullable member reads it as missing
    /// before this converter is asked).
    static bool Read(JsonReader& reader, std::u16string& value);
    static void Write(JsonWriter& writer, const std::u16string& value) { writer.WriteStringValue(value); }
};

} // namespace quorvale::languageserver::jsonrpc
