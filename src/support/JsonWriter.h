// A compact JSON writer appending UTF-8 to a caller's buffer, so that one
// buffer can be reused for every message. Strings are escaped so that the
// output is pure ASCII: everything outside ASCII, control characters and
// < > & ' " + ` become \uXXXX (upper-case hex); \n \r \t \b \f and the
// backslash use their short forms.
#pragma once

#include "support/JsonEncodedText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::languageserver::jsonrpc {

class JsonWriter {
public:
    static constexpr int kDefaultMaxDepth = 1000;

    explicit JsonWriter(std::string& output, int maxDepth = kDefaultMaxDepth);

    void WriteStartObject();
    void WriteEndObject();
    void WriteStartArray();
    void WriteEndArray();

    void WritePropertyName(JsonEncodedText name);
    void WritePropertyName(std::u16string_view name);

    void WriteStringValue(JsonEncodedText value);
    void WriteStringValue(std::u16string_view value);
    /// A string given as UTF-8 (malformed bytes are written as U+FFFD).
    void WriteUtf8StringValue(std::string_view utf8);
    void WriteNumberValue(int32_t value);
    void WriteNumberValue(uint32_t value);
    void WriteNumberValue(int64_t value);
    void WriteNumberValue(uint64_t value);
    void WriteBooleanValue(bool value);
    void WriteNullValue();
    /// A number already in JSON form (the text of a number token).
    void WriteRawNumber(std::string_view jsonNumber);
    /// A complete value already written as compact JSON by another writer;
    /// copied as it is.
    void WriteRawValue(std::string_view json);

    void WriteString(JsonEncodedText name, std::u16string_view value) {
        WritePropertyName(name);
        WriteStringValue(value);
    }
    void WriteNumber(JsonEncodedText name, int32_t value) {
        WritePropertyName(name);
        WriteNumberValue(value);
    }
    void WriteBoolean(JsonEncodedText name, bool value) {
        WritePropertyName(name);
        WriteBooleanValue(value);
    }
    void WriteNull(JsonEncodedText name) {
        WritePropertyName(name);
        WriteNullValue();
    }

    int CurrentDepth() const noexcept { return static_cast<int>(containers_.size()); }
    std::string& Output() noexcept { return out_; }

    /// Appends `units` escaped, without quotes.
    static void AppendEscaped(std::string& out, std::u16string_view units);

private:
    void BeforeValue();
    void BeforeName();
    template <class T>
    void WriteInteger(T value);

    std::string& out_;
    int maxDepth_;
    std::vector<bool> containers_; // true: object
    bool needComma_ = false;
    bool afterName_ = false;
    bool rootWritten_ = false;
};

} // namespace quorvale::languageserver::jsonrpc
