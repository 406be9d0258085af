#include "text/CompressedString.h"

#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <random>

using quorvale::ArgumentOutOfRangeException;
using quorvale::FormatException;
using quorvale::InvalidOperationException;
using quorvale::php::syntax::Span;
using quorvale::text::compression::CompressedString;

namespace {

std::u16string Repetitive(std::size_t n) {
    std::u16string s;
    while (s.size() < n)
        s += u"<?php echo $value; // \u00e9t\u00e9 \U0001F600\n";
    s.resize(n);
    return s;
}

// Raw DEFLATE made by zlib directly, to feed the reader forms our own
// compressor does not write.
std::vector<uint8_t> RawDeflate(std::string_view bytes, int level = Z_DEFAULT_COMPRESSION) {
    z_stream zs{};
    deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&zs, bytes.size()));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

TEST(CompressedStringTest, CreateChoosesTheSmallerForm) {
    struct Case {
        const char* name;
        std::u16string text;
        bool keepPlain;
        bool compressed;
    };
    // Nine distinct three-byte characters do not deflate below 18 bytes.
    const std::u16string noisy = u"\u6f22\u5b57\u4eee\u540d\u4ea4\u3058\u308a\u6587\u3060";
    const Case cases[] = {
        {"empty", u"", false, false},
        {"eight characters", u"aaaaaaaa", false, false},
        {"nine incompressible", noisy, false, false},
        {"nine compressible", u"aaaaaaaaa", false, true},
        {"long repetitive", Repetitive(5000), false, true},
        {"long repetitive kept plain", Repetitive(5000), true, false},
    };
    for (const auto& c : cases) {
        auto s = CompressedString::Create(c.text, c.keepPlain);
        EXPECT_EQ(s.IsCompressed(), c.compressed) << c.name;
        EXPECT_EQ(s.ToString(), c.text) << c.name;
        EXPECT_EQ(s.AsSpan().View(), c.text) << c.name;
        EXPECT_EQ(s.IsEmpty(), c.text.empty()) << c.name;
        if (c.compressed) {
            EXPECT_LT(s.CompressedBytes().size(), 2 * c.text.size()) << c.name;
        }
    }
    CompressedString absent;
    EXPECT_TRUE(absent.IsEmpty());
    EXPECT_EQ(absent.ToString(), u"");
    EXPECT_TRUE(absent.AsSpan().empty());
    EXPECT_TRUE(absent.AsSpan(Span(0, 3)).empty());
}

TEST(CompressedStringTest, CompressIsRawDeflateOfUtf8) {
    const std::u16string text = u"h\u00e9llo \U0001F600 w\u00f6rld";
    auto bytes = CompressedString::Compress(text);
    // No zlib header (0x78) and no gzip magic: inflating as raw DEFLATE works.
    ASSERT_FALSE(bytes.empty());
    std::vector<uint8_t> out(256);
    z_stream zs{};
    inflateInit2(&zs, -MAX_WBITS);
    zs.next_in = bytes.data();
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    inflateEnd(&zs);
    EXPECT_EQ(std::string(out.begin(), out.end()), quorvale::text::Utf16ToUtf8(text));
    EXPECT_EQ(CompressedString::Decompress(bytes), text);
}

TEST(CompressedStringTest, TheFastFormIsZlibsFastestLevel) {
    // Varied enough that the two levels choose different matches.
    std::u16string text;
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i)
        text += u"$v" + std::u16string(1, char16_t(u'a' + random() % 26)) + u" = " +
                std::u16string(1, char16_t(u'0' + random() % 10)) + u";\n";
    auto fast = CompressedString::CreateFast(text);
    ASSERT_TRUE(fast.IsCompressed());
    EXPECT_EQ(fast.ToString(), text);
    const auto bytes = fast.CompressedBytes();
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()),
              RawDeflate(quorvale::text::Utf16ToUtf8(text), Z_BEST_SPEED));
    EXPECT_NE(std::vector<uint8_t>(bytes.begin(), bytes.end()), CompressedString::Compress(text));
    // Short texts stay plain, as with the default level.
    EXPECT_FALSE(CompressedString::CreateFast(u"aaaaaaaa").IsCompressed());
}

