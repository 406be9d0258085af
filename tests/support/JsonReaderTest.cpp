/*
 * Runs the pull-style JSON reader over small literal texts and checks the tokens, errors, offsets
 * and number conversions it reports. Most syntax cases go through one helper that drains the
 * reader into a single string, so a whole token sequence is compared at once. The other tests call
 * Read themselves, because the reader describes only the token it last read. The last test covers
 * the holder that keeps a value as raw text.
 */
#include "support/JsonReader.h"
#include "support/RawJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace quorvale::languageserver::jsonrpc;

namespace {

// Reads every token; returns a compact trace ("{ n:a 1 }") or "error".
std::string Trace(std::string_view json, JsonReaderOptions options = {}) {
    JsonReader reader(json, options);
    std::string out;
    std::string text;
    while (reader.Read()) {
        if (!out.empty())
            out += ' ';
        switch (reader.TokenType()) {
        case JsonTokenType::StartObject:
            out += '{';
            break;
        case JsonTokenType::EndObject:
            out += '}';
            break;
        case JsonTokenType::StartArray:
            out += '[';
            break;
        case JsonTokenType::EndArray:
            out += ']';
            break;
        // Names and strings get different prefixes, so a name reported as a string value changes
        // the trace.
        case JsonTokenType::PropertyName:
            reader.GetUtf8String(text);
            out += "n:" + text;
            break;
        case JsonTokenType::String:
            reader.GetUtf8String(text);
            out += "s:" + text;
            break;
        // Numbers and literals are copied as spelled in the input: -2.5e+3 stays -2.5e+3.
        default:
            out += std::string(reader.ValueSpan());
        }
    }
    // Read returns false both at the end and on a failure, so only HasError tells them apart.
    // Tokens gathered before a failure are dropped: "[1,]" gives "error", not "[ 1".
    return reader.HasError() ? "error" : out;
}

TEST(JsonReaderTest, TokenisesValidJson) {
    struct Case {
        std::string_view json;
        std::string trace;
    };
    const Case cases[] = {
        {R"({"a":[1,-2.5e+3,true,false,null],"b":{}})", "{ n:a [ 1 -2.5e+3 true false null ] n:b { } }"},
        {" \t\r\n[ ] ", "[ ]"},
        {R"("x\"\\\/\b\f\n\r\tA\u00e9")", "s:x\"\\/\b\f\n\r\tA\xC3\xA9"},
        {R"("\ud83d\ude00")", "s:\xF0\x9F\x98\x80"},
        {"0", "0"},
        // Only the first value is examined: what follows it is not read.
        {"{} trailing garbage", "{ }"},
        {"1 2", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Trace(c.json), c.trace) << c.json;
}

TEST(JsonReaderTest, RejectsMalformedJson) {
    // The less obvious rows are bad text inside strings: a raw control byte, a UTF-8 lead byte
    // with nothing after it, and ED A0 80, which encodes a lone surrogate.
    const std::string_view cases[] = {
        "",           "   ",
        "{",          "[1,]",
        "{\"a\":1,}", "[1 2]",
        "{\"a\" 1}",  "{1:2}",
        "01",         "1.",
        ".5",         "-",
        "1e",         "+1",
        "tru",        "nul",
        "\"abc",      "\"a\\x\"",
        "\"\\u12\"",  "\"a\x01\"",
        "\"\xC3\"",   "\"\xED\xA0\x80\"",
        "[1}",        "{]",
        "/*c*/1",     "1x",
        "'a'",        "{\"a\":1 \"b\":2}",
    };
    for (auto json : cases)
        EXPECT_EQ(Trace(json), "error") << json;
}

TEST(JsonReaderTest, TolerancesOnlyWhenAsked) {
    // The third value is the nesting limit, kept at 64 here so that only the two tolerances differ
    // from the default.
    JsonReaderOptions tolerant{true, true, 64};
    EXPECT_EQ(Trace("[1,2,]", tolerant), "[ 1 2 ]");
    EXPECT_EQ(Trace("{\"a\":1,}", tolerant), "{ n:a 1 }");
    EXPECT_EQ(Trace("// line\n[ /* block */ 1 ]", tolerant), "[ 1 ]");
    EXPECT_EQ(Trace("[,]", tolerant), "error"); // a comma needs an element before it
    EXPECT_EQ(Trace("[1,,]", tolerant), "error");
    EXPECT_EQ(Trace("[1 /* open", tolerant), "error");
    EXPECT_EQ(Trace("[1,2,]"), "error");
    EXPECT_EQ(Trace("[1]//x"), "[ 1 ]"); // after the root value nothing is examined
}

TEST(JsonReaderTest, CapsNestingDepthWithoutRecursing) {
    // nested(2) gives "[[]]", so the argument is exactly the deepest level reached.
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_NE(Trace(nested(64)), "error");
    EXPECT_EQ(Trace(nested(65)), "error");
    const std::string tooDeep = nested(65);
    JsonReader reader(tooDeep);
    // The message exists only once reading has failed, so the reader is drained first.
    while (reader.Read()) {
    }
    EXPECT_NE(reader.ErrorMessage().find("maximum configured depth of 64"), std::string::npos);
    // Far deeper than any stack would take: rejected, not a crash.
    EXPECT_EQ(Trace(std::string(1'000'000, '[')), "error");
    // A limit of 5000 taken as given would let 1100 levels pass, so the error shows the cap lies
    // below 1100.
    EXPECT_EQ(Trace(nested(1100), JsonReaderOptions{false, false, 5000}), "error"); // limit is capped
}

TEST(JsonReaderTest, SkipPassesOverWholeValuesAndKeepsOffsets) {
    JsonReader reader(R"({"skip":{"a":[1,{"b":2}]},"next":"v"})");
    ASSERT_TRUE(reader.Read());
    ASSERT_TRUE(reader.Read());
    EXPECT_TRUE(reader.ValueTextEquals("skip"));
    // The reader stands on the name "skip" here. Skip moves to the last token of its value, the
    // closing brace, which leaves depth 1 for the outer object.
    ASSERT_TRUE(reader.Skip());
    EXPECT_EQ(reader.TokenType(), JsonTokenType::EndObject);
    EXPECT_EQ(reader.CurrentDepth(), 1);
    ASSERT_TRUE(reader.Read());
    EXPECT_TRUE(reader.ValueTextEquals("next"));
    // The offset counts from the start of the input and points at the opening quote of "next".
    EXPECT_EQ(reader.TokenStartIndex(), 26u);
}

TEST(JsonReaderTest, NumbersByRangeAndFromStrings) {
    auto first = [](std::string_view json) {
        JsonReader reader(json);
        reader.Read();
        return reader;
    };
    int32_t i = 0;
    EXPECT_TRUE(first("-2147483648").TryGetInt32(i));
    EXPECT_EQ(i, INT32_MIN);
    EXPECT_FALSE(first("2147483648").TryGetInt32(i));
    // A fraction or exponent is refused even where the value is whole, as in 1.0 and 1e3.
    EXPECT_FALSE(first("1.0").TryGetInt32(i));
    EXPECT_FALSE(first("1e3").TryGetInt32(i));
    EXPECT_FALSE(first("\"12\"").TryGetInt32(i));
    // The flag admits quoted numbers, but the whole string must be the number: a leading space
    // fails.
    EXPECT_TRUE(first("\"12\"").TryGetInt32(i, true));
    EXPECT_EQ(i, 12);
    EXPECT_FALSE(first("\" 12\"").TryGetInt32(i, true));
    EXPECT_FALSE(first("\"x\"").TryGetInt32(i, true));
    uint32_t u = 0;
    EXPECT_FALSE(first("-1").TryGetUInt32(u));
    EXPECT_TRUE(first("4294967295").TryGetUInt32(u));
    double d = 0;
    // Overflow is no failure for doubles; the result is infinity.
    EXPECT_TRUE(first("1e400").TryGetDouble(d));
    EXPECT_TRUE(std::isinf(d));
    EXPECT_TRUE(first("\"2.9\"").TryGetDouble(d, true));
    EXPECT_DOUBLE_EQ(d, 2.9);
}

TEST(JsonReaderTest, EscapedNamesCompareUnescaped) {
    JsonReader reader(R"({"\u006Cine":1})");
    reader.Read();
    reader.Read();
    EXPECT_TRUE(reader.ValueIsEscaped());
    EXPECT_TRUE(reader.ValueTextEquals("line"));
    // A mere prefix must not match.
    EXPECT_FALSE(reader.ValueTextEquals("lin"));
}

TEST(RawJsonTest, KeepsTheValueAndKind) {
    auto raw = RawJson::Parse(R"( {"a" : [1, 2]} )");
    ASSERT_TRUE(raw);
    // Whitespace around the value is dropped, while the spacing inside it is kept.
    EXPECT_EQ(raw->Text(), R"({"a" : [1, 2]})");
    EXPECT_EQ(raw->Kind(), JsonValueKind::Object);
    EXPECT_EQ(RawJson::Parse("null")->Kind(), JsonValueKind::Null);
    EXPECT_EQ(RawJson::Parse("\"7\"")->Kind(), JsonValueKind::String);
    EXPECT_EQ(RawJson::Parse("-3")->Kind(), JsonValueKind::Number);
    EXPECT_FALSE(RawJson::Parse("[1,"));
    // A default-constructed value is distinct from a parsed null: Undefined, not Null.
    EXPECT_FALSE(RawJson().IsDefined());
    EXPECT_EQ(RawJson().Kind(), JsonValueKind::Undefined);
}

} // namespace
