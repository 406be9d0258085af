/*
 * Checks that text pieced together from UTF-16 characters and raw bytes keeps its order, merges
 * neighbouring pieces of one kind, and becomes plain text through an encoding the caller supplies.
 * Two helpers write into the chunk list a builder exposes, and a third wraps that list and the
 * builder's encoding in a literal value whose text and byte flag are then compared. The encoding
 * is an ordinary function that appends to its output, so a test can swap UTF-8 for Latin-1 and see
 * which bytes pass through it.
 */
#include "syntax/PhpStringBuilder.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

using quorvale::ArgumentNullException;
using quorvale::ArgumentOutOfRangeException;
using quorvale::php::syntax::PhpStringBuilder;
using quorvale::php::syntax::TextEncoding;

namespace {

// Decodes each run by itself, so a character whose bytes lie in two runs would be lost. Joining
// byte appends into one chunk is what prevents that.
TextEncoding Utf8() {
    return [](std::span<const std::uint8_t> bytes, std::u16string& out) {
        quorvale::text::AppendUtf8ToUtf16(out,
                                          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    };
}

// Latin-1: every byte is the character of the same code.
TextEncoding Latin1() {
    return [](std::span<const std::uint8_t> bytes, std::u16string& out) {
        for (auto b : bytes)
            out.push_back(static_cast<char16_t>(b));
    };
}

// The append buffer is reserved first and written afterwards. Fill the span at once: a later
// append may grow the vector behind it and move the storage.
void AppendChars(PhpStringBuilder::ChunkList& list, std::u16string_view text) {
    auto span = list.GetAppendBuffer<char16_t>(static_cast<int32_t>(text.size()));
    std::copy(text.begin(), text.end(), span.begin());
}

void AppendBytes(PhpStringBuilder::ChunkList& list, std::vector<std::uint8_t> bytes) {
    auto span = list.GetAppendBuffer<std::uint8_t>(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), span.begin());
}

// Does not end the building: tests call it, append more and call it again on the same builder.
PhpStringBuilder::StringLiteralValue Finish(PhpStringBuilder& builder) {
    return PhpStringBuilder::StringLiteralValue(builder.Chunks(), builder.Encoding());
}

TEST(PhpStringBuilderTest, ConsecutiveAppendsOfOneKindShareAChunk) {
    PhpStringBuilder builder(Utf8());
    auto& list = builder.Chunks();
    AppendChars(list, u"ab");
    // A lone 0xFF is not valid UTF-8, yet the text expected below has U+00FF in its place, because
    // a chunk of one byte skips the encoding and becomes the character of that code.
    AppendBytes(list, {0xFF});
    AppendBytes(list, {}); // adds nothing
    AppendChars(list, u"c");
    AppendChars(list, u"de");
    ASSERT_EQ(list.Count(), 3);
    auto chunks = list.Chunks();
    EXPECT_FALSE(chunks[0].HoldsBytes());
    EXPECT_EQ(chunks[0].Length, 2);
    EXPECT_TRUE(chunks[1].HoldsBytes());
    EXPECT_EQ(chunks[1].Length, 1);
    EXPECT_FALSE(chunks[2].HoldsBytes());
    // One character from "c" and two from "de". Doubling the first array of 1 gives only 2, too
    // short for 3, so it grows to exactly 3 and has no spare room.
    EXPECT_EQ(chunks[2].Length, 3);
    // The first array is as long as the first append; later ones at least double it.
    EXPECT_EQ(std::get<std::vector<char16_t>>(chunks[2].Data).size(), 3u);
    EXPECT_EQ(Finish(builder).ToString(), u"ab\u00FFcde");

    // The last chunk holds characters, so a byte request would normally open a new one. With zero
    // length it must not, and a negative length gives an empty span instead of throwing.
    EXPECT_TRUE(list.GetAppendBuffer<std::uint8_t>(0).empty());
    EXPECT_TRUE(list.GetAppendBuffer<char16_t>(-2).empty());
    EXPECT_EQ(list.Count(), 3);
}

TEST(PhpStringBuilderTest, BytesConvertToText) {
    // Each inner vector of appends is one separate append, while chunks is the count expected
    // after merging.
    struct Case {
        const char* name;
        std::vector<std::vector<std::uint8_t>> appends;
        TextEncoding encoding;
        std::u16string expected;
        int chunks;
    };
    // 0xC3 0xA9 is one character in UTF-8 and two in Latin-1. In the last row 0xC3 calls for a
    // continuation byte but 0x28 is "(", so the decoder yields U+FFFD and keeps the bracket.
    const Case cases[] = {
        {"one byte is its own code point, UTF-8", {{0xE9}}, Utf8(), u"\u00E9", 1},
        {"one byte is its own code point, Latin-1", {{0xE9}}, Latin1(), u"\u00E9", 1},
        {"a run of two decodes with the encoding", {{0xC3, 0xA9}}, Utf8(), u"\u00E9", 1},
        {"two appends in a row join one chunk", {{0xC3}, {0xA9}}, Utf8(), u"\u00E9", 1},
        {"the same bytes in Latin-1", {{0xC3, 0xA9}}, Latin1(), u"\u00C3\u00A9", 1},
        {"invalid bytes follow the encoding", {{0xC3, 0x28}}, Utf8(), u"\uFFFD(", 1},
    };
    for (const auto& c : cases) {
        PhpStringBuilder builder(c.encoding);
        for (const auto& bytes : c.appends)
            AppendBytes(builder.Chunks(), bytes);
        auto value = Finish(builder);
        EXPECT_EQ(value.ToString(), c.expected) << c.name;
        EXPECT_EQ(value.Chunks().Count(), c.chunks) << c.name;
        EXPECT_TRUE(value.Contains8bitText()) << c.name;
    }
}

TEST(PhpStringBuilderTest, Contains8bitTextAndEmptyValue) {
    PhpStringBuilder builder(Utf8());
    EXPECT_EQ(Finish(builder).ToString(), u"");
    EXPECT_FALSE(Finish(builder).Contains8bitText());
    AppendChars(builder.Chunks(), u"plain");
    EXPECT_FALSE(Finish(builder).Contains8bitText());
    AppendBytes(builder.Chunks(), {0x80});
    // Characters after the byte must not hide it: the answer depends on whether some chunk holds
    // bytes, not on the last one.
    AppendChars(builder.Chunks(), u"more");
    EXPECT_TRUE(Finish(builder).Contains8bitText());
}

TEST(PhpStringBuilderTest, ChunkArrayGrowsByFiveSlots) {
    PhpStringBuilder builder(Utf8());
    auto& list = builder.Chunks();
    EXPECT_EQ(list.Chunks().size(), 0u);
    // Alternating kinds stops merging, so five appends make five chunks.
    for (int i = 0; i < 5; ++i) {
        if (i % 2 == 0)
            AppendChars(list, u"x");
        else
            AppendBytes(list, {0x90});
    }
    EXPECT_EQ(list.Count(), 5);
    // Count() gives the chunks in use, while Chunks() spans all slots, used or not. Loops over the
    // span must therefore stop at Count().
    EXPECT_EQ(list.Chunks().size(), 5u);
    AppendChars(list, u"y"); // the last chunk holds characters already
    EXPECT_EQ(list.Count(), 5);
    // The sixth chunk does not fit in five slots, so the array goes to 10 with four unused.
    AppendBytes(list, {0x91});
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(list.Chunks().size(), 10u);
    EXPECT_EQ(Finish(builder).ToString(), u"x\u0090x\u0090xy\u0091");
}

TEST(PhpStringBuilderTest, Misuse) {
    PhpStringBuilder::Chunk chunk;
    EXPECT_THROW(chunk.EnsureCapacity<char16_t>(-1), ArgumentOutOfRangeException);
    EXPECT_TRUE(chunk.EnsureCapacity<char16_t>(4));
    EXPECT_EQ(std::get<std::vector<char16_t>>(chunk.Data).size(), 4u);
    // The first successful call fixed this chunk's kind as characters, so a request for bytes is
    // refused with false and no exception.
    EXPECT_FALSE(chunk.EnsureCapacity<std::uint8_t>(1));
    // Five do not fit in 4, and doubling to 8 covers them.
    EXPECT_TRUE(chunk.EnsureCapacity<char16_t>(5));
    EXPECT_EQ(std::get<std::vector<char16_t>>(chunk.Data).size(), 8u);

    PhpStringBuilder::ChunkList list;
    try {
        PhpStringBuilder::StringLiteralValue(list, TextEncoding());
        FAIL();
    } catch (const ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "encoding");
    }
    try {
        // The list is empty and has nothing to decode, but a missing encoding is still reported.
        list.ToString(TextEncoding());
        FAIL();
    } catch (const ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "encoding");
    }
}

} // namespace