TEST(CompressedStringTest, SurrogatePairsSurviveThePieceBoundary) {
    // Pieces of 128 code units: put a pair across units 127/128 and others
    // at every nearby offset.
    for (std::size_t at = 120; at < 136; ++at) {
        std::u16string text(300, u'x');
        text.replace(at, 2, u"\U0001F600");
        EXPECT_EQ(CompressedString::Decompress(CompressedString::Compress(text)), text) << at;
    }
    // A lone surrogate is written as U+FFFD, as any UTF-8 writer does.
    std::u16string lone = u"ab";
    lone.push_back(0xD800);
    EXPECT_EQ(CompressedString::Decompress(CompressedString::Compress(lone)), u"ab\uFFFD");
}

TEST(CompressedStringTest, PartialDecodeEqualsTheSubstring) {
    // Long enough for many inflate chunks; multi-byte characters make UTF-8
    // sequences straddle the chunk boundaries.
    const std::u16string text = Repetitive(200000);
    auto s = CompressedString::Create(text);
    ASSERT_TRUE(s.IsCompressed());
    auto bytes = CompressedString::Compress(text);
    const int32_t n = static_cast<int32_t>(text.size());
    std::mt19937 rng(12345);
    std::vector<Span> spans = {Span(0, 1), Span(0, n), Span(n - 1, 1), Span(5, 0), Span(n, 0), Span(16383, 3)};
    for (int i = 0; i < 40; ++i) {
        int32_t start = std::uniform_int_distribution<int32_t>(0, n)(rng);
        int32_t length = std::uniform_int_distribution<int32_t>(0, std::min(n - start, 40000))(rng);
        spans.push_back(Span(start, length));
    }
    for (Span span : spans) {
        auto expected = text.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length()));
        EXPECT_EQ(CompressedString::Decompress(bytes, span), expected) << span.ToUtf8String();
        EXPECT_EQ(s.AsSpan(span).View(), expected) << span.ToUtf8String();
    }
}

TEST(CompressedStringTest, TheLengthBoundAdmitsTheDensestData) {
    // A run of one letter deflates close to the format's limit of 1032:1; the
    // check made before allocating must still let every span of it through.
    const std::u16string run(4000000, u'a');
    auto bytes = CompressedString::Compress(run);
    ASSERT_GT(run.size() / bytes.size(), 1000u);
    const auto n = static_cast<int32_t>(run.size());
    EXPECT_EQ(CompressedString::Decompress(bytes, Span(n - 2, 2)), u"aa");
    EXPECT_THROW((void)CompressedString::Decompress(bytes, Span(n - 2, 3)), InvalidOperationException);
}

