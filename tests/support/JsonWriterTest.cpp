/*
 * Checks the text that JsonWriter appends to a string its caller owns: the escaping, the compact
 * layout, the exceptions on calls that do not fit the current position, and the writing back of a
 * parsed RawJson. The string is read right after the last write, with no flush or close call.
 */
#include "support/JsonWriter.h"
#include "support/JsonException.h"
#include "support/RawJson.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

using namespace quorvale::languageserver::jsonrpc;

namespace {

std::string StringJson(std::u16string_view text) {
    std::string out;
    JsonWriter writer(out);
    writer.WriteStringValue(text);
    return out;
}

TEST(JsonWriterTest, EscapesToPureAscii) {
    struct Case {
        std::u16string text;
        std::string json;
    };
    // A code point above U+FFFF takes two escapes: U+1F600 splits into D83D and DE00. A surrogate
    // without its partner becomes U+FFFD. The explicit length 4 keeps the leading NUL, at which a
    // plain literal would end.
    const Case cases[] = {
        {u"plain / text", R"("plain / text")"},
        {u"<>&'\"+`", R"("\u003C\u003E\u0026\u0027\u0022\u002B\u0060")"},
        {u"\n\r\t\b\f\\", R"("\n\r\t\b\f\\")"},
        {std::u16string(u"\u0000\u0001\u001f\u007f", 4), R"("\u0000\u0001\u001F\u007F")"},
        {u"\u00e9\u20ac\uFFFF", R"("\u00E9\u20AC\uFFFF")"},
        {u"\U0001F600", R"("\uD83D\uDE00")"},
        {std::u16string(1, char16_t(0xD800)) + u"x" + std::u16string(1, char16_t(0xDC00)), R"("\uFFFDx\uFFFD")"},
        {u"", R"("")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringJson(c.text), c.json);
}

TEST(JsonWriterTest, WritesCompactStructure) {
    std::string out;
    JsonWriter writer(out);
    writer.WriteStartObject();
    writer.WriteNumber("a", -1);
    writer.WritePropertyName(u"b<");
    writer.WriteStartArray();
    writer.WriteNumberValue(uint32_t(4294967295u));
    writer.WriteNumberValue(int64_t(-9223372036854775807LL - 1));
    writer.WriteStartObject();
    writer.WriteEndObject();
    writer.WriteStartArray();
    writer.WriteEndArray();
    writer.WriteBooleanValue(false);
    writer.WriteNullValue();
    writer.WriteEndArray();
    writer.WriteString("c", u"d");
    writer.WriteEndObject();
    EXPECT_EQ(out, R"({"a":-1,"b\u003C":[4294967295,-9223372036854775808,{},[],false,null],"c":"d"})");
}

TEST(JsonWriterTest, MisuseIsAnError) {
    std::string out;
    JsonWriter writer(out);
    writer.WriteStartObject();
    // Inside an object a value needs a property name first, and an array end cannot close it.
    EXPECT_THROW(writer.WriteNumberValue(1), quorvale::InvalidOperationException);
    EXPECT_THROW(writer.WriteEndArray(), quorvale::InvalidOperationException);
    std::string deep;
    // With a limit of 2 the first two arrays open and the third throws.
    JsonWriter limited(deep, 2);
    limited.WriteStartArray();
    limited.WriteStartArray();
    EXPECT_THROW(limited.WriteStartArray(), quorvale::InvalidOperationException);
}

TEST(JsonWriterTest, RawJsonIsWrittenBackCompactAndEscaped) {
    auto raw = RawJson::Parse("{ \"a\" : [1, 2.5E+3, \"x\xC3\xA9\\u0041\"] ,\n \"b\":null, \"c\":{}}");
    ASSERT_TRUE(raw);
    std::string out;
    JsonWriter writer(out);
    raw->WriteTo(writer);
    EXPECT_EQ(out, R"({"a":[1,2.5E+3,"x\u00E9A"],"b":null,"c":{}})");
    std::string none;
    JsonWriter other(none);
    EXPECT_THROW(RawJson().WriteTo(other), JsonException);
}

} // namespace