TEST(CompressedStringTest, SpansTheDataDoesNotHoldFail) {
    const std::u16string text = Repetitive(1000);
    auto bytes = CompressedString::Compress(text);
    auto s = CompressedString::Create(text);
    ASSERT_TRUE(s.IsCompressed());
    const int32_t n = static_cast<int32_t>(text.size());
    const Span bad[] = {
        Span(0, n + 1),               // one past the end
        Span(n, 1),                   // starting at the end
        Span(n + 10, 5),              // starting beyond the end
        Span::Invalid(),              // negative length
        Span(0, 0x7FFFFFF0),          // far more than the bytes could inflate to
        Span(0x7FFFFFF0, 0x7FFFFFF0), // the end overflows 32 bits
    };
    for (Span span : bad) {
        try {
            (void)CompressedString::Decompress(bytes, span);
            ADD_FAILURE() << "no failure for " << span.ToUtf8String();
        } catch (const InvalidOperationException& e) {
            EXPECT_STREQ(e.what(), "Unexpected data length.") << span.ToUtf8String();
        }
        EXPECT_THROW((void)s.AsSpan(span), InvalidOperationException) << span.ToUtf8String();
    }
    // Empty bytes hold nothing; an empty span asks for nothing.
    EXPECT_THROW((void)CompressedString::Decompress({}, Span(0, 1)), InvalidOperationException);
    EXPECT_EQ(CompressedString::Decompress({}, Span(0, 0)), u"");
    EXPECT_EQ(CompressedString::Decompress({}), u"");

    // A plain text is sliced with a bounds check.
    auto plain = CompressedString::Create(u"short");
    EXPECT_EQ(plain.AsSpan(Span(1, 3)).View(), u"hor");
    EXPECT_EQ(plain.AsSpan(Span(5, 0)).View(), u"");
    EXPECT_THROW((void)plain.AsSpan(Span(3, 3)), ArgumentOutOfRangeException);
    EXPECT_THROW((void)plain.AsSpan(Span::Invalid()), ArgumentOutOfRangeException);
}

TEST(CompressedStringTest, CharsOutliveTheirString) {
    CompressedString::Chars chars;
    {
        auto s = CompressedString::Create(u"kept as it is", true);
        chars = s.AsSpan(Span(5, 2));
    }
    EXPECT_EQ(chars.ToString(), u"as");
}

TEST(CompressedStringTest, ByteOrderMarkSelectsTheEncoding) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string expected;
    };
    const Case cases[] = {
        {"utf-8 mark skipped", "\xEF\xBB\xBFh\xC3\xA9", u"h\u00e9"},
        {"utf-16 LE",
         std::string("\xFF\xFE"
                     "a\0\xAC\x20",
                     6),
         u"a\u20ac"},
        {"utf-16 BE", std::string("\xFE\xFF\0a\x20\xAC", 6), u"a\u20ac"},
        {"utf-32 LE",
         std::string("\xFF\xFE\0\0"
                     "\x00\xF6\x01\x00",
                     8),
         u"\U0001F600"},
        {"utf-32 BE",
         std::string("\0\0\xFE\xFF"
                     "\x00\x01\xF6\x00",
                     8),
         u"\U0001F600"},
        {"no mark", "ab", u"ab"},
        {"malformed utf-8",
         "a\x80"
         "b\xE2\x82",
         u"a\uFFFDb\uFFFD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompressedString::Decompress(RawDeflate(c.bytes)), c.expected) << c.name;
    // The mark does not count as a character of a span.
    EXPECT_EQ(CompressedString::Decompress(RawDeflate("\xEF\xBB\xBF"
                                                      "abc"),
                                           Span(1, 2)),
              u"bc");
}

TEST(CompressedStringTest, CorruptAndTruncatedData) {
    // A block type of 3 is reserved: corrupt data is a format error.
    const std::vector<uint8_t> corrupt = {0xFF, 0xFF, 0xFF};
    EXPECT_THROW((void)CompressedString::Decompress(corrupt), FormatException);
    EXPECT_THROW((void)CompressedString::Decompress(corrupt, Span(0, 1)), FormatException);

    // Data cut before its final block ends the text where it stops.
    std::string text(100000, 'z');
    for (std::size_t i = 0; i < text.size(); i += 7)
        text[i] = static_cast<char>('a' + i % 26);
    auto bytes = RawDeflate(text, 1);
    bytes.resize(bytes.size() / 2);
    auto prefix = CompressedString::Decompress(bytes);
    EXPECT_LT(prefix.size(), text.size());
    EXPECT_EQ(prefix, quorvale::text::Utf8ToUtf16(text.substr(0, prefix.size())));
    EXPECT_THROW((void)CompressedString::Decompress(bytes, Span(0, 100000)), InvalidOperationException);
}

} // namespace
